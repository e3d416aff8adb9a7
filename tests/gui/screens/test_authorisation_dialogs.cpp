// "User Authorize" and the bulk "User Authorization": pending rows, updates of stored rows,
// saving as one unit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include "UserScreensFixture.h"
#include "app/u_FunctionWidgets.h"
#include "screens/AuthorizationFrm.h"
#include "screens/RegistFram.h"
#include "screens/RegistFrm.h"

// Fixture for both authorisation dialogs: control groups 1 and 2, four doors and users 0001 to
// 0003, whose UKeys go into keys in that order.
class AuthorisationDialogs : public UserScreens {
 protected:
  void SetUp() override {
    UserScreens::SetUp();
    AddControlGroup(1, "Office hours");
    AddControlGroup(2, "Always");
    for (int d = 1; d <= 4; ++d) AddDoor(d, d);
    for (const char* uid : {"0001", "0002", "0003"}) keys << AddUser(uid);
  }
  // Index 0 gives UID "0001" (index + 1) and the stored UKey keys[0], so the dialog is tied to the
  // stored user; only indexes 0 to 2 have keys.
  TUserInfo User(int index) {
    TUserInfo user = MakeUser(QStringLiteral("000%1").arg(index + 1));
    user.UKey = keys[index];
    return user;
  }
  // Flattens the second level only, which holds the doors, in tree order; the top-level group
  // captions are left out.
  static QStringList DoorCaptions(QTreeWidget* tree) {
    QStringList doors;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      doors << ChildCaptions(tree->topLevelItem(i));
    return doors;
  }
  // Walks every level and ticks each node whose column 0 text matches exactly, so a caption used
  // twice is ticked twice.
  static void Tick(QTreeWidget* tree, const QString& caption) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if ((*it)->text(0) == caption) SetNodeChecked(*it, true);
  }
  QList<int> keys;
};

TEST_F(AuthorisationDialogs, SingleUserDialogOffersOnlyDoorsNotYetAuthorisedAndStoresItsRows) {
  // User 0001 already holds Door 2, so the door tree must leave it out, and that row shows up as
  // "2:1" after saving.
  AddReg(keys[0], 2);
  TfrmRegist dialog(User(0));
  EXPECT_EQ(dialog.lblHint->text(), "First0001 Last(0001)");
  EXPECT_EQ(DoorCaptions(dialog.framRegist1->tvDoor), QStringList({"Door 1", "Door 3", "Door 4"}));
  EXPECT_EQ(dialog.framRegist1->cmbControl->currentText(), "Office hours");

  Tick(dialog.framRegist1->tvDoor, "Door 1");
  Tick(dialog.framRegist1->tvDoor, "Door 3");
  // The first Add makes rows for Door 1 and Door 3 with "Office hours". The second Add, now with
  // "Always", finds the same user and door pairs pending and adds nothing.
  dialog.framRegist1->btnAddClick();
  dialog.framRegist1->cmbControl->setCurrentIndex(1);
  dialog.framRegist1->btnAddClick();  // the same doors again: the first rows stay
  TBeforehandList* list = dialog.framRegist1->lvBeforehand;
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(2), "Office hours");
  // Deleting the second row (Door 3) leaves Door 1 as the only pending row.
  list->topLevelItem(1)->setSelected(true);
  dialog.framRegist1->btnDelClick();
  dialog.btnOKClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Rows("select DId || ':' || CGrpId from RegUser where UKey=" + QString::number(keys[0]) +
                 " order by DId"),
            QStringList({"1:1", "2:1"}));
}

// Both dialogs store their rows in one transaction: a row that fails stores none, and the
// dialog stays open with its rows.
TEST_F(AuthorisationDialogs, AFailedSaveStoresNoneOfThePendingRows) {
  // Any insert into RegUser for Door 4 is refused, so each save below fails on its last door.
  RefuseOn("insert", "RegUser", "new.DId=4");
  {
    TfrmRegist dialog(User(1));
    SetAllNodesChecked(dialog.framRegist1->tvDoor, true);
    dialog.framRegist1->btnAddClick();
    dialog.btnOKClick();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
  }
  {
    // The single-user dialog was destroyed at the closing brace; this one covers all three users
    // and all four doors.
    TfrmAuthorization dialog;
    SetAllNodesChecked(dialog.tvUser, true);
    SetAllNodesChecked(dialog.tvDoor, true);
    dialog.btnAddClick();
    dialog.btnOKClick();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The 3 users × 4 doors rows stay pending. The progress bar is hidden and the override cursor
    // is removed, even after the failure.
    EXPECT_EQ(dialog.lvBeforehand->topLevelItemCount(), 12);
    EXPECT_FALSE(dialog.pb_pro->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(messages.hints, QStringList({"Save user authorizaton operation error.",
                                         "Save user authorizaton operation error."}));
  // Zero rows: the rows written before the Door 4 failure were undone as well.
  EXPECT_EQ(Count("RegUser"), 0);
}

TEST_F(AuthorisationDialogs, BulkDialogMakesUsersTimesDoorsRowsAndUpdatesStoredOnes) {
  // A stored row for user 0002 on Door 3 with control group 1; its RecordId is kept to check the
  // update.
  const int stored = AddReg(keys[1], 3, 1);
  TfrmAuthorization dialog;
  // No user groups exist, so every user falls under one group.
  ASSERT_EQ(dialog.tvUser->topLevelItemCount(), 1);  // "Ungrouped Users"
  EXPECT_EQ(dialog.tvUser->topLevelItem(0)->text(0), "Ungrouped Users");
  SetAllNodesChecked(dialog.tvUser, true);
  SetAllNodesChecked(dialog.tvDoor, true);
  // Index 1 is control group 2, in SetUp order.
  dialog.cmbControl->setCurrentIndex(1);  // "Always"
  dialog.btnAddClick();
  EXPECT_EQ(dialog.lvBeforehand->topLevelItemCount(), 12);
  // The progress bar counts one step per pending row, 12 here, and is hidden once it is done.
  EXPECT_EQ(dialog.pb_pro->maximum(), 12);
  EXPECT_EQ(dialog.pb_pro->value(), 12);
  EXPECT_FALSE(dialog.pb_pro->isVisible());

  int green = 0;
  for (int i = 0; i < 12; ++i) {
    QTreeWidgetItem* row = dialog.lvBeforehand->topLevelItem(i);
    // This background marks a pending row that will update a stored row. Only user 0002 on Door 3
    // matches.
    if (row->background(1).color() != QColor(215, 240, 224)) continue;
    ++green;
    EXPECT_EQ(row->text(0) + "|" + row->text(1), "First0002 Last|Door 3");
  }
  EXPECT_EQ(green, 1);

  dialog.btnAddClick();  // nothing twice
  EXPECT_EQ(dialog.lvBeforehand->topLevelItemCount(), 12);
  dialog.btnOKClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // 12 and not 13: the stored row is updated in place and gets control group 2 like all the
  // others.
  EXPECT_EQ(Count("RegUser"), 12);
  EXPECT_EQ(Scalar("select CGrpId from RegUser where RecordId=" + QString::number(stored)), "2");
  EXPECT_EQ(Scalar("select count(distinct CGrpId) from RegUser"), "1");
}

TEST_F(AuthorisationDialogs, BulkDialogRemovedRowsAndCancelStoreNothing) {
  TfrmAuthorization dialog;
  // In the bulk tree, user captions carry the UID in parentheses after a blank.
  Tick(dialog.tvUser, "First0001 Last (0001)");
  Tick(dialog.tvDoor, "Door 2");
  dialog.btnAddClick();
  ASSERT_EQ(dialog.lvBeforehand->topLevelItemCount(), 1);
  // Select-all plus Delete empties the pending list; a later Add can fill it again.
  dialog.lvBeforehand->selectAll();
  dialog.btnDelClick();
  EXPECT_EQ(dialog.lvBeforehand->topLevelItemCount(), 0);
  dialog.btnAddClick();  // removed rows can be added again
  EXPECT_EQ(dialog.lvBeforehand->topLevelItemCount(), 1);
  dialog.btnCancelClick();
  EXPECT_EQ(Count("RegUser"), 0);
}

// Space on a group passes the tick to its users or doors, and on a user or door back to its
// group, as a click on the box does.
TEST_F(AuthorisationDialogs, SpaceOnAGroupTicksItsMembersSoAddAddsThem) {
  TfrmAuthorization dialog;
  // Shown so that key clicks reach the focused tree.
  dialog.show();
  for (QTreeWidget* tree : {dialog.tvUser, dialog.tvDoor}) {
    tree->setFocus();
    // Home goes to the first group; Space ticks it and, through it, all its members.
    QTest::keyClick(tree, Qt::Key_Home);
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(CheckedChildNodes(tree).size(), tree->topLevelItem(0)->childCount());
  }
  // Down moves to Door 1; unticking it also unticks its group.
  QTest::keyClick(dialog.tvDoor, Qt::Key_Down);
  QTest::keyClick(dialog.tvDoor, Qt::Key_Space);  // Door 1 unticked: its group too
  EXPECT_FALSE(IsNodeChecked(dialog.tvDoor->topLevelItem(0)));
  QTest::keyClick(dialog.tvDoor, Qt::Key_Space);  // all doors again: the group follows
  EXPECT_TRUE(IsNodeChecked(dialog.tvDoor->topLevelItem(0)));

  QTest::mouseClick(dialog.btnAdd, Qt::LeftButton);
  // Every user times every door: 3 × 4 pending rows.
  EXPECT_EQ(dialog.lvBeforehand->topLevelItemCount(), 3 * 4);
}
