// The Revocations window offscreen on a real database: order, filters, CSV export.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTreeWidget>

#include "base/u_Function.h"
#include "data/db_Exec.h"
#include "model/bll_RegUser.h"
#include "model/bll_Revocation.h"
#include "screens/RevocationsFrm.h"
#include "screens/u_frmShowDoor.h"
#include "support/TestInstall.h"

// Each test gets doors Front (device 7) and Back (device 8), users 0001 and 0002, and three queued
// removals in the states pending, sent and verified.
class RevocationsWindow : public FreshInstall {
 protected:
  void SetUp() override {
    FreshInstall::SetUp();
    ExecSQL("insert into Door(Did, DeviceId, DName, DGrpId) values(1, 7, 'Front', 0)");
    ExecSQL("insert into Door(Did, DeviceId, DName, DGrpId) values(2, 8, 'Back', 0)");
    ExecSQL(
        "insert into UserInfo(UGrpId, UID, UName, UCard, UInvalidate) values(0, '0001', "
        "'Anna, \"the boss\"', '', '2099-12-31')");
    ExecSQL(
        "insert into UserInfo(UGrpId, UID, UName, UCard, UInvalidate) values(0, '0002', "
        "'Bert', '', '2099-12-31')");
    TRegUserOperater regs;
    TRevocationOp ledger;
    // The clock is frozen before each queueing, so the first removal is stamped 2024-05-01 and the
    // other two 2024-05-03.
    FreezeClock(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    regs.AddWaitingDelete("0001", "00000011", 7);  // verified
    FreezeClock(QDateTime(QDate(2024, 5, 3), QTime(9, 0)));
    regs.AddWaitingDelete("0002", "00000012", 8, TRevocationReason::CardDeleted);  // pending
    regs.AddWaitingDelete("0002", "00020002", 7, TRevocationReason::UserDeleted);  // sent
    ledger.MarkSent("0001", "00000011", 7);
    ledger.MarkSent("0002", "00020002", 7);
    // Of the two removals sent to device 7, the one SentUnverified lists last is marked verified;
    // the tests see it as user 0001's.
    ledger.MarkVerified({ledger.SentUnverified(7).back().Id});
  }
  // Reads one column over all top-level rows of the ledger in the order shown.
  static QStringList Column(const TfrmRevocations& form, int column) {
    QStringList texts;
    for (int i = 0; i < form.lvLedger->topLevelItemCount(); ++i)
      texts << form.lvLedger->topLevelItem(i)->text(column);
    return texts;
  }
};

TEST_F(RevocationsWindow, ListsPendingFirstAndFilters) {
  TfrmRevocations form;
  EXPECT_EQ(Column(form, 0), QStringList({"pending", "sent", "verified"}));
  // The first removal was queued without a reason and shows as "authorisation removed".
  EXPECT_EQ(Column(form, 6),
            QStringList({"card deleted", "user deleted", "authorisation removed"}));
  EXPECT_EQ(form.lblCount->text(), "3 entries");

  form.edtUser->setText("ann");  // part of a name
  EXPECT_EQ(Column(form, 1), QStringList({"0001"}));
  form.edtUser->clear();
  // The door list carries device ids as data, and device 7 keeps both Front entries.
  form.cmbDoor->setCurrentIndex(form.cmbDoor->findData(7));
  EXPECT_EQ(Column(form, 5), QStringList({"Front", "Front"}));
  form.cmbDoor->setCurrentIndex(0);
  form.dtpFrom->setDate(QDate(2024, 5, 2));
  // The from-date counts only once its check box is on; 2 May leaves the two removals of 3 May.
  form.chkFrom->setChecked(true);
  EXPECT_EQ(Column(form, 7), QStringList({"2024-05-03 09:00:00", "2024-05-03 09:00:00"}));
  form.chkFrom->setChecked(false);
  form.chkPending->setChecked(true);
  EXPECT_EQ(Column(form, 3), QStringList({"00000012"}));
  EXPECT_EQ(form.lblCount->text(), "1 entries");
  EXPECT_EQ(form.lblUser->buddy(), form.edtUser);
  EXPECT_FALSE(form.dtpTo->isEnabled());
}

// The export writes what is shown; names with commas and quotes survive a real CSV reader.
TEST_F(RevocationsWindow, ExportsTheShownEntriesAsCsv) {
  TfrmRevocations form;
  // Only device 7's two entries are shown, so the file holds a header and two rows.
  form.cmbDoor->setCurrentIndex(form.cmbDoor->findData(7));
  const QString file = Path("ledger.csv");
  ASSERT_TRUE(form.ExportTo(file));
  QProcess python;
  // Python's csv module reads the file and prints the row count, the first and eighth header
  // cells, and the first eight cells of the third row joined by "|".
  python.start("/usr/bin/python3",
               {"-c",
                "import csv,sys; rows=list(csv.reader(open(sys.argv[1], newline='', "
                "encoding='utf-8'))); print(len(rows)); print(rows[0][0], rows[0][7]); "
                "print('|'.join(rows[2][:8]))",
                file});
  ASSERT_TRUE(python.waitForFinished(20000));
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
            "3\nState Queued at\n"
            "verified|0001|Anna, \"the boss\"|00000011|7|Front|authorisation removed|"
            "2024-05-01 09:00:00");

  // A folder that does not exist makes ExportTo return false and show one hint beginning "Export
  // error.".
  EXPECT_FALSE(form.ExportTo(Path("no/such/folder/ledger.csv")));
  ASSERT_EQ(messages.hints.size(), 1);
  EXPECT_TRUE(messages.hints[0].startsWith("Export error."));
}

// The door view lists the door's removals not yet confirmed by its controller.
TEST_F(RevocationsWindow, TheDoorViewShowsItsPendingRemovals) {
  // The control group and the registration give user 0001 an authorisation on door 2 (Back), which
  // the delete below removes.
  ExecSQL(
      "insert into ControlGroup (CGrpId, CGroupName, WkSchemeId, HolidayPlanId, "
      "HldPlanEnabled) values (1, 'Always', 1, 1, '0')");
  ExecSQL(
      "insert into RegUser(UKey, DId, CGrpId) select UKey, 2, 1 from UserInfo where "
      "UID='0001'");
  TDoor back;
  back.Did = 2;
  back.DeviceId = 8;
  back.DName = "Back";
  auto* view = new TfrmShowDoor;
  view->ShowDoor(back);
  // Of the queued removals, only Bert's card removal for device 8 belongs to the Back door.
  ASSERT_EQ(view->lvPending->count(), 1);
  EXPECT_EQ(view->lvPending->item(0)->text(), "2024-05-03 09:00  Bert (0002)\n  card deleted");

  // The new clock stamps the removal that the delete below queues.
  FreezeClock(QDateTime(QDate(2024, 5, 4), QTime(10, 0)));
  view->chkAllAuth->setChecked(true);
  view->chkAllAuthClick();
  messages.Answer(true);
  // Deleting all authorisations with Yes queues Anna's removal for the Back door, and the list
  // shows the newest first.
  view->btnDeleteClick();
  ASSERT_EQ(view->lvPending->count(), 2);
  EXPECT_EQ(view->lvPending->item(0)->text(),
            "2024-05-04 10:00  Anna, \"the boss\" (0001)\n  authorisation removed");
  view->close();
}
