/*
 * Builds and runs the synchronize window: option check boxes, a door list with one tickable row
 * per door, and buttons to tick all, untick all, or test which ticked controllers are on line.
 * Sync copies every row and the options into TCommSyncEngine, which reports back through
 * DoorStatus and polls StopRequested. While a run goes, SetBusy installs the window as an
 * application-wide event filter, so Escape, closing and done become a stop request instead of
 * ending the dialog. ReleasePort closes the serial port and frees its texts once, from done or
 * from the destructor.
 */
#include "device/CommSyncFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/FormTranslation.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "device/CommSync.h"
#include "device/ListColumns.h"
#include "model/bll_IOPort.h"
#include "model/bll_door.h"

namespace {

// The row's check box sits in column kDevice; kDoorKey is hidden and holds the door's Did as text.
enum Column { kDevice = 0, kName = 1, kStatus = 2, kDoorKey = 3 };

}  // namespace

TfrmCommSync::TfrmCommSync(QWidget* parent) : TfrmDeviceBase(parent) {
  setObjectName(QStringLiteral("frmCommSync"));
  setWindowTitle(N_("Synchronize"));
  lblHint->setText(N_("Synchronize the controllers with the database"));

  auto* layout = new QVBoxLayout(pnlInfo);
  auto* options = new QGridLayout;
  lblSerialPort = SerialPortLabel(pnlInfo);
  options->addWidget(lblSerialPort, 0, 0, 1, 2);
  auto addBox = [&](const char* boxName, const char* labelName, const QString& caption, int row,
                    QCheckBox*& box, QLabel*& label) {
    box = new QCheckBox(pnlInfo);
    box->setObjectName(QLatin1String(boxName));
    label = new QLabel(caption, pnlInfo);
    label->setObjectName(QLatin1String(labelName));
    label->installEventFilter(this);  // a click on the label toggles its box
    label->setBuddy(box);             // and names it
    options->addWidget(box, row, 0);
    options->addWidget(label, row, 1);
  };
  addBox("chkCollect", "Label3", N_("Collect data"), 1, chkCollect, Label3);
  addBox("chkUserSync", "Label4", N_("Synchronize user"), 2, chkUserSync, Label4);
  addBox("chkParamSync", "Label5", N_("Synchronize Paramater"), 3, chkParamSync, Label5);
  addBox("chkVerify", "lblVerify", N_("Verify"), 4, chkVerify, lblVerify);
  addBox("chkFullRewrite", "lblFullRewrite", N_("Full rewrite"), 5, chkFullRewrite, lblFullRewrite);
  chkFullRewrite->setAccessibleName(N_("Full rewrite"));
  options->setColumnStretch(1, 1);
  layout->addLayout(options);

  lvDoor = new QTreeWidget(pnlInfo);
  lvDoor->setObjectName(QStringLiteral("lvDoor"));
  lvDoor->setAccessibleName(N_("Door List"));
  lvDoor->setRootIsDecorated(false);
  lvDoor->setColumnCount(4);
  lvDoor->setHeaderLabels({N_("Device Number"), N_("Door Name"), N_("Status"), QString()});
  // The door key column is hidden, and the status column takes the spare width.
  lvDoor->setColumnHidden(kDoorKey, true);
  lvDoor->header()->setStretchLastSection(false);
  lvDoor->header()->setSectionResizeMode(kStatus, QHeaderView::Stretch);
  layout->addWidget(lvDoor, 1);

  pbSync = new QProgressBar(pnlInfo);
  pbSync->setObjectName(QStringLiteral("pbSync"));
  pbSync->setTextVisible(false);
  progressBar = pbSync;
  layout->addWidget(pbSync);

  auto addButton = [&](const char* name, const QString& caption, QPushButton*& button) {
    button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    // Each button goes just before OK, so the row reads Select All, Clear All, Check On, OK.
    ButtonRow()->insertWidget(ButtonRow()->indexOf(btnOK), button);
  };
  addButton("sbAll", N_("Select &All"), sbAll);
  addButton("sbClearAll", N_("C&lear All"), sbClearAll);
  addButton("sbCheckOn", N_("Check &On"), sbCheckOn);
  btnOK->setText(N_("&Sync"));
  connect(sbAll, &QPushButton::clicked, this, &TfrmCommSync::sbAllClick);
  connect(sbClearAll, &QPushButton::clicked, this, &TfrmCommSync::sbClearAllClick);
  connect(sbCheckOn, &QPushButton::clicked, this, &TfrmCommSync::sbCheckOnClick);

  FormCreate();
  FitColumnsToHeaders(lvDoor);
  SetClientSize(560, 460);

  LoadPortTexts();
  ShowSerialPort(lblSerialPort);
  // Collect, user sync and parameter sync start ticked; Verify and Full rewrite start unticked.
  chkCollect->setChecked(true);
  chkUserSync->setChecked(true);
  chkParamSync->setChecked(true);
  // FormShow fills the door list with unticked rows.
  FormShow();
}

TfrmCommSync::~TfrmCommSync() {
  // The application-wide filter is removed in case the window goes while the filter is still
  // installed.
  qApp->removeEventFilter(this);
  ReleasePort();
}

void TfrmCommSync::ReleasePort() {
  // The guard makes done and the destructor close the port only once.
  if (released) return;
  released = true;
  ClosePort(CurrentComPort);
  FreePortTexts();
}

void TfrmCommSync::FormShow() {
  lvDoor->clear();
  try {
    for (const TDoor& door : TDoorOp().GetDoors()) {
      auto* item = new QTreeWidgetItem(lvDoor);
      item->setText(kDevice, QString::number(door.DeviceId));
      item->setText(kName, door.DName);
      item->setText(kDoorKey, QString::number(door.Did));
      // Setting a check state makes the row's box appear, unticked.
      item->setCheckState(kDevice, Qt::Unchecked);
    }
  } catch (const std::exception&) {
    // When the doors cannot be read, the list stays empty and a hint is shown.
    HintBox(_("Get door list error."));
  }
}

void TfrmCommSync::TickOnly(int doorKey) {
  for (int i = 0; i < lvDoor->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = lvDoor->topLevelItem(i);
    // Only rows whose hidden key, parsed as an integer, equals doorKey end ticked; every other row
    // is unticked.
    item->setCheckState(kDevice,
                        item->text(kDoorKey).toInt() == doorKey ? Qt::Checked : Qt::Unchecked);
  }
}

void TfrmCommSync::closeEvent(QCloseEvent* event) {
  if (running) {  // the run ends first; closing asks it to stop
    stopPressed = true;
    event->ignore();
    return;
  }
  TfrmDeviceBase::closeEvent(event);
}

void TfrmCommSync::done(int result) {
  // While a run goes, done only sets the stop flag, so neither OK nor Cancel ends the dialog
  // mid-run and the port stays open.
  if (running) {
    stopPressed = true;
    return;
  }
  ReleasePort();
  TfrmDeviceBase::done(result);
}

bool TfrmCommSync::eventFilter(QObject* watched, QEvent* event) {
  // A label click toggles its box on release; this branch always falls through to the rest of the
  // filter.
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == Label3) chkCollect->toggle();
    if (watched == Label4) chkUserSync->toggle();
    if (watched == Label5) chkParamSync->toggle();
    if (watched == lblVerify) chkVerify->toggle();
    if (watched == lblFullRewrite) chkFullRewrite->toggle();
  }
  // Escape is taken only while a run goes and this dialog is the active modal widget, so Escape in
  // another window is left alone.
  if (running && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      QApplication::activeModalWidget() == this) {
    stopPressed = true;
    return true;  // a stop request, not the dialog's cancel
  }
  return TfrmDeviceBase::eventFilter(watched, event);
}

void TfrmCommSync::sbAllClick() {
  for (int i = 0; i < lvDoor->topLevelItemCount(); ++i)
    lvDoor->topLevelItem(i)->setCheckState(kDevice, Qt::Checked);
}

void TfrmCommSync::sbClearAllClick() {
  for (int i = 0; i < lvDoor->topLevelItemCount(); ++i)
    lvDoor->topLevelItem(i)->setCheckState(kDevice, Qt::Unchecked);
}

bool TfrmCommSync::OpenCurrentPort() {
  // The port is opened only when it is closed; the result is whether it is open afterwards.
  if (!IsPortOpen(CurrentComPort)) OpenPort(CurrentComPort);
  return IsPortOpen(CurrentComPort);
}

void TfrmCommSync::SetBusy(bool busy) {
  running = busy;
  Panel1->setEnabled(!busy);
  lvDoor->setEnabled(!busy);
  if (busy) {
    // The stop flag is cleared at the start of each run, so an earlier request does not stop it.
    // The application-wide filter sees Escape whichever widget has focus.
    stopPressed = false;
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
  }
}

void TfrmCommSync::sbCheckOnClick() {
  // Panel1 is disabled during the test and enabled again on both exits.
  Panel1->setEnabled(false);
  if (!OpenCurrentPort()) {
    HintBox(PortOpenFailure(CurrentComPort, _("The current serial port can not be opened.")));
    Panel1->setEnabled(true);
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  for (int i = 0; i < lvDoor->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = lvDoor->topLevelItem(i);
    // Every row's status is cleared, but only ticked rows are tested; MjTestOnline returning 0
    // counts as on line.
    item->setText(kStatus, QString());
    if (item->checkState(kDevice) == Qt::Checked) {
      item->setText(kStatus, MjTestOnline(CurrentComPort, item->text(kDevice).toInt()) == 0
                                 ? _("On-Line")
                                 : _("Off-Line"));
    }
    // Repainting after each row shows results as they come, since no events are processed during
    // the loop.
    lvDoor->repaint();
  }
  Panel1->setEnabled(true);
  QApplication::restoreOverrideCursor();
}

void TfrmCommSync::btnOKClick() {
  TfrmBaseEdit::btnOKClick();
  std::vector<TSyncRow> rows;
  for (int i = 0; i < lvDoor->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = lvDoor->topLevelItem(i);
    // Every row is passed, in list order, with its ticked flag, so the engine's row index matches
    // the list position that DoorStatus uses.
    rows.push_back({item->text(kDevice).toInt(), item->text(kDoorKey).toInt(), item->text(kName),
                    item->checkState(kDevice) == Qt::Checked});
  }
  // The first three options fill the aggregate in order; Verify and Full are set by name.
  TSyncOptions options{chkCollect->isChecked(), chkUserSync->isChecked(),
                       chkParamSync->isChecked()};
  options.Verify = chkVerify->isChecked();
  options.Full = chkFullRewrite->isChecked();
  // SetBusy brackets the run, so the cursor, the filter and the enabled state are restored when
  // Run returns.
  SetBusy(true);
  TCommSyncEngine(*this).Run(rows, options);
  SetBusy(false);
}

// The row shows the latest status; its tool tip keeps every status of the door's run, so that
// what was written and why a door was rewritten in full stay readable after the run.
void TfrmCommSync::DoorStatus(int row, const QString& text) {
  // A row out of range changes nothing, but the list is still repainted. E.g. a tool tip of
  // "Writing" followed by the text "Done" gives "Writing\nDone"; an empty text clears both the
  // status and the tool tip.
  if (QTreeWidgetItem* item = lvDoor->topLevelItem(row)) {
    item->setText(kStatus, text);
    const QString earlier = item->toolTip(kStatus);
    item->setToolTip(
        kStatus, text.isEmpty() || earlier.isEmpty() ? text : earlier + QLatin1Char('\n') + text);
  }
  lvDoor->repaint();
}

bool TfrmCommSync::StopRequested() {
  QApplication::processEvents();  // a key pressed meanwhile is seen now
  const bool stop = stopPressed;
  // The flag is read and cleared, so each stop request is reported once.
  stopPressed = false;
  return stop;
}
