// The port dialog and its "User Defined" box offscreen, on the ports of one door: the function
// choices, saving one port at a time, the question when leaving a changed function, and
// renaming a shared function text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include "core/model/StoreFixture.h"
#include "model/bll_IOPort.h"
#include "screens/IOPortSetup.h"
#include "screens/InputFrm.h"

namespace {

// Each test starts from door 1 with input port 1 on function 1, input port 2 on function 17 and
// output port 1 on function 1. The port texts that give functions their captions are loaded before
// any dialog exists and freed after.
class PortDialogs : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    LoadPortTexts();
    AddDoor(1, 1, "Front");
    TInPort exitButton;
    exitButton.Portnum = 1;
    exitButton.Fncid = 1;
    exitButton.Bgntime = "2008-01-01 00:00:00";
    exitButton.Endtime = "2008-01-01 23:59:59";
    // The contact copies the exit button's row, so both share the 2008-01-01 whole-day period;
    // only the port and the function differ.
    TInPort contact = exitButton;
    contact.Portnum = 2;
    contact.Fncid = 17;
    // Both rows go to door 1, which is what InRows and the Did=1 queries read back.
    TInPortOperater().InsertInPort(exitButton, 1);
    TInPortOperater().InsertInPort(contact, 1);
    TOutPort lock;
    lock.Portnum = 1;
    lock.Fncid = 1;
    TOutPortOperater().InsertOutPort(lock, 1);
  }
  // The texts are freed before the base teardown, the reverse of the order SetUp used.
  void TearDown() override {
    FreePortTexts();
    StoreFixture::TearDown();
  }
  // Fills the dialog by calling FormActivate without showing it, so these tests drive the handlers
  // themselves; the key tests use Shown instead, where widgets must take focus and key events.
  std::unique_ptr<TfrmIOPortSetup> Open(TfrmIOPortSetup::TPortKind kind) {
    auto dialog = std::make_unique<TfrmIOPortSetup>();
    dialog->SetPorts(kind, 1);
    dialog->FormActivate();
    return dialog;
  }
  // The dialog as the door dialog opens it, with the keyboard in its port list.
  std::unique_ptr<TfrmIOPortSetup> Shown(TfrmIOPortSetup::TPortKind kind) {
    auto dialog = std::make_unique<TfrmIOPortSetup>();
    dialog->SetPorts(kind, 1);
    dialog->show();
    // The port list of the chosen kind gets the focus, so key clicks sent to it move between ports
    // as the operator's arrows would.
    QListWidget* list =
        kind == TfrmIOPortSetup::InPorts ? dialog->InportNumCB : dialog->OutportNumCB;
    list->setFocus();
    return dialog;
  }
  // An ASSERT in this helper only returns from the helper, so a missing caption fails the test
  // with the caption printed while the caller goes on with the box unchanged.
  static void Choose(QComboBox* box, const QString& text) {
    const int at = box->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    box->setCurrentIndex(at);
  }
  // Moves the row first and then runs the click handler, so the handler finds the new port
  // current, as after a mouse click.
  static void ClickInPort(TfrmIOPortSetup& d, int row) {
    d.InportNumCB->setCurrentRow(row);
    d.InportNumCBClick();
  }
  // Each row comes back as "Portnum|Fncid|Isenable|Ishigh|Bgntime|Endtime", so a port's whole
  // setting compares as one string.
  QStringList InRows() const {
    return Rows(
        "select Portnum, Fncid, Isenable, Ishigh, Bgntime, Endtime from Inportinfo "
        "where Did=1 order by Portnum");
  }
};

TEST_F(PortDialogs, ShowsThePortsAndOffersFunctionsNoOtherPortHolds) {
  auto d = Open(TfrmIOPortSetup::InPorts);
  EXPECT_TRUE(d->btnCancel->isHidden());
  EXPECT_FALSE(d->pnlInPort->isHidden());
  EXPECT_TRUE(d->pnlOutPort->isHidden());
  // There are three entries while only two ports have rows, so the list holds the door's ports
  // whether set or not.
  ASSERT_EQ(d->InportNumCB->count(), 3);
  EXPECT_EQ(d->InportNumCB->item(2)->text(), "Input 3");
  EXPECT_EQ(d->FncCB->currentText(), "Exit button");
  EXPECT_FALSE(d->InChoices().contains("17"));  // held by port 2
  EXPECT_TRUE(d->InChoices().contains("1"));
  // The choices begin with 0, and index 0 of the function box is "No Setting", which later tests
  // use to delete a port.
  EXPECT_EQ(d->InChoices().first(), "0");
  EXPECT_EQ(d->EnableEndDTP->time(), QTime(23, 59, 59));

  ClickInPort(*d, 2);  // not set: the defaults
  EXPECT_EQ(d->FncCB->currentText(), "No Setting");
  EXPECT_TRUE(d->cbx_enable->isChecked());
  EXPECT_EQ(d->HighCB->currentText(), "Low");
  // On the unset port 3, function 1 is now held by port 1 and left out, as 17 is for port 2.
  EXPECT_FALSE(d->InChoices().contains("1"));
  EXPECT_FALSE(d->InChoices().contains("17"));
  EXPECT_TRUE(messages.all.isEmpty());
}

TEST_F(PortDialogs, LeavingAPortAsksOnlyWhenItsFunctionChanged) {
  auto d = Open(TfrmIOPortSetup::InPorts);
  // The snapshot proves that neither the silent drop nor the No answer writes anything.
  const QStringList before = InRows();
  d->HighCB->setCurrentIndex(1);  // the level only: dropped silently
  ClickInPort(*d, 1);
  EXPECT_TRUE(messages.all.isEmpty());
  EXPECT_EQ(InRows(), before);

  Choose(d->FncCB, "Fire alarm contact");
  // The answer is set before the port is left, because leaving asks at once inside ClickInPort.
  messages.Answer(false);
  ClickInPort(*d, 0);
  EXPECT_EQ(messages.questions, QStringList({"Do you save this operation?"}));
  EXPECT_EQ(InRows(), before);

  messages.Clear();
  // Back on port 2 the stored function shows again, so the refused choice has to be made once
  // more.
  ClickInPort(*d, 1);
  Choose(d->FncCB, "Fire alarm contact");
  messages.Answer(true);
  ClickInPort(*d, 0);
  EXPECT_EQ(messages.all, QStringList({"Do you save this operation?", "Save operation success."}));
  EXPECT_EQ(Scalar("select Fncid from Inportinfo where Did=1 and Portnum=2"), "18");
}

TEST_F(PortDialogs, NoSettingDeletesTheRowAndFreesTheFunctionForAnotherPort) {
  auto d = Open(TfrmIOPortSetup::InPorts);
  d->FncCB->setCurrentIndex(0);
  // OK with "No Setting" deletes port 1's row rather than storing function 0, and the dialog's own
  // copy of the port is cleared too.
  d->btnOKClick();
  EXPECT_EQ(messages.all, QStringList({"Save operation success."}));
  EXPECT_EQ(Count("Inportinfo where Did=1 and Portnum=1"), 0);
  EXPECT_FALSE(d->InPortAt(0).has_value());

  ClickInPort(*d, 1);
  // The deleted row freed function 1, so port 2 may now take it.
  EXPECT_TRUE(d->InChoices().contains("1"));
  Choose(d->FncCB, "Exit button");
  d->EnableBeginDTP->setTime(QTime(8, 30));
  d->EnableEndDTP->setTime(QTime(17, 0));
  d->btnOKClick();
  // Port 1 is gone; port 2 keeps its 2008-01-01 date with the new times 08:30 to 17:00.
  EXPECT_EQ(InRows(), QStringList({"2|1|1|0|2008-01-01 08:30:00|2008-01-01 17:00:00"}));

  // A period that does not begin before it ends is refused.
  messages.Clear();
  // A begin of 17:00 equal to the end of 17:00 is refused, and the single stored row stays as it
  // was.
  d->EnableBeginDTP->setTime(QTime(17, 0));
  d->btnOKClick();
  EXPECT_EQ(messages.all, QStringList({"Setting is invalid, please check and try again."}));
  EXPECT_EQ(InRows().size(), 1);
}

TEST_F(PortDialogs, RelayTimesAreStoredByTheirButtonAndLimitedTo254) {
  auto d = Open(TfrmIOPortSetup::OutPorts);
  EXPECT_FALSE(d->pnlOutPort->isHidden());
  EXPECT_EQ(d->cmbFunction->currentText(), "Door lock");
  EXPECT_TRUE(d->DelayRB->isChecked());
  EXPECT_EQ(d->delayTime->value(), 3);
  // A radio button, the number typed into the time box, and the text the delaytime column must
  // then hold.
  struct Case {
    QRadioButton* button;
    int typed;
    QString stored;
  };
  // Delay stores the typed time but caps 300 at 254; with 5 typed, Open stores 255 and Close
  // stores 0.
  for (const Case& c : {Case{d->DelayRB, 300, "254"}, Case{d->OpenRB, 5, "255"},
                        Case{d->CloseRB, 5, "0"}, Case{d->DelayRB, 12, "12"}}) {
    c.button->setChecked(true);
    d->delayTime->setValue(c.typed);
    d->btnOKClick();
    EXPECT_EQ(Scalar("select delaytime from Outportinfo where Did=1 and Portnum=1"), c.stored);
  }
  d->OutportNumCB->setCurrentRow(1);
  d->OutportNumCBClick();
  // Output port 2 has no row, so it shows "No Setting", and function 1, held by output port 1, is
  // not offered.
  EXPECT_EQ(d->cmbFunction->currentText(), "No Setting");
  EXPECT_FALSE(d->OutChoices().contains("1"));
}

TEST_F(PortDialogs, TheArrowKeysShowThePortTheyMoveToAndOkSavesThePortShown) {
  auto d = Shown(TfrmIOPortSetup::InPorts);
  EXPECT_EQ(d->FncCB->currentText(), InFunctionText(1));
  QTest::keyClick(d->InportNumCB, Qt::Key_Down);
  QTest::keyClick(d->InportNumCB, Qt::Key_Down);
  EXPECT_EQ(d->FncCB->currentText(), "No Setting");  // port 3 is not set
  QTest::keyClick(d->InportNumCB, Qt::Key_Up);
  EXPECT_EQ(d->FncCB->currentText(), InFunctionText(17));
  // Moving over ports whose function was not changed asks nothing and saves nothing.
  EXPECT_TRUE(messages.all.isEmpty());

  // "No Setting" on the shown port 2 deletes port 2, not another one.
  QTest::keyClick(d->FncCB, Qt::Key_Home);
  // The click saves the port still shown, port 2, where the keys left the list.
  QTest::mouseClick(d->btnOK, Qt::LeftButton);
  EXPECT_EQ(messages.all, QStringList({"Save operation success."}));
  EXPECT_EQ(Rows("select Portnum from Inportinfo where Did=1"), QStringList({"1"}));

  // Leaving a changed function by key asks, and Yes saves the port that was shown.
  messages.Clear();
  // Up returns to port 1, Home picks "No Setting", and with Yes set, leaving by Down saves it,
  // which deletes port 1's row.
  QTest::keyClick(d->InportNumCB, Qt::Key_Up);
  QTest::keyClick(d->FncCB, Qt::Key_Home);
  messages.Answer(true);
  QTest::keyClick(d->InportNumCB, Qt::Key_Down);
  EXPECT_EQ(messages.all, QStringList({"Do you save this operation?", "Save operation success."}));
  EXPECT_EQ(Count("Inportinfo where Did=1"), 0);
}

TEST_F(PortDialogs, ARelayTimeTypedWithThreeDigitsIsSavedAsTheLongestTime) {
  auto d = Shown(TfrmIOPortSetup::OutPorts);
  struct Case {
    const char* typed;
    QString stored;
  };
  for (const Case& c : {Case{"300", "254"}, Case{"254", "254"}, Case{"12", "12"}}) {
    // Ctrl+A selects the box's whole text, so the typed digits replace the previous value.
    QTest::keyClick(d->delayTime, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d->delayTime, c.typed);
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    EXPECT_EQ(Scalar("select delaytime from Outportinfo where Did=1 and Portnum=1"), c.stored)
        << c.typed;
    EXPECT_EQ(d->delayTime->text(), c.stored) << c.typed;  // the box shows what was saved
  }
}

TEST_F(PortDialogs, CustomizeRenamesTheSharedTextOfInputAndOutputFunctions) {
  auto d = Open(TfrmIOPortSetup::InPorts);
  EXPECT_FALSE(d->ModifyNameBtn->isEnabled());
  Choose(d->FncCB, "Alarm input 1");  // 68: renamable
  EXPECT_TRUE(d->ModifyNameBtn->isEnabled());
  Choose(d->FncCB, "Custom function 1");  // 70

  // The box answers with `text`; an empty text is refused inside the box.
  auto answer = [](const QString& text, QStringList* seen) {
    // The timer is queued before ModifyNameBtnClick opens the modal box and fires once the box's
    // own event loop runs; that is why answer is called before each click.
    QTimer::singleShot(0, [text, seen] {
      auto* box = qobject_cast<TfrmInput*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      *seen << box->InputEdit->text();
      // A blank text is refused while the box stays open, which is why every later check expects
      // that hint first.
      box->InputEdit->setText("   ");
      box->btnOKClick();
      EXPECT_TRUE(box->isVisible());
      box->InputEdit->setText(text);
      // An empty answer is given through Cancel, since OK would refuse it as blank.
      if (text.isEmpty())
        box->btnCancelClick();
      else
        box->btnOKClick();
    });
  };
  QStringList seen;
  answer("Garage door", &seen);
  d->ModifyNameBtnClick();
  EXPECT_EQ(seen, QStringList({"Custom function 1"}));
  EXPECT_EQ(messages.hints,
            QStringList({"Description should not be empty!", "Save operation success."}));
  EXPECT_EQ(d->FncCB->currentText(), "Garage door");
  // The new text lands in the input-function table for 70 and in the output-function table for 59,
  // and the output caption lookup follows it.
  EXPECT_EQ(Scalar("select Fnc_describe from InportFunc where Language='en' and Fncid=70"),
            "Garage door");
  EXPECT_EQ(Scalar("select Fnc_describe from OutportFunc where Language='en' and Fncid=59"),
            "Garage door");
  EXPECT_EQ(OutFunctionText(59), "Garage door");

  messages.Clear();
  Choose(d->FncCB, "Custom function 2");
  answer("Garage door", &seen);  // taken
  d->ModifyNameBtnClick();
  // "Garage door" is now taken, so renaming the second function is refused after the blank-text
  // hint.
  EXPECT_EQ(messages.hints,
            QStringList({"Description should not be empty!", "This name has already been used."}));
  messages.Clear();
  answer("", &seen);  // cancelled: nothing changes
  d->ModifyNameBtnClick();
  // After Cancel only the blank-text hint appears, with neither a save nor a used-name message.
  EXPECT_EQ(messages.hints, QStringList({"Description should not be empty!"}));
  EXPECT_EQ(d->FncCB->currentText(), "Custom function 2");
}

}  // namespace
