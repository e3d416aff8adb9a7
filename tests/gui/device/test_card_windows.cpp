// The card issue dialog and the user card window, offscreen against kv60sim: their lists, the
// assignment moves, OK, the reading loop, "Check" with its agreement column, "Add" and
// "Delete".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <QComboBox>
#include <QTreeWidgetItemIterator>
#include "app/u_FunctionWidgets.h"
#include "comm/u_MjComm.h"
#include "core/device/CardFixture.h"
#include "core/device/SyncFixture.h"
#include "device/CommSync.h"
#include "device/IssueCardFrm.h"
#include "device/UserInfoFrm.h"
#include "model/bll_User.h"
#include "screens/RegistFram.h"
#include "screens/RegistFrm.h"
#include "screens/UserFram.h"

namespace {

QStringList Texts(const QTreeWidget* list, int column) {
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
  return texts;
}

// Groups and their users as "Group: user, user".
QStringList TreeTexts(const QTreeWidget* tree) {
  QStringList texts;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* group = tree->topLevelItem(i);
    QStringList users;
    for (int j = 0; j < group->childCount(); ++j) users << group->child(j)->text(0);
    texts << group->text(0) + ": " + users.join(", ");
  }
  return texts;
}

QTreeWidgetItem* UserNode(QTreeWidget* tree, const QString& text) {
  const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

class IssueCardWindow : public CardFixture {
 protected:
  void SetUp() override {
    CardFixture::SetUp();
    AddUserGroup(1, "Staff");
    AddUserGroup(2, "Guests");
    ann = AddUser("0001", "Ann", "", 1);
    bob = AddUser("0002", "Bob", "", 1);
    AddUser("0003", "Cid", "00000777", 2);  // has a card: neither he nor his group shows
    dan = AddUser("0004", "Dan", "", 0);
    Exec(
        "insert into WaitingCard (CardNo, IssueTime) values ('00000100', '2024-05-10 08:00:00'),"
        " ('00000200', '2024-05-11 07:00:00'), ('00000300', '2024-05-10 08:00:00')");
    AddDoor(2, 7, "Back door");
  }
  QString CardOf(int userKey) {
    return Scalar(QString("select UCard from UserInfo where UKey=%1").arg(userKey));
  }
  int ann = 0, bob = 0, dan = 0;
};

TEST_F(IssueCardWindow, ListsCardlessUsersWaitingCardsAndDoors) {
  TfrmIssueCard dialog;
  dialog.show();

  EXPECT_EQ(dialog.windowTitle(), "Add ");
  EXPECT_EQ(TreeTexts(dialog.tvUser), QStringList({"Staff: Ann Doe (0001), Bob Doe (0002)",
                                                   "Ungrouped Users: Dan Doe (0004)"}));
  EXPECT_TRUE(dialog.tvUser->topLevelItem(1)->isExpanded());
  // Newest first; equal times by card number.
  EXPECT_EQ(Texts(dialog.lvWaitingCard, 0), QStringList({"00000200", "00000100", "00000300"}));
  EXPECT_EQ(Texts(dialog.lvWaitingCard, 1).first(), "2024-05-11 07:00:00");
  EXPECT_EQ(dialog.cmbDoors->count(), 2);
  EXPECT_EQ(dialog.cmbDoors->itemText(1), "Back door(7)");
  EXPECT_EQ(dialog.cmbDoors->currentIndex(), 0);
  EXPECT_FALSE(dialog.sbStop->isEnabled());
  // Activation selects the first user and the first card.
  EXPECT_EQ(dialog.tvUser->currentItem()->text(0), "Ann Doe (0001)");
  EXPECT_EQ(dialog.lvWaitingCard->currentItem()->text(0), "00000200");
  EXPECT_TRUE(messages.all.isEmpty());
}

TEST_F(IssueCardWindow, AssigningMovesOnAndWrapsAround) {
  TfrmIssueCard dialog;
  dialog.show();
  QTreeWidget* list = dialog.lvWaitingCard;

  // The last user on the last row: the first user and the first row come next.
  dialog.tvUser->setCurrentItem(UserNode(dialog.tvUser, "Dan Doe (0004)"));
  list->setCurrentItem(list->topLevelItem(2));
  dialog.btnAddClick();
  EXPECT_EQ(list->topLevelItem(2)->text(TfrmIssueCard::kUserName), "Dan Doe (0004)");
  EXPECT_EQ(UserNode(dialog.tvUser, "Dan Doe (0004)"), nullptr);
  EXPECT_EQ(dialog.tvUser->currentItem()->text(0), "Ann Doe (0001)");
  EXPECT_EQ(list->currentItem(), list->topLevelItem(0));

  // A user in the middle: the next user below comes next; an assigned row takes no second user.
  dialog.btnAddClick();  // Ann on the first row
  EXPECT_EQ(dialog.tvUser->currentItem()->text(0), "Bob Doe (0002)");
  EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
  list->setCurrentItem(list->topLevelItem(0));
  dialog.btnAddClick();
  EXPECT_EQ(list->topLevelItem(0)->text(TfrmIssueCard::kUserName), "Ann Doe (0001)");
  EXPECT_NE(UserNode(dialog.tvUser, "Bob Doe (0002)"), nullptr);

  // Taking back puts the user under the group again.
  dialog.btnDelClick();
  EXPECT_EQ(list->topLevelItem(0)->text(TfrmIssueCard::kUserName), "");
  EXPECT_EQ(TreeTexts(dialog.tvUser).first(), "Staff: Bob Doe (0002), Ann Doe (0001)");
  EXPECT_EQ(list->currentItem(), list->topLevelItem(1));

  // Sorting reloads the list; the assignment of Dan's row stays with it.
  dialog.lvWaitingCardColumnClick(TfrmIssueCard::kCreateTime);
  EXPECT_EQ(Texts(list, 0), QStringList({"00000100", "00000300", "00000200"}));
  EXPECT_EQ(Texts(list, TfrmIssueCard::kUserName), QStringList({"", "Dan Doe (0004)", ""}));
}

TEST_F(IssueCardWindow, OkStoresTheAssignmentsAndMarksCardsTakenMeanwhile) {
  Authorise(bob, 1, 1);  // Bob's card-less entry is on door 1
  TfrmIssueCard dialog;
  dialog.show();
  QTreeWidget* list = dialog.lvWaitingCard;
  dialog.tvUser->setCurrentItem(UserNode(dialog.tvUser, "Ann Doe (0001)"));
  list->setCurrentItem(list->topLevelItem(0));
  dialog.btnAddClick();                                                          // Ann: 00000200
  dialog.btnAddClick();                                                          // Bob: 00000100
  Exec(QString("update UserInfo set UCard='00000200' where UKey=%1").arg(dan));  // meanwhile

  dialog.btnOKClick();

  EXPECT_EQ(CardOf(ann), "");
  EXPECT_EQ(CardOf(bob), "00000100");
  EXPECT_EQ(Scalar("select count(*) from WaitingCard where CardNo='00000100'"), "0");
  EXPECT_EQ(Scalar("select UID || ' ' || UCard || ' ' || DeviceId from WaitingDelete"),
            "0002 00020002 1");
  // The dialog stays open with the row that could not be stored, marked "Exist".
  EXPECT_TRUE(dialog.OkCompleted());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Texts(list, 0), QStringList({"00000200", "00000300"}));
  EXPECT_EQ(list->topLevelItem(0)->text(TfrmIssueCard::kCreateTime), "Exist");
  ASSERT_EQ(messages.hints.size(), 1);
  EXPECT_TRUE(messages.hints[0].contains("Exist"));

  // Once Ann's assignment is taken back, OK closes the dialog.
  list->setCurrentItem(list->topLevelItem(0));
  dialog.btnDelClick();
  dialog.btnOKClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The list of card-less users is as it was when the window opened: a user given a card or
// deleted since keeps what is stored, and the card stays waiting.
TEST_F(IssueCardWindow, OkLeavesAUserGivenACardOrDeletedMeanwhile) {
  Authorise(bob, 1, 1);
  TfrmIssueCard dialog;
  dialog.show();
  QTreeWidget* list = dialog.lvWaitingCard;
  dialog.tvUser->setCurrentItem(UserNode(dialog.tvUser, "Ann Doe (0001)"));
  list->setCurrentItem(list->topLevelItem(0));
  dialog.btnAddClick();  // Ann
  dialog.btnAddClick();  // Bob
  Exec(QString("update UserInfo set UCard='00000999' where UKey=%1").arg(bob));
  Exec(QString("delete from UserInfo where UKey=%1").arg(ann));

  dialog.btnOKClick();

  EXPECT_EQ(CardOf(bob), "00000999");
  EXPECT_EQ(Scalar("select count(*) from WaitingCard"), "3");
  EXPECT_EQ(Scalar("select count(*) from WaitingDelete"), "0");
  EXPECT_EQ(Texts(list, TfrmIssueCard::kCreateTime).count("User changed"), 2);
  ASSERT_EQ(messages.hints.size(), 1);
  EXPECT_TRUE(messages.hints[0].contains("User changed"));
  EXPECT_TRUE(dialog.isVisible());
}

// A card is stored only together with the removal of its user's card-less entries.
TEST_F(IssueCardWindow, OkStoresNoCardWhoseCardlessEntriesCannotBeQueued) {
  Authorise(bob, 1, 1);
  Exec(
      "create trigger full_queue before insert on WaitingDelete begin select "
      "raise(abort, 'disk full'); end");
  TfrmIssueCard dialog;
  dialog.show();
  QTreeWidget* list = dialog.lvWaitingCard;
  dialog.tvUser->setCurrentItem(UserNode(dialog.tvUser, "Bob Doe (0002)"));
  list->setCurrentItem(list->topLevelItem(0));
  dialog.btnAddClick();
  dialog.btnOKClick();
  EXPECT_EQ(messages.hints, QStringList({"Issue card error."}));
  EXPECT_EQ(CardOf(bob), "");
  EXPECT_EQ(Scalar("select count(*) from WaitingCard"), "3");
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(IssueCardWindow, DeletingAWaitingCardAsksFirstAndReturnsItsUser) {
  TfrmIssueCard dialog;
  dialog.show();
  QTreeWidget* list = dialog.lvWaitingCard;
  dialog.btnAddClick();  // Ann on 00000200
  list->setCurrentItem(list->topLevelItem(0));

  messages.Answer(false);
  dialog.pmmDelete->trigger();
  EXPECT_EQ(list->topLevelItemCount(), 3);

  messages.Answer(true);
  dialog.pmmDelete->trigger();
  EXPECT_EQ(messages.questions, QStringList({"Are you sure delete?", "Are you sure delete?"}));
  EXPECT_EQ(Texts(list, 0), QStringList({"00000100", "00000300"}));
  EXPECT_EQ(Scalar("select count(*) from WaitingCard where CardNo='00000200'"), "0");
  EXPECT_NE(UserNode(dialog.tvUser, "Ann Doe (0001)"), nullptr);
  EXPECT_TRUE(dialog.isEnabled());
}

TEST_F(IssueCardWindow, CardsPresentedWhileIssuingArriveInTheList) {
  controller->SetClock(QDateTime(QDate(2024, 6, 3), QTime(10, 15, 0)));
  TfrmIssueCard dialog;
  dialog.show();
  bool busyWhileIssuing = false;
  QElapsedTimer clock;
  // Present a card once the loop runs, and stop once its row is there.
  QTimer present;
  present.setSingleShot(true);
  QObject::connect(&present, &QTimer::timeout, [&] {
    busyWhileIssuing = dialog.Issuing() && !dialog.btnOK->isEnabled() && dialog.sbStop->isEnabled();
    controller->PresentCard("12344321");
  });
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (Texts(dialog.lvWaitingCard, 0).contains("12344321") || clock.elapsed() > 20000)
      dialog.sbStop->click();
  });
  clock.start();
  present.start(150);
  watch.start(20);

  dialog.sbStartClick();  // returns once stopped

  EXPECT_TRUE(busyWhileIssuing);
  ASSERT_EQ(Texts(dialog.lvWaitingCard, 0).first(), "12344321");
  EXPECT_TRUE(dialog.lvWaitingCard->topLevelItem(0)->text(1).startsWith("2024-06-03 10:15:0"));
  EXPECT_LT(clock.elapsed(), 20000);
  EXPECT_FALSE(dialog.Issuing());
  EXPECT_TRUE(dialog.btnOK->isEnabled());
  EXPECT_TRUE(dialog.sbStart->isEnabled());
  EXPECT_FALSE(dialog.sbStop->isEnabled());
  EXPECT_TRUE(messages.all.isEmpty());
}

TEST_F(IssueCardWindow, ClosingWhileIssuingOnlyStopsTheReading) {
  TfrmIssueCard dialog;
  dialog.show();
  QTimer::singleShot(150, [&] { dialog.reject(); });  // the close button, Esc
  dialog.sbStartClick();
  EXPECT_FALSE(dialog.Issuing());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.btnCancel->isEnabled());
}

TEST_F(IssueCardWindow, ABlankPortSettingReportsCom0) {
  Exec("update PublicInfo set value='' where id=6");
  TfrmIssueCard dialog;
  dialog.show();
  dialog.sbStartClick();
  EXPECT_EQ(messages.hints, QStringList({"The current serial port (COM0) can not be opened."}));
  EXPECT_FALSE(dialog.Issuing());
  EXPECT_TRUE(dialog.sbStart->isEnabled());
  EXPECT_TRUE(dialog.btnCancel->isEnabled());
}

class UserCardWindow : public CardFixture {
 protected:
  void SetUp() override {
    CardFixture::SetUp();
    AddBackDoorAndGroups();
    Exec("update PublicInfo set value='Badge' where id=13");
    user.UKey = AddUser("0042", "Eve", "12345678");
    user.UID = "0042";
    user.UName = "Eve Doe";
    user.UCard = "12345678";
    user.USex = "1";
    user.UInvalidate = "2099-12-31";
    user.UTel = "555-1234";
    user.UserDefine1 = "B-7";
    user.URemark = "Night shift";
    Authorise(user.UKey, 1, 1);
    Authorise(user.UKey, 2, 1);
    controller->SetUser({"01", "01FFFFFF", "FFFFFF", "12345678", "0042"});
    back->SetUser({"01", "02FFFFFF", "FFFFFF", "12345678", "0042"});
  }
  std::unique_ptr<TfrmUserInfo> Open() {
    auto card = std::make_unique<TfrmUserInfo>();
    card->setAttribute(Qt::WA_DeleteOnClose, false);
    card->ShowUser(user);
    card->show();
    return card;
  }
  TUserInfo user;
};

TEST_F(UserCardWindow, ShowsTheUserAndTheAuthorisations) {
  auto card = Open();
  EXPECT_EQ(card->windowTitle(), "User Information");
  EXPECT_EQ(card->size(), QSize(326, 494));
  EXPECT_EQ(card->UserKey(), QString::number(user.UKey));
  EXPECT_EQ(card->lblSerialPort->text(), "COM1");
  EXPECT_EQ(card->lblTxtUID->text(), "0042");
  EXPECT_EQ(card->lblTxtUName->text(), "Eve Doe");
  EXPECT_EQ(card->lblTxtUsex->text(), "Female");
  EXPECT_EQ(card->lblTxtUCard->text(), "12345678");
  EXPECT_EQ(card->lblUserDefine1->text(), "Badge");
  EXPECT_EQ(card->lblTxtUserDefine1->text(), "B-7");
  EXPECT_EQ(card->Memo1->toPlainText(), "Night shift");
  EXPECT_EQ(Texts(card->lvAuthority, 0), QStringList({"Front door [Staff]", "Back door [Staff]"}));
  EXPECT_EQ(Texts(card->lvAuthority, 1), QStringList({"", ""}));
  EXPECT_TRUE(messages.all.isEmpty());
}

TEST_F(UserCardWindow, CheckAsksTheTickedDoorsAndMarksAgreement) {
  auto card = Open();
  QTreeWidget* list = card->lvAuthority;
  list->topLevelItem(1)->setCheckState(0, Qt::Checked);
  card->sbCheckClick();
  EXPECT_EQ(Texts(list, TfrmUserInfo::kStatus), QStringList({"", "Night"}));
  EXPECT_EQ(Texts(list, TfrmUserInfo::kAgrees), QStringList({"", "Other group"}));
  EXPECT_EQ(Requests("011").size(), 1u);

  card->chkAllAuth->setChecked(true);
  card->chkAllAuthClick();
  sim->line.AddFault(kv60sim::Fault::NoAnswer().For(2).Times(0));
  card->sbCheckClick();
  EXPECT_EQ(Texts(list, TfrmUserInfo::kStatus), QStringList({"Staff", "Off-Line"}));
  EXPECT_EQ(Texts(list, TfrmUserInfo::kAgrees), QStringList({QString(QChar(0x2713)), ""}));
  EXPECT_TRUE(messages.all.isEmpty());
}

// The port the check opened is closed after it, so that a scheduled run can open it while the
// card stays open; a port that was open before stays open.
TEST_F(UserCardWindow, CheckClosesThePortItOpened) {
  auto card = Open();
  card->chkAllAuth->setChecked(true);
  card->chkAllAuthClick();
  ASSERT_FALSE(IsPortOpen(CurrentComPort));
  card->sbCheckClick();
  EXPECT_EQ(Texts(card->lvAuthority, TfrmUserInfo::kStatus), QStringList({"Staff", "Night"}));
  EXPECT_FALSE(IsPortOpen(CurrentComPort));

  ASSERT_EQ(OpenPort(CurrentComPort), 0);
  card->sbCheckClick();
  EXPECT_TRUE(IsPortOpen(CurrentComPort));
}

TEST_F(UserCardWindow, AddShowsTheNewRowsOnlyAfterOk) {
  AddDoor(3, 3, "Side door");
  auto card = Open();
  // Works the authorisation dialog once it is up: "Side door" under "Night", then OK or Cancel.
  auto authorise = [&](bool ok) {
    QTimer::singleShot(0, [ok] {
      auto* dialog = qobject_cast<TfrmRegist*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->lblHint->text(), "Eve Doe(0042)");
      TframRegist* frame = dialog->framRegist1;
      for (QTreeWidgetItemIterator it(frame->tvDoor); *it; ++it)
        if ((*it)->text(0) == "Side door") SetNodeChecked(*it, true);
      frame->cmbControl->setCurrentIndex(frame->cmbControl->findText("Night"));
      frame->btnAddClick();
      if (ok)
        dialog->btnOKClick();
      else
        dialog->btnCancelClick();
    });
    card->btnAddClick();
  };
  authorise(false);
  EXPECT_EQ(Texts(card->lvAuthority, 0), QStringList({"Front door [Staff]", "Back door [Staff]"}));
  authorise(true);
  EXPECT_EQ(Texts(card->lvAuthority, 0),
            QStringList({"Front door [Staff]", "Back door [Staff]", "Side door [Night]"}));
  EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join("\n").toStdString();
}

TEST_F(UserCardWindow, DeleteRemovesTheTickedAuthorisationsAndQueuesTheirEntries) {
  auto card = Open();
  card->btnDeleteClick();  // nothing ticked: nothing asked
  EXPECT_TRUE(messages.questions.isEmpty());
  card->lvAuthority->topLevelItem(1)->setCheckState(0, Qt::Checked);
  messages.Answer(true);
  card->btnDeleteClick();
  EXPECT_EQ(messages.questions, QStringList({"Are you sure delete?"}));
  EXPECT_EQ(Texts(card->lvAuthority, 0), QStringList({"Front door [Staff]"}));
  EXPECT_EQ(Scalar("select UID || ' ' || UCard || ' ' || DeviceId from WaitingDelete"),
            "0042 12345678 2");
}

// The card acts on the user as stored when a button is pressed: a card changed elsewhere is
// the one checked and revoked; a user deleted elsewhere gets no authorisation, and its card
// closes.
TEST_F(UserCardWindow, ActsOnTheUserAsStoredNow) {
  auto card = Open();
  Exec(QString("update UserInfo set UCard='87654321' where UKey=%1").arg(user.UKey));
  controller->SetUser({"01", "01FFFFFF", "FFFFFF", "87654321", "0042"});
  card->lvAuthority->topLevelItem(0)->setCheckState(0, Qt::Checked);
  card->sbCheckClick();
  EXPECT_EQ(card->lblTxtUCard->text(), "87654321");
  ASSERT_EQ(Requests("011").size(), 1u);
  EXPECT_EQ(Requests("011")[0].payload, "87654321");
  EXPECT_EQ(Texts(card->lvAuthority, TfrmUserInfo::kAgrees),
            QStringList({QString(QChar(0x2713)), ""}));

  messages.Answer(true);
  card->btnDeleteClick();
  EXPECT_EQ(Scalar("select UID || ' ' || UCard || ' ' || DeviceId from WaitingDelete"),
            "0042 87654321 1");

  Exec(QString("delete from UserInfo where UKey=%1").arg(user.UKey));
  bool dialogOpened = false;
  QTimer::singleShot(0, [&dialogOpened] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      dialogOpened = true;
      dialog->close();
    }
  });
  messages.Clear();
  card->btnAddClick();
  EXPECT_FALSE(dialogOpened);
  EXPECT_EQ(messages.all, QStringList({"This user no longer exists."}));
  EXPECT_FALSE(card->isVisible());
  EXPECT_EQ(Scalar(QString("select count(*) from RegUser where UKey=%1").arg(user.UKey)), "1");
}

// Changes made by the user page reach the card shown: it shows the user anew, or closes.
TEST_F(UserCardWindow, FollowsChangesOfItsUser) {
  TfrmUserInfo* card = TfrmUserInfo::OpenFor(user);
  ASSERT_NE(card, nullptr);
  Exec(QString("update UserInfo set UID='0043', UCard='' where UKey=%1").arg(user.UKey));
  TfrmUserInfo::UserChanged(user.UKey + 1);  // another user: nothing
  EXPECT_EQ(card->lblTxtUID->text(), "0042");
  TfrmUserInfo::UserChanged(user.UKey);
  EXPECT_EQ(card->lblTxtUID->text(), "0043");
  EXPECT_EQ(card->lblTxtUCard->text(), "");
  Exec(QString("delete from UserInfo where UKey=%1").arg(user.UKey));
  TfrmUserInfo::UserChanged(user.UKey);
  EXPECT_FALSE(card->isVisible());
  EXPECT_TRUE(messages.all.isEmpty());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TfrmUserInfo::Current(), nullptr);
}

// The whole way of a card: read at the door, handed to a card-less user, written by the
// synchronisation, and every door agrees in the user card; the keypad entry is gone.
TEST_F(UserCardWindow, AnIssuedCardReachesTheDoorsAndTheyAgree) {
  const int zoe = AddUser("0007", "Zoe", "");
  Authorise(zoe, 1, 1);
  Authorise(zoe, 2, 2);
  controller->SetUser({"01", "01FFFFFF", "FFFFFF", "00070007", "0007"});  // her keypad entry
  {
    TfrmIssueCard dialog;
    dialog.show();
    QTimer::singleShot(100, [&] { controller->PresentCard("31415926"); });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (Texts(dialog.lvWaitingCard, 0).contains("31415926")) dialog.sbStop->click();
    });
    watch.start(20);
    dialog.sbStartClick();
    dialog.tvUser->setCurrentItem(UserNode(dialog.tvUser, "Zoe Doe (0007)"));
    dialog.lvWaitingCard->setCurrentItem(dialog.lvWaitingCard->topLevelItem(0));
    dialog.btnAddClick();
    dialog.btnOKClick();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
  }
  RecordingHost host;
  const TSyncOutcome outcome = TCommSyncEngine(host).Run(
      {{1, 1, "Front door", true}, {2, 2, "Back door", true}}, TSyncOptions{false, true, false});
  EXPECT_FALSE(outcome.AnyFailure);
  EXPECT_EQ(controller->Users().count("00070007"), 0u);

  TUserInfo zoeInfo;
  zoeInfo.UKey = zoe;
  zoeInfo.UID = "0007";
  zoeInfo.UInvalidate = "2099-12-31";
  auto card = std::make_unique<TfrmUserInfo>();
  card->setAttribute(Qt::WA_DeleteOnClose, false);
  card->ShowUser(zoeInfo);
  card->show();
  card->chkAllAuth->setChecked(true);
  card->chkAllAuthClick();
  card->sbCheckClick();
  const QString mark(QChar(0x2713));
  EXPECT_EQ(Texts(card->lvAuthority, TfrmUserInfo::kStatus), QStringList({"Staff", "Night"}));
  EXPECT_EQ(Texts(card->lvAuthority, TfrmUserInfo::kAgrees), QStringList({mark, mark}));
  EXPECT_EQ(Requests("011").back().payload, "31415926");
}

TEST_F(UserCardWindow, StandsBesideTheMainWindow) {
  auto card = Open();
  QWidget main;
  main.setGeometry(600, 100, 700, 500);
  card->PlaceBeside(&main);
  EXPECT_EQ(card->pos(),
            QPoint(main.frameGeometry().left() - 326, main.frameGeometry().top() + 30));
  main.setGeometry(100, 100, 700, 500);
  card->PlaceBeside(&main);
  EXPECT_EQ(card->pos().x(), main.frameGeometry().left() + main.frameGeometry().width());
}

// The user page opens both windows: "IssueCard" (then the tree is read anew after OK only),
// a double click on a user (the card), on a group (closes the card).
TEST_F(IssueCardWindow, TheUserPageOpensBothWindows) {
  TframUser page;
  page.ReloadTree();
  auto anyUser = [&](const QString& uid) {
    return !page.tvUser->findItems("(" + uid + ")", Qt::MatchEndsWith | Qt::MatchRecursive)
                .isEmpty();
  };
  auto issue = [&](bool ok) {
    QTimer::singleShot(0, [ok] {
      auto* dialog = qobject_cast<TfrmIssueCard*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->btnAddClick();  // Ann gets 00000200
      if (ok)
        dialog->btnOKClick();
      else
        dialog->btnCancelClick();
    });
    page.tlbbIssueCardClick();
  };
  Exec(QString("delete from UserInfo where UKey=%1").arg(dan));  // the tree does not know yet
  issue(false);
  EXPECT_TRUE(anyUser("0004"));
  EXPECT_EQ(CardOf(ann), "");
  issue(true);
  EXPECT_EQ(CardOf(ann), "00000200");
  EXPECT_FALSE(anyUser("0004"));  // read anew

  page.tvUserDblClick(UserNode(page.tvUser, "Bob Doe (0002)"));
  TfrmUserInfo* card = TfrmUserInfo::Current();
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->isVisible());
  EXPECT_EQ(card->lblTxtUID->text(), "0002");
  page.tvUserDblClick(page.tvUser->topLevelItem(0));
  EXPECT_FALSE(TfrmUserInfo::Current() && TfrmUserInfo::Current()->isVisible());
}

}  // namespace
