// The user page: tree, search, menus, dragging, card and user removal, and its small dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "UserScreensFixture.h"
#include "screens/CopyUserFrm.h"
#include "screens/EditUseGrpFrm.h"
#include "screens/UserGrpSetFrm.h"
#include "screens/UserSetFrm.h"

// Fixture for the user page: two groups and four users. Three users sit in groups; 4321 is
// ungrouped, as the Ungrouped Users(1) caption shows. User captions read "First<UID> Last
// (<UID>)".
class UserPage : public UserScreens {
 protected:
  void SetUp() override {
    UserScreens::SetUp();
    AddGroup(1, "Staff");
    AddGroup(2, "Guests");
    AddUser("1234", "", "2099-12-31", 1);
    AddUser("5007", "", "2099-12-31", 1);
    AddUser("9008", "", "2099-12-31", 2);
    AddUser("4321");
    page.ReloadTree();
  }
  TframUser page;
};

TEST_F(UserPage, FullTreeListsGroupsThenUngroupedWithCountsCollapsed) {
  // Stored groups come in id order, followed by the built-in Ungrouped Users node, and each
  // caption carries its member count in brackets.
  EXPECT_EQ(TopCaptions(page.tvUser), QStringList({"Staff(2)", "Guests(1)", "Ungrouped Users(1)"}));
  EXPECT_EQ(ChildCaptions(page.tvUser->topLevelItem(0)),
            QStringList({"First1234 Last (1234)", "First5007 Last (5007)"}));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(page.tvUser->topLevelItem(i)->isExpanded());
  EXPECT_EQ(page.edtSearch->text(), "Search ...");
}

TEST_F(UserPage, TypingFiltersIntoOneExpandedResultGroupAndClearingRestoresTheGroups) {
  // "00" matches 5007 and 9008 but not 1234 or 4321. Matches from different groups are gathered
  // under one expanded node.
  page.edtSearch->setText("00");
  ASSERT_EQ(TopCaptions(page.tvUser), QStringList({"Found result:(2)"}));
  EXPECT_TRUE(page.tvUser->topLevelItem(0)->isExpanded());
  EXPECT_EQ(ChildCaptions(page.tvUser->topLevelItem(0)),
            QStringList({"First5007 Last (5007)", "First9008 Last (9008)"}));

  // Clearing the text brings back the three group nodes, collapsed again.
  page.edtSearch->setText("");
  EXPECT_EQ(page.tvUser->topLevelItemCount(), 3);
  EXPECT_FALSE(page.tvUser->topLevelItem(0)->isExpanded());
}

TEST_F(UserPage, RefreshTreeWithoutSearchExpandsEveryGroup) {
  // Unlike the reload in SetUp, RefreshTree expands every group, and the prompt text is left in
  // place.
  page.RefreshTree();
  EXPECT_EQ(page.edtSearch->text(), "Search ...");
  ASSERT_EQ(page.tvUser->topLevelItemCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(page.tvUser->topLevelItem(i)->isExpanded());
}

TEST_F(UserPage, GroupMenuOffersRenameDeleteAndMembersOnlyForStoredGroups) {
  struct Case {
    QString search;
    QString node;
    bool stored;
  } cases[] = {{"", "Staff", true}, {"", "Ungrouped Users", false}, {"00", "Found result:", false}};
  for (const Case& c : cases) {
    if (!c.search.isEmpty()) page.edtSearch->setText(c.search);
    Select(page, c.node);
    page.PreparepmUserGrp();
    for (QAction* item : {page.pmmSetGroup, page.pmmDelGroup, page.pmmSetUsers, page.pmmDivide})
      EXPECT_EQ(item->isVisible(), c.stored) << c.node.toStdString();
    EXPECT_TRUE(page.pmmAddGroup->isVisible());
    EXPECT_TRUE(page.pmmAddUser->isVisible());
  }
}

TEST_F(UserPage, SearchResultsCannotBeDraggedAndADropOnAUserLandsInItsGroup) {
  // Group nodes cannot be dragged and user nodes can, except under the search-result node.
  EXPECT_FALSE(page.CanDrag(Select(page, "Staff")));
  EXPECT_TRUE(page.CanDrag(Select(page, "(9008)")));
  page.edtSearch->setText("9008");
  EXPECT_FALSE(page.CanDrag(Select(page, "(9008)")));

  page.ReloadTree();
  Select(page, "(9008)");                 // the dragged user
  // A drop on a user moves the dragged user into that user's group. 4321 is ungrouped, so 9008
  // gets UGrpId 0; the counts update and the moved user stays selected.
  page.DropUserOn(Node(page, "(4321)"));  // dropped on an ungrouped user
  EXPECT_EQ(Scalar("select UGrpId from UserInfo where UID='9008'"), "0");
  EXPECT_EQ(TopCaptions(page.tvUser), QStringList({"Staff(2)", "Guests(0)", "Ungrouped Users(2)"}));
  ASSERT_TRUE(page.tvUser->currentItem());
  EXPECT_EQ(page.tvUser->currentItem()->text(0), "First9008 Last (9008)");

  // A card given in another window since the tree was loaded stays: a drop moves, nothing more.
  Select(page, "(9008)");
  // Writing straight to the database plays the part of another window.
  ExecSQL("update UserInfo set UCard='00000077' where UID='9008'");
  page.DropUserOn(Node(page, "Guests"));  // dropped on a group node
  EXPECT_EQ(Rows("select UGrpId, UCard from UserInfo where UID='9008'"),
            QStringList({"2|00000077"}));
}

TEST_F(UserPage, MoveSubmenuListsEveryGroupAndMovesTheNode) {
  Select(page, "(4321)");
  page.pmUserPopup();
  const QList<QAction*> moves = page.pmmMoveUser->actions();
  // There is one move entry per stored group plus Ungrouped Users. The number in each object name
  // is the entry's position, so Staff (id 1) is pmmMoveToGrp0.
  ASSERT_EQ(moves.size(), 3);
  EXPECT_EQ(moves[0]->objectName(), "pmmMoveToGrp0");
  EXPECT_EQ(moves[2]->text(), "Ungrouped Users");
  EXPECT_EQ(page.pmmCopyUser->actions()[1]->objectName(), "pmmCopyToGrp1");
  ExecSQL("update UserInfo set UID='4329' where UID='4321'");  // changed in another window
  // Entry 1 moves the user to Guests (id 2). The UID was changed after the tree loaded, yet the
  // move reaches the stored row 4329. The caption takes the new UID but keeps the unchanged first
  // name.
  moves[1]->trigger();
  EXPECT_EQ(Scalar("select UGrpId from UserInfo where UID='4329'"), "2");
  EXPECT_EQ(TopCaptions(page.tvUser), QStringList({"Staff(2)", "Guests(2)", "Ungrouped Users(0)"}));
  EXPECT_EQ(page.tvUser->currentItem()->text(0), "First4321 Last (4329)");
}

TEST_F(UserPage, DeletingAUserRemovesItsAuthorisationsAndQueuesItsEntries) {
  AddDoor(1, 3);
  AddDoor(2, 4);
  // 4321 was added last, so it has the highest key.
  const int key = MaxId("UserInfo", "UKey");  // 4321, card-less
  AddReg(key, 1);
  AddReg(key, 2);
  ExecSQL("update UserInfo set UCard='7' where UKey=" + QString::number(key));  // one character
  page.ReloadTree();
  Select(page, "(4321)");
  messages.Answer(true);
  page.pmmDelUserClick();
  EXPECT_EQ(messages.questions, QStringList({"Are you sure delete current user?"}));
  EXPECT_EQ(Count("UserInfo"), 3);
  EXPECT_EQ(Count("RegUser"), 0);
  // A one-character card is no card: the controller keeps the user under the UID twice.
  EXPECT_EQ(Queue(), QStringList({"4321|7|3", "4321|7|4"}));
  EXPECT_EQ(TopCaptions(page.tvUser).last(), "Ungrouped Users(0)");
}

TEST_F(UserPage, AUserWithACardIsNotDeleted) {
  ExecSQL("update UserInfo set UCard='12345678' where UID='4321'");
  page.ReloadTree();
  Select(page, "(4321)");
  page.pmmDelUserClick();
  // A user holding a card is refused outright, and no question is asked.
  EXPECT_EQ(messages.all, QStringList({"Could not delete a user with card."}));
  EXPECT_EQ(Count("UserInfo"), 4);
}

TEST_F(UserPage, DeleteAndReclaimCardQueueOneDeletionPerDoorWithTheRealCard) {
  for (bool reclaim : {false, true}) {
    // Each pass empties the tables it uses, so the delete and the reclaim command start from the
    // same state.
    ExecSQL(
        "delete from WaitingDelete; delete from WaitingCard; delete from RegUser; delete "
        "from Door; delete from DoorInfo");
    AddDoor(1, 3);
    AddDoor(2, 4);
    ExecSQL("update UserInfo set UCard='12345678' where UID='4321'");
    const int key = Scalar("select UKey from UserInfo where UID='4321'").toInt();
    AddReg(key, 1);
    AddReg(key, 2);
    page.ReloadTree();
    Select(page, "(4321)");
    messages.Clear();
    messages.Answer(true);
    reclaim ? page.pmmReclaimCardClick() : page.pmmDelCardClick();
    EXPECT_EQ(messages.questions.value(0),
              reclaim ? "Are you sure reclaim card?" : "Are you sure delete card?");
    // Both commands queue one deletion per authorised door with the real card and blank the stored
    // card. Only reclaim also puts the card on WaitingCard.
    EXPECT_EQ(Queue(), QStringList({"4321|12345678|3", "4321|12345678|4"}));
    EXPECT_EQ(Scalar("select UCard from UserInfo where UKey=" + QString::number(key)), "");
    EXPECT_EQ(Count("WaitingCard"), reclaim ? 1 : 0);
    EXPECT_TRUE(NodeUser(page.tvUser->currentItem()).UCard.isEmpty());

    messages.Clear();
    // The stored card is now empty, so a second try finds nothing to take.
    page.pmmDelCardClick();  // nothing left to take
    EXPECT_EQ(messages.all, QStringList({"No card exist."}));
  }
}

// Another window changed the user after the tree was loaded: "Modify" shows the user as stored
// and OK keeps it, the card commands take the stored card; a user deleted since is named as gone.
TEST_F(UserPage, CommandsActOnTheUserAsStoredNow) {
  Select(page, "(4321)");
  ExecSQL("update UserInfo set UCard='12345678', UID='4329' where UID='4321'");
  QStringList shown;
  // A zero-delay timer fires once the modal dialog's event loop is running, so it can read the
  // dialog and press OK. reject() closes the dialog if OK left it open, so the test cannot hang.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfrmUserSet*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown << dialog->edtUID->text() << dialog->edtEditUCard->text();
    dialog->btnOKClick();
    if (dialog->isVisible()) dialog->reject();
  });
  page.pmmSetUserClick();
  // The dialog shows the stored UID and card, not the node's 4321 and empty card.
  EXPECT_EQ(shown, QStringList({"4329", "12345678"}));
  EXPECT_EQ(Rows("select UID, UCard from UserInfo where UFName='First4321'"),
            QStringList({"4329|12345678"}));
  // OK on unchanged data queues nothing and shows no message.
  EXPECT_TRUE(Queue().isEmpty());
  EXPECT_TRUE(messages.all.isEmpty());

  Select(page, "(5007)");
  ExecSQL("update UserInfo set UCard='55556666' where UID='5007'");
  messages.Answer(true);
  // Reclaim takes the stored card 55556666 even though the node showed none.
  page.pmmReclaimCardClick();
  EXPECT_EQ(Scalar("select UCard from UserInfo where UID='5007'"), "");
  EXPECT_EQ(Rows("select CardNo from WaitingCard"), QStringList({"55556666"}));
  // The reverse case: the node shows a card the database no longer holds. Reclaim goes by the
  // database and reports that no card exists.
  ExecSQL("update UserInfo set UCard='' where UID='4329'");  // the node still shows 12345678
  Select(page, "(4329)");
  messages.Clear();
  page.pmmReclaimCardClick();
  EXPECT_EQ(messages.all, QStringList({"No card exist."}));
  EXPECT_EQ(Count("WaitingCard"), 1);

  messages.Clear();
  Select(page, "(1234)");
  // The user is deleted after being selected. The command names it as gone, and the tree reloads
  // with Staff down to one member.
  ExecSQL("delete from UserInfo where UID='1234'");
  page.pmmSetUserClick();
  EXPECT_EQ(messages.all, QStringList({"This user no longer exists."}));
  EXPECT_EQ(TopCaptions(page.tvUser), QStringList({"Staff(1)", "Guests(1)", "Ungrouped Users(1)"}));
}

TEST_F(UserPage, CommandsNeedTheirKindOfNode) {
  // Each command checks the node kind before doing anything else; messages are listed in call
  // order.
  Select(page, "Staff");
  page.pmmSetUserClick();
  page.pmmDelUserClick();
  page.pmmAuthorizeClick();
  Select(page, "(1234)");
  page.pmmSetGroupClick();
  page.pmmDelGroupClick();
  EXPECT_EQ(messages.all, QStringList({"Please select user node.", "Please select user node.",
                                       "Please select user node.", "Please select user group node.",
                                       "Please select user group node."}));
}

TEST_F(UserPage, AGroupWithUsersIsNotDeletedAnEmptyOneIs) {
  AddGroup(3, "Empty");
  page.ReloadTree();
  Select(page, "Staff");
  page.pmmDelGroupClick();
  Select(page, "Empty");
  messages.Answer(true);
  page.pmmDelGroupClick();
  // The first call refuses without asking a question. The second, on the empty group, asks and
  // deletes.
  EXPECT_EQ(messages.all, QStringList({"This group can not be deleted, because has users already.",
                                       "Are you sure delete current user group?"}));
  EXPECT_EQ(Rows("select UGrpName from UserGrp order by 1"), QStringList({"Guests", "Staff"}));
  EXPECT_EQ(page.tvUser->topLevelItemCount(), 3);
}

// ---- group dialogs ----------------------------------------------------------------------------

TEST_F(UserPage, GroupRenameComparesNamesWithoutRegardToCase) {
  struct Case {
    QString name;
    QString message;
  } cases[] = {{"STAFF", ""},
               {"guests", "Current user group has already existed."},
               {"  ", "Please input user group name."}};
  for (const Case& c : cases) {
    messages.Clear();
    TfrmUserGrpSet dialog(&page);
    dialog.SetMode(1);
    dialog.GroupId = 1;
    dialog.edtUGrpName->setText(c.name);
    dialog.btnOKClick();
    EXPECT_EQ(messages.hints.value(0), c.message) << c.name.toStdString();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.message.isEmpty());
  }
  EXPECT_EQ(Scalar("select UGrpName from UserGrp where UGrpId=1"), "STAFF");
  // The tree caption follows the rename, and the renamed group is selected.
  EXPECT_EQ(page.tvUser->currentItem()->text(0), "STAFF(2)");
}

TEST_F(UserPage, AddingGroupsOneAfterAnother) {
  TfrmUserGrpSet dialog(&page);
  // The default mode adds a group, and the surrounding blanks are trimmed. Answering yes to the
  // question after saving keeps the dialog open with the box cleared; answering no closes it as
  // accepted.
  dialog.edtUGrpName->setText(" Visitors ");
  messages.Answer(true);
  dialog.btnOKClick();
  EXPECT_TRUE(dialog.Added);
  EXPECT_TRUE(dialog.edtUGrpName->text().isEmpty());
  dialog.edtUGrpName->setText("Cleaners");
  messages.Answer(false);
  dialog.btnOKClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Rows("select UGrpId || UGrpName from UserGrp order by 1"),
            QStringList({"1Staff", "2Guests", "3Visitors", "4Cleaners"}));
  EXPECT_EQ(page.tvUser->currentItem()->text(0), "Cleaners(0)");
}

TEST_F(UserPage, MembershipDialogMovesTickedUsersInAndUntickedMembersOut) {
  TfrmEditUseGrp dialog(TUserGrp{1, "Staff"}, &page);
  // All four users are listed in UID order, so indexes 0, 1 and 2 are 1234, 4321 and 5007. Current
  // members start ticked.
  ASSERT_EQ(dialog.clbUsers->count(), 4);
  EXPECT_EQ(dialog.clbUsers->item(0)->text(), "First1234 Last(1234)");
  EXPECT_EQ(dialog.clbUsers->item(0)->checkState(), Qt::Checked);
  dialog.clbUsers->item(0)->setCheckState(Qt::Unchecked);  // 1234 leaves
  dialog.clbUsers->item(1)->setCheckState(Qt::Checked);    // 4321 joins
  dialog.btnOKClick();
  EXPECT_EQ(Rows("select UID || ':' || UGrpId from UserInfo order by UID"),
            QStringList({"1234:0", "4321:1", "5007:1", "9008:2"}));
  EXPECT_EQ(TopCaptions(page.tvUser), QStringList({"Staff(2)", "Guests(1)", "Ungrouped Users(1)"}));

  // A member the database refuses to move: the new name is not stored either, and it says so.
  RefuseOn("update", "UserInfo");
  TfrmEditUseGrp refused(TUserGrp{1, "Staff"}, &page);
  refused.edtUserGrpName->setText("Crew");
  refused.clbUsers->item(2)->setCheckState(Qt::Unchecked);  // 5007 would leave
  refused.btnOKClick();
  EXPECT_EQ(messages.hints, QStringList({"operation failed."}));
  EXPECT_EQ(Scalar("select UGrpName from UserGrp where UGrpId=1"), "Staff");
  EXPECT_NE(refused.result(), QDialog::Accepted);
}

// ---- copy dialog ------------------------------------------------------------------------------

TEST_F(UserPage, CopyTakesAuthorisationsOnlyWithAllInformation) {
  AddDoor(1, 3);
  AddDoor(2, 4);
  // The source 9008 is in Guests. The dialog's second argument is the target group, so both copies
  // end up in group 1.
  const int source = Scalar("select UKey from UserInfo where UID='9008'").toInt();
  AddReg(source, 1);
  AddReg(source, 2);
  ExecSQL("update UserInfo set UPSW='135790', USex='1', UTel='555', URemark='note' where UKey=" +
          QString::number(source));
  AddWaitingCard("87654321");
  page.ReloadTree();
  // Each pass copies the same source, and the new UIDs follow the highest UID: 9009, then 9010.
  // Without all information, no authorisations or card are copied, yet password, sex, phone and
  // remark still are. After OK, SourceUser.UKey holds the new copy's key.
  for (bool all : {false, true}) {
    Select(page, "(9008)");
    TfrmCopyUser dialog(NodeUser(page.tvUser->currentItem()), 1);
    EXPECT_TRUE(dialog.chkAllInfo->isChecked());
    dialog.chkAllInfo->setChecked(all);
    dialog.edtUFName->setText(all ? "Carla" : "Bert");
    dialog.edtULName->setText("Copy");
    if (all) dialog.edtUCard->setText("87654321");
    dialog.btnOKClick();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const QString key = QString::number(dialog.SourceUser.UKey);
    EXPECT_EQ(Scalar("select count(*) from RegUser where UKey=" + key), all ? "2" : "0");
    EXPECT_EQ(Scalar("select UID||'|'||UName||'|'||UGrpId||'|'||UCard||'|'||UPSW||'|'||USex||'|'||"
                     "UTel||'|'||URemark from UserInfo where UKey=" +
                     key),
              all ? "9010|Carla Copy|1|87654321|135790|1|555|note"
                  : "9009|Bert Copy|1||135790|1|555|note");
  }
  // The eight-digit card is stored as chosen, and leaves the waiting list.
  EXPECT_EQ(Count("WaitingCard"), 0);
}

TEST_F(UserPage, CopyChecksNameAndCard) {
  ExecSQL("update UserInfo set UCard='00004711' where UID='1234'");
  Select(page, "(9008)");
  TfrmCopyUser dialog(NodeUser(page.tvUser->currentItem()), 2);
  // The first OK has no name. The card 4711 is then padded to 00004711, which 1234 already holds,
  // and the box shows the padded value.
  dialog.btnOKClick();
  dialog.edtUFName->setText("Dora");
  dialog.edtUCard->setText("4711");
  dialog.btnOKClick();
  EXPECT_EQ(messages.hints,
            QStringList({"Please input user name.", "This card has already existed."}));
  EXPECT_EQ(dialog.edtUCard->text(), "00004711");
  EXPECT_EQ(Count("UserInfo"), 4);
}

// ---- wiring of the menus, keys and search box ---------------------------------------------------

TEST_F(UserPage, F2OpensTheRenameDialogFilledFromTheSelectedGroup) {
  Select(page, "Guests");
  // The callback acts on the next TfrmUserSet-style dialog of the given type. Tag 1 marks rename
  // mode, matching SetMode(1) above.
  OnNextDialog<TfrmUserGrpSet>([](TfrmUserGrpSet* dialog) {
    EXPECT_EQ(dialog->btnOK->property("Tag").toInt(), 1);
    EXPECT_EQ(dialog->GroupId, 2);
    EXPECT_EQ(dialog->edtUGrpName->text(), "Guests");
    EXPECT_EQ(dialog->lblHint->text(), "Modify user group information");
    dialog->edtUGrpName->setText("Visitors");
    dialog->btnOKClick();
  });
  QTest::keyClick(page.tvUser, Qt::Key_F2);
  EXPECT_EQ(Scalar("select UGrpName from UserGrp where UGrpId=2"), "Visitors");
}

TEST_F(UserPage, F2OnABuiltInGroupOpensNothing) {
  for (const char* search : {"", "9008"}) {
    page.edtSearch->setText(search);
    Select(page, *search ? "Found result:" : "Ungrouped Users");
    QString opened;
    // This catches any modal dialog F2 might open. processEvents lets the timer fire even when no
    // dialog opened.
    QTimer::singleShot(0, [&opened] {
      if (QWidget* dialog = QApplication::activeModalWidget()) {
        opened = dialog->metaObject()->className();
        dialog->close();
      }
    });
    QTest::keyClick(page.tvUser, Qt::Key_F2);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, "") << search;
    EXPECT_TRUE(messages.all.isEmpty()) << search;
  }
  EXPECT_EQ(Rows("select UGrpName from UserGrp order by UGrpId"), QStringList({"Staff", "Guests"}));
}

TEST_F(UserPage, NewUserOnASearchResultProposesUngroupedUsers) {
  page.edtSearch->setText("9008");
  Select(page, "(9008)");
  OnNextDialog<TfrmUserSet>([](TfrmUserSet* dialog) {
    // A new user started from a search result is proposed as ungrouped (0). The proposed UID is
    // 9009, one past the highest.
    EXPECT_EQ(dialog->cmbUGrp->currentData().toInt(), 0);
    EXPECT_EQ(dialog->edtUID->text(), "9009");
  });
  page.pmmNewUserClick();
}

TEST_F(UserPage, TheSearchPromptGivesWayWhileTheBoxHasTheFocus) {
  // Focus events are sent directly. Focus in clears the prompt without filtering the tree; focus
  // out with an empty box puts the prompt back.
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(page.edtSearch, &in);
  EXPECT_EQ(page.edtSearch->text(), "");
  EXPECT_EQ(page.tvUser->topLevelItemCount(), 3);  // the prompt leaving reloads nothing
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(page.edtSearch, &out);
  EXPECT_EQ(page.edtSearch->text(), "Search ...");
}
