// A deleted user and a changed certificate ID leave nothing behind on the controllers: the
// page's actions, one synchronisation, and what kv60sim holds afterwards.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "app/bll_TreeView.h"
#include "core/device/SyncFixture.h"
#include "screens/UserFram.h"
#include "screens/UserSetFrm.h"

// Fixture for the controller tests. It creates one door, control group 1 and three users, of whom
// only bob (0002) has a card. All three are authorised on door 1 and synchronised once to
// simulated controller 1, so each test starts with the controller holding all three.
class UserMendsOnController : public SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    AddDoor(1, 1);
    AddControlGroup(1, 1, 0, "0");
    ann = AddUser("0001", "");
    bob = AddUser("0002", "12345678");
    cid = AddUser("0003", "");
    for (int user : {ann, bob, cid}) Authorise(user, 1);
    // Every user gets the same first name and keypad password.
    ExecSQL("update UserInfo set UFName='User', UPSW='472274'");
    sim->Add(1);
    Synchronise();
    page.ReloadTree();
  }
  void Synchronise() {
    // Runs one synchronisation for door row (1, 1). In a void helper a failed ASSERT returns only
    // from the helper: the test is marked failed but goes on running.
    const TSyncOutcome outcome = RunSync({Row(1, 1)}, TSyncOptions{false, true, false});
    ASSERT_FALSE(outcome.AnyFailure);
  }
  // The controller's entries as "card:UID", in card order.
  QStringList Entries() {
    QStringList entries;
    // Card-less users appear on the controller under a card built from their UID written twice;
    // for example, 0001 becomes 00010001 and 0033 becomes 00330033.
    for (const auto& [card, entry] : sim->line.FindController(1)->Users())
      entries << card + ":" + entry.userId;
    return entries;
  }
  void SelectUser(const QString& uid) {
    ::SelectNodeByText(page.tvUser, "(" + uid + ")");
    ASSERT_TRUE(page.SelectedUserNode());
  }
  // The ledger's rows as "UID|card|reason|sent", in the order they were queued.
  QStringList Ledger() {
    // Each row becomes UID, card, reason and 1 or 0 for whether SentAt is set, joined in LedgerId
    // order. SkipEmptyParts keeps an empty result from turning into one empty entry.
    return Scalar(
               "select group_concat(UID || '|' || UCard || '|' || Reason || '|' || "
               "(SentAt is not null), ';') from (select * from RevocationLedger order by "
               "LedgerId)")
        .split(';', Qt::SkipEmptyParts);
  }
  int ann = 0, bob = 0, cid = 0;
  TframUser page;
};

TEST_F(UserMendsOnController, ADeletedUserLosesKeypadAccess) {
  // Baseline after SetUp's synchronisation: entries come in card order, with bob under his real
  // card.
  ASSERT_EQ(Entries(), QStringList({"00010001:0001", "00030003:0003", "12345678:0002"}));
  SelectUser("0001");
  // The confirmation question is answered yes before the delete command asks it.
  messages.Answer(true);
  page.pmmDelUserClick();
  Synchronise();
  EXPECT_EQ(Entries(), QStringList({"00030003:0003", "12345678:0002"}));
  // WaitingDelete is empty, so the queued deletion was sent and cleared by the one
  // synchronisation.
  EXPECT_EQ(Scalar("select count(*) from WaitingDelete"), "0");
  EXPECT_EQ(Ledger(), QStringList({"0001|00010001|5|1"}));  // user deleted, sent
}

TEST_F(UserMendsOnController, AChangedUidLeavesNoEntryOfTheOldOne) {
  // Both UIDs change before a single synchronisation, which must clear both old entries. The
  // card-less 0003 moves from 00030003 to 00330033, while 0002 keeps 12345678 under its new UID.
  for (const QString& uid : {QString("0003"), QString("0002")}) {
    SelectUser(uid);
    TfrmUserSet dialog(&page);
    dialog.OpenForModify(NodeUser(page.SelectedUserNode()));
    dialog.edtUID->setText(uid == "0003" ? "0033" : "0022");
    dialog.btnOKClick();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << messages.all.join(";").toStdString();
  }
  Synchronise();
  EXPECT_EQ(Entries(), QStringList({"00010001:0001", "00330033:0033", "12345678:0022"}));
  EXPECT_EQ(Scalar("select count(*) from WaitingDelete"), "0");
  EXPECT_EQ(Ledger(), QStringList({"0003|00030003|6|1", "0002|12345678|6|1"}));  // UID changed
}

TEST_F(UserMendsOnController, ACardTypedOverOrClearedInTheBoxLeavesTheController) {
  struct Case {
    QString card;
    QStringList entries;
  };
  // The first case types a new card over 12345678. The second clears the box, which puts 0002 back
  // under its UID-built card 00020002. Each case synchronises before the next, so the second case
  // starts from card 87654321.
  for (const Case& c : {Case{"87654321", {"00010001:0001", "00030003:0003", "87654321:0002"}},
                        Case{"", {"00010001:0001", "00020002:0002", "00030003:0003"}}}) {
    SelectUser("0002");
    TfrmUserSet dialog(&page);
    dialog.OpenForModify(NodeUser(page.SelectedUserNode()));
    dialog.edtEditUCard->setText(c.card);
    dialog.btnOKClick();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << messages.all.join(";").toStdString();
    Synchronise();
    EXPECT_EQ(Entries(), c.entries) << c.card.toStdString();
    EXPECT_EQ(Scalar("select count(*) from WaitingDelete"), "0");
  }
  // Each card left as "card deleted", and was sent.
  EXPECT_EQ(Ledger(), QStringList({"0002|12345678|2|1", "0002|87654321|2|1"}));
}
