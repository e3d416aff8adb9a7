// The access explainer's windows over the small site of AccessFixture: "Why?" with the week
// picture, who may enter a door, "Why?" on a refused row of the record report, and the
// expiring filter of the user page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "ReportFixture.h"
#include "core/model/AccessFixture.h"
#include "device/UserInfoFrm.h"
#include "model/RecordModel.h"
#include "screens/AccessExplainFrm.h"
#include "screens/IoDataFrm.h"
#include "screens/UserFram.h"
#include "screens/WeekStrip.h"
#include "screens/WhoMayEnterFrm.h"
#include "screens/u_frmShowDoor.h"

namespace {

// Runs `act` on the modal dialog of type T as soon as one is shown, then closes it.
template <class T>
void OnModal(std::function<void(T&)> act, bool* seen) {
  // The timer fires inside the modal loop the following click starts. If the active modal widget
  // is not a T, nothing runs and *seen stays false, which the caller's EXPECT_TRUE(seen) reports.
  QTimer::singleShot(0, [act, seen] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog) return;
    *seen = true;
    act(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
}

// Only the first line of the answer is kept. Splitting empty text still gives one empty string, so
// the list always has exactly one element.
QStringList FirstLines(const QPlainTextEdit* text) {
  return text->toPlainText().split('\n').mid(0, 1);
}

// The report's month files, written as the report tests write them.
struct MonthFiles : ReportFixture {
  using ReportFixture::Store;
};

}  // namespace

class AccessWindows : public AccessFixture {
 protected:
  // Every top-level window is closed before the fixture's teardown, so a window left open by a
  // failed step does not outlive the test.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    AccessFixture::TearDown();
  }
};

TEST_F(AccessWindows, TheWeekPictureShowsTheExplainersAnswerAtEveryHourOfTheWeek) {
  // A stored end that is not the next slot's begin: the controller is sent the begins only,
  // so slot 2 still lasts until 12:00, and the picture says so too.
  ExecSQL("update TimeZone set End2='10:00:00' where ZoneId=1");
  const TDoor door = *TDoorOp().LoadDoor(1);
  // The test runs for two users: 0001 uses the group's holiday plan, and 0005 has it switched off.
  for (const char* uid : {"0001", "0005"}) {  // the group's plan in use, and switched off
    SCOPED_TRACE(uid);
    const TUserInfo user = *FindUserByUid(uid);
    TfrmAccessExplain dialog(user, 1, At("2026-12-24 09:00:00"));
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.cmbDoor->currentText(), "Main (3)");
    // 24 December 2026 falls in the week that begins on Monday 21 December.
    EXPECT_EQ(dialog.WeekMonday(), QDate(2026, 12, 21));
    const QImage picture = dialog.pbWeek->grab().toImage();
    TAccessExplainer explainer;
    for (int day = 0; day < 7; ++day) {
      for (int hour = 0; hour < 24; ++hour) {
        // All 168 hours are probed at half past the hour. The strip's mode and the pixel colour at
        // each hour's centre must both agree with the explainer.
        const QDateTime at(QDate(2026, 12, 21).addDays(day), QTime(hour, 30));
        const TAccessAnswer answer = explainer.Explain(user, door, at);
        ASSERT_EQ(dialog.pbWeek->ModeAt(day, at.time()), answer.Slot.Mode) << day << " " << hour;
        ASSERT_EQ(QColor(picture.pixel(dialog.pbWeek->HourCentre(day, hour))),
                  TWeekStrip::ModeColour(answer.Slot.Mode))
            << day << " " << hour;
      }
    }
    // Thursday to Saturday are Christmas, for the group that uses its plan.
    const bool used = QString(uid) == "0001";
    // Days 3 to 5 are marked only for the user whose group uses the holiday plan.
    for (int day = 0; day < 7; ++day)
      EXPECT_EQ(dialog.pbWeek->IsMarked(day), used && day >= 3 && day <= 5);
    EXPECT_EQ(dialog.lvHolidays->count(), used ? 1 : 0);
    if (used) {
      EXPECT_EQ(dialog.lvHolidays->item(0)->text(), "Christmas  2026-12-24 - 2026-12-26");
    }
    // At 09:00 on the 24th, the holiday makes the door "closed" for 0001, while 0005 still passes
    // "by card".
    EXPECT_EQ(FirstLines(dialog.memAnswer), QStringList(used ? "closed" : "by card"));
    EXPECT_EQ(dialog.pbWeek->ModeAt(0, QTime(11, 0)), 1);
  }
}

TEST_F(AccessWindows, WhyInTheUserCardExplainsTheSelectedDoorAndFollowsTheChosenMoment) {
  TfrmUserInfo card;
  // Delete-on-close is turned off, because the card lives on the stack.
  card.setAttribute(Qt::WA_DeleteOnClose, false);
  card.ShowUser(*FindUserByUid("0004"));
  card.show();
  ASSERT_EQ(card.lvAuthority->topLevelItemCount(), 1);
  card.lvAuthority->setCurrentItem(card.lvAuthority->topLevelItem(0));
  bool seen = false;
  OnModal<TfrmAccessExplain>(
      [](TfrmAccessExplain& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Why?");
        EXPECT_EQ(dialog.cmbDoor->currentText(), "Main (3)");
        EXPECT_EQ(dialog.dtpAt->dateTime(), At("2026-12-21 09:00:00"));
        EXPECT_EQ(FirstLines(dialog.memAnswer), QStringList("denied: no card"));
        // Another time from the keyboard answers again: at 15:00 the door stands open.
        QWidget* focused = dialog.focusWidget();
        EXPECT_EQ(focused, dialog.cmbDoor);
        QTest::keyClick(focused, Qt::Key_Tab);
        EXPECT_EQ(dialog.focusWidget(), dialog.dtpAt);
        dialog.dtpAt->setCurrentSection(QDateTimeEdit::HourSection);
        // Six presses on the hour section move the time from 09:00 to 15:00, and the answer
        // updates to "open".
        for (int i = 0; i < 6; ++i) QTest::keyClick(dialog.dtpAt, Qt::Key_Up);
        EXPECT_EQ(dialog.dtpAt->time().hour(), 15);
        EXPECT_EQ(FirstLines(dialog.memAnswer), QStringList("open"));
        // Each of the four inputs must be the buddy of some label in the dialog.
        for (QWidget* input : std::initializer_list<QWidget*>{
                 dialog.cmbDoor, dialog.dtpAt, dialog.memAnswer, dialog.lvHolidays}) {
          bool captioned = false;
          for (QLabel* label : dialog.findChildren<QLabel*>())
            captioned = captioned || label->buddy() == input;
          EXPECT_TRUE(captioned) << input->objectName().toStdString();
        }
      },
      &seen);
  QTest::mouseClick(card.btnWhy, Qt::LeftButton);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(messages.all.isEmpty());
}

TEST_F(AccessWindows, TheDoorViewListsWhoMayEnterAtTheChosenMoment) {
  TfrmShowDoor view;
  view.setAttribute(Qt::WA_DeleteOnClose, false);
  view.ShowDoor(*TDoorOp().LoadDoor(1));
  view.show();
  bool seen = false;
  OnModal<TfrmWhoMayEnter>(
      [](TfrmWhoMayEnter& dialog) {
        // Each row is reduced to its UID, how the person passes, and their group.
        auto rows = [&dialog] {
          QStringList texts;
          for (int i = 0; i < dialog.lvWho->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = dialog.lvWho->topLevelItem(i);
            texts << row->text(TfrmWhoMayEnter::kUID) + " " + row->text(TfrmWhoMayEnter::kHow) +
                         " " + row->text(TfrmWhoMayEnter::kGroup);
          }
          return texts;
        };
        EXPECT_EQ(rows(),
                  QStringList({"0001 by card Staff", "0002 by card Staff", "0005 by card Plain"}));
        EXPECT_EQ(dialog.lblCount->text(), "3 may pass");
        dialog.dtpAt->setDateTime(At("2026-12-24 10:30:00"));
        // Christmas: the holiday segment for Staff (0002 has expired by then), the week plan
        // for Plain, whose holiday plan is off.
        EXPECT_EQ(rows(), QStringList({"0001 by card Staff", "0005 by card Plain"}));
        // At 09:00 on the 24th, only Plain's user, who follows the week plan, may pass.
        dialog.dtpAt->setDateTime(At("2026-12-24 09:00:00"));
        EXPECT_EQ(rows(), QStringList({"0005 by card Plain"}));
      },
      &seen);
  QTest::mouseClick(view.btnWho, Qt::LeftButton);
  EXPECT_TRUE(seen);
}

TEST_F(AccessWindows, ARefusedRowOfTheReportExplainsItsPersonDoorAndMoment) {
  TStoredRecord refused{"2026-12-21 09:15:00"};
  refused.cardType = 6;  // "Lawless Card"
  refused.uid = "0003";
  refused.card = "00032345";
  refused.name = "First0003 Last";
  refused.door = "Main";
  // The passed record is a copy of the refused one, with a different time, card type and UID.
  TStoredRecord passed = refused;
  passed.time = "2026-12-21 08:10:00";
  passed.cardType = 0;
  passed.uid = "0001";
  MonthFiles::Store({refused, passed});

  TfrmIoData window;
  window.show();
  window.dtBeginDate->setDate(QDate(2026, 12, 21));
  window.dtEndDate->setDate(QDate(2026, 12, 21));
  window.btnStatClick();
  ASSERT_EQ(window.Model()->rowCount(), 2);
  // "Why?" stays disabled until a row is selected.
  EXPECT_FALSE(window.btnWhy->isEnabled());
  int refusedRow = -1;
  for (int r = 0; r < 2; ++r) {
    // The button is enabled only while 0003's refused row is current; the loop also finds which
    // row that is.
    window.gridIoData->setCurrentIndex(window.Model()->index(r, 0));
    if (window.Model()->Text(r, 1) == "0003") refusedRow = r;
    EXPECT_EQ(window.btnWhy->isEnabled(), window.Model()->Text(r, 1) == "0003");
  }
  window.gridIoData->setCurrentIndex(window.Model()->index(refusedRow, 0));
  bool seen = false;
  OnModal<TfrmAccessExplain>(
      [](TfrmAccessExplain& dialog) {
        EXPECT_EQ(dialog.cmbDoor->currentText(), "Main (3)");
        EXPECT_EQ(dialog.dtpAt->dateTime(), At("2026-12-21 09:15:00"));
        EXPECT_EQ(FirstLines(dialog.memAnswer), QStringList("denied: expired"));
      },
      &seen);
  QTest::mouseClick(window.btnWhy, Qt::LeftButton);
  EXPECT_TRUE(seen);
}

TEST_F(AccessWindows, TheUserPageFiltersExpiringUsersExpiredOnesStillHeldFirst) {
  TframUser page;
  page.show();
  // The filter is set to seven days, then switched on with a click.
  page.spExpiringDays->setValue(7);
  QTest::mouseClick(page.tlbbExpiring, Qt::LeftButton);
  ASSERT_TRUE(page.tlbbExpiring->isChecked());
  ASSERT_EQ(page.tvUser->topLevelItemCount(), 1);
  const QTreeWidgetItem* group = page.tvUser->topLevelItem(0);
  // All matches sit under one group node, with the expired user still held first.
  EXPECT_TRUE(group->text(0).startsWith("Expiring within 7 days:"));
  QStringList users;
  for (int i = 0; i < group->childCount(); ++i) users << group->child(i)->text(0);
  EXPECT_EQ(users, QStringList({"First0003 Last (0003) - expired 2026-12-20, still on: Main",
                                "First0002 Last (0002) - until 2026-12-21"}));
  EXPECT_EQ(NodeUser(group->child(0)).UID, "0003");
  // Each user node's tooltip repeats its caption.
  EXPECT_EQ(group->child(0)->toolTip(0), group->child(0)->text(0));
  // The page's help leads to the rules of these answers, in every language.
  for (const QString code : {"en", "de", "zh_CN"}) {
    QFile help(Path("html/User_" + code + ".htm"));
    ASSERT_TRUE(help.open(QIODevice::ReadOnly));
    EXPECT_TRUE(help.readAll().contains(("href=\"Access_" + code + ".htm\"").toUtf8()));
    QFile rules(Path("html/Access_" + code + ".htm"));
    ASSERT_TRUE(rules.open(QIODevice::ReadOnly)) << code.toStdString();
    EXPECT_TRUE(rules.readAll().contains("23:59:59"));
  }
  // Typing a search of one's own ends the filter.
  page.edtSearch->setText("0001");
  EXPECT_FALSE(page.tlbbExpiring->isChecked());
  EXPECT_EQ(page.tvUser->topLevelItem(0)->childCount(), 1);
}
