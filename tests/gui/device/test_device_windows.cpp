// The Synchronize and Search windows, offscreen, against a simulated controller.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "comm/NetworkLine.h"
#include "comm/u_MjComm.h"
#include "data/bll_SerialPort.h"
#include "data/db_Exec.h"
#include "device/CommSearchFrm.h"
#include "device/CommSyncFrm.h"
#include "support/SimLine.h"
#include "support/TestInstall.h"

// Tests the Synchronize (TfrmCommSync) and Search (TfrmCommSearch) windows offscreen against a
// simulated serial line. SetUp stores two doors but gives the simulated line a controller only for
// device 1, so each test can tell a reachable door from an unreachable one. The window slots are
// called directly, and Click sends raw mouse events to labels. The second test also routes the
// line through a TCP device server and then lets a second client occupy that server.
class DeviceWindows : public FreshInstall {
 protected:
  void SetUp() override {
    FreshInstall::SetUp();
    // Door 1 uses device 1 and door 2 uses device 2; only device 1 gets a simulated controller
    // below, so door 2 always reports Off-Line.
    ExecSQL(
        "insert into Door(Did, DeviceId, DName, DGrpId) values(1, 1, 'Front', 0), "
        "(2, 2, 'Back', 0)");
    sim = std::make_unique<SimLine>();
    sim->Add(1);
  }
  void TearDown() override {
    // The simulated line is released before the installation fixture is torn down.
    sim.reset();
    FreshInstall::TearDown();
  }
  static void Click(QWidget* w) {
    // The press and release are sent straight to the widget at local point (2, 2), so no window
    // system or visible window is needed.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
  }
  std::unique_ptr<SimLine> sim;
};

TEST_F(DeviceWindows, SynchronizeListsDoorsTogglesBoxesAndShowsStatuses) {
  TfrmCommSync form;
  EXPECT_EQ(form.windowTitle(), "Synchronize");
  EXPECT_EQ(form.lblSerialPort->text(), "COM1");
  ASSERT_EQ(form.lvDoor->topLevelItemCount(), 2);
  EXPECT_EQ(form.lvDoor->topLevelItem(1)->text(1), "Back");
  EXPECT_TRUE(form.chkCollect->isChecked() && form.chkUserSync->isChecked() &&
              form.chkParamSync->isChecked());

  // Each click on the label flips the check box, so two clicks restore the starting state.
  Click(form.Label4);  // the label toggles its box
  EXPECT_FALSE(form.chkUserSync->isChecked());
  Click(form.Label4);
  EXPECT_TRUE(form.chkUserSync->isChecked());

  form.sbAllClick();
  EXPECT_EQ(form.lvDoor->topLevelItem(0)->checkState(0), Qt::Checked);
  EXPECT_EQ(form.lvDoor->topLevelItem(1)->checkState(0), Qt::Checked);
  form.sbClearAllClick();
  EXPECT_EQ(form.lvDoor->topLevelItem(1)->checkState(0), Qt::Unchecked);

  form.lvDoor->topLevelItem(0)->setCheckState(0, Qt::Checked);
  form.lvDoor->topLevelItem(1)->setCheckState(0, Qt::Checked);
  form.sbCheckOnClick();
  // Device 1 answers on the simulated line, so door 1 is On-Line; device 2 has no controller, so
  // door 2 is Off-Line.
  EXPECT_EQ(form.lvDoor->topLevelItem(0)->text(2), "On-Line");
  EXPECT_EQ(form.lvDoor->topLevelItem(1)->text(2), "Off-Line");

  // Both doors are ticked, but only the reachable one reports the finished sync; the other keeps
  // its Off-Line status, and the window's controls are enabled again afterwards.
  form.btnOKClick();
  EXPECT_EQ(form.lvDoor->topLevelItem(0)->text(2), "Sync operation Finish");
  EXPECT_EQ(form.lvDoor->topLevelItem(1)->text(2), "Off-Line");
  EXPECT_EQ(messages.hints, QStringList({"Sync operation Finish"}));
  EXPECT_TRUE(form.Panel1->isEnabled());
  EXPECT_TRUE(form.lvDoor->isEnabled());
}

// Through a device server the window shows the server's address, synchronises as on the
// serial port, and says why when the server is taken by another client.
TEST_F(DeviceWindows, SynchronizeGoesThroughADeviceServerAndNamesOneThatIsTaken) {
  // ServeTcp returns the server's address, and that address becomes the configured line, so the
  // window shows it in place of the port name.
  const QString address = sim->ServeTcp();
  sim->UseLineAddress(address);
  {
    TfrmCommSync form;
    EXPECT_EQ(form.lblSerialPort->text(), address);
    form.lvDoor->topLevelItem(0)->setCheckState(0, Qt::Checked);
    form.btnOKClick();
    EXPECT_EQ(form.lvDoor->topLevelItem(0)->text(2), "Sync operation Finish");
    EXPECT_EQ(messages.hints, QStringList({"Sync operation Finish"}));
  }
  messages.Clear();
  // The window's own connection is closed first so the server is free, and the raw TCP client then
  // occupies it; the next sync must therefore fail and explain why.
  ClosePort(CurrentComPort);
  std::unique_ptr<ISerialLine> other = CreateRawTcpLine();
  ASSERT_TRUE(other->Open(address));
  TfrmCommSync form;
  form.lvDoor->topLevelItem(0)->setCheckState(0, Qt::Checked);
  form.btnOKClick();
  ASSERT_EQ(messages.hints.size(), 1);
  EXPECT_TRUE(messages.hints[0].contains("serves one client at a time"))
      << messages.hints[0].toStdString();
}

TEST_F(DeviceWindows, SearchDropsTheHolidayPlanPageAndReadsThePageShown) {
  // Output port 1 of controller 1 gets a state that the output list later shows as "Close".
  sim->line.FindController(1)->SetOutPort(1, {1, 0});
  TfrmCommSearch form;
  form.show();
  // Six tabs remain because the holiday plan page is not built, and its list pointer stays null.
  EXPECT_EQ(form.pcCtrlParam->count(), 6);
  EXPECT_EQ(form.lvHolidayPlan, nullptr);
  EXPECT_EQ(form.cmbDoor->currentText(), "Front");
  // Tab 5 is the page that btnOKClick reads, so only the output list is filled.
  form.pcCtrlParam->setCurrentIndex(5);
  form.btnOKClick();
  ASSERT_EQ(form.lvOutport->topLevelItemCount(), 1);
  EXPECT_EQ(form.lvOutport->topLevelItem(0)->text(2), "Close");
  form.pcCtrlParam->setCurrentIndex(0);
  // Switching tabs resets the progress bar but leaves the lists already read.
  EXPECT_EQ(form.pbSearch->value(), 0);
  EXPECT_EQ(form.lvOutport->topLevelItemCount(), 1);  // switching keeps the lists
  form.close();
}
