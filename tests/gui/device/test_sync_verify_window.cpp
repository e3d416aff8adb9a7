// The Synchronize window's "Verify" box, offscreen against a simulated controller.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeWidget>

#include "data/db_Exec.h"
#include "device/CommSyncFrm.h"
#include "model/bll_RegUser.h"
#include "model/bll_Revocation.h"
#include "support/SimLine.h"
#include "support/TestInstall.h"

class SyncVerifyWindow : public FreshInstall {};

// The controller holds a user with card "00000011", and that user is marked as waiting for
// deletion from door 1. After the run, one ledger entry must be Verified.
TEST_F(SyncVerifyWindow, TheVerifyBoxVerifiesEachDoorAfterItsUsers) {
  ExecSQL("insert into Door(Did, DeviceId, DName, DGrpId) values(1, 1, 'Front', 0)");
  SimLine sim;
  sim.Add(1).SetUser({"01", "01FFFFFF", "123456", "00000011", "0001"});
  TRegUserOperater().AddWaitingDelete("0001", "00000011", 1);

  TfrmCommSync form;
  EXPECT_FALSE(form.chkVerify->isChecked());
  // A button-release event is sent straight to the caption, which must tick the box it belongs to.
  QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.lblVerify, &click);  // the caption toggles its box
  EXPECT_TRUE(form.chkVerify->isChecked());
  // Collection and parameter sync are turned off, so the run does only user sync and verification.
  form.chkCollect->setChecked(false);
  form.chkParamSync->setChecked(false);
  form.lvDoor->topLevelItem(0)->setCheckState(0, Qt::Checked);
  form.show();
  form.btnOKClick();

  EXPECT_EQ(form.lvDoor->topLevelItem(0)->text(2), "Sync operation Finish");
  const std::vector<TRevocation> ledger = TRevocationOp().List({});
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0].State(), TRevocationState::Verified);
  EXPECT_EQ(messages.hints, QStringList({"Sync operation Finish"}));
}
