// The door wizard offscreen, with a simulated controller behind the configured port: its one
// transaction (cancel leaves nothing, the default ports are written once), the validation of
// page 0, the enable rules, saving, and its controller buttons.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeWidget>

#include "core/model/StoreFixture.h"
#include "device/DoorInfoFrm.h"
#include "model/bll_RegUser.h"
#include "screens/DoorFram.h"
#include "support/SimLine.h"

namespace {

// Tests the door wizard TfrmDoorInfo offscreen, with one simulated controller behind the
// configured port and a door group named "Office". Each test builds the wizard in create or edit
// mode, fills page 0, and steps through the pages with btnOKClick; on the last page the same
// button saves. The tests then check the database through Count, Rows and Scalar. They cover these
// rules: cancelling stores nothing, a failed save rolls back and leaves the wizard usable, the
// wizard holds no write lock while it stands open, page 0 validates its fields, queued removals
// block renumbering, and the controller buttons round-trip options.
class DoorWizard : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    sim = std::make_unique<SimLine>(1);
    // The serial and version given here are the values btnGetSerialClick is expected to read back.
    controller = &sim->Add(1, "123456789", "KV60 V3.10");
    TDoorGroupOp().AddGroup(TDoorGrp{1, "Office"});
  }
  void TearDown() override {
    sim.reset();
    StoreFixture::TearDown();
  }
  // Sums both port tables, so any default port row written early or twice shows up as a nonzero
  // count.
  int PortRows() { return Count("Inportinfo") + Count("Outportinfo"); }
  // Fills page 0 and goes through the pages to the last one.
  static void ToLastPage(TfrmDoorInfo& w) {
    // Four Next clicks from page 0 reach the last page, where the button reads "&OK"; one more
    // click saves.
    for (int i = 0; i < 4; ++i) w.btnOKClick();
  }

  std::unique_ptr<SimLine> sim;
  // Owned by sim and only valid until sim is reset in TearDown.
  kv60sim::Controller* controller = nullptr;
};

TEST_F(DoorWizard, CancellingANewDoorLeavesNoRowsAndDefaultsAreWrittenOnce) {
  {
    TfrmDoorInfo w;
    w.CreateMode(1);
    w.show();
    // Activating the wizard and showing it again must not write the default ports; they appear
    // only in the lists until the door itself is saved.
    w.FormActivate();
    w.hide();
    w.show();
    EXPECT_EQ(w.windowTitle(), "Door Info");
    EXPECT_EQ(w.lblSerialPort->text(), "COM1");
    EXPECT_EQ(w.btnOK->text(), "&Next");
    EXPECT_TRUE(w.btnPrev->isHidden());
    EXPECT_TRUE(w.gbKeySens->isHidden());
    EXPECT_EQ(w.cmb_DoorGroup->currentText(), "Office");
    EXPECT_EQ(w.edtDeviceId->text(), "1");
    EXPECT_EQ(w.DoorKey(), 1);
    EXPECT_EQ(PortRows(), 0);  // shown, not stored until the door is
    ASSERT_EQ(w.lvOutport->topLevelItemCount(), 3);
    EXPECT_EQ(w.lvOutport->topLevelItem(1)->text(2), "254");
    EXPECT_EQ(w.lvInport->topLevelItem(1)->text(1), "Door contact");
    EXPECT_FALSE(w.cbx_wg1pass->isEnabled());
    EXPECT_FALSE(w.sp_antiback->isEnabled());
    // Cancelling must leave no Door, DoorInfo or port rows and raise no message.
    w.btnCancelClick();
  }
  EXPECT_EQ(Count("Door"), 0);
  EXPECT_EQ(Count("DoorInfo"), 0);
  EXPECT_EQ(PortRows(), 0);
  EXPECT_TRUE(messages.all.isEmpty());

  // Saved after several activations: the defaults once, the door with the wizard's defaults.
  TframDoor page;
  // The door page is the parent, so a successful save also adds the door to that page's tree.
  TfrmDoorInfo w(&page);
  w.CreateMode(0);
  w.show();
  w.FormActivate();
  // The surrounding spaces are trimmed, which is why the stored name is "Front".
  w.edt_dName->setText(" Front ");
  ToLastPage(w);
  EXPECT_EQ(w.btnOK->text(), "&OK");
  w.btnOKClick();
  EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join("|").toStdString();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(Count("Inportinfo where Did=1"), 2);
  EXPECT_EQ(Count("Outportinfo where Did=1"), 3);
  // Exactly one row each: the defaults were written once even though the wizard was activated more
  // than once.
  EXPECT_EQ(Rows("select Did, DeviceId, DName, DGrpId from Door"), QStringList({"1|1|Front|0"}));
  EXPECT_EQ(Rows("select KeyActive, KeySensitive, NeedPass1, NeedPass2, "
                 "OvertimeDelay, MaxPassAttempt, PassErrorLock, AntiPassback, "
                 "AntipassbackCards from DoorInfo"),
            QStringList({"0|10|0|0|3|3|5|0|10000"}));
  EXPECT_EQ(Scalar("select value from PublicInfo where id=12"), "10");
  EXPECT_EQ(page.tvDoor->currentItem()->text(0), "Front (1)");
  // The save commits, so no transaction is left open.
  EXPECT_FALSE(InTrans());
}

TEST_F(DoorWizard, AFailedSaveKeepsTheWizardOpenAndCancelStillDropsEverything) {
  // Installs a trigger named refuse_insert_Door, which makes every insert into Door fail until it
  // is dropped.
  RefuseOn("insert", "Door");
  // The first pass shows that the same wizard can save after a failure; the second pass shows that
  // cancelling after a failure still leaves nothing behind.
  for (const bool retry : {true, false}) {
    messages.Clear();
    TfrmDoorInfo w;
    w.CreateMode(0);
    w.show();
    w.edt_dName->setText("Front");
    ToLastPage(w);
    w.btnOKClick();
    EXPECT_EQ(messages.all, QStringList({"operation fail."}));
    EXPECT_TRUE(w.isVisible());
    // The failed save is rolled back in full: no open transaction and no port rows.
    EXPECT_FALSE(InTrans());
    EXPECT_EQ(PortRows(), 0);
    if (retry) {
      ExecSQL("drop trigger refuse_insert_Door");
      w.btnOKClick();
      EXPECT_EQ(w.result(), QDialog::Accepted);
      EXPECT_EQ(Rows("select DName from Door"), QStringList({"Front"}));
      EXPECT_EQ(Count("DoorInfo"), 1);
      // Clears what the successful retry wrote and reinstalls the trigger, so the cancel pass
      // starts from the same state.
      ExecSQL(
          "delete from Door; delete from DoorInfo; delete from Inportinfo; "
          "delete from Outportinfo; delete from PublicInfo where id in (11, 12)");
      RefuseOn("insert", "Door");
    } else {
      w.btnCancelClick();
    }
  }
  EXPECT_FALSE(InTrans());
  EXPECT_EQ(Count("Door") + Count("DoorInfo") + PortRows(), 0);
  // PublicInfo rows 11 and 12 are written only with a saved door, so the cancelled pass must not
  // leave them.
  EXPECT_EQ(Count("PublicInfo where id in (11, 12)"), 0);
}

// While the wizard stands open (a new door or an edited one), another process can write: it
// holds no write lock until the operator opens a port dialog.
TEST_F(DoorWizard, TheWizardHoldsNoWriteLockWhileItStandsOpen) {
  TDoor existing;
  existing.Did = 7;
  existing.DeviceId = 7;
  existing.DName = "Back";
  TDoorOp().AddDoor(existing);
  auto otherProcessWrites = [this] {
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
    other.setDatabaseName(Path("Gatewarden.sqb"));
    // A busy timeout of 0 makes the update fail at once, not wait, if the wizard's connection
    // holds a write lock.
    other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
    bool wrote = false;
    if (other.open()) {
      QSqlQuery q(other);
      // This update changes no value but still needs the write lock.
      wrote = q.exec("update PublicInfo set value=value where id=2");
    }
    other.close();
    // The handle is released before removeDatabase, so Qt does not keep the "other" connection in
    // use.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other");
    return wrote;
  };
  for (const bool create : {true, false}) {
    SCOPED_TRACE(create ? "new door" : "edited door");
    TfrmDoorInfo w;
    if (create)
      w.CreateMode(0);
    else
      w.EditMode(existing);
    w.show();
    w.FormActivate();
    w.edt_dName->setText(create ? "Front" : "Rear");
    ToLastPage(w);
    // The wizard has reached its last page, so every page has been filled by now, yet another
    // connection can still write.
    EXPECT_TRUE(otherProcessWrites());
    EXPECT_FALSE(InTrans());
    w.btnCancelClick();
  }
  // Both passes were cancelled: the new door is not stored and the edited door keeps its name.
  EXPECT_EQ(Rows("select DName from Door"), QStringList({"Back"}));
  EXPECT_EQ(PortRows(), 0);
}

TEST_F(DoorWizard, PageZeroRefusesBadOrTakenNumbersAndNames) {
  // Door 3 uses device number 5 and the name "Back", so these are the taken values in the cases
  // below.
  AddDoor(3, 5, "Back");
  struct Case {
    QString name, device, message;
  };
  // 0 and 256 fall outside 1-255, 5 belongs to door 3, "Back" is door 3's name, and a name of only
  // spaces is rejected as invalid.
  for (const Case& c : {Case{"Front", "0", "The range of device number is 1-255."},
                        Case{"Front", "256", "The range of device number is 1-255."},
                        Case{"Front", "5", "Current device number already existed."},
                        Case{"Back", "6", "Current door name already existed."},
                        Case{"  ", "6", "Setting is invalid, please check and try again."}}) {
    messages.Clear();
    TfrmDoorInfo w;
    w.CreateMode(0);
    w.show();
    w.edt_dName->setText(c.name);
    w.edtDeviceId->setText(c.device);
    w.btnOKClick();
    EXPECT_EQ(messages.all, QStringList({c.message})) << c.device.toStdString();
    // On every refusal the wizard stays on page 0.
    EXPECT_EQ(w.pc_main->currentWidget(), w.tab_basic);
    if (c.message.contains("device")) {
      // For the device number errors the cursor is also put back in the device number field.
      EXPECT_EQ(w.focusWidget(), w.edtDeviceId) << c.device.toStdString();
    }
  }

  // The edited door keeps its own number and name.
  messages.Clear();
  TfrmDoorInfo w;
  // In edit mode the door's own number and name do not count as taken, so Next moves on to the key
  // page.
  w.EditMode(*TDoorOp().LoadDoor(3));
  w.show();
  EXPECT_TRUE(w.btnSetDeviceNo->isHidden());
  EXPECT_TRUE(w.lblSerialPort->isHidden());
  EXPECT_EQ(w.edtDeviceId->text(), "5");
  w.btnOKClick();
  EXPECT_TRUE(messages.all.isEmpty());
  EXPECT_EQ(w.pc_main->currentWidget(), w.tab_key);
  EXPECT_FALSE(w.btnPrev->isHidden());
  w.btnPrevClick();
  EXPECT_EQ(w.pc_main->currentWidget(), w.tab_basic);
}

// Removals queued for a door's controller reach it only under its device number: while any
// wait, the number stays; once they are sent it may change.
TEST_F(DoorWizard, RenumberingWaitsUntilTheDoorsRemovalsAreSent) {
  AddDoor(3, 5, "Back");
  // Queues one removal for device number 5, the number door 3 uses.
  TRegUserOperater().AddWaitingDelete("0001", "00000011", 5);
  auto renumber = [this](TfrmDoorInfo& w) {
    messages.Clear();
    w.EditMode(*TDoorOp().LoadDoor(3));
    w.show();
    w.edtDeviceId->setText("6");
    w.btnOKClick();
  };
  {
    TfrmDoorInfo w;
    renumber(w);
    // The count in the message is the number of removals still queued for the old device number.
    EXPECT_EQ(messages.all,
              QStringList({"1 removals are still waiting to be sent to device number 5. "
                           "Synchronize the door first: then its device number can be changed."}));
    EXPECT_EQ(w.pc_main->currentWidget(), w.tab_basic);
  }
  // The refusal happens on page 0, before anything is stored, so the door keeps device number 5.
  EXPECT_EQ(TDoorOp().LoadDoor(3)->DeviceId, 5);
  // Once the queue is empty, the renumbering is allowed.
  ExecSQL("delete from WaitingDelete");  // sent
  TfrmDoorInfo w;
  renumber(w);
  // renumber already made one Next click, so of these four clicks the last one lands on the last
  // page's OK and saves device number 6.
  ToLastPage(w);
  EXPECT_TRUE(messages.all.isEmpty());
  EXPECT_EQ(TDoorOp().LoadDoor(3)->DeviceId, 6);
}

TEST_F(DoorWizard, EditingKeepsASerialOfNineAndUntickedKeypadStoresNoPasswords) {
  TDoor door = MakeDoor(2, 1, "Front");
  door.SNR = "123456789";
  door.NeedPass1 = 1;
  door.NeedPass2 = 1;
  TDoorOp().AddDoor(door);
  TfrmDoorInfo w;
  w.EditMode(*TDoorOp().LoadDoor(2));
  w.show();
  w.hide();
  // A nine-character serial keeps the field read-only and "Get Serial" hidden, even after the
  // wizard is shown again.
  w.show();  // shown again: still read-only, still no "Get Serial"
  EXPECT_TRUE(w.edt_snr->isReadOnly());
  EXPECT_TRUE(w.btnGetSerial->isHidden());
  EXPECT_TRUE(w.cbx_keypad->isChecked());
  EXPECT_TRUE(w.cbx_wg2pass->isChecked());

  w.cbx_keypad->setChecked(false);
  // The click handler is run by hand after setChecked; unticking the keypad clears and disables
  // both password boxes.
  w.cbx_keypadClick();
  EXPECT_FALSE(w.cbx_wg1pass->isChecked() || w.cbx_wg2pass->isChecked());
  EXPECT_FALSE(w.cbx_wg1pass->isEnabled());
  w.sp_sensor->setValue(40);
  ToLastPage(w);
  w.btnOKClick();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(Rows("select NeedPass1, NeedPass2, OvertimeDelay from DoorInfo"),
            QStringList({"0|0|40"}));
  EXPECT_EQ(Scalar("select value from PublicInfo where id=11"), "0");
  EXPECT_EQ(PortRows(), 0);  // an edited door gets no default ports
}

TEST_F(DoorWizard, ControllerButtonsTalkToTheControllerOfTheBox) {
  TfrmDoorInfo w;
  w.CreateMode(0);
  w.show();

  // Eight characters are refused before any request goes out on the line.
  w.edt_snr->setText("12345678");
  w.btnSetDeviceNoClick();
  EXPECT_EQ(messages.all, QStringList({"Serial must be 9 bit."}));
  EXPECT_TRUE(sim->RequestCodes().isEmpty());

  messages.Clear();
  w.btnGetSerialClick();
  EXPECT_EQ(w.edt_snr->text(), "123456789");
  EXPECT_EQ(w.edt_version->text(), "KV60 V3.10");
  w.edtDeviceId->setText("9");
  w.btnSetDeviceNoClick();
  // The controller now answers to device number 9, the value taken from the device number box.
  EXPECT_EQ(controller->DevNo(), 9);
  EXPECT_EQ(messages.all, QStringList({"Set device number successful."}));

  // Options: Update writes the boxes, Verify reads them back.
  messages.Clear();
  w.cbx_keypad->setChecked(true);
  w.cbx_keypadClick();
  w.cbx_wg2pass->setChecked(true);
  w.btn_setopenpassClick();
  w.sp_attemp->setValue(7);
  w.sp_lock->setValue(30);
  w.btn_setpassClick();
  w.cbx_antipassback->setChecked(true);
  w.cbx_antipassbackClick();
  w.sp_antiback->setValue(500);
  w.btn_setantiClick();
  w.sp_sensor->setValue(90);
  w.btn_setdelayClick();
  EXPECT_EQ(messages.all,
            QStringList({"Set open password info success.", "Set password error lock success.",
                         "Set anti-pass-back success.", "Set overtime delay success."}));
  // The options stored in the simulated controller match what the boxes held when each Set button
  // was clicked.
  const kv60sim::DoorOptions stored = controller->Options();
  EXPECT_EQ(stored.needWg1, 0);
  EXPECT_EQ(stored.needWg2, 1);
  EXPECT_EQ(stored.passwordAttempts, 7);
  EXPECT_EQ(stored.passwordLockTime, 30);
  EXPECT_EQ(stored.antiPassbackEnabled, 1);
  EXPECT_EQ(stored.antiPassbackTime, 500);
  EXPECT_EQ(stored.sensorDelay, 90);

  messages.Clear();
  // Changes the controller's options behind the wizard's back, so each Get button must load the
  // values asserted below into its boxes.
  controller->SetOptions({0, 10, 1, 0, 12, 4, 6, 0, 77});
  w.btn_getopenpassClick();
  w.btn_getpassClick();
  w.btn_getantiClick();
  w.btn_getdelayClick();
  EXPECT_TRUE(messages.all.isEmpty());
  EXPECT_TRUE(w.cbx_wg1pass->isChecked());
  EXPECT_FALSE(w.cbx_wg2pass->isChecked());
  EXPECT_EQ(w.sp_attemp->value(), 4);
  EXPECT_EQ(w.sp_lock->value(), 6);
  EXPECT_FALSE(w.cbx_antipassback->isChecked());
  // Anti-pass-back comes back off, so its time box is disabled but still shows the value read.
  EXPECT_FALSE(w.sp_antiback->isEnabled());
  EXPECT_EQ(w.sp_antiback->value(), 77);
  EXPECT_EQ(w.sp_sensor->value(), 12);

  // Failures: their messages; a failed serial read empties the box.
  sim->line.AddFault(kv60sim::Fault::Error("F8").Times(0));
  w.btnGetSerialClick();
  w.btn_getopenpassClick();
  w.btn_setdelayClick();
  EXPECT_EQ(messages.all, QStringList({"Get serial error.", "Get open password info error.",
                                       "Set overtime delay error."}));
  EXPECT_EQ(w.edt_snr->text(), "");

  // Closed without saving: the controller keeps the number it was given.
  messages.Clear();
  // A device number was already set on the controller during this session, so cancelling warns
  // that the controller keeps that number although no door is stored.
  w.btnCancelClick();
  EXPECT_EQ(messages.all,
            QStringList(
                {"The door was not saved; its controller keeps the device number it was given."}));
  EXPECT_EQ(Count("Door"), 0);
}

}  // namespace
