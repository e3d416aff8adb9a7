// The user dialog: the add wizard with its checks, card and first authorisations, and the
// modify mode with its card line.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include "UserScreensFixture.h"
#include "app/u_FunctionWidgets.h"
#include "screens/RegistFram.h"
#include "screens/SelCardFrm.h"
#include "screens/UserSetFrm.h"

// Fixture with two groups, one control group, doors 1 and 2 (numbers 3 and 4, which reappear as
// the last field of queued entries) and user 0012 in Staff, so UserInfo starts with one row and
// the next proposed UID is 0013.
class UserDialog : public UserScreens {
 protected:
  void SetUp() override {
    UserScreens::SetUp();
    AddGroup(1, "Staff");
    AddGroup(2, "Guests");
    AddControlGroup(1, "Always");
    AddDoor(1, 3, "Gate");
    AddDoor(2, 4, "Lab");
    AddUser("0012", "", "2099-12-31", 1);
    // Rebuild the page tree so it shows the rows added above; later captions such as Staff(1)
    // depend on it.
    page.ReloadTree();
  }
  // Ticks every door of the frame and adds them to the pending list.
  static void AuthoriseAllDoors(TframRegist* frame) {
    // Ticking the nodes alone adds nothing; btnAddClick moves the ticked doors into lvBeforehand,
    // the list saved with a new user.
    SetAllNodesChecked(frame->tvDoor, true);
    frame->btnAddClick();
  }
  // Parent of most dialogs below; its tree is read after saves to check refresh, counts and
  // selection.
  TframUser page;
};

// Each case has exactly one fault, so the hint shows which check fires first for it; the last two
// cases pass every check.
TEST_F(UserDialog, ChecksRunInOrderAndSendTheOperatorToTheFirstPage) {
  struct Case {
    QString uid, name, password, message;
  } cases[] = {
      {"12", "Ann", "472274", "Certificate id Must four bit number."},
      {"0013", " ", "472274", "Please input user name."},
      {"0013", "Ann", "12345", "Password must 6 bit."},
      {"0013", "Ann", "123321", "Invalid password."},
      {"0012", "Ann", "472274", "Current user id has already existed."},
      {"0013", "Ann", "472274", ""},  // the default password passes although it mirrors
      {"0013", "Ann", "135790", ""},
  };
  for (const Case& c : cases) {
    messages.Clear();
    TfrmUserSet dialog(nullptr);
    // OpenForAdd fills default UID, password and group; the loop then overwrites the fields under
    // test.
    dialog.OpenForAdd(1);
    dialog.edtUID->setText(c.uid);
    dialog.edtUFName->setText(c.name);
    dialog.edtUPsw->setText(c.password);
    // Next on the first page runs the checks: a failure shows one hint and keeps PageIndex at 0;
    // success moves to page 1.
    dialog.btnNextClick();
    EXPECT_EQ(messages.hints.value(0), c.message)
        << c.uid.toStdString() << c.password.toStdString();
    EXPECT_EQ(dialog.PageIndex, c.message.isEmpty() ? 1 : 0);
    if (c.message.isEmpty()) continue;
    // OK from the last page brings the operator back to the field at fault.
    dialog.ShowWizardPage(2);
    dialog.btnOKClick();
    EXPECT_EQ(messages.hints.value(1), c.message);
    EXPECT_EQ(dialog.PageIndex, 0);
  }
  // Only the fixture's user remains, because Next validates without inserting.
  EXPECT_EQ(Count("UserInfo"), 1);  // Next stores nothing
}

// The certificate ID is four digits after trimming: blanks (which a paste could bring before
// the box refused pasted text) would store a user without UID.
TEST_F(UserDialog, TheCertificateIdMustBeFourDigits) {
  // A blank UID, surrounding spaces, an inner space and a sign character must all fail the
  // four-digit check.
  for (const char* uid : {"    ", " 12 ", "12 4", "+123"}) {
    messages.Clear();
    TfrmUserSet dialog(&page);
    dialog.OpenForAdd(0);
    dialog.show();
    dialog.edtUID->setText(uid);
    dialog.edtUFName->setText("Ann");
    dialog.btnOKClick();
    // The whole message list is compared, so no second message may follow the hint, and OK stores
    // nothing.
    EXPECT_EQ(messages.all, QStringList({"Certificate id Must four bit number."})) << uid;
  }
  EXPECT_EQ(Count("UserInfo"), 1);
  messages.Clear();
  TfrmUserSet dialog(&page);
  dialog.OpenForAdd(0);
  dialog.show();
  dialog.edtUID->setText("0042");
  dialog.edtUFName->setText("Ann");
  dialog.btnOKClick();
  // A valid four-digit UID with a name and the default password is enough for OK on the first page
  // to insert the user.
  EXPECT_EQ(Scalar("select count(*) from UserInfo where UID='0042'"), "1");
}

TEST_F(UserDialog, AddingStoresTheUserItsPaddedCardAndItsFirstAuthorisations) {
  AddWaitingCard("00004711");
  // Selecting the existing user lets the test check that the tree moves the selection to the new
  // user after saving.
  Select(page, "(0012)");
  TfrmUserSet dialog(&page);
  dialog.OpenForAdd(1);
  EXPECT_EQ(dialog.cmbUGrp->currentText(), "Staff");
  EXPECT_EQ(dialog.edtUID->text(), "0013");
  EXPECT_EQ(dialog.edtUPsw->text(), "472274");
  EXPECT_EQ(dialog.lblHint->text(), "Basic Information");
  // Previous is disabled on the first page; Next is disabled on the last page, as checked below.
  EXPECT_FALSE(dialog.btnPrevious->isEnabled());
  dialog.edtUFName->setText("Ann");
  dialog.edtULName->setText("Lee");
  // The id of the checked sex button is what gets stored in USex, here 1.
  dialog.rgUSex->button(1)->setChecked(true);
  dialog.edtRemark->setPlainText("night shift");
  dialog.btnNextClick();
  dialog.edtUCard->setText("4711");
  dialog.btnNextClick();
  // Leaving the card page pads the card number with leading zeros to eight digits: 4711 becomes
  // 00004711, which matches the waiting card.
  EXPECT_EQ(dialog.edtUCard->text(), "00004711");
  ASSERT_EQ(dialog.PageIndex, 2);
  EXPECT_FALSE(dialog.btnNext->isEnabled());
  AuthoriseAllDoors(dialog.framRegist1);
  EXPECT_EQ(dialog.framRegist1->lvBeforehand->topLevelItemCount(), 2);

  // Answering no to "continue adding?" makes OK accept and close the dialog instead of resetting
  // it.
  messages.Answer(false);
  dialog.btnOKClick();
  EXPECT_EQ(messages.questions,
            QStringList({"Add user successfully.\rDo you continue to adding?"}));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The name is stored as first and last name joined by one space, and the group as its id.
  EXPECT_EQ(Scalar("select UID||'|'||UName||'|'||UGrpId||'|'||UCard||'|'||UPSW||'|'||USex||'|'||"
                   "URemark from UserInfo where UID='0013'"),
            "0013|Ann Lee|1|00004711|472274|1|night shift");
  // Assigning a waiting card removes it from WaitingCard.
  EXPECT_EQ(Count("WaitingCard"), 0);
  EXPECT_EQ(Rows("select r.DId from RegUser r join UserInfo u on u.UKey=r.UKey where u.UID='0013' "
                 "order by 1"),
            QStringList({"1", "2"}));
  // The group caption counts its users, so Staff goes from 1 to 2.
  EXPECT_EQ(TopCaptions(page.tvUser).value(0), "Staff(2)");
  EXPECT_EQ(page.tvUser->currentItem()->text(0), "Ann Lee (0013)");
}

TEST_F(UserDialog, PreparedAuthorisationsSurviveGoingBackAndStartEmptyForTheNextUser) {
  TfrmUserSet dialog(&page);
  dialog.OpenForAdd(0);
  dialog.edtUFName->setText("Ann");
  dialog.btnNextClick();
  // The card page has no mandatory field: an empty card still reaches the authorisation page.
  dialog.btnNextClick();
  AuthoriseAllDoors(dialog.framRegist1);
  // Going back to the card page and forward again must not clear the pending list.
  dialog.btnPreviousClick();
  EXPECT_EQ(dialog.PageIndex, 1);
  dialog.btnNextClick();
  EXPECT_EQ(dialog.framRegist1->lvBeforehand->topLevelItemCount(), 2);

  // Answering yes saves the user and resets the wizard for the next user instead of closing.
  messages.Answer(true);
  dialog.btnOKClick();
  EXPECT_TRUE(dialog.Added);
  EXPECT_EQ(dialog.PageIndex, 0);
  // After continuing, the proposed UID moves one past the stored one (0013 gives 0014), and
  // LastUID keeps the stored UID for the later tree selection.
  EXPECT_EQ(dialog.edtUID->text(), "0014");
  EXPECT_EQ(dialog.edtUPsw->text(), "472274");
  EXPECT_TRUE(dialog.edtUFName->text().isEmpty());
  EXPECT_EQ(dialog.LastUID, "0013");
  dialog.edtUFName->setText("Bob");
  dialog.btnNextClick();
  dialog.btnNextClick();
  // The pending list starts empty for the next user, while the door tree still lists both doors.
  EXPECT_EQ(dialog.framRegist1->lvBeforehand->topLevelItemCount(), 0);
  EXPECT_EQ(dialog.framRegist1->tvDoor->topLevelItem(0)->childCount(), 2);

  // Cancel stores nothing for the unsaved second user, but the first user's two authorisations
  // remain and the page is refreshed with that user selected.
  dialog.btnCancelClick();
  EXPECT_EQ(Count("RegUser"), 2);
  // The empty last name leaves two spaces between first name and UID in the node caption.
  EXPECT_EQ(page.tvUser->currentItem()->text(0), "Ann  (0013)");
}

// The dialogs whose Cancel refreshes the page after an addition do so when their window is
// closed too.
TEST_F(UserDialog, ClosingTheWindowAfterAnAddedUserRefreshesAndSelectsItAsCancelDoes) {
  TfrmUserSet dialog(&page);
  dialog.OpenForAdd(0);
  dialog.show();
  // Typing and mouse clicks go through Qt events here, unlike the direct slot calls of the other
  // tests.
  QTest::keyClicks(dialog.edtUFName, "Ann");
  QTest::mouseClick(dialog.btnNext, Qt::LeftButton);
  QTest::mouseClick(dialog.btnNext, Qt::LeftButton);
  messages.Answer(true);  // continue adding
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  ASSERT_TRUE(dialog.Added);
  // Closing through the native window handle takes the close-event path, not btnCancelClick.
  dialog.windowHandle()->close();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // The user was added with group 0, so it is counted under the third top-level node, Ungrouped
  // Users.
  EXPECT_EQ(TopCaptions(page.tvUser).value(2), "Ungrouped Users(1)");
  for (int i = 0; i < page.tvUser->topLevelItemCount(); ++i)  // refreshed: every group open
    EXPECT_TRUE(page.tvUser->topLevelItem(i)->isExpanded()) << i;
  ASSERT_NE(page.tvUser->currentItem(), nullptr);
  EXPECT_EQ(page.tvUser->currentItem()->text(0), "Ann  (0013)");
}

TEST_F(UserDialog, AFailedAuthorisationSaveKeepsTheUserAndStoresNoAuthorisation) {
  // The RegUser insert for door 2 is refused; the check below shows the row for door 1 is not kept
  // either.
  RefuseOn("insert", "RegUser", "new.DId=2");
  TfrmUserSet dialog(&page);
  dialog.OpenForAdd(0);
  dialog.edtUFName->setText("Ann");
  dialog.ShowWizardPage(2);
  AuthoriseAllDoors(dialog.framRegist1);
  dialog.btnOKClick();
  // The authorisation error is shown first, and the user is still reported as added.
  EXPECT_EQ(messages.all, QStringList({"Save user authorizaton operation error.",
                                       "Add user successfully.\rDo you continue to adding?"}));
  EXPECT_EQ(Count("UserInfo"), 2);
  EXPECT_EQ(Count("RegUser"), 0);
}

TEST_F(UserDialog, AddOpenedOnASearchResultProposesUngroupedUsers) {
  TfrmUserSet dialog(&page);
  // A negative group, as opened from a search result, selects the entry whose data is 0, the
  // ungrouped entry.
  dialog.OpenForAdd(-1);
  EXPECT_EQ(dialog.cmbUGrp->currentData().toInt(), 0);
}

TEST_F(UserDialog, ModifyMovesTheNodeWhenTheGroupChanges) {
  Select(page, "(0012)");
  TfrmUserSet dialog(&page);
  dialog.OpenForModify(NodeUser(page.tvUser->currentItem()));
  // Modify mode hides the wizard navigation and saves everything with one OK.
  EXPECT_FALSE(dialog.btnNext->isVisible());
  EXPECT_EQ(dialog.cmbUGrp->currentText(), "Staff");
  dialog.cmbUGrp->setCurrentIndex(dialog.cmbUGrp->findData(2));
  dialog.edtUTel->setText("555");
  dialog.btnOKClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Scalar("select UGrpId||'|'||UTel from UserInfo where UID='0012'"), "2|555");
  // Moving a user between groups updates both group counts and queues nothing.
  EXPECT_EQ(TopCaptions(page.tvUser), QStringList({"Staff(0)", "Guests(1)", "Ungrouped Users(0)"}));
  EXPECT_EQ(Queue(), QStringList());
}

TEST_F(UserDialog, ModifyRemovingTheCardQueuesOneDeletionPerDoorAndANewCardNothingMore) {
  const int key = Scalar("select UKey from UserInfo where UID='0012'").toInt();
  // Give the user a card directly in the database before the page is reloaded, so the dialog reads
  // it at open.
  ExecSQL("update UserInfo set UCard='12345678' where UKey=" + QString::number(key));
  AddReg(key, 1);
  AddReg(key, 2);
  AddWaitingCard("22223333");
  page.ReloadTree();
  Select(page, "(0012)");
  TfrmUserSet dialog(&page);
  dialog.OpenForModify(NodeUser(page.tvUser->currentItem()));
  EXPECT_EQ(dialog.CardAtOpen, "12345678");
  // A card cannot be chosen while one is set; the operator is told to delete it first.
  dialog.btnEditSelCardClick();
  EXPECT_EQ(messages.hints, QStringList({"Please delete old card."}));

  messages.Answer(true);
  // Confirming deletion stores the empty card at once, before OK, and queues one entry per
  // authorised door carrying the old card.
  dialog.btnEditClearClick();
  EXPECT_EQ(messages.questions, QStringList({"Are you sure delete card?"}));
  EXPECT_TRUE(dialog.edtEditUCard->text().isEmpty());
  // Each entry is UID, card and door number: door ids 1 and 2 give numbers 3 and 4.
  EXPECT_EQ(Queue(), QStringList({"0012|12345678|3", "0012|12345678|4"}));
  EXPECT_EQ(Scalar("select UCard from UserInfo where UKey=" + QString::number(key)), "");
  EXPECT_EQ(Count("WaitingCard"), 1);  // the removed card does not return to the list

  dialog.edtEditUCard->setText("22223333");
  // Saving the new card consumes it from WaitingCard and queues nothing beyond the two deletions.
  dialog.btnOKClick();
  EXPECT_EQ(Scalar("select UCard from UserInfo where UKey=" + QString::number(key)), "22223333");
  EXPECT_EQ(Count("WaitingCard"), 0);
  EXPECT_EQ(Queue().size(), 2);
}

TEST_F(UserDialog, ModifyGivingACardlessUserACardQueuesItsCardlessEntries) {
  const int key = Scalar("select UKey from UserInfo where UID='0012'").toInt();
  AddReg(key, 1);
  Select(page, "(0012)");
  TfrmUserSet dialog(&page);
  dialog.OpenForModify(NodeUser(page.tvUser->currentItem()));
  // A user with no card has authorisations stored without one; giving it a card on OK pads the
  // number and queues those entries for removal.
  dialog.edtEditUCard->setText("4711");
  dialog.btnOKClick();
  EXPECT_EQ(Scalar("select UCard from UserInfo where UKey=" + QString::number(key)), "00004711");
  // A card-less entry carries the UID written twice as its card, 0012 giving 00120012; only door 1
  // is authorised, hence one entry with number 3.
  EXPECT_EQ(Queue(), QStringList({"0012|00120012|3"}));
}

// The card and the removal of the card-less entries are stored together: when the removal
// cannot be queued, the action's error is shown and the card is not stored either.
TEST_F(UserDialog, ModifyStoresNoCardWhenItsCardlessEntriesCannotBeQueued) {
  const int key = Scalar("select UKey from UserInfo where UID='0012'").toInt();
  AddReg(key, 1);
  // The trigger makes every insert into WaitingDelete fail, so the card-less entries cannot be
  // queued.
  ExecSQL(
      "create trigger full_queue before insert on WaitingDelete begin select "
      "raise(abort, 'disk full'); end");
  Select(page, "(0012)");
  TfrmUserSet dialog(&page);
  dialog.OpenForModify(NodeUser(page.tvUser->currentItem()));
  dialog.show();
  dialog.edtEditUCard->setText("4711");
  dialog.btnOKClick();
  EXPECT_EQ(messages.all, QStringList({"The operation error."}));
  EXPECT_EQ(Scalar("select UCard from UserInfo where UKey=" + QString::number(key)), "");
  // After the failure the dialog stays open, so the operator can retry with the same input.
  EXPECT_TRUE(dialog.isVisible());

  ExecSQL("drop trigger full_queue");
  // Once the trigger is dropped the same OK succeeds, storing the padded card and the single
  // queued entry.
  dialog.btnOKClick();
  EXPECT_EQ(Scalar("select UCard from UserInfo where UKey=" + QString::number(key)), "00004711");
  EXPECT_EQ(Queue(), QStringList({"0012|00120012|3"}));
}

TEST_F(UserDialog, ModifyChangingTheUidQueuesTheOldEntries) {
  const int key = Scalar("select UKey from UserInfo where UID='0012'").toInt();
  AddReg(key, 1);
  AddReg(key, 2);
  Select(page, "(0012)");
  TfrmUserSet dialog(&page);
  dialog.OpenForModify(NodeUser(page.tvUser->currentItem()));
  // Changing the UID queues the old entries under the old UID, here 0012, one for each authorised
  // door.
  dialog.edtUID->setText("0077");
  dialog.btnOKClick();
  EXPECT_EQ(Queue(), QStringList({"0012|00120012|3", "0012|00120012|4"}));
  // The node is renamed in place with the new UID and stays selected.
  EXPECT_EQ(page.tvUser->currentItem()->text(0), "First0012 Last (0077)");
}

TEST_F(UserDialog, DefineStoresTheCaptionOfTheFreeField) {
  TfrmUserSet dialog(&page);
  dialog.OpenForAdd(0);
  dialog.edtUFName->setText("Ann");
  // The callback handles the input dialog that the next click opens, types the caption and
  // confirms it, so the click returns.
  OnNextDialog<TInputTextDialog>([](TInputTextDialog* input) {
    EXPECT_EQ(input->lblPrompt->text(), "User-define 2");
    input->edtValue->setText("Badge colour");
    input->btnOK->click();
  });
  dialog.sbUserDefine2Click();
  EXPECT_EQ(dialog.lblUserDefine2->text(), "Badge colour");
  // The caption is stored in PublicInfo, not only shown on the label.
  EXPECT_EQ(Scalar("select value from PublicInfo where id=14"), "Badge colour");
  // Defining a caption must not reset the fields already typed in the add dialog.
  EXPECT_EQ(dialog.edtUFName->text(), "Ann");  // coming back keeps what was typed
}

TEST_F(UserDialog, CardChooserListsTheWaitingCardsNewestFirstAndFlipsOnTheTimeColumn) {
  // The second card has the later time, so with newest first it heads the list.
  TCardOperater().AddWaitingCardAt("11111111", QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
  TCardOperater().AddWaitingCardAt("22222222", QDateTime(QDate(2024, 2, 1), QTime(8, 0)));
  TfrmSelCard chooser;
  auto first = [&] { return chooser.lvWaitingCard->topLevelItem(0)->text(0); };
  EXPECT_EQ(first(), "22222222");
  // Clicking the time column, index 1, reverses the order, putting the oldest card first.
  chooser.lvWaitingCardColumnClick(1);
  EXPECT_EQ(first(), "11111111");
  chooser.lvWaitingCard->clearSelection();
  // With no selection OK does nothing and the chooser is not accepted.
  chooser.btnOKClick();  // nothing chosen: stays open
  EXPECT_NE(chooser.result(), QDialog::Accepted);
  // After the flip, row 1 holds the newer card; both selection and current item are set before OK.
  chooser.lvWaitingCard->topLevelItem(1)->setSelected(true);
  chooser.lvWaitingCard->setCurrentItem(chooser.lvWaitingCard->topLevelItem(1));
  chooser.btnOKClick();
  EXPECT_EQ(chooser.result(), QDialog::Accepted);
  EXPECT_EQ(chooser.SelectedCard, "22222222");
}
