// The door page offscreen: its tree and search view, the group and door handlers, drag and drop,
// the copy and move submenus, the group dialogs, the copy dialog and the floating door view.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "app/MainFrm.h"
#include "core/model/StoreFixture.h"
#include "device/CommSyncFrm.h"
#include "device/DoorInfoFrm.h"
#include "model/bll_RegUser.h"
#include "screens/CopyDoorFrm.h"
#include "screens/DoorFram.h"
#include "screens/DoorGrpSetFrm.h"
#include "screens/EditDoorGroup.h"
#include "screens/u_frmShowDoor.h"
#include "support/SimLine.h"

namespace {

// Door page tests: each test gets a new TframDoor, released in TearDown before the store fixture
// is torn down.
class DoorPage : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    page = std::make_unique<TframDoor>();
  }
  void TearDown() override {
    page.reset();
    StoreFixture::TearDown();
  }
  // Writes straight to the store; the page shows the group only after LoadDoorTree.
  void AddGroup(int id, const QString& name) { TDoorGroupOp().AddGroup(TDoorGrp{id, name}); }
  // The tree as text: "Group(n)" lines, door lines indented by two blanks.
  QStringList Tree() const {
    // Only two levels are read: groups and their doors.
    QStringList lines;
    for (int i = 0; i < page->tvDoor->topLevelItemCount(); ++i) {
      QTreeWidgetItem* group = page->tvDoor->topLevelItem(i);
      lines << group->text(0);
      for (int j = 0; j < group->childCount(); ++j) lines << "  " + group->child(j)->text(0);
    }
    return lines;
  }
  // Returns the first exact match at any depth, or nullptr when there is none.
  QTreeWidgetItem* Node(const QString& text) const {
    const auto found = page->tvDoor->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  // An empty string when the tree has no current item.
  QString Selected() const {
    return page->tvDoor->currentItem() ? page->tvDoor->currentItem()->text(0) : QString();
  }
  // Office (group 1) holds Front (device 5) and Back (6); Hall (7) is ungrouped.
  void OfficeWithDoors() {
    // AddDoor takes the door id, device number, name and group id; group 0 is ungrouped.
    AddGroup(1, "Office");
    AddDoor(1, 5, "Front", 1);
    AddDoor(2, 6, "Back", 1);
    AddDoor(3, 7, "Hall", 0);
    // Reload, so the tree shows the rows just written.
    page->LoadDoorTree();
  }

  std::unique_ptr<TframDoor> page;
};

TEST_F(DoorPage, TreeShowsGroupsWithCountsAndDoorsWithDeviceNumbers) {
  // An empty store still shows the ungrouped node, with count 0.
  page->LoadDoorTree();
  EXPECT_EQ(Tree(), QStringList({"Ungrouped doors(0)"}));

  OfficeWithDoors();
  EXPECT_EQ(Tree(), QStringList({"Office(2)", "  Front (5)", "  Back (6)", "Ungrouped doors(1)",
                                 "  Hall (7)"}));
  // Groups start collapsed.
  EXPECT_FALSE(page->tvDoor->topLevelItem(0)->isExpanded());
}

TEST_F(DoorPage, SearchViewListsHitsBySerialNumberWithTheirCount) {
  OfficeWithDoors();
  // Back matches "b" by its name and Hall only by its serial XABCX, so matching ignores case. Hits
  // show the serial in place of the device number.
  ExecSQL("update Door set SNR='XABCX' where Did=3");
  page->edtSearch->setText("  b");
  // Leading blanks are trimmed from the search text.
  EXPECT_EQ(page->edtSearch->text(), "b");
  EXPECT_EQ(Tree(), QStringList({"Found result:(2)", "  Back (SN2)", "  Hall (XABCX)"}));
  EXPECT_TRUE(page->tvDoor->topLevelItem(0)->isExpanded());

  page->edtSearch->clear();
  EXPECT_EQ(Tree().first(), "Office(2)");
  // The prompt text counts as no search: the full five-line tree returns.
  page->edtSearch->setText("Search ...");
  EXPECT_EQ(Tree().size(), 5);

  // Entering and leaving the box takes the prompt away and back; the selection stays.
  page->tvDoor->setCurrentItem(Node("Hall (7)"));
  // The enter and exit handlers are called directly, since the widget has no real focus here.
  page->edtsearchEnter();
  EXPECT_EQ(page->edtSearch->text(), "");
  page->edtsearchExit();
  EXPECT_EQ(page->edtSearch->text(), "Search ...");
  EXPECT_EQ(Selected(), "Hall (7)");
}

TEST_F(DoorPage, MenusOfferGroupItemsOnlyOnStoredGroups) {
  OfficeWithDoors();
  // One case per node kind: the expected menu, and whether the stored-group items are visible on
  // it.
  struct Case {
    QString node;
    QMenu* menu;
    bool groupItems;
  };
  // The search result root gets the group menu with its stored-group items hidden.
  page->edtSearch->setText("Front");
  EXPECT_EQ(page->MenuFor(Node("Found result:(1)")), page->popGroup);
  EXPECT_FALSE(page->RenameDoorGroup->isVisible());
  page->edtSearch->clear();
  for (const Case& c :
       {Case{"Office(2)", page->popGroup, true}, Case{"Ungrouped doors(1)", page->popGroup, false},
        Case{"Front (5)", page->popDoor, false}}) {
    EXPECT_EQ(page->MenuFor(Node(c.node)), c.menu) << c.node.toStdString();
    EXPECT_EQ(Selected(), c.node);
    if (c.menu == page->popGroup) {
      for (QAction* item :
           {page->RenameDoorGroup, page->EditDoorGroup, page->DeleteDoorGroup, page->Divide})
        EXPECT_EQ(item->isVisible(), c.groupItems) << c.node.toStdString();
      EXPECT_TRUE(page->CreateNewGroup->isVisible());
    }
  }
  // No node, no menu.
  EXPECT_EQ(page->MenuFor(nullptr), nullptr);
}

TEST_F(DoorPage, DeletingDoorsAndGroups) {
  OfficeWithDoors();
  const int user = AddUser("0001");
  AddControlGroup(1, "Always");
  // User 0001 is authorised on Door 1 (Front).
  AddReg(user, 1);

  // A door someone is authorised for stays.
  page->tvDoor->setCurrentItem(Node("Front (5)"));
  // Refused with a message and no question asked.
  page->actDelDoorExecute();
  EXPECT_EQ(messages.all, QStringList({"Could not delete a door with someone authorized."}));
  EXPECT_EQ(Count("Door"), 3);

  // The last node of the tree: the node before it is selected afterwards.
  messages.Clear();
  // Queues a yes for the next question.
  messages.Answer(true);
  page->tvDoor->setCurrentItem(Node("Hall (7)"));
  page->actDelDoorExecute();
  EXPECT_EQ(messages.questions, QStringList({"Are you sure to delete current door?"}));
  EXPECT_EQ(Count("Door"), 2);
  // The door's DoorInfo row goes with it.
  EXPECT_EQ(Count("DoorInfo"), 2);
  // Hall was the last node, so the ungrouped node above it, now with count 0, is selected.
  EXPECT_EQ(Selected(), "Ungrouped doors(0)");

  // A group with doors stays; an empty one goes after the question.
  messages.Clear();
  page->tvDoor->setCurrentItem(Node("Office(2)"));
  page->actDelGroupExecute();
  EXPECT_EQ(messages.all,
            QStringList({"This group can not be deleted, because has door(s) already."}));
  // A new empty group, reloaded so that "Empty(0)" is in the tree.
  AddGroup(2, "Empty");
  page->LoadDoorTree();
  messages.Clear();
  messages.Answer(true);
  page->tvDoor->setCurrentItem(Node("Empty(0)"));
  page->actDelGroupExecute();
  EXPECT_EQ(messages.questions, QStringList({"Are you sure to delete current door group?"}));
  EXPECT_EQ(Count("DoorGrp"), 1);
  EXPECT_EQ(Node("Empty(0)"), nullptr);

  messages.Clear();
  // A door node for the group actions and a group node for the door action each give one message,
  // in call order.
  page->tvDoor->setCurrentItem(Node("Back (6)"));
  page->actDelGroupExecute();
  page->actSetGroupExecute();
  page->tvDoor->setCurrentItem(Node("Office(2)"));
  page->actSetDoorExecute();
  EXPECT_EQ(messages.all, QStringList({"Please select a door group.", "Please select a door group.",
                                       "Please choose a door to modify."}));
}

// Removals queued for a door's controller must reach it: deleting the door waits until they
// are sent, in the Synchronize window offered with that door alone ticked.
TEST_F(DoorPage, ADoorIsDeletedOnlyAfterItsWaitingRemovalsAreSent) {
  OfficeWithDoors();
  // A simulated line with a controller at device 7 (Hall) holding the user, plus one queued
  // removal for that device.
  SimLine sim;
  kv60sim::Controller& hall = sim.Add(7);
  hall.SetUser({"01", "01FFFFFF", "123456", "00000011", "0001"});
  TRegUserOperater().AddWaitingDelete("0001", "00000011", 7);
  const QString offer =
      "1 removals are still waiting to be sent to this door's controller. Synchronize the door "
      "first: then it can be deleted. Synchronize it now?";

  // Declining the offer deletes nothing and keeps the queued removal.
  messages.Answer(false);
  page->tvDoor->setCurrentItem(Node("Hall (7)"));
  page->actDelDoorExecute();
  EXPECT_EQ(messages.questions, QStringList({offer}));
  EXPECT_EQ(Count("Door"), 3);
  EXPECT_EQ(Count("WaitingDelete"), 1);

  messages.Clear();
  // Two yeses, taken in order: one for the offer and one for the delete question.
  messages.Answer(true);  // synchronise now
  messages.Answer(true);  // then delete
  QStringList ticked;
  // Runs once the modal Synchronize window's loop has started. It records the ticked door names in
  // column 1, sends with OK, then ends the dialog so exec returns.
  QTimer::singleShot(0, [&ticked] {
    auto* sync = qobject_cast<TfrmCommSync*>(QApplication::activeModalWidget());
    ASSERT_NE(sync, nullptr);
    for (int i = 0; i < sync->lvDoor->topLevelItemCount(); ++i) {
      if (sync->lvDoor->topLevelItem(i)->checkState(0) == Qt::Checked)
        ticked << sync->lvDoor->topLevelItem(i)->text(1);
    }
    sync->btnOKClick();
    sync->done(QDialog::Rejected);
  });
  page->tvDoor->setCurrentItem(Node("Hall (7)"));
  page->actDelDoorExecute();
  EXPECT_EQ(ticked, QStringList({"Hall"}));
  EXPECT_EQ(messages.questions, QStringList({offer, "Are you sure to delete current door?"}));
  // The removal really reached the simulated controller.
  EXPECT_EQ(hall.Users().count("00000011"), 0u);
  EXPECT_EQ(Count("Door"), 2);
  // The single revocation entry is marked as sent.
  const std::vector<TRevocation> ledger = TRevocationOp().List(TRevocationFilter());
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0].State(), TRevocationState::Sent);
}

TEST_F(DoorPage, DroppingADoorMovesItOnlyToAnotherStoredGroup) {
  OfficeWithDoors();
  AddGroup(2, "Lab");
  page->LoadDoorTree();
  QTreeWidgetItem* front = Node("Front (5)");
  // Drags are accepted only from the door tree itself.
  EXPECT_TRUE(page->tvDoorDragOver(page->tvDoor));
  EXPECT_FALSE(page->tvDoorDragOver(page.get()));

  // A drop on a door of its own group or on that group changes nothing.
  page->tvDoorDragDrop(front, Node("Back (6)"));  // its own group
  page->tvDoorDragDrop(front, Node("Office(2)"));
  EXPECT_EQ(Scalar("select DGrpId from Door where Did=1"), "1");
  EXPECT_EQ(front->parent(), Node("Office(2)"));

  // A drop on a door puts the dragged door into that door's group, just before it.
  page->tvDoorDragDrop(front, Node("Hall (7)"));  // before Hall, ungrouped
  EXPECT_EQ(Scalar("select DGrpId from Door where Did=1"), "0");
  QTreeWidgetItem* ungrouped = Node("Ungrouped doors(1)");
  ASSERT_EQ(ungrouped->childCount(), 2);
  EXPECT_EQ(ungrouped->child(0), front);

  // Renumbered by another window since the tree was loaded: the drop changes the group only.
  ExecSQL("update Door set DeviceId=9 where Did=1");
  page->tvDoorDragDrop(front, Node("Lab(0)"));
  EXPECT_EQ(Rows("select DGrpId, DeviceId from Door where Did=1"), QStringList({"2|9"}));
  EXPECT_EQ(Node("Lab(0)")->child(0), front);

  // In the search view, a drop on the result root leaves the stored group as it is.
  page->edtSearch->setText("Front");
  page->tvDoorDragDrop(Node("Front (SN1)"), Node("Found result:(1)"));
  EXPECT_EQ(Scalar("select DGrpId from Door where Did=1"), "2");
  // None of the drops above shows a message.
  EXPECT_TRUE(messages.all.isEmpty());
}

TEST_F(DoorPage, CopyAndMoveSubmenusListEveryGroup) {
  OfficeWithDoors();
  page->tvDoor->setCurrentItem(Node("Hall (7)"));
  // Building the popup fills both submenus with one action per group. Object names end in the list
  // index: 0 is Office and 1 is the ungrouped node.
  page->popDoorPopup();
  ASSERT_EQ(page->MoveDoorInfo->actions().size(), 2);
  QAction* toOffice = page->MoveDoorInfo->findChild<QAction*>("NMovetoGroup0");
  ASSERT_NE(toOffice, nullptr);
  EXPECT_EQ(toOffice->text(), "Office");
  EXPECT_EQ(page->CopyDoorto->findChild<QAction*>("NCopytoGroup1")->text(), "Ungrouped doors");

  // Moving keeps Hall selected under its new group, whose count becomes 3.
  toOffice->trigger();
  EXPECT_EQ(Scalar("select DGrpId from Door where Did=3"), "1");
  EXPECT_EQ(Selected(), "Hall (7)");
  EXPECT_EQ(page->tvDoor->currentItem()->parent(), Node("Office(3)"));
}

TEST_F(DoorPage, CopyDialogRefusesATakenDeviceNumberAndCopiesAuthorisations) {
  OfficeWithDoors();
  AddControlGroup(1, "Always");
  AddReg(AddUser("0001"), 1);
  AddReg(AddUser("0002"), 1);
  const TDoor front = *TDoorOp().LoadDoor(1);

  TfrmCopyDoor dialog(front, 0);
  // Name and serial are given with blanks; the serial is trimmed even when the save is refused.
  dialog.edt_dName->setText(" Side ");
  dialog.edt_snr->setText(" 42 ");
  dialog.sp_id->setValue(6);  // Back's
  // Device 6 belongs to Back: refused, dialog not accepted, nothing stored.
  dialog.btnOKClick();
  EXPECT_EQ(messages.all, QStringList({"Current device number already existed."}));
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(dialog.edt_snr->text(), "42");
  EXPECT_EQ(Count("Door"), 3);

  messages.Clear();
  // An empty name with a free number gets the general invalid-setting message.
  dialog.edt_dName->clear();
  dialog.sp_id->setValue(9);
  dialog.btnOKClick();
  EXPECT_EQ(messages.all, QStringList({"Setting is invalid, please check and try again."}));

  messages.Clear();
  dialog.edt_dName->setText("Side");
  dialog.btnOKClick();
  EXPECT_TRUE(messages.all.isEmpty());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.CopiedName(), "Side");
  EXPECT_EQ(Rows("select Did, DeviceId, DName, DGrpId, SNR, Version from Door where Did=4"),
            QStringList({"4|9|Side|0|42|KV60 V1.1"}));
  // Both authorisations held on Front are copied to door 4.
  EXPECT_EQ(Count("RegUser where DId=4"), 2);
}

TEST_F(DoorPage, GroupDialogsCreateRenameAndRegroup) {
  OfficeWithDoors();
  {
    TfrmDoorGrpSet dialog(page.get());
    dialog.CreateMode();
    // The name is trimmed before the duplicate check, so " Office " clashes.
    dialog.edtDGrpName->setText(" Office ");
    dialog.btnOKClick();
    EXPECT_EQ(messages.all, QStringList({"Current door group name has already existed."}));
    messages.Clear();
    // After each save the dialog asks whether to continue. Yes clears the name for the next group;
    // no closes the dialog as accepted.
    messages.Answer(true);   // continue adding
    messages.Answer(false);  // then stop
    dialog.edtDGrpName->setText("Lab");
    dialog.btnOKClick();
    EXPECT_EQ(dialog.edtDGrpName->text(), "");
    dialog.edtDGrpName->setText("Yard");
    dialog.btnOKClick();
    EXPECT_EQ(messages.questions, QStringList({"Save completed, continue to adding?",
                                               "Save completed, continue to adding?"}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  // New group ids follow creation order.
  EXPECT_EQ(Rows("select DGrpId, DGrpName from DoorGrp order by DGrpId"),
            QStringList({"1|Office", "2|Lab", "3|Yard"}));
  // The tree is reloaded with the last created group selected.
  EXPECT_EQ(Selected(), "Yard(0)");

  // Rename Office and take Back out of it, put Hall in.
  TfrmEditDoorGroup edit(TDoorGrp{1, "Office"}, page.get());
  // The list holds every door (Front, Back, Hall), with the members of the group ticked.
  edit.FormActivate();
  EXPECT_EQ(edit.edt_doorgroupname->text(), "Office");
  ASSERT_EQ(edit.clb_doors->count(), 3);
  EXPECT_EQ(edit.clb_doors->item(1)->text(), "Back");
  EXPECT_EQ(edit.clb_doors->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(edit.clb_doors->item(2)->checkState(), Qt::Unchecked);
  edit.clb_doors->item(1)->setCheckState(Qt::Unchecked);
  edit.clb_doors->item(2)->setCheckState(Qt::Checked);
  edit.edt_doorgroupname->setText(" Offices ");
  edit.btnOKClick();
  // Front stays, Back becomes ungrouped and Hall joins group 1.
  EXPECT_EQ(Rows("select Did, DGrpId from Door order by Did"), QStringList({"1|1", "2|0", "3|1"}));
  EXPECT_EQ(Scalar("select DGrpName from DoorGrp where DGrpId=1"), "Offices");
  // The trimmed new name, with a count of 2.
  EXPECT_EQ(Selected(), "Offices(2)");
}

TEST_F(DoorPage, TheWizardOpensOnTheChosenGroupOrDoor) {
  OfficeWithDoors();
  // What the wizard showed: its mode, the group combo text and the name field.
  struct Seen {
    int mode = -1;
    QString group, name;
  };
  // Each call schedules one single-shot read of the modal wizard, which is then cancelled. It must
  // be called again before every action that opens it.
  auto look = [](Seen* seen) {
    QTimer::singleShot(0, [seen] {
      auto* wizard = qobject_cast<TfrmDoorInfo*>(QApplication::activeModalWidget());
      ASSERT_NE(wizard, nullptr);
      *seen = {wizard->Mode(), wizard->cmb_DoorGroup->currentText(), wizard->edt_dName->text()};
      wizard->btnCancelClick();
    });
  };
  Seen seen;
  page->tvDoor->setCurrentItem(Node("Back (6)"));
  look(&seen);
  page->actNewDoorExecute();
  // Mode 0 for a new door, opened on the group of the selected door.
  EXPECT_EQ(seen.mode, 0);
  EXPECT_EQ(seen.group, "Office");
  // The edit wizard reads the door from the store, not from the tree caption.
  ExecSQL("update Door set DName='Rear' where Did=2");  // by another window since the tree loaded
  look(&seen);
  page->actSetDoorExecute();
  EXPECT_EQ(seen.mode, 1);
  EXPECT_EQ(seen.name, "Rear");
  page->tvDoor->setCurrentItem(Node("Hall (7)"));
  // Deleted behind the page's back: the edit is refused and the tree is reloaded without Hall.
  TDoorOp().DeleteDoor(3);
  page->actSetDoorExecute();  // gone: no wizard, the tree without it
  EXPECT_EQ(messages.all, QStringList({"Please choose a door to modify."}));
  EXPECT_EQ(Node("Hall (7)"), nullptr);
  AddDoor(3, 7, "Hall", 0);
  page->LoadDoorTree();
  page->tvDoor->setCurrentItem(Node("Ungrouped doors(1)"));
  look(&seen);
  page->actNewDoorExecute();
  EXPECT_EQ(seen.group, "Ungrouped doors");
  EXPECT_EQ(Count("Door"), 3);
  // Cancelling the wizard stored no door and no port rows.
  EXPECT_EQ(Count("Inportinfo") + Count("Outportinfo"), 0);
}

TEST_F(DoorPage, DoorViewShowsAuthorisationsAndDeletesTheTickedOnes) {
  OfficeWithDoors();
  AddControlGroup(1, "Always");
  AddReg(AddUser("0001", "12345678"), 1);
  AddReg(AddUser("0002"), 1);
  page->tvDoor->setCurrentItem(Node("Front (5)"));
  page->tvDoorDblClick();
  // The floating view, or nullptr when none is open.
  TfrmShowDoor* view = page->ShowDoorWindow();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->lbl_title->text(), "Front");
  EXPECT_EQ(view->lblTxtDeviceId->text(), "5");
  EXPECT_EQ(view->lblTxtSNR->text(), "SN1");
  ASSERT_EQ(view->clbAuthority->count(), 2);
  // Each entry shows the user's name, with the control group in brackets.
  EXPECT_EQ(view->clbAuthority->item(0)->text(), "First0001 Last [Always]");

  view->chkAllAuth->setChecked(true);
  // setChecked alone does not run the handler, so it is called to tick every entry.
  view->chkAllAuthClick();
  messages.Answer(true);
  view->btnDeleteClick();
  EXPECT_EQ(messages.questions, QStringList({"Are you sure delete?"}));
  EXPECT_EQ(view->clbAuthority->count(), 0);
  EXPECT_EQ(Count("RegUser"), 0);
  // Deleting queues one removal per user for device 5, carrying the string given to AddUser for
  // 0001.
  EXPECT_EQ(Queue(), QStringList({"0001|12345678|5", "0002|00020002|5"}));

  // A group node closes the view.
  page->tvDoor->setCurrentItem(Node("Office(2)"));
  page->tvDoorDblClick();
  // The view is deleted later, so posted deletions are flushed before ShowDoorWindow is checked
  // for nullptr.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(page->ShowDoorWindow(), nullptr);
}

TEST_F(DoorPage, DoorViewKeepsItsTicksWhenActivatedAgainAndSaysWhenNoneIsTicked) {
  OfficeWithDoors();
  AddControlGroup(1, "Always");
  AddReg(AddUser("0001"), 1);
  AddReg(AddUser("0002"), 1);
  page->tvDoor->setCurrentItem(Node("Front (5)"));
  page->tvDoorDblClick();
  // A QPointer becomes null if the view is deleted.
  QPointer<TfrmShowDoor> view = page->ShowDoorWindow();
  ASSERT_FALSE(view.isNull());
  // With nothing ticked, Delete gives a hint and asks nothing.
  QTest::mouseClick(view->btnDelete, Qt::LeftButton);
  EXPECT_EQ(messages.all, QStringList({"Please tick the authorizations to delete."}));

  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view));
  view->clbAuthority->setFocus();
  QTest::keyClick(view->clbAuthority, Qt::Key_End);
  // End then Space ticks the last entry, user 0002.
  QTest::keyClick(view->clbAuthority, Qt::Key_Space);
  ASSERT_EQ(view->clbAuthority->item(1)->checkState(), Qt::Checked);
  // Another window takes the focus, then the view again: it reloads and keeps the tick.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view));
  ASSERT_EQ(view->clbAuthority->count(), 2);
  EXPECT_EQ(view->clbAuthority->item(1)->checkState(), Qt::Checked);

  messages.Clear();
  messages.Answer(true);
  QTest::mouseClick(view->btnDelete, Qt::LeftButton);
  EXPECT_EQ(messages.all, QStringList({"Are you sure delete?"}));
  // Only the unticked user 0001 keeps a row.
  EXPECT_EQ(Rows("select u.UID from RegUser r join UserInfo u on u.UKey=r.UKey"),
            QStringList({"0001"}));
  view->close();
}

// A write the database refuses is shown with the action's message, and the tree stays as stored.
TEST_F(DoorPage, RefusedWritesAreShownAndChangeNothing) {
  OfficeWithDoors();
  AddGroup(2, "Empty");
  // Updates and deletes on Door, and deletes on DoorGrp, are refused from here on.
  RefuseOn("update", "Door");
  RefuseOn("delete", "Door");
  RefuseOn("delete", "DoorGrp");
  page->LoadDoorTree();
  const QStringList before = Tree();
  // Each case gives a name, the action and the hint it must show.
  const struct {
    const char* what;
    std::function<void()> act;
    QString message;
  } cases[] = {
      {"drag", [&] { page->tvDoorDragDrop(Node("Front (5)"), Node("Empty(0)")); },
       "Save operation error."},
      {"move",
       [&] {
         page->tvDoor->setCurrentItem(Node("Front (5)"));
         page->popDoorPopup();
         // Each move action's data holds the target group id; 2 is Empty.
         for (QAction* item : page->MoveDoorInfo->actions())
           if (item->data().toInt() == 2) page->actMoveDoorExecute(item);
       },
       "Save operation error."},
      {"delete door",
       [&] {
         page->tvDoor->setCurrentItem(Node("Back (6)"));
         page->actDelDoorExecute();
       },
       "Delete operation failed."},
      {"delete group",
       [&] {
         page->tvDoor->setCurrentItem(Node("Empty(0)"));
         page->actDelGroupExecute();
       },
       "Delete operation failed."},
  };
  for (const auto& c : cases) {
    messages.Clear();
    // A yes for any delete question the case asks.
    messages.Answer(true);
    c.act();
    EXPECT_EQ(messages.hints, QStringList({c.message})) << c.what;
    // Reloaded from the store: the same tree shows that no refused write changed anything.
    page->LoadDoorTree();
    EXPECT_EQ(Tree(), before) << c.what;
  }
}

TEST_F(DoorPage, EscInTheDoorViewClosesIt) {
  OfficeWithDoors();
  page->tvDoor->setCurrentItem(Node("Front (5)"));
  page->tvDoorDblClick();
  QPointer<TfrmShowDoor> view = page->ShowDoorWindow();
  ASSERT_FALSE(view.isNull());
  QTest::keyClick(view->clbAuthority, Qt::Key_Escape);
  // Closing may hide the view or delete it; either is accepted.
  EXPECT_TRUE(view.isNull() || !view->isVisible());
}

TEST_F(DoorPage, InTheMainWindowTheDoorViewFollowsTheDoubleClickedDoor) {
  AddGroup(1, "Office");
  AddDoor(1, 5, "Front", 1);
  AddDoor(2, 6, "Back", 1);
  TfrmMain main;
  main.show();
  // Opens the door page inside the main window.
  main.mnu_doorClick();
  TframDoor* door = main.framDoor1;
  door->LoadDoorTree();
  door->tvDoor->setCurrentItem(door->tvDoor->topLevelItem(0)->child(0));
  door->tvDoorDblClick();
  QPointer<TfrmShowDoor> view = door->ShowDoorWindow();
  ASSERT_FALSE(view.isNull());
  // The next door is shown in the same window, which stays open.
  door->tvDoor->setCurrentItem(door->tvDoor->topLevelItem(0)->child(1));
  door->tvDoorDblClick();
  // After flushing deletions the pointer still holds: the same view shows the next door.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(view.isNull());
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->lbl_title->text(), "Back");
}

}  // namespace
