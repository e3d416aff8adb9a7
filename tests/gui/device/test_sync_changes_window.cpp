// The Synchronize window's "Full rewrite" box, offscreen against a simulated controller.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include "data/db_Exec.h"
#include "device/CommSyncFrm.h"
#include "support/SimLine.h"
#include "support/TestInstall.h"

// Each call builds a new window, so the box starts unticked every time. Record collection is
// turned off and only door 1's row is ticked before the run.
class SyncChangesWindow : public FreshInstall {
 protected:
  // One run of a new window over door 1, with the "Full rewrite" box ticked by the keyboard.
  QString SyncDoor(bool fullRewrite, QString* toolTip = nullptr) {
    TfrmCommSync form;
    form.chkCollect->setChecked(false);
    form.lvDoor->topLevelItem(0)->setCheckState(0, Qt::Checked);
    form.show();
    EXPECT_FALSE(form.chkFullRewrite->isChecked());  // changes only unless asked
    if (fullRewrite) {
      form.chkFullRewrite->setFocus();
      QTest::keyClick(form.chkFullRewrite, Qt::Key_Space);
      EXPECT_TRUE(form.chkFullRewrite->isChecked());
    }
    form.btnOKClick();
    // The tooltip holds the reasons for the status in column 2.
    if (toolTip) *toolTip = form.lvDoor->topLevelItem(0)->toolTip(2);
    return form.lvDoor->topLevelItem(0)->text(2);
  }
};

TEST_F(SyncChangesWindow, TheFullRewriteBoxRewritesADoorTheStateWouldSpare) {
  ExecSQL("insert into Door(Did, DeviceId, DName, DGrpId) values(1, 1, 'Front', 0)");
  ExecSQL(
      "insert into UserInfo(UKey, UGrpId, UID, UName, UCard, UPSW, UInvalidate) values(1, 0, "
      "'0001', 'Ann', '12345678', '123456', '2099-12-31')");
  ExecSQL("insert into RegUser(UKey, DId, CGrpId) values(1, 1, 1)");
  SimLine sim;
  sim.Add(1);
  {
    // The block ends the window before the runs below build their own windows.
    TfrmCommSync form;
    EXPECT_EQ(form.chkFullRewrite->accessibleName(), "Full rewrite");
    EXPECT_EQ(form.lblFullRewrite->buddy(), form.chkFullRewrite);
  }

  QString toolTip;
  // The first run writes everything, because the door was never synchronised.
  EXPECT_EQ(SyncDoor(false, &toolTip), "Sync operation Finish");
  EXPECT_TRUE(toolTip.contains("Full rewrite: never synchronised")) << toolTip.toStdString();
  // Nothing has changed since the first run, so the second run writes and deletes nothing.
  SyncDoor(false, &toolTip);
  EXPECT_TRUE(toolTip.contains("Changes only: 0 entries written, 0 deleted"))
      << toolTip.toStdString();
  // Ticking the box forces a full rewrite, which writes the one registered user again.
  SyncDoor(true, &toolTip);
  EXPECT_TRUE(toolTip.contains("Full rewrite: chosen")) << toolTip.toStdString();
  EXPECT_TRUE(toolTip.contains("Full rewrite: 1 entries written")) << toolTip.toStdString();
  // The tooltip must not carry the first run's reason.
  EXPECT_FALSE(toolTip.contains("never synchronised"));  // one run's statuses only
}
