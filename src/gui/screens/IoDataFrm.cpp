/*
 * Queries access records for a date range and a set of filters, and shows them in a grid fed by a
 * record model. Beside the grid, a chart shows counts per hour, day or month, split by door, and
 * the records can be exported to a workbook or a text file. Query builds the condition from the
 * controls and hands a new reader to the model, then saves the condition and the date texts. The
 * chart and both exports each open a reader of their own with those saved values, so they follow
 * the last query rather than the controls as they now stand. During an export the controls are
 * disabled and the window refuses to close. The exporter is given the dialog itself, whose
 * SetRange, SetPosition, Repaint and ProcessMessages drive the progress bar.
 */
#include "screens/IoDataFrm.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>
#include <map>

#include "app/FormTranslation.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/db_Exec.h"
#include "model/RecordModel.h"
#include "model/RecordReader.h"
#include "model/bll_Stat.h"
#include "model/bll_User.h"
#include "model/bll_door.h"
#include "screens/AccessExplainFrm.h"

namespace {

constexpr int kChartDoors = 6;   // doors with a series of their own; the rest are summed up
constexpr int kChartLabels = 8;  // period labels that fit under the chart

// The wait cursor for as long as it lives.
class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  // Restoring in the destructor means the cursor comes back even when the guarded scope throws.
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The buddy ties the caption to its control, so a shortcut letter in the caption text moves focus
// there.
QLabel* Caption(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

// NoInsert keeps typed text in an editable box from becoming a new item; the typed text is still
// read later as currentText.
QComboBox* Combo(const char* name, bool editable, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QLatin1String(name));
  combo->setEditable(editable);
  combo->setMinimumWidth(150);
  combo->setInsertPolicy(QComboBox::NoInsert);
  return combo;
}

QDateEdit* DatePicker(const char* name, QWidget* parent) {
  auto* picker = new QDateEdit(parent);
  picker->setObjectName(QLatin1String(name));
  picker->setCalendarPopup(true);
  picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  return picker;
}

}  // namespace

// BuildFilters must run before the connections below, because they need cmbUGrp and cmdDGrp, which
// it creates.
TfrmIoData::TfrmIoData(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      model(new TRecordModel(this)) {
  setObjectName(QStringLiteral("frmIoData"));
  setWindowTitle(N_("Out In Record"));
  // The exports ask for a file name through this member rather than calling the file dialog
  // directly; an empty answer cancels the export.
  AskFileName = [this](const QString& caption, const QString& filter) {
    return QFileDialog::getSaveFileName(this, caption, QString(), filter);
  };

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);

  // The button bar.
  auto* bar = new QHBoxLayout;
  btnStat = new QPushButton(N_("Query"), this);
  btnStat->setObjectName(QStringLiteral("btnStat"));
  btnStat->setDefault(true);
  btnExcel = new QPushButton(N_("To Excel"), this);
  btnExcel->setObjectName(QStringLiteral("btnExcel"));
  btnText = new QPushButton(N_("To Text"), this);
  btnText->setObjectName(QStringLiteral("btnText"));
  btnWhy = new QPushButton(N_("Why?"), this);
  btnWhy->setObjectName(QStringLiteral("btnWhy"));
  // The button stays off until UpdateWhy finds a refused card on the current row.
  btnWhy->setEnabled(false);
  btnClose = new QPushButton(N_("&Cancel"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  // With autoDefault off, Enter goes to the default Query button and not to Cancel.
  btnClose->setAutoDefault(false);
  pbExcel = new QProgressBar(this);
  pbExcel->setObjectName(QStringLiteral("pbExcel"));
  pbExcel->setAccessibleName(N_("Progress"));
  pbExcel->hide();
  for (QPushButton* b : {btnStat, btnExcel, btnText, btnWhy}) {
    b->setMinimumSize(90, 26);
    bar->addWidget(b);
  }
  bar->addWidget(pbExcel, 1);
  bar->addStretch(0);
  btnClose->setMinimumSize(90, 26);
  bar->addWidget(btnClose);
  layout->addLayout(bar);

  layout->addWidget(BuildFilters());

  // The grid and, beside it, the chart.
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("splitIoData"));
  gridIoData = new QTableView(splitter);
  gridIoData->setObjectName(QStringLiteral("gridIoData"));
  gridIoData->setAccessibleName(N_("Out In Record"));
  gridIoData->setModel(model);
  gridIoData->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridIoData->setSelectionMode(QAbstractItemView::SingleSelection);
  gridIoData->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridIoData->verticalHeader()->setDefaultSectionSize(20);
  gridIoData->verticalHeader()->hide();
  // Column c of the grid is model column c, so the hidden flags line up by position.
  const std::vector<TReportColumn>& columns = ReportGridColumns();
  for (int c = 0; c < static_cast<int>(columns.size()); ++c)
    gridIoData->setColumnHidden(c, columns[c].Hidden);
  chartIoData = new QChartView(splitter);
  chartIoData->setObjectName(QStringLiteral("chartIoData"));
  chartIoData->setAccessibleName(N_("Records per day"));
  chartIoData->setRenderHint(QPainter::Antialiasing);
  chartIoData->setMinimumWidth(300);
  splitter->addWidget(gridIoData);
  splitter->addWidget(chartIoData);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({940, 340});
  layout->addWidget(splitter, 1);

  lblRows = new QLabel(this);
  lblRows->setObjectName(QStringLiteral("lblRows"));
  gw::KeepUntranslated(lblRows);
  layout->addWidget(lblRows);

  connect(btnStat, &QPushButton::clicked, this, &TfrmIoData::btnStatClick);
  connect(btnExcel, &QPushButton::clicked, this, &TfrmIoData::btnExcelClick);
  connect(btnText, &QPushButton::clicked, this, &TfrmIoData::btnTextClick);
  connect(btnWhy, &QPushButton::clicked, this, &TfrmIoData::btnWhyClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  // The Why button is re-checked whenever the current row moves or the model is reset, since its
  // state depends on the row shown.
  connect(gridIoData->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TfrmIoData::UpdateWhy);
  connect(model, &QAbstractItemModel::modelReset, this, &TfrmIoData::UpdateWhy);
  connect(cmbUGrp, &QComboBox::currentIndexChanged, this, &TfrmIoData::cmbUGrpChange);
  connect(cmdDGrp, &QComboBox::currentIndexChanged, this, &TfrmIoData::cmdDGrpChange);
  connect(model, &TRecordModel::ReadFailed, this, [] { HintBox(_("Search Error.")); });
  // The count is refreshed each time the model adds rows and at every reset, so the label follows
  // the rows fetched so far.
  connect(model, &QAbstractItemModel::rowsInserted, this, &TfrmIoData::ShowCounts);
  connect(model, &QAbstractItemModel::modelReset, this, &TfrmIoData::ShowCounts);

  const QList<QWidget*> order = {dtBeginDate,   dtEndDate,   cmbUGrp,   cmbUserName,
                                 cmdDGrp,       cmdDoorName, edtCardNo, rbCardRecord,
                                 rbOtherRecord, rbAllRecord, btnStat,   btnExcel,
                                 btnText,       btnWhy,      btnClose,  gridIoData};
  // Each widget is chained to the one before it, giving the order in the list.
  for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  // FormCreate fills the boxes before columns are fitted. With queried still false, UpdateChart
  // only installs an empty titled chart.
  FormCreate();
  FitColumns();
  UpdateChart();
  // The grid's width as designed, and room for the chart beside it.
  setFixedSize(qMax(1320, sizeHint().width()), qMax(560, sizeHint().height()));
}

// Closing the model here releases its reader even when the dialog is destroyed without done().
TfrmIoData::~TfrmIoData() {
  FormClose();
}

// Captions sit in even columns and their controls in the odd column to the right, over two rows.
// Record Type spans both rows in column 8, and column 9 stretches to keep everything at the left.
QWidget* TfrmIoData::BuildFilters() {
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("pnlFilter"));
  pnlFilter = panel;
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  dtBeginDate = DatePicker("dtBeginDate", panel);
  dtEndDate = DatePicker("dtEndDate", panel);
  cmbUGrp = Combo("cmbUGrp", false, panel);
  cmbUserName = Combo("cmbUserName", true, panel);
  cmdDGrp = Combo("cmdDGrp", false, panel);
  cmdDoorName = Combo("cmdDoorName", true, panel);
  edtCardNo = new QLineEdit(panel);
  edtCardNo->setObjectName(QStringLiteral("edtCardNo"));
  edtCardNo->setMaxLength(10);
  grid->addWidget(Caption(N_("Begin Date"), dtBeginDate, panel), 0, 0);
  grid->addWidget(dtBeginDate, 0, 1);
  grid->addWidget(Caption(N_("End Date"), dtEndDate, panel), 1, 0);
  grid->addWidget(dtEndDate, 1, 1);
  grid->addWidget(Caption(N_("User Group"), cmbUGrp, panel), 0, 2);
  grid->addWidget(cmbUGrp, 0, 3);
  grid->addWidget(Caption(N_("User Name"), cmbUserName, panel), 1, 2);
  grid->addWidget(cmbUserName, 1, 3);
  grid->addWidget(Caption(N_("Door Group"), cmdDGrp, panel), 0, 4);
  grid->addWidget(cmdDGrp, 0, 5);
  grid->addWidget(Caption(N_("Door Name"), cmdDoorName, panel), 1, 4);
  grid->addWidget(cmdDoorName, 1, 5);
  grid->addWidget(Caption(N_("Card Number"), edtCardNo, panel), 0, 6);
  grid->addWidget(edtCardNo, 0, 7);

  rbType = new QGroupBox(N_("Record Type"), panel);
  rbType->setObjectName(QStringLiteral("rbType"));
  auto* types = new QHBoxLayout(rbType);
  rbCardRecord = new QRadioButton(N_("Card Record"), rbType);
  rbCardRecord->setObjectName(QStringLiteral("rbCardRecord"));
  rbOtherRecord = new QRadioButton(N_("Other Record"), rbType);
  rbOtherRecord->setObjectName(QStringLiteral("rbOtherRecord"));
  rbAllRecord = new QRadioButton(N_("All Record"), rbType);
  rbAllRecord->setObjectName(QStringLiteral("rbAllRecord"));
  for (QRadioButton* b : {rbCardRecord, rbOtherRecord, rbAllRecord}) types->addWidget(b);
  grid->addWidget(rbType, 0, 8, 2, 1);

  // The direction filter is not offered: "Out And In" stays chosen.
  auto* directions = new QWidget(panel);
  auto* directionRow = new QHBoxLayout(directions);
  rbOutAndIn = new QRadioButton(N_("Out And In"), directions);
  rbOutAndIn->setObjectName(QStringLiteral("rbOutAndIn"));
  rbOut = new QRadioButton(N_("Out"), directions);
  rbOut->setObjectName(QStringLiteral("rbOut"));
  rbIn = new QRadioButton(N_("In"), directions);
  rbIn->setObjectName(QStringLiteral("rbIn"));
  for (QRadioButton* b : {rbOutAndIn, rbOut, rbIn}) directionRow->addWidget(b);
  // The buttons exist but stay hidden, and FilterOfControls never reads them.
  directions->hide();
  grid->setColumnStretch(9, 1);
  return panel;
}

// Item 0 of each group box is blank with data -1 and stands for any group. The user groups end
// with "Ungrouped Users", whose data is 0. An exception leaves the boxes partly filled and the
// dates as they were.
void TfrmIoData::FormCreate() {
  gw::TranslateForm(this);
  try {
    cmbUGrp->addItem(QString(), -1);
    for (const TUserGrp& group : TUGroupOperater().GetGroups())
      cmbUGrp->addItem(group.UGrpName, group.UGrpId);
    cmbUGrp->addItem(_("Ungrouped Users"), 0);
    cmdDGrp->addItem(QString(), -1);
    for (const TDoorGrp& group : TDoorGroupOp().GetGroups())
      cmdDGrp->addItem(group.DGrpName, group.DGrpId);
    dtBeginDate->setDate(Today());
    dtEndDate->setDate(Today());
    rbOutAndIn->setChecked(true);
    rbAllRecord->setChecked(true);
  } catch (const std::exception&) {
    HintBox(_("Load data error."));
  }
  ShowCounts();
}

void TfrmIoData::cmbUGrpChange() {
  cmbUserName->clear();
  cmbUserName->addItem(QString());
  // The blank first item stays, so a user name can be left empty even after a group is chosen;
  // "Ungrouped Users" loads the users of group 0.
  if (cmbUGrp->currentIndex() <= 0) return;
  try {
    for (const TUserInfo& user : TUserOperater().GetUsersOfGroup(cmbUGrp->currentData().toInt()))
      cmbUserName->addItem(user.UName);
  } catch (const std::exception&) {
    HintBox(_("Load data error."));
  }
}

void TfrmIoData::cmdDGrpChange() {
  cmdDoorName->clear();
  // Unlike the user box, no blank item is added when no group is chosen; the box is editable, so a
  // name can still be typed.
  if (cmdDGrp->currentIndex() <= 0) return;
  cmdDoorName->addItem(QString());
  try {
    for (const TDoor& door : TDoorOp().GetDoorsOfGroup(cmdDGrp->currentData().toInt()))
      cmdDoorName->addItem(door.DName);
  } catch (const std::exception&) {
    HintBox(_("Load data error."));
  }
}

// Group ids are set only when a real group is chosen (index above 0). Names come from the box
// text, so typed names count too.
TReportFilter TfrmIoData::FilterOfControls() {
  TReportFilter filter;
  filter.Begin = dtBeginDate->date();
  filter.End = dtEndDate->date();
  if (cmbUGrp->currentIndex() > 0) {
    filter.UserGroupId = cmbUGrp->currentData().toInt();
    filter.UserGroupText = cmbUGrp->currentText();
  }
  filter.UserName = cmbUserName->currentText();
  if (cmdDGrp->currentIndex() > 0) {
    filter.DoorGroupId = cmdDGrp->currentData().toInt();
    filter.DoorGroupText = cmdDGrp->currentText();
  }
  filter.DoorName = cmdDoorName->currentText();
  filter.CardNo = edtCardNo->text();
  filter.Type = rbCardRecord->isChecked()    ? TRecordType::CardRecords
                : rbOtherRecord->isChecked() ? TRecordType::OtherRecords
                                             : TRecordType::AllRecords;
  TrimReportFilter(filter);
  // The trimmed texts are what was searched: show them so.
  cmbUserName->setCurrentText(filter.UserName);
  cmdDoorName->setCurrentText(filter.DoorName);
  edtCardNo->setText(filter.CardNo);
  return filter;
}

// The old rows are cleared and queried is reset before anything can throw, so a failed query
// leaves neither rows nor a chart.
void TfrmIoData::btnStatClick() {
  try {
    CommitTrans();
    model->Clear();  // closes the last query's reader, and so its month file
    queried = false;
    // Only a hint: the query still runs with the reversed dates.
    if (dtBeginDate->date() > dtEndDate->date())
      HintBox(_("The begin Date greater than  the end date."));
    const TReportFilter filter = FilterOfControls();
    const TReportCondition built = BuildReportCondition(filter);
    // These four values are kept for the chart and the exports, which open readers of their own
    // later.
    criteria = built.Criteria;
    condition = built.Condition;
    beginText = FormatDate(filter.Begin);
    endText = FormatDate(filter.End);
    {
      TWaitCursor wait;
      auto reader = std::make_unique<TRecordReader>();
      reader->Open(beginText, endText, condition);
      model->SetReader(std::move(reader));
      // Set only after the reader opened; if Open throws, the buttons still report no data.
      queried = true;
      FitColumns();
      // Pending events run here, so the grid's first rows can be drawn before UpdateChart reads
      // the range a second time.
      QCoreApplication::processEvents();
    }
    UpdateChart();
  } catch (const std::exception&) {
    HintBox(_("Search Error."));
  }
  ShowCounts();
}

// Looks up the grid column showing the field. It returns an empty text when there is no current
// row (row -1) or no column shows the field.
QString TfrmIoData::CurrentText(int field) const {
  const int row = gridIoData->currentIndex().row();
  const std::vector<TReportColumn>& columns = ReportGridColumns();
  for (int c = 0; c < static_cast<int>(columns.size()); ++c)
    if (columns[c].Field == field && row >= 0 && row < model->rowCount())
      return model->Text(row, c);
  return QString();
}

void TfrmIoData::UpdateWhy() {
  // Held off during an export even when the row qualifies.
  btnWhy->setEnabled(!exporting &&
                     TIODataOperater::IsRefusedCard(CurrentText(fUID), CurrentText(fCardTypeDesc)));
}

void TfrmIoData::btnWhyClick() {
  if (!btnWhy->isEnabled()) return;
  std::optional<TUserInfo> user;
  std::optional<TDoor> door;
  try {
    user = FindUserByUid(CurrentText(fUID));
    const QString doorName = CurrentText(fDName);
    // The door is matched by its shown name: the last door with that name wins, and no match
    // passes door id 0.
    for (const TDoor& d : TDoorOp().GetDoors())
      if (d.DName == doorName) door = d;
  } catch (const std::exception&) {
    HintBox(_("Load user information error."));
    return;
  }
  if (!user) {
    HintBox(_("No user has the certificate ID %1 any more.").arg(CurrentText(fUID)));
    return;
  }
  const QDateTime at = TIODataOperater::ParseDisplayTime(CurrentText(fIODateTime));
  // A display time that does not parse falls back to the present moment.
  TfrmAccessExplain::ShowFor(*user, door ? door->Did : 0, at.isValid() ? at : Now(), this);
}

void TfrmIoData::FitColumns() {
  // The designed widths, wider where the font needs it (a title or a row shown would be cut).
  const std::vector<TReportColumn>& columns = ReportGridColumns();
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
    // The call goes through the base class, where sizeHintForColumn is public. Each column gets
    // the largest of its designed width, its header hint and its content hint. For example, a
    // designed width of 80 and a header hint of 95 give 95.
    const QAbstractItemView* view = gridIoData;
    const int needed =
        std::max(gridIoData->horizontalHeader()->sectionSizeHint(c), view->sizeHintForColumn(c));
    gridIoData->setColumnWidth(c, std::max(columns[c].Width, needed));
  }
}

// Before any query the label is empty. Afterwards it tells whether the model has read every row or
// more are still to come.
void TfrmIoData::ShowCounts() {
  if (!queried) {
    lblRows->clear();
    return;
  }
  lblRows->setText(model->AllFetched()
                       ? _("%1 records").arg(model->rowCount())
                       : _("%1 records shown so far; scroll on for more").arg(model->rowCount()));
}

void TfrmIoData::UpdateChart() {
  // A new chart each time: the old one's axes would linger on the view.
  auto* chart = new QChart;
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->setTitle(_("Records per day"));
  // setChart releases the previous chart to the caller, so it is deleted here by hand.
  QChart* old = chartIoData->chart();
  chartIoData->setChart(chart);
  delete old;
  if (!queried) return;
  // The range is inclusive: equal dates give 1 day, and begin after end gives 0 or less and leaves
  // the chart empty.
  const int days = static_cast<int>(dtBeginDate->date().daysTo(dtEndDate->date())) + 1;
  if (days < 1) return;
  // For example, 1 day gives 24 hour bars and 31 days give 31 day bars. 1 January to 31 March is
  // 90 days and gives 3 month bars.
  const TChartPeriod period = days == 1    ? TChartPeriod::Hour
                              : days <= 62 ? TChartPeriod::Day
                                           : TChartPeriod::Month;
  chart->setTitle(period == TChartPeriod::Hour  ? _("Records per hour")
                  : period == TChartPeriod::Day ? _("Records per day")
                                                : _("Records per month"));
  std::vector<TPeriodCount> counts;
  try {
    TWaitCursor wait;
    TRecordReader reader;
    reader.Open(beginText, endText, condition);
    counts = reader.CountByPeriod(period);
  } catch (const std::exception&) {
    return;  // the chart is an aid; the grid has the rows
  }
  if (counts.empty()) return;
  // The busiest doors get a series each, the others one together.
  std::map<QString, qint64> perDoor;
  for (const TPeriodCount& c : counts) perDoor[c.Door] += c.Count;
  std::vector<std::pair<qint64, QString>> doors;
  // Totals are negated, so the ascending sort puts the busiest door first; ties fall to the door
  // name.
  for (const auto& [door, total] : perDoor) doors.emplace_back(-total, door);
  std::sort(doors.begin(), doors.end());
  std::map<QString, int> seriesOfDoor;
  for (int i = 0; i < static_cast<int>(doors.size()); ++i)
    seriesOfDoor[doors[i].second] = std::min(i, kChartDoors);
  // Every period of the range gets a bar, also the quiet ones.
  std::map<QString, int> periods;
  QStringList categories;
  const QDate begin = dtBeginDate->date();
  const QDate end = dtEndDate->date();
  // Keys map to the bar index, and each key must equal the Period text the reader returns. A count
  // with any other key is skipped below.
  auto addPeriod = [&](const QString& key, const QString& label) {
    periods[key] = static_cast<int>(categories.size());
    categories << label;
  };
  if (period == TChartPeriod::Hour) {
    for (int hour = 0; hour < 24; ++hour) {
      const QString label = QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
      addPeriod(FormatDate(begin) + QLatin1Char(' ') + label, label);
    }
  } else if (period == TChartPeriod::Day) {
    for (QDate day = begin; day <= end; day = day.addDays(1))
      addPeriod(FormatDate(day), FormatDate(day).mid(5));
  } else {
    // Starting at the first of the begin month keeps the end's month in range. For 15 January to 3
    // March the loop gives January, February and March, then stops at 1 April.
    for (QDate month(begin.year(), begin.month(), 1); month <= end; month = month.addMonths(1))
      addPeriod(FormatDate(month).left(7), FormatDate(month).left(7));
  }
  auto* series = new QStackedBarSeries;
  std::vector<QBarSet*> sets;
  // At most kChartDoors + 1 sets. Each starts with a zero for every bar, so replace below always
  // has an existing index to add to.
  for (int i = 0; i < static_cast<int>(doors.size()) && i <= kChartDoors; ++i) {
    const QString name = doors[i].second.isEmpty() ? _("(no door)") : doors[i].second;
    sets.push_back(new QBarSet(i < kChartDoors ? name : _("Other doors")));
    for (int p = 0; p < categories.size(); ++p) *sets.back() << 0;
    series->append(sets.back());
  }
  for (const TPeriodCount& c : counts) {
    const auto at = periods.find(c.Period);
    if (at == periods.end()) continue;  // outside the range (a record out of its month file)
    // Every door of counts is in seriesOfDoor, because perDoor was built from the same counts.
    QBarSet* set = sets[static_cast<size_t>(seriesOfDoor[c.Door])];
    set->replace(at->second, set->at(at->second) + static_cast<qreal>(c.Count));
  }
  chart->addSeries(series);
  // A label for every bar while they fit, else for every few bars.
  QAbstractAxis* axisX = nullptr;
  const int n = static_cast<int>(categories.size());
  // Bars sit at integer positions. The category axis spans -0.5 to n - 0.5 so that each label
  // lands on its bar.
  if (n <= kChartLabels) {
    auto* axis = new QBarCategoryAxis;
    axis->append(categories);
    axisX = axis;
  } else {
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setRange(-0.5, n - 0.5);
    axis->setStartValue(-0.5);
    // A rounded-up division. For example, n = 31 gives step 4 and labels at 0, 4, …, 28 (8
    // labels); n = 24 gives step 3 and labels at 0, 3, …, 21.
    const int step = (n + kChartLabels - 1) / kChartLabels;
    for (int i = 0; i < n; i += step) axis->append(categories[i], i);
    axisX = axis;
  }
  axisX->setLabelsAngle(period == TChartPeriod::Hour ? 0 : -90);  // hours are two digits
  chart->addAxis(axisX, Qt::AlignBottom);
  series->attachAxis(axisX);
  auto* axisY = new QValueAxis;
  axisY->setLabelFormat(QStringLiteral("%d"));
  chart->addAxis(axisY, Qt::AlignLeft);
  series->attachAxis(axisY);
  // This runs after the series is attached, so it rounds the range that fits the stacked bars.
  axisY->applyNiceNumbers();
}

void TfrmIoData::Export(
    const QString& fileName,
    const std::function<TExportResult(TRecordExport&, TRecordReader&, QString&)>& write) {
  // The exporter is built on the dialog, whose progress methods at the end drive this bar.
  pbExcel->show();
  // Nothing else starts, and the window stays, until the export is done.
  exporting = true;
  for (QWidget* w :
       std::initializer_list<QWidget*>{gridIoData, btnStat, btnExcel, btnText, btnClose, pnlFilter})
    w->setEnabled(false);
  btnWhy->setEnabled(false);
  TExportResult result = TExportResult::Failed;
  QString error;
  try {
    TRecordReader reader;
    reader.sliceMonths = false;
    reader.Open(beginText, endText, condition);
    TRecordExport exporter(*this);
    result = write(exporter, reader, error);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  // Re-enabled after success, failure or a thrown exception alike, and before any message is
  // shown.
  for (QWidget* w :
       std::initializer_list<QWidget*>{gridIoData, btnStat, btnExcel, btnText, btnClose, pnlFilter})
    w->setEnabled(true);
  exporting = false;
  // The Why button was forced off above; it is re-checked for the current row.
  UpdateWhy();
  gridIoData->viewport()->update();
  pbExcel->hide();
  switch (result) {
    case TExportResult::Done:
      HintBox(_("Export Success."));
      break;
    case TExportResult::NoData:
      HintBox(_("No Data."));
      break;
    case TExportResult::Stopped:  // the window asks no stop
    case TExportResult::Failed:
      try {  // what went wrong, for whoever looks into it later
        WriteErrorLog(QStringLiteral("Export of %1 failed: %2").arg(fileName, error));
      } catch (const std::exception&) {
      }
      HintBox(_("Export Error."));
      break;
  }
}

void TfrmIoData::btnExcelClick() {
  // Requires a query with at least one row already in the grid. The export itself reads again from
  // the saved condition.
  if (!queried || model->rowCount() == 0) {
    HintBox(_("No Data."));
    return;
  }
  const QString chosen = AskFileName(_("To Excel"), _("Excel workbook (*.xlsx)"));
  if (chosen.isEmpty()) return;
  // The chosen name is passed through WorkbookFileName, and that result is what gets written and
  // logged.
  const QString fileName = TRecordExport::WorkbookFileName(chosen);
  const QString title = _("IO Records EXPORT");
  // Export calls the lambda before returning, so the captured locals are still alive when it runs.
  Export(fileName, [&](TRecordExport& exporter, TRecordReader& reader, QString& error) {
    return exporter.WriteWorkbook(reader, fileName, title, criteria, error);
  });
}

void TfrmIoData::btnTextClick() {
  if (!queried || model->rowCount() == 0) {
    HintBox(_("No Data."));
    return;
  }
  const QString chosen = AskFileName(_("To Text"), _("Text files (*.txt)"));
  if (chosen.isEmpty()) return;
  // As with the workbook, the chosen name is adjusted first, and the adjusted name is the one
  // written and logged.
  const QString fileName = TRecordExport::TextFileName(chosen);
  Export(fileName, [&](TRecordExport& exporter, TRecordReader& reader, QString& error) {
    return exporter.WriteText(reader, fileName, error);
  });
}

// Clearing the model closes its reader. With queried reset, the buttons and counts treat the
// dialog as having no query.
void TfrmIoData::FormClose() {
  ResetAttachLog();
  model->Clear();
  queried = false;
}

void TfrmIoData::done(int result) {
  // Every way of closing, including the window's close button, is ignored while an export runs.
  if (exporting) return;  // closing waits for the export
  FormClose();
  QDialog::done(result);
}

// The exporter sets the range and then steps the position as it writes.
void TfrmIoData::SetRange(int minimum, int maximum) {
  pbExcel->setRange(minimum, maximum);
}

void TfrmIoData::SetPosition(int position) {
  pbExcel->setValue(position);
}

void TfrmIoData::Repaint() {
  pbExcel->repaint();
}

// Lets the bar repaint during a long export. Clicks get through too, but the controls are disabled
// and done() refuses to close.
void TfrmIoData::ProcessMessages() {
  QCoreApplication::processEvents();
}
