// "Door Info": the wizard that creates a door or edits one, in five pages (basic data, key and
// sensor options, password lock and anti-pass-back, input ports, output ports). It holds one
// database transaction from its creation to its save: the default ports of a new door and
// whatever the port dialog writes are committed with the door, and rolled back when the wizard
// is closed without saving. Its controller buttons act on the controller at once, through the
// door setup engine, independently of saving.
#pragma once

#include <QPointer>

#include "device/DeviceFrm.h"
#include "device/DoorSetup.h"
#include "model/m_Door.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class TframDoor;

class TfrmDoorInfo : public TfrmDeviceBase {
  Q_OBJECT

 public:
  // `page` is refreshed after a save (may be null).
  explicit TfrmDoorInfo(TframDoor* page = nullptr, QWidget* parent = nullptr);
  ~TfrmDoorInfo() override;

  // The mode, in the OK button's tag: 0 create (with the group to preselect), 1 edit.
  void CreateMode(int groupId);
  void EditMode(const TDoor& door);
  int Mode() const;

  QLabel* lblCom;
  QLabel* lblSerialPort;
  QTabWidget* pc_main;
  QWidget* tab_basic;
  QLineEdit* edt_dName;
  QComboBox* cmb_DoorGroup;
  QLineEdit* edt_snr;
  QPushButton* btnGetSerial;
  QLineEdit* edtDeviceId;
  QLabel* lblDeviceRange;
  QPushButton* btnSetDeviceNo;
  QLineEdit* edt_version;

  QWidget* tab_key;
  QGroupBox* gbKeySens;
  QCheckBox* cbx_keyactive;
  QSlider* tb_keysens;
  QPushButton* btn_getkeysens;
  QPushButton* btn_setkeysens;
  QGroupBox* gbKeypad;
  QCheckBox* cbx_keypad;
  QCheckBox* cbx_wg1pass;
  QCheckBox* cbx_wg2pass;
  QPushButton* btn_getopenpass;
  QPushButton* btn_setopenpass;
  QGroupBox* gbSensor;
  QSpinBox* sp_sensor;
  QPushButton* btn_getdelay;
  QPushButton* btn_setdelay;

  QWidget* tab_pass;
  QGroupBox* gbPassLock;
  QSpinBox* sp_attemp;
  QSpinBox* sp_lock;
  QPushButton* btn_getpass;
  QPushButton* btn_setpass;
  QGroupBox* gbAntiback;
  QCheckBox* cbx_antipassback;
  QSpinBox* sp_antiback;
  QPushButton* btn_getanti;
  QPushButton* btn_setanti;

  QWidget* tab_input;
  QTreeWidget* lvInport;
  QPushButton* btn_inpurt;
  QWidget* tab_output;
  QTreeWidget* lvOutport;
  QPushButton* btn_output;

  QPushButton* btnPrev;

  int DoorKey() const { return doorKey; }
  QString SavedDoorName() const { return savedDoorName; }
  // The door as the boxes show it (group not taken: DGrpId 0).
  TDoor AssembleDoor() const;

  // The wizard start, once: defaults or the edited door's values, the ports.
  void FormActivate();

 public slots:
  void btnOKClick() override;
  void btnPrevClick();
  void pc_mainChange();
  void btnGetSerialClick();
  void btnSetDeviceNoClick();
  void btn_getkeysensClick();
  void btn_setkeysensClick();
  void btn_getopenpassClick();
  void btn_setopenpassClick();
  void btn_getdelayClick();
  void btn_setdelayClick();
  void btn_getpassClick();
  void btn_setpassClick();
  void btn_getantiClick();
  void btn_setantiClick();
  void btn_inpurtClick();
  void btn_outputClick();
  void cbx_keyactiveClick();
  void cbx_keypadClick();
  void cbx_antipassbackClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void FormCreate();
  void FormShow();
  void FormClose();
  // Checks the device number, its and the name's uniqueness and the door rule; on failure
  // shows the message and page 0.
  bool ValidateDoor();
  void FillPortLists();
  // Inserts a new door's default ports (two input, three output ports) for doorKey.
  void StoreDefaultPorts();
  void ShowPage(int page);
  void OpenPortDialog(int kind);
  int DeviceNumber() const;
  void Verify(TDoorOption option);
  void Update(TDoorOption option);

  QPointer<TframDoor> page;
  TDoorSetupEngine engine{*this};
  TDoor editDoor;
  int newGroupId = 0;
  int doorKey = 0;
  QString savedDoorName;
  bool activated = false;
  bool closed = false;
  bool deviceNumberSet = false;
  // A new door's default ports are in the database, inside the wizard's transaction: a port
  // dialog edits stored rows. Until then nothing is written and no lock is held.
  bool portsStored = false;
};
