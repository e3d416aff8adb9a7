/*
 * Runs the create-or-edit wizard for one door. It has five pages with the tab bar hidden, and Next
 * (btnOK) and Prev step through them. The mode is kept in btnOK's "Tag" property. It must be set
 * through CreateMode or EditMode before the first show, because FormActivate reads it and fills
 * the fields only once. The port lists come from the database through three paths: a rolled-back
 * preview, a wizard transaction that a port dialog opens, or the save transaction on the last
 * page. The controller buttons go through engine. FormClose runs once, from done or from the
 * destructor, and releases the port texts, the transaction and the port.
 */
#include "device/DoorInfoFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

#include "app/FormTranslation.h"
#include "app/u_FunctionWidgets.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "data/bll_Tool.h"
#include "data/db_Exec.h"
#include "device/ListColumns.h"
#include "model/bll_IOPort.h"
#include "model/bll_RegUser.h"
#include "model/bll_door.h"
#include "screens/DoorFram.h"
#include "screens/IOPortSetup.h"

namespace {

// These are page indices of pc_main. Page 0 holds the fields ValidateDoor checks. On page 4, Next
// becomes OK and saves.
constexpr int kBasicPage = 0;
constexpr int kLastPage = 4;
// These mode values are stored in btnOK's "Tag" property and read back by Mode().
constexpr int kCreate = 0;
constexpr int kEdit = 1;
// This is the serial field's maximum length. In edit mode, a stored serial of exactly this length
// makes the field read-only and hides Get Serial.
constexpr int kSerialLength = 9;

// Setting the buddy makes the caption's mnemonic move focus to the given field.
QLabel* Caption(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

QPushButton* Button(const QString& caption, const char* name, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  return button;
}

// The range is set before the value, so QSpinBox clamps the value into it.
QSpinBox* SpinBox(const char* name, int minimum, int maximum, int value, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QLatin1String(name));
  box->setRange(minimum, maximum);
  box->setValue(value);
  return box;
}

QCheckBox* CheckBox(const QString& caption, const char* name, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QLatin1String(name));
  return box;
}

QGroupBox* Group(const QString& caption, const char* name, QWidget* parent) {
  auto* group = new QGroupBox(caption, parent);
  group->setObjectName(QLatin1String(name));
  return group;
}

// The Verify and Update buttons at the right of an option group's grid.
void AddVerifyUpdate(QGridLayout* grid, QPushButton*& verify, const char* verifyName,
                     QPushButton*& update, const char* updateName, QWidget* parent) {
  verify = Button(N_("Verify"), verifyName, parent);
  update = Button(N_("Update"), updateName, parent);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(verify);
  buttons->addWidget(update);
  buttons->addStretch(1);
  // The stretch and the buttons' layout go into columns after the grid's existing ones. The
  // buttons span rows 0 to 2, and addStretch keeps them at the top.
  grid->setColumnStretch(grid->columnCount(), 1);
  grid->addLayout(buttons, 0, grid->columnCount(), 3, 1);
}

// This is a flat, read-only list: there is no tree decoration and no in-place editing, and the
// last column takes the spare width.
QTreeWidget* PortListView(const char* name, const QStringList& columns, QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(QLatin1String(name));
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setHeaderLabels(columns);
  list->header()->setDefaultSectionSize(86);
  list->header()->setStretchLastSection(true);
  return list;
}

}  // namespace

// Builds every page in code, connects each button to its handler, and then runs FormCreate. The
// mode starts as create until CreateMode or EditMode rewrites the Tag.
TfrmDoorInfo::TfrmDoorInfo(TframDoor* page, QWidget* parent) : TfrmDeviceBase(parent), page(page) {
  setObjectName(QStringLiteral("frmDoorInfo"));
  setWindowTitle(N_("Door Info"));
  lblHint->setText(N_("Door Info"));
  btnOK->setProperty("Tag", kCreate);

  auto* layout = new QVBoxLayout(pnlInfo);
  layout->setContentsMargins(16, 8, 16, 8);
  auto* top = new QHBoxLayout;
  top->addStretch(1);
  lblCom = new QLabel(N_("Serial Port"), pnlInfo);
  lblCom->setObjectName(QStringLiteral("lblCom"));
  top->addWidget(lblCom);
  lblSerialPort = new QLabel(pnlInfo);
  lblSerialPort->setObjectName(QStringLiteral("lblSerialPort"));
  gw::KeepUntranslated(lblSerialPort);
  QFont bold = lblSerialPort->font();
  bold.setBold(true);
  lblSerialPort->setFont(bold);
  top->addWidget(lblSerialPort);
  layout->addLayout(top);

  pc_main = new QTabWidget(pnlInfo);
  pc_main->setObjectName(QStringLiteral("pc_main"));
  layout->addWidget(pc_main, 1);

  // Page 0: the door and its controller
  tab_basic = new QWidget(pc_main);
  tab_basic->setObjectName(QStringLiteral("tab_basic"));
  auto* basic = new QGridLayout(tab_basic);
  basic->setContentsMargins(24, 16, 24, 16);
  basic->setVerticalSpacing(12);
  edt_dName = new QLineEdit(tab_basic);
  edt_dName->setObjectName(QStringLiteral("edt_dName"));
  // The door name is limited to 20 characters.
  edt_dName->setMaxLength(20);
  basic->addWidget(Caption(N_("Door Name"), edt_dName, tab_basic), 0, 0);
  basic->addWidget(edt_dName, 0, 1);
  cmb_DoorGroup = new QComboBox(tab_basic);
  cmb_DoorGroup->setObjectName(QStringLiteral("cmb_DoorGroup"));
  basic->addWidget(Caption(N_("Door Group"), cmb_DoorGroup, tab_basic), 1, 0);
  basic->addWidget(cmb_DoorGroup, 1, 1);
  edt_snr = new QLineEdit(tab_basic);
  edt_snr->setObjectName(QStringLiteral("edt_snr"));
  edt_snr->setMaxLength(kSerialLength);
  basic->addWidget(Caption(N_("Serial(SNR)"), edt_snr, tab_basic), 2, 0);
  basic->addWidget(edt_snr, 2, 1);
  btnGetSerial = Button(N_("Get Serial"), "btnGetSerial", tab_basic);
  basic->addWidget(btnGetSerial, 2, 2);
  edtDeviceId = new QLineEdit(QStringLiteral("1"), tab_basic);
  edtDeviceId->setObjectName(QStringLiteral("edtDeviceId"));
  // Three characters are enough for 1-255. ValidateDoor rejects numbers outside that range.
  edtDeviceId->setMaxLength(3);
  edtDeviceId->setFixedWidth(60);
  InstallNumericKeyFilter(edtDeviceId);
  basic->addWidget(Caption(N_("Device Number"), edtDeviceId, tab_basic), 3, 0);
  auto* deviceRow = new QHBoxLayout;
  deviceRow->addWidget(edtDeviceId);
  lblDeviceRange = new QLabel(N_("(1-255)"), tab_basic);
  lblDeviceRange->setObjectName(QStringLiteral("lblDeviceRange"));
  QPalette red = lblDeviceRange->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  lblDeviceRange->setPalette(red);
  deviceRow->addWidget(lblDeviceRange);
  deviceRow->addStretch(1);
  basic->addLayout(deviceRow, 3, 1);
  // This button is shown only in create mode (FormShow).
  btnSetDeviceNo = Button(N_("Set  DeviceNo"), "btnSetDeviceNo", tab_basic);
  basic->addWidget(btnSetDeviceNo, 3, 2);
  edt_version = new QLineEdit(tab_basic);
  edt_version->setObjectName(QStringLiteral("edt_version"));
  edt_version->setMaxLength(30);
  basic->addWidget(Caption(N_("Version:"), edt_version, tab_basic), 4, 0);
  basic->addWidget(edt_version, 4, 1, 1, 2);
  basic->setRowStretch(5, 1);
  basic->setColumnStretch(1, 1);
  // The tabs get empty captions because the tab bar is hidden in FormCreate. Pages change only
  // through Next and Prev.
  pc_main->addTab(tab_basic, QString());

  // Page 1: key sensitivity, keypad, door sensor
  tab_key = new QWidget(pc_main);
  tab_key->setObjectName(QStringLiteral("tab_key"));
  auto* keyPage = new QVBoxLayout(tab_key);
  gbKeySens = Group(N_("Key sensitivity"), "gbKeySens", tab_key);
  auto* keyGrid = new QGridLayout(gbKeySens);
  cbx_keyactive = CheckBox(N_("Enable"), "cbx_keyactive", gbKeySens);
  keyGrid->addWidget(cbx_keyactive, 0, 0, 1, 3);
  tb_keysens = new QSlider(Qt::Horizontal, gbKeySens);
  tb_keysens->setObjectName(QStringLiteral("tb_keysens"));
  // The slider starts at the bottom of its 10-255 range and is disabled until Enable is ticked
  // (cbx_keyactiveClick).
  tb_keysens->setRange(10, 255);
  tb_keysens->setValue(10);
  tb_keysens->setAccessibleName(N_("Key sensitivity"));
  keyGrid->addWidget(new QLabel(N_("Max"), gbKeySens), 1, 0);
  keyGrid->addWidget(tb_keysens, 1, 1);
  keyGrid->addWidget(new QLabel(N_("Min"), gbKeySens), 1, 2);
  AddVerifyUpdate(keyGrid, btn_getkeysens, "btn_getkeysens", btn_setkeysens, "btn_setkeysens",
                  gbKeySens);
  keyPage->addWidget(gbKeySens);
  gbKeypad = Group(N_(" Keypad "), "gbKeypad", tab_key);
  auto* padGrid = new QGridLayout(gbKeypad);
  cbx_keypad = CheckBox(N_("Enable"), "cbx_keypad", gbKeypad);
  padGrid->addWidget(cbx_keypad, 0, 0);
  cbx_wg1pass = CheckBox(N_("Need for WG 1"), "cbx_wg1pass", gbKeypad);
  padGrid->addWidget(cbx_wg1pass, 1, 0);
  cbx_wg2pass = CheckBox(N_("Need for WG 2"), "cbx_wg2pass", gbKeypad);
  padGrid->addWidget(cbx_wg2pass, 2, 0);
  AddVerifyUpdate(padGrid, btn_getopenpass, "btn_getopenpass", btn_setopenpass, "btn_setopenpass",
                  gbKeypad);
  keyPage->addWidget(gbKeypad);
  gbSensor = Group(N_(" Door Status Sensor "), "gbSensor", tab_key);
  auto* sensorGrid = new QGridLayout(gbSensor);
  // The overtime alarm delay is 0-16300 seconds, with 3 as the starting value.
  sp_sensor = SpinBox("sp_sensor", 0, 16300, 3, gbSensor);
  sensorGrid->addWidget(Caption(N_("Overtime alarm after"), sp_sensor, gbSensor), 0, 0);
  sensorGrid->addWidget(sp_sensor, 0, 1);
  sensorGrid->addWidget(new QLabel(N_("secs."), gbSensor), 0, 2);
  AddVerifyUpdate(sensorGrid, btn_getdelay, "btn_getdelay", btn_setdelay, "btn_setdelay", gbSensor);
  keyPage->addWidget(gbSensor);
  keyPage->addStretch(1);
  pc_main->addTab(tab_key, QString());

  // Page 2: password error lock, anti-pass-back
  tab_pass = new QWidget(pc_main);
  tab_pass->setObjectName(QStringLiteral("tab_pass"));
  auto* passPage = new QVBoxLayout(tab_pass);
  gbPassLock = Group(N_(" Password Error Lock "), "gbPassLock", tab_pass);
  auto* lockGrid = new QGridLayout(gbPassLock);
  // Attempts are 0-20 (starting at 3) and freeze minutes are 0-255 (starting at 5).
  sp_attemp = SpinBox("sp_attemp", 0, 20, 3, gbPassLock);
  lockGrid->addWidget(Caption(N_("Max attempt:"), sp_attemp, gbPassLock), 0, 0);
  lockGrid->addWidget(sp_attemp, 0, 1);
  sp_lock = SpinBox("sp_lock", 0, 255, 5, gbPassLock);
  lockGrid->addWidget(Caption(N_("Freeze minutes:"), sp_lock, gbPassLock), 1, 0);
  lockGrid->addWidget(sp_lock, 1, 1);
  AddVerifyUpdate(lockGrid, btn_getpass, "btn_getpass", btn_setpass, "btn_setpass", gbPassLock);
  passPage->addWidget(gbPassLock);
  gbAntiback = Group(N_(" Anti-pass-back "), "gbAntiback", tab_pass);
  auto* antiGrid = new QGridLayout(gbAntiback);
  cbx_antipassback = CheckBox(N_("Enable"), "cbx_antipassback", gbAntiback);
  antiGrid->addWidget(cbx_antipassback, 0, 0, 1, 2);
  // The card count is 0-10000, starting at 10000. It is disabled until the anti-pass-back box is
  // ticked and cbx_antipassbackClick runs.
  sp_antiback = SpinBox("sp_antiback", 0, 10000, 10000, gbAntiback);
  sp_antiback->setEnabled(false);
  antiGrid->addWidget(Caption(N_("Max cards:"), sp_antiback, gbAntiback), 1, 0);
  antiGrid->addWidget(sp_antiback, 1, 1);
  AddVerifyUpdate(antiGrid, btn_getanti, "btn_getanti", btn_setanti, "btn_setanti", gbAntiback);
  passPage->addWidget(gbAntiback);
  passPage->addStretch(1);
  pc_main->addTab(tab_pass, QString());

  // Pages 3 and 4: the ports
  tab_input = new QWidget(pc_main);
  tab_input->setObjectName(QStringLiteral("tab_input"));
  auto* inPage = new QVBoxLayout(tab_input);
  lvInport = PortListView("lvInport",
                          {N_("Input"), N_("Description"), N_("Enabled"), N_("Trigger Level"),
                           N_("Valid Begin"), N_("Valid End")},
                          tab_input);
  lvInport->setAccessibleName(N_("Input"));
  inPage->addWidget(lvInport, 1);
  btn_inpurt = Button(N_("&Setting"), "btn_inpurt", tab_input);
  inPage->addWidget(btn_inpurt, 0, Qt::AlignRight);
  pc_main->addTab(tab_input, QString());
  tab_output = new QWidget(pc_main);
  tab_output->setObjectName(QStringLiteral("tab_output"));
  auto* outPage = new QVBoxLayout(tab_output);
  lvOutport = PortListView("lvOutport", {N_("Output"), N_("Description"), N_("Delay Time (Sec.)")},
                           tab_output);
  lvOutport->setAccessibleName(N_("Output"));
  outPage->addWidget(lvOutport, 1);
  btn_output = Button(N_("&Setting"), "btn_output", tab_output);
  outPage->addWidget(btn_output, 0, Qt::AlignRight);
  pc_main->addTab(tab_output, QString());

  // Prev is inserted at position 1 of the dialog's button row. It stays hidden on page 0.
  btnPrev = Button(N_("&Prev"), "btnPrev", Panel1);
  btnPrev->setMinimumSize(75, 25);
  ButtonRow()->insertWidget(1, btnPrev);

  // The lambdas drop the clicked(bool) argument. Each handler reads the widgets' state itself.
  connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
  connect(pc_main, &QTabWidget::currentChanged, this, [this] { pc_mainChange(); });
  connect(btnGetSerial, &QPushButton::clicked, this, [this] { btnGetSerialClick(); });
  connect(btnSetDeviceNo, &QPushButton::clicked, this, [this] { btnSetDeviceNoClick(); });
  connect(btn_getkeysens, &QPushButton::clicked, this, [this] { btn_getkeysensClick(); });
  connect(btn_setkeysens, &QPushButton::clicked, this, [this] { btn_setkeysensClick(); });
  connect(btn_getopenpass, &QPushButton::clicked, this, [this] { btn_getopenpassClick(); });
  connect(btn_setopenpass, &QPushButton::clicked, this, [this] { btn_setopenpassClick(); });
  connect(btn_getdelay, &QPushButton::clicked, this, [this] { btn_getdelayClick(); });
  connect(btn_setdelay, &QPushButton::clicked, this, [this] { btn_setdelayClick(); });
  connect(btn_getpass, &QPushButton::clicked, this, [this] { btn_getpassClick(); });
  connect(btn_setpass, &QPushButton::clicked, this, [this] { btn_setpassClick(); });
  connect(btn_getanti, &QPushButton::clicked, this, [this] { btn_getantiClick(); });
  connect(btn_setanti, &QPushButton::clicked, this, [this] { btn_setantiClick(); });
  connect(btn_inpurt, &QPushButton::clicked, this, [this] { btn_inpurtClick(); });
  connect(btn_output, &QPushButton::clicked, this, [this] { btn_outputClick(); });
  connect(cbx_keyactive, &QCheckBox::clicked, this, [this] { cbx_keyactiveClick(); });
  connect(cbx_keypad, &QCheckBox::clicked, this, [this] { cbx_keypadClick(); });
  connect(cbx_antipassback, &QCheckBox::clicked, this, [this] { cbx_antipassbackClick(); });

  // FormCreate runs only after every widget exists, because it hides the tab bar, fills the group
  // combo and loads the port texts.
  FormCreate();
  FitColumnsToHeaders(lvInport);
  FitColumnsToHeaders(lvOutport);
  SetClientSize(600, 440);
}

// If done already ran FormClose, the closed flag makes this call do nothing.
TfrmDoorInfo::~TfrmDoorInfo() {
  FormClose();
}

// A failure to load the groups or the port texts is shown but does not stop the window. An empty
// group combo later saves DGrpId as 0 (btnOKClick).
void TfrmDoorInfo::FormCreate() {
  TfrmDeviceBase::FormCreate();
  pc_main->tabBar()->hide();
  btnPrev->hide();
  pc_main->setCurrentIndex(kBasicPage);
  try {
    for (const TDoorGrp& group : TDoorGroupOp().GetGroups())
      cmb_DoorGroup->addItem(group.DGrpName, group.DGrpId);
  } catch (const std::exception&) {
    HintBox(_("Load door information error."));
  }
  edt_version->setReadOnly(true);
  // The caption starts as Next. pc_mainChange switches it to OK on the last page.
  btnOK->setText(_("&Next"));
  try {
    LoadPortTexts();
  } catch (const std::exception&) {
    HintBox(_("Load door information error."));
  }
}

// This must be called before the first show. FormActivate reads the mode and newGroupId only once.
void TfrmDoorInfo::CreateMode(int groupId) {
  btnOK->setProperty("Tag", kCreate);
  newGroupId = groupId;
}

// The copy kept here is what ValidateDoor compares the new device number against, to catch
// removals still waiting under the old number.
void TfrmDoorInfo::EditMode(const TDoor& door) {
  btnOK->setProperty("Tag", kEdit);
  editDoor = door;
}

int TfrmDoorInfo::Mode() const {
  return btnOK->property("Tag").toInt();
}

// Spontaneous show events come from the window system, for example when a minimized window is
// restored, so they are ignored. Only the application's own show runs FormShow and FormActivate.
void TfrmDoorInfo::showEvent(QShowEvent* event) {
  TfrmDeviceBase::showEvent(event);
  if (event->spontaneous()) return;
  FormShow();
  FormActivate();
}

// Runs on every non-spontaneous show. The device number is reset to 1 only before the first
// activation in create mode, so a later show keeps what the user typed.
void TfrmDoorInfo::FormShow() {
  ShowSerialPort(lblSerialPort);
  const bool create = Mode() == kCreate;
  if (create && !activated) edtDeviceId->setText(QStringLiteral("1"));
  // The serial port and Set DeviceNo appear only when creating a door.
  lblCom->setVisible(create);
  lblSerialPort->setVisible(create);
  btnSetDeviceNo->setVisible(create);
  // The key sensitivity is not offered; the keypad group takes its place.
  gbKeySens->hide();
}

// Runs once (activated). In create mode it takes a fresh door key and applies the enable rules to
// the default widget states. In edit mode it copies every stored field first and then applies the
// rules, so disabled widgets match the loaded check boxes.
void TfrmDoorInfo::FormActivate() {
  if (activated) return;
  activated = true;
  int preselect = 0;
  try {
    if (Mode() == kCreate) {
      preselect = newGroupId;
      // The new key is needed before anything is saved, because the port rows in FillPortLists and
      // StoreDefaultPorts are keyed by doorKey.
      doorKey = TDoorOp().NextDoorId();
      cbx_keyactiveClick();
      cbx_keypadClick();
      cbx_antipassbackClick();
    } else {
      const TDoor& door = editDoor;
      preselect = door.DGrpId;
      doorKey = door.Did;
      edt_dName->setText(door.DName);
      edt_snr->setText(door.SNR);
      if (door.SNR.size() == kSerialLength) {
        edt_snr->setReadOnly(true);
        btnGetSerial->hide();
      }
      edt_version->setText(door.Version);
      edtDeviceId->setText(QString::number(door.DeviceId));
      cbx_keyactive->setChecked(door.KeyActive == 1);
      tb_keysens->setValue(door.KeySensitive);
      cbx_wg1pass->setChecked(door.NeedPass1 == 1);
      cbx_wg2pass->setChecked(door.NeedPass2 == 1);
      // The keypad box is derived from the two flags. Example: NeedPass1 = 0 and NeedPass2 = 1
      // ticks it, so cbx_keypadClick below enables both boxes and does not clear them.
      cbx_keypad->setChecked(door.NeedPass1 == 1 || door.NeedPass2 == 1);
      sp_sensor->setValue(door.OvertimeDelay);
      sp_attemp->setValue(door.MaxPassAttempt);
      sp_lock->setValue(door.PassErrorLock);
      cbx_antipassback->setChecked(door.AntiPassback == 1);
      sp_antiback->setValue(door.AntipassbackCards);
      cbx_keyactiveClick();
      cbx_keypadClick();
      cbx_antipassbackClick();
    }
    FillPortLists();
  } catch (const std::exception&) {
    HintBox(_("Load door information error."));
  }
  // findData returns -1 when no group has that id, which leaves no selection. btnOKClick then
  // stores group 0.
  cmb_DoorGroup->setCurrentIndex(cmb_DoorGroup->findData(preselect));
}

// Inserts input ports 1 and 2 and output ports 1 to 3 for doorKey. The inputs are enabled, low
// level and valid from 00:00:00 to 23:59:59. Output 1 has delay 3, and outputs 2 and 3 have 254.
// Each caller chooses whether this runs in a rolled-back preview, the wizard transaction or the
// save transaction.
void TfrmDoorInfo::StoreDefaultPorts() {
  TInPortOperater inPorts;
  for (const auto& [number, function] : {std::pair{1, 1}, std::pair{2, 17}}) {
    TInPort port;
    port.Portnum = number;
    port.Fncid = function;
    port.Isenable = QStringLiteral("1");
    port.Ishigh = QStringLiteral("0");
    port.Bgntime = QStringLiteral("2008-01-01 00:00:00");
    port.Endtime = QStringLiteral("2008-01-01 23:59:59");
    inPorts.InsertInPort(port, doorKey);
  }
  TOutPortOperater outPorts;
  for (const auto& [number, function, delay] :
       {std::tuple{1, 1, 3}, std::tuple{2, 65, 254}, std::tuple{3, 33, 254}}) {
    TOutPort port;
    port.Portnum = number;
    port.Fncid = function;
    port.delaytime = delay;
    outPorts.InsertOutPort(port, doorKey);
  }
}

void TfrmDoorInfo::FillPortLists() {
  // A new door's default ports are shown from a transaction that is rolled back at once: the
  // wizard holds no write lock while it stands open (a scheduled synchronisation would wait
  // for it and fail).
  std::optional<TTransactionGuard> preview;
  // After a port dialog has stored the rows in the wizard transaction (portsStored), no preview is
  // made. The lists then read the rows that are really there.
  if (Mode() == kCreate && !portsStored) {
    preview.emplace();
    StoreDefaultPorts();
  }
  // Both lists are cleared and refilled each time, so a call after the port dialog shows its edits
  // without duplicate rows.
  lvInport->clear();
  for (const TInPort& port : TInPortOperater().LoadInPorts(doorKey)) {
    lvInport->addTopLevelItem(new QTreeWidgetItem(
        {port.PortName, port.FncText, port.Isenable == QLatin1String("1") ? _("Yes") : _("No"),
         port.Ishigh == QLatin1String("1") ? _("High") : _("Low"), port.Bgntime, port.Endtime}));
  }
  lvOutport->clear();
  for (const TOutPort& port : TOutPortOperater().LoadOutPorts(doorKey)) {
    lvOutport->addTopLevelItem(
        new QTreeWidgetItem({port.PortName, port.FncText, DelayTimeText(port.delaytime)}));
  }
}

// ---- enable rules -------------------------------------------------------------------------

void TfrmDoorInfo::cbx_keyactiveClick() {
  tb_keysens->setEnabled(cbx_keyactive->isChecked());
}

// Unticking the keypad clears both WG boxes, so a door with the keypad off is saved with NeedPass1
// = NeedPass2 = 0.
void TfrmDoorInfo::cbx_keypadClick() {
  const bool on = cbx_keypad->isChecked();
  if (!on) {
    cbx_wg1pass->setChecked(false);
    cbx_wg2pass->setChecked(false);
  }
  cbx_wg1pass->setEnabled(on);
  cbx_wg2pass->setEnabled(on);
}

void TfrmDoorInfo::cbx_antipassbackClick() {
  sp_antiback->setEnabled(cbx_antipassback->isChecked());
}

// ---- pages, validation, saving ------------------------------------------------------------

TDoor TfrmDoorInfo::AssembleDoor() const {
  // Check boxes become 0 or 1. DGrpId is left unset here, and btnOKClick adds it from the combo.
  TDoor door;
  door.Did = doorKey;
  door.DeviceId = DeviceNumber();
  door.DName = edt_dName->text().trimmed();
  door.SNR = edt_snr->text().trimmed();
  door.Version = edt_version->text().trimmed();
  door.KeyActive = cbx_keyactive->isChecked() ? 1 : 0;
  door.KeySensitive = tb_keysens->value();
  door.NeedPass1 = cbx_wg1pass->isChecked() ? 1 : 0;
  door.NeedPass2 = cbx_wg2pass->isChecked() ? 1 : 0;
  door.OvertimeDelay = sp_sensor->value();
  door.MaxPassAttempt = sp_attemp->value();
  door.PassErrorLock = sp_lock->value();
  door.AntiPassback = cbx_antipassback->isChecked() ? 1 : 0;
  door.AntipassbackCards = sp_antiback->value();
  return door;
}

int TfrmDoorInfo::DeviceNumber() const {
  // Example: " 12 " gives 12, and "" gives 0, which ValidateDoor rejects.
  return edtDeviceId->text().trimmed().toInt();  // 0 when it is no number
}

// Checks run in order and stop at the first failure: the number's range, the number's uniqueness,
// removals still waiting under the old number, the name's uniqueness, then IsValidDoor. Each
// failure shows a message, returns to page 0 and focuses the field. Database exceptions propagate
// to btnOKClick.
bool TfrmDoorInfo::ValidateDoor() {
  const TDoor door = AssembleDoor();
  auto fail = [this](const QString& message, QWidget* focus) {
    HintBox(message);
    ShowPage(kBasicPage);
    if (focus) focus->setFocus();
    return false;
  };
  if (door.DeviceId < 1 || door.DeviceId > 255)
    return fail(_("The range of device number is 1-255."), edtDeviceId);
  TDoorOp store;
  // doorKey is passed so that, when editing, the door's own row is not counted as a duplicate.
  if (store.DeviceIdExists(door.DeviceId, doorKey))
    return fail(_("Current device number already existed."), edtDeviceId);
  // Removals queued for the old number reach the controller only under that number.
  if (Mode() != kCreate && door.DeviceId != editDoor.DeviceId) {
    // Example: changing a door from number 5 to 7 while 3 removals wait for 5 is refused until a
    // synchronisation sends them.
    const int waiting = TRegUserOperater().WaitingDeleteCount(editDoor.DeviceId);
    if (waiting > 0)
      return fail(_("%1 removals are still waiting to be sent to device number %2. Synchronize "
                    "the door first: then its device number can be changed.")
                      .arg(waiting)
                      .arg(editDoor.DeviceId),
                  edtDeviceId);
  }
  if (store.DoorNameExists(door.DName, doorKey))
    return fail(_("Current door name already existed."), edt_dName);
  if (!IsValidDoor(door))
    return fail(_("Setting is invalid, please check and try again."), edt_dName);
  return true;
}

// pc_mainChange is called directly because currentChanged does not fire when the index is
// unchanged. For example, a validation failure on page 0 still refreshes the buttons.
void TfrmDoorInfo::ShowPage(int index) {
  pc_main->setCurrentIndex(index);
  pc_mainChange();
}

// The last page shows OK instead of Next, and Prev is hidden only on page 0.
void TfrmDoorInfo::pc_mainChange() {
  const int current = pc_main->currentIndex();
  btnOK->setText(current == kLastPage ? _("&OK") : _("&Next"));
  btnPrev->setVisible(current != kBasicPage);
}

void TfrmDoorInfo::btnPrevClick() {
  if (pc_main->currentIndex() > kBasicPage) ShowPage(pc_main->currentIndex() - 1);
}

// On pages 0-3 this only moves forward, validating when leaving page 0. On page 4 it validates
// again, because Prev allows page 0 to be edited after it passed, and then saves.
void TfrmDoorInfo::btnOKClick() {
  TfrmDeviceBase::btnOKClick();
  const int current = pc_main->currentIndex();
  try {
    if (current != kLastPage) {
      if (current == kBasicPage && !ValidateDoor()) return;
      ShowPage(current + 1);
      return;
    }
    if (!ValidateDoor()) return;
  } catch (const std::exception&) {
    HintBox(_("operation fail."));
    return;
  }
  TDoor door = AssembleDoor();
  // With no group selected (index -1), the door is saved with group 0.
  door.DGrpId = cmb_DoorGroup->currentIndex() < 0 ? 0 : cmb_DoorGroup->currentData().toInt();
  // A failed save is undone inside the wizard's transaction, so that the wizard stays usable
  // (a half-written door would make every later try fail) and Cancel still drops everything.
  const bool inWizardTransaction = InTrans();
  try {
    // Without the wizard's transaction: the settings, the ports and the door go together.
    TTransactionGuard transaction;
    // The savepoint marks the state before this save, so the catch below can undo just these
    // writes and keep the port edits already made in the wizard transaction.
    if (inWizardTransaction) ExecSQL(QStringLiteral("savepoint door_save"));
    // If a port dialog already stored the ports (portsStored), they are not inserted a second
    // time.
    if (Mode() == kCreate && !portsStored) StoreDefaultPorts();
    TToolOp settings;
    settings.SaveKeyDefaults(door.KeyActive, door.KeySensitive);
    settings.SaveOpenPasswordDefaults(door.NeedPass1, door.NeedPass2);
    TDoorOp store;
    if (Mode() == kCreate)
      store.AddDoor(door);
    else
      store.UpdateDoor(door);
    store.CommitTrans();
    transaction.Commit();
  } catch (const std::exception&) {
    try {
      // The rollback to the savepoint is tried only while the wizard transaction is still open.
      if (inWizardTransaction && InTrans()) ExecSQL(QStringLiteral("rollback to door_save"));
    } catch (const std::exception&) {
      // The wizard's transaction is still rolled back when it closes.
    }
    HintBox(_("operation fail."));
    return;
  }
  // A non-empty savedDoorName marks a successful save. FormClose uses it to refresh the door page
  // and select the door, and to skip the device-number warning.
  savedDoorName = door.DName;
  accept();
}

// ---- ports --------------------------------------------------------------------------------

void TfrmDoorInfo::OpenPortDialog(int kind) {
  // The dialog edits stored rows: from here to OK or Cancel the wizard holds its transaction,
  // which Cancel rolls back.
  if (!InTrans()) {
    try {
      BeginTrans();
      if (Mode() == kCreate) StoreDefaultPorts();
      portsStored = true;
    } catch (const std::exception&) {
      // If the setup fails, it is undone, a message is shown and no dialog opens. A failure of the
      // rollback itself is ignored here.
      try {
        RollbackTrans();
      } catch (const std::exception&) {
      }
      HintBox(_("Load door information error."));
      return;
    }
  }
  {
    // The dialog is scoped so it is destroyed before the lists are reloaded from the rows it
    // edited.
    TfrmIOPortSetup dialog(this);
    // kind comes from the two handlers below as TfrmIOPortSetup::InPorts or OutPorts.
    dialog.SetPorts(static_cast<TfrmIOPortSetup::TPortKind>(kind), doorKey);
    dialog.exec();
  }
  try {
    FillPortLists();
  } catch (const std::exception&) {
    HintBox(_("Load door information error."));
  }
}

void TfrmDoorInfo::btn_inpurtClick() {
  OpenPortDialog(TfrmIOPortSetup::InPorts);
}

void TfrmDoorInfo::btn_outputClick() {
  OpenPortDialog(TfrmIOPortSetup::OutPorts);
}

// ---- controller buttons -------------------------------------------------------------------

void TfrmDoorInfo::btnGetSerialClick() {
  QString serial, version;
  // Done fills both the serial and the version. Failed clears only the serial. Any other result
  // leaves both fields as they were.
  switch (engine.GetSerial(DeviceNumber(), serial, version)) {
    case TSetupResult::Done:
      edt_snr->setText(serial);
      edt_version->setText(version);
      break;
    case TSetupResult::Failed:
      edt_snr->clear();
      break;
    default:
      break;
  }
}

void TfrmDoorInfo::btnSetDeviceNoClick() {
  QString version;
  // The typed device number is sent with the serial in the field. On Done, deviceNumberSet makes
  // FormClose warn if the door is then not saved.
  const TSetupResult result = engine.SetDeviceNo(DeviceNumber(), edt_snr->text(), version);
  if (result == TSetupResult::Done) {
    edt_version->setText(version);
    deviceNumberSet = true;
  } else if (result == TSetupResult::ZeroDeviceNo || result == TSetupResult::BadDeviceNo) {
    edtDeviceId->setFocus();
  }
}

void TfrmDoorInfo::Verify(TDoorOption option) {
  TOptionValues values;
  if (engine.Verify(option, DeviceNumber(), values) != TSetupResult::Done) return;
  switch (option) {
    case TDoorOption::KeySensitivity:
      cbx_keyactive->setChecked(values.first == 1);
      tb_keysens->setValue(values.second);
      cbx_keyactiveClick();
      break;
    case TDoorOption::OpenPassword:
      // The keypad box follows, so that the enable rule keeps what was read.
      cbx_keypad->setChecked(values.first == 1 || values.second == 1);
      cbx_keypadClick();
      cbx_wg1pass->setChecked(values.first == 1);
      cbx_wg2pass->setChecked(values.second == 1);
      break;
    case TDoorOption::SensorDelay:
      sp_sensor->setValue(values.first);
      break;
    case TDoorOption::PasswordLock:
      sp_attemp->setValue(values.first);
      sp_lock->setValue(values.second);
      break;
    case TDoorOption::AntiPassback:
      cbx_antipassback->setChecked(values.first == 1);
      sp_antiback->setValue(values.second);
      cbx_antipassbackClick();
      break;
  }
}

// The values come from the widgets through AssembleDoor and go to the device number typed on page
// 0. The sensor delay has one value, so the second is sent as 0.
void TfrmDoorInfo::Update(TDoorOption option) {
  const TDoor door = AssembleDoor();
  TOptionValues values;
  switch (option) {
    case TDoorOption::KeySensitivity:
      values = {door.KeyActive, door.KeySensitive};
      break;
    case TDoorOption::OpenPassword:
      values = {door.NeedPass1, door.NeedPass2};
      break;
    case TDoorOption::SensorDelay:
      values = {door.OvertimeDelay, 0};
      break;
    case TDoorOption::PasswordLock:
      values = {door.MaxPassAttempt, door.PassErrorLock};
      break;
    case TDoorOption::AntiPassback:
      values = {door.AntiPassback, door.AntipassbackCards};
      break;
  }
  engine.Update(option, door.DeviceId, values);
}

// Each group's Verify and Update buttons map one-to-one onto its TDoorOption.
void TfrmDoorInfo::btn_getkeysensClick() {
  Verify(TDoorOption::KeySensitivity);
}
void TfrmDoorInfo::btn_setkeysensClick() {
  Update(TDoorOption::KeySensitivity);
}
void TfrmDoorInfo::btn_getopenpassClick() {
  Verify(TDoorOption::OpenPassword);
}
void TfrmDoorInfo::btn_setopenpassClick() {
  Update(TDoorOption::OpenPassword);
}
void TfrmDoorInfo::btn_getdelayClick() {
  Verify(TDoorOption::SensorDelay);
}
void TfrmDoorInfo::btn_setdelayClick() {
  Update(TDoorOption::SensorDelay);
}
void TfrmDoorInfo::btn_getpassClick() {
  Verify(TDoorOption::PasswordLock);
}
void TfrmDoorInfo::btn_setpassClick() {
  Update(TDoorOption::PasswordLock);
}
void TfrmDoorInfo::btn_getantiClick() {
  Verify(TDoorOption::AntiPassback);
}
void TfrmDoorInfo::btn_setantiClick() {
  Update(TDoorOption::AntiPassback);
}

// ---- closing ------------------------------------------------------------------------------

void TfrmDoorInfo::done(int result) {
  FormClose();
  TfrmDeviceBase::done(result);
}

// The closed flag keeps these steps to one run, whether they are first reached from done or from
// the destructor.
void TfrmDoorInfo::FormClose() {
  if (closed) return;
  closed = true;
  // The door page is refreshed and the saved door selected only when a save succeeded and a page
  // was given (page may be null).
  if (!savedDoorName.isEmpty() && page) {
    page->edtSearchChange();
    page->SelectNodeByName(savedDoorName);
  }
  // Pairs with LoadPortTexts in FormCreate.
  FreePortTexts();
  try {
    // A transaction still open here was begun by OpenPortDialog, and rolling it back is how Cancel
    // drops port edits. A failure only shows a message, and closing goes on.
    if (InTrans()) RollbackTrans();
  } catch (const std::exception&) {
    HintBox(_("operation fail."));
  }
  // The port is closed only if the engine opened it during this window.
  if (engine.OpenedPort()) ClosePort(CurrentComPort);
  // The warning covers a controller that was given a new number by Set DeviceNo while the door
  // itself was never saved.
  if (deviceNumberSet && savedDoorName.isEmpty())
    HintBox(_("The door was not saved; its controller keeps the device number it was given."));
}
