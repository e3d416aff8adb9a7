/*
 * Builds the monitor window and feeds it from a TMonitorEngine. The constructor lays out the
 * filter bar, the door, event and health lists and the reply-time chart, then loads the doors and
 * wires the timers. Polling starts only when StartPolling succeeds. LoadDoors adds one entry per
 * door to doors, lvDoor, lvHealth and series, so a row index names the same door in all four and
 * in the engine. pollTimer drives Turn, one engine exchange per timeout. The engine reports back
 * through EventSeen, HealthChanged and DoorStatus, and chartTimer redraws the chart from its
 * samples. Stop runs once and ends the timers and the hold on the line.
 */
#include "device/MonitorFrm.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include "app/FormTranslation.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "device/IssueCardFrm.h"
#include "model/bll_Card.h"
#include "model/bll_door.h"

namespace {

// Event rows carry their kind and door group here.
constexpr int kKindRole = Qt::UserRole;
// Both roles are stored on the kTime cell, and RowVisible reads them from there.
constexpr int kGroupRole = Qt::UserRole + 1;
// The polling timer's pause while no door is ticked.
constexpr int kIdleMs = 250;

// Pressing the caption's mnemonic moves focus to `buddy`.
QLabel* BuddyLabel(const QString& caption, const char* name, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QLatin1String(name));
  label->setBuddy(buddy);
  return label;
}

}  // namespace

// DoorEvent and any value outside the listed cases fall through to the pale blue at the end.
QColor TfrmMonitor::KindColour(TEventKind kind) {
  switch (kind) {
    case TEventKind::Valid:
      return QColor(206, 240, 206);
    case TEventKind::Refused:
      return QColor(255, 220, 170);
    case TEventKind::UnknownCard:
      return QColor(255, 246, 168);
    case TEventKind::Alarm:
      return QColor(255, 170, 170);
    case TEventKind::DoorEvent:
      break;
  }
  return QColor(208, 224, 255);
}

QColor TfrmMonitor::SilentColour() {
  return QColor(230, 60, 60);
}

// Building the window does not poll. StartPolling must follow, and until it succeeds `engine` is
// null, so every engine-dependent handler below returns early.
TfrmMonitor::TfrmMonitor(QWidget* parent) : TfrmDeviceBase(parent) {
  setObjectName(QStringLiteral("frmMonitor"));
  setWindowTitle(N_("Monitor"));
  lblHint->setText(N_("The doors' events as they happen, and the health of the line"));
  setModal(false);
  setWindowModality(Qt::NonModal);

  auto* layout = new QVBoxLayout(pnlInfo);
  auto* bar = new QHBoxLayout;
  lblSerialPort = SerialPortLabel(pnlInfo);
  bar->addWidget(lblSerialPort);

  cmbDoorGroup = new QComboBox(pnlInfo);
  cmbDoorGroup->setObjectName(QStringLiteral("cmbDoorGroup"));
  lblDoorGroup = BuddyLabel(N_("Door &Group"), "lblDoorGroup", cmbDoorGroup, pnlInfo);
  cmbKind = new QComboBox(pnlInfo);
  cmbKind->setObjectName(QStringLiteral("cmbKind"));
  lblKind = BuddyLabel(N_("&Kind"), "lblKind", cmbKind, pnlInfo);
  spnCollect = new QSpinBox(pnlInfo);
  spnCollect->setObjectName(QStringLiteral("spnCollect"));
  // The range 0 to 1440 runs from no collection up to one collection a day (1440 minutes).
  spnCollect->setRange(0, 1440);
  lblCollect = BuddyLabel(N_("Collect every (min.)"), "lblCollect", spnCollect, pnlInfo);
  chkSound = new QCheckBox(N_("Alarm &sound"), pnlInfo);
  chkSound->setObjectName(QStringLiteral("chkSound"));
  chkSound->setChecked(true);
  for (QWidget* w : std::initializer_list<QWidget*>{lblDoorGroup, cmbDoorGroup, lblKind, cmbKind,
                                                    lblCollect, spnCollect, chkSound})
    bar->addWidget(w);
  bar->addStretch(1);
  layout->addLayout(bar);

  auto* split = new QSplitter(Qt::Vertical, pnlInfo);
  auto* top = new QSplitter(Qt::Horizontal, split);
  lvDoor = new QTreeWidget(top);
  lvDoor->setObjectName(QStringLiteral("lvDoor"));
  lvDoor->setAccessibleName(N_("Doors"));
  lvDoor->setRootIsDecorated(false);
  lvDoor->setHeaderLabels({N_("Device Number"), N_("Door Name")});
  lvEvents = new QTreeWidget(top);
  lvEvents->setObjectName(QStringLiteral("lvEvents"));
  lvEvents->setAccessibleName(N_("Events"));
  lvEvents->setRootIsDecorated(false);
  lvEvents->setUniformRowHeights(true);
  lvEvents->setHeaderLabels({N_("Time"), N_("Door"), N_("Direction"), N_("User"), N_("Card"),
                             N_("Description"), N_("Kind")});
  lvEvents->setContextMenuPolicy(Qt::CustomContextMenu);
  const int widths[] = {130, 110, 60, 150, 80, 140};
  // kKind is 6, so columns 0 to 5 take the six widths and the Kind column keeps its default width.
  for (int column = 0; column < kKind; ++column) lvEvents->setColumnWidth(column, widths[column]);
  lvDoor->setColumnWidth(0, 70);
  top->setSizes({190, 770});

  auto* tabs = new QTabWidget(split);
  tabs->setObjectName(QStringLiteral("tabHealth"));
  lvHealth = new QTreeWidget(tabs);
  lvHealth->setObjectName(QStringLiteral("lvHealth"));
  lvHealth->setAccessibleName(N_("Line health"));
  lvHealth->setRootIsDecorated(false);
  QStringList healthHeader{N_("Device Number"), N_("Door Name")};
  for (const QString& column : HealthColumns()) healthHeader << column;
  lvHealth->setHeaderLabels(healthHeader);
  lvHealth->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tabs->addTab(lvHealth, N_("Line health"));

  chart = new QChart;
  chart->setTitle(N_("Reply time per door, last hour"));
  chart->setMargins(QMargins(4, 4, 4, 4));
  timeAxis = new QDateTimeAxis(chart);
  timeAxis->setFormat(QStringLiteral("HH:mm"));
  msAxis = new QValueAxis(chart);
  msAxis->setTitleText(N_("ms"));
  msAxis->setLabelFormat(QStringLiteral("%d"));
  chart->addAxis(timeAxis, Qt::AlignBottom);
  chart->addAxis(msAxis, Qt::AlignLeft);
  chartReply = new QChartView(chart, tabs);
  chartReply->setObjectName(QStringLiteral("chartReply"));
  chartReply->setAccessibleName(N_("Reply time per door, last hour"));
  chartReply->setRenderHint(QPainter::Antialiasing);
  tabs->addTab(chartReply, N_("Reply time"));
  split->setSizes({300, 260});
  layout->addWidget(split, 1);

  btnPause = new QPushButton(N_("Pause"), this);
  btnPause->setObjectName(QStringLiteral("btnPause"));
  btnPause->setCheckable(true);
  btnIssueCard = new QPushButton(N_("Issue card to..."), this);
  btnIssueCard->setObjectName(QStringLiteral("btnIssueCard"));
  btnIssueCard->setEnabled(false);
  // Each widget is inserted at btnOK's current index, so the row reads Issue card, Pause, OK.
  ButtonRow()->insertWidget(ButtonRow()->indexOf(btnOK), btnIssueCard);
  ButtonRow()->insertWidget(ButtonRow()->indexOf(btnOK), btnPause);
  btnOK->hide();  // the monitor runs while the window is open; it has nothing to confirm
  btnCancel->setText(N_("&Close"));

  FormCreate();
  SetClientSize(960, 640);
  setSizeGripEnabled(true);
  // Taking the size after SetClientSize makes the opening size the smallest allowed. The maximum
  // is then lifted so the grip can enlarge the window.
  setMinimumSize(size());
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

  // A kind's item data is its enum number. -1 stands for every kind, which RowVisible treats as no
  // filter.
  cmbKind->addItem(_("All"), -1);
  for (int k = 0; k < kEventKindCount; ++k)
    cmbKind->addItem(EventKindText(static_cast<TEventKind>(k)), k);
  ShowSerialPort(lblSerialPort);
  LoadDoors();

  connect(cmbDoorGroup, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &TfrmMonitor::ApplyFilters);
  connect(cmbKind, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &TfrmMonitor::ApplyFilters);
  connect(btnPause, &QPushButton::toggled, this, &TfrmMonitor::btnPauseClick);
  connect(btnIssueCard, &QPushButton::clicked, this, &TfrmMonitor::btnIssueCardClick);
  connect(lvEvents, &QTreeWidget::itemSelectionChanged, this, &TfrmMonitor::SelectionChanged);
  connect(lvEvents, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (!btnIssueCard->isEnabled()) return;
    QMenu menu(this);
    menu.addAction(_("Issue card to..."), this, &TfrmMonitor::btnIssueCardClick);
    menu.exec(lvEvents->viewport()->mapToGlobal(at));
  });
  // itemChanged also fires while LoadDoors ticks the rows. The engine check skips those early
  // calls, and StartPolling copies the ticks itself.
  connect(lvDoor, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    if (!engine) return;
    engine->SetPolled(lvDoor->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
    // With no door ticked a turn has nothing to wait for: the timer must not spin.
    bool anyTicked = false;
    for (int row = 0; row < lvDoor->topLevelItemCount(); ++row)
      anyTicked = anyTicked || lvDoor->topLevelItem(row)->checkState(0) == Qt::Checked;
    // An interval of 0 means one exchange per pass of the event loop. When no door is ticked, the
    // 250 ms pause keeps Turn from running constantly with nothing to poll.
    pollTimer.setInterval(anyTicked ? 0 : kIdleMs);
  });
  connect(spnCollect, qOverload<int>(&QSpinBox::valueChanged), this, [this](int minutes) {
    if (engine) engine->SetCollectMinutes(minutes);
  });
  pollTimer.setInterval(0);
  connect(&pollTimer, &QTimer::timeout, this, &TfrmMonitor::Turn);
  // The chart is redrawn once per engine sample period. For example, if kSampleSeconds were 60, it
  // would redraw every 60000 ms.
  chartTimer.setInterval(TMonitorEngine::kSampleSeconds * 1000);
  connect(&chartTimer, &QTimer::timeout, this, &TfrmMonitor::RefreshChart);
  // Registers this window as the line holder, so other device windows can call HoldsLine and
  // PauseForOtherWindow. Stop withdraws the registration.
  SetLineHolder(this);
}

// Stop is idempotent, so running it here after done or closeEvent does nothing the second time.
TfrmMonitor::~TfrmMonitor() {
  Stop();
}

// For each door, the order of the pushes keeps index i aligned in doors, lvDoor, lvHealth and
// series. Every door starts ticked, which means polled.
void TfrmMonitor::LoadDoors() {
  try {
    cmbDoorGroup->addItem(_("All"), -1);
    for (const TDoorGrp& group : TDoorGroupOp().GetGroups())
      cmbDoorGroup->addItem(group.DGrpName, group.DGrpId);
    for (const TDoor& door : TDoorOp().GetDoors()) {
      doors.push_back({door.DeviceId, door.Did, door.DName, door.DGrpId});
      auto* item = new QTreeWidgetItem(lvDoor);
      item->setText(0, QString::number(door.DeviceId));
      item->setText(1, door.DName);
      item->setCheckState(0, Qt::Checked);
      auto* health = new QTreeWidgetItem(lvHealth);
      health->setText(kHealthDevice, QString::number(door.DeviceId));
      health->setText(kHealthDoor, door.DName);
      auto* line = new QLineSeries(chart);
      line->setName(door.DName);
      line->setPointsVisible(true);
      chart->addSeries(line);
      line->attachAxis(timeAxis);
      line->attachAxis(msAxis);
      series.push_back(line);
    }
  } catch (const std::exception&) {
    HintBox(_("Get door list error."));
  }
}

bool TfrmMonitor::StartPolling() {
  TMonitorOptions options;
  options.CollectMinutes = spnCollect->value();
  // The window itself is passed for both callback parameters. The ticks are copied before Open so
  // the first turn already skips unticked doors.
  engine = std::make_unique<TMonitorEngine>(*this, *this, doors, options);
  for (int row = 0; row < lvDoor->topLevelItemCount(); ++row)
    engine->SetPolled(row, lvDoor->topLevelItem(row)->checkState(0) == Qt::Checked);
  // On failure the engine is dropped, so `engine` stays null, Stop leaves the port alone, and
  // Pause is disabled because there is nothing to pause.
  if (!engine->Open()) {
    engine.reset();
    btnPause->setEnabled(false);
    return false;
  }
  pollTimer.start();
  chartTimer.start();
  return true;
}

// Both guards are needed: the timer may still fire once after Stop, or before any engine exists.
void TfrmMonitor::Turn() {
  if (engine && !stopped) engine->PollNext();
}

bool TfrmMonitor::Paused() const {
  return btnPause->isChecked();
}

// The line counts as held only while an engine exists, the window is not stopped and Pause is not
// checked.
bool TfrmMonitor::HoldsLine() const {
  return engine && !stopped && !Paused();
}

// Checking the button emits toggled, which reaches btnPauseClick(true) and stops pollTimer. If the
// button is already checked, nothing is emitted.
void TfrmMonitor::PauseForOtherWindow() {
  btnPause->setChecked(true);
}

// Resuming restarts pollTimer with the interval it already has, either 0 or kIdleMs, depending on
// the ticks.
void TfrmMonitor::btnPauseClick(bool paused) {
  if (!engine || stopped) return;
  if (paused)
    pollTimer.stop();
  else
    pollTimer.start();
}

// The `stopped` flag makes later calls harmless. The port is closed only when an engine was
// created and opened it.
void TfrmMonitor::Stop() {
  if (stopped) return;
  stopped = true;
  pollTimer.stop();
  chartTimer.stop();
  ReleaseLineHolder(this);
  if (engine) ClosePort(CurrentComPort);
}

void TfrmMonitor::done(int result) {
  Stop();
  TfrmDeviceBase::done(result);
}

void TfrmMonitor::closeEvent(QCloseEvent* event) {
  Stop();
  TfrmDeviceBase::closeEvent(event);
}

// New events go to the top. Once a row makes the count exceed kMaxRows, the bottom row is deleted;
// for example, the 1001st event removes the oldest one. The new row is hidden at once if the
// current filters exclude it.
void TfrmMonitor::EventSeen(const TMonitorEvent& e) {
  auto* row = new QTreeWidgetItem;
  row->setText(kTime, FormatDateTimeText(e.Time));
  row->setText(kDoor, e.DoorName);
  row->setText(kDirection, e.Direction);
  // With a user name the cell reads "name (id)". Without one it shows only the id.
  row->setText(kUser, e.UserName.isEmpty()
                          ? e.UserId
                          : e.UserName + QStringLiteral(" (") + e.UserId + QLatin1Char(')'));
  row->setText(kCard, e.CardNo);
  row->setText(kDescription, e.Description);
  row->setText(kKind, EventKindText(e.Kind));
  row->setData(kTime, kKindRole, static_cast<int>(e.Kind));
  row->setData(kTime, kGroupRole, e.DoorGroupId);
  const QColor colour = KindColour(e.Kind);
  // The `<=` bound colours all seven columns, Kind included.
  for (int column = 0; column <= kKind; ++column) row->setBackground(column, colour);
  lvEvents->insertTopLevelItem(0, row);
  row->setHidden(!RowVisible(row));
  while (lvEvents->topLevelItemCount() > kMaxRows)
    delete lvEvents->takeTopLevelItem(lvEvents->topLevelItemCount() - 1);
  // Each beep is counted so that AlarmSounds can report how many alarms sounded.
  if (e.Kind == TEventKind::Alarm && chkSound->isChecked()) {
    ++alarmSounds;
    QApplication::beep();
  }
}

// A row with no health item is ignored. HealthCells' texts fill the columns from kHealthFirst (2)
// on, after the device number and door name.
void TfrmMonitor::HealthChanged(int row) {
  QTreeWidgetItem* item = lvHealth->topLevelItem(row);
  if (!item || !engine) return;
  const TDoorHealth& h = engine->Health()[row];
  const QStringList cells = HealthCells(h, Now());
  for (int k = 0; k < cells.size(); ++k) item->setText(kHealthFirst + k, cells[k]);
  for (int column = 0; column < lvHealth->columnCount(); ++column) {
    // A silent door turns the whole row red with white text. An empty brush returns a recovered
    // door to the list's default colours.
    item->setBackground(column, h.Silent ? QBrush(SilentColour()) : QBrush());
    item->setForeground(column, h.Silent ? QBrush(Qt::white) : QBrush());
  }
}

void TfrmMonitor::DoorStatus(int row, const QString& text) {
  // The status text goes into the tooltip of the door-name cell, and rows without an item are
  // ignored.
  if (QTreeWidgetItem* item = lvHealth->topLevelItem(row)) item->setToolTip(kHealthDoor, text);
}

// A value of -1 in either combo lets every row through that test. For example, group 3 with kind
// -1 shows every event of group 3, of any kind.
bool TfrmMonitor::RowVisible(const QTreeWidgetItem* row) const {
  const int group = cmbDoorGroup->currentData().toInt();
  const int kind = cmbKind->currentData().toInt();
  return (group < 0 || row->data(kTime, kGroupRole).toInt() == group) &&
         (kind < 0 || row->data(kTime, kKindRole).toInt() == kind);
}

void TfrmMonitor::ApplyFilters() {
  for (int i = 0; i < lvEvents->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = lvEvents->topLevelItem(i);
    row->setHidden(!RowVisible(row));
  }
}

// Enabled only when the current row is also selected, is an UnknownCard event and has a card
// number.
void TfrmMonitor::SelectionChanged() {
  const QTreeWidgetItem* row = lvEvents->currentItem();
  btnIssueCard->setEnabled(row && row->isSelected() &&
                           row->data(kTime, kKindRole).toInt() ==
                               static_cast<int>(TEventKind::UnknownCard) &&
                           !row->text(kCard).isEmpty());
}

void TfrmMonitor::btnIssueCardClick() {
  const QTreeWidgetItem* row = lvEvents->currentItem();
  if (!row || !btnIssueCard->isEnabled()) return;
  const QString card = row->text(kCard);
  // The earlier state is remembered so that polling resumes after the dialog only if it was
  // running before. A pause the user set stays in place.
  const bool wasPolling = HoldsLine();
  PauseForOtherWindow();
  try {
    bool waiting = false;
    // The card is added to the waiting list only when it is not listed already, which avoids a
    // duplicate entry.
    for (const TCardInfo& listed : TCardOperater().GetWaitingCards(true))
      if (listed.CardNo == card) waiting = true;
    if (!waiting) {
      // The event's own time is parsed back from its Time cell. If the text does not parse in this
      // format, Now() is used instead.
      const QDateTime time =
          QDateTime::fromString(row->text(kTime), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      TCardOperater().AddWaitingCardAt(card, time.isValid() ? time : Now());
    }
    TfrmIssueCard dialog(this);
    dialog.SelectWaitingCard(card);
    dialog.exec();
  } catch (const std::exception&) {
    HintBox(_("Issue card error."));
  }
  // This runs even after an error, but not once the window has been stopped. Unchecking emits
  // toggled, which restarts pollTimer.
  if (wasPolling && !stopped) btnPause->setChecked(false);
}

// Each door's line is rebuilt from its recent samples as (epoch milliseconds, mean ms). The loop
// stops at the shorter of series and Health.
void TfrmMonitor::RefreshChart() {
  if (!engine) return;
  const QDateTime now = Now();
  // Starting at 1 keeps the axis from collapsing when there are no samples; it then spans 0 to
  // 1.2. With a worst mean of 250 ms, the range is 0 to 300 before nice numbers round it.
  double worst = 1;
  for (size_t row = 0; row < series.size() && row < engine->Health().size(); ++row) {
    QList<QPointF> points;
    for (const TReplySample& sample : engine->Health()[row].Recent) {
      points << QPointF(sample.At.toMSecsSinceEpoch(), sample.MeanMs());
      worst = qMax(worst, sample.MeanMs());
    }
    series[row]->replace(points);
  }
  timeAxis->setRange(now.addSecs(-TMonitorEngine::kChartSeconds), now);
  msAxis->setRange(0, worst * 1.2);
  msAxis->applyNiceNumbers();
}
