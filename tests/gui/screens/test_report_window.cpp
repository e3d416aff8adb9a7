// The record report window, offscreen: its filters and grid, a query, the messages, and both
// exports through its buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedBarSeries>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "ReportFixture.h"
#include "base/u_Function.h"
#include "data/db_Exec.h"
#include "model/RecordModel.h"
#include "screens/IoDataFrm.h"
#include "screens/ToolFram.h"

namespace {

// Returns every entry's text in list order, blank entries included, so whole lists can be
// compared.
QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// Reads one column over the rows the model holds now; with block loading that is only the rows
// fetched so far.
QStringList Column(const TfrmIoData& window, int column) {
  QStringList values;
  for (int r = 0; r < window.Model()->rowCount(); ++r)
    values << window.Model()->data(window.Model()->index(r, column)).toString();
  return values;
}

}  // namespace

// Each test gets group 1 "Staff", two users, door group 2, two doors and a clock frozen at noon on
// 2009-09-30, which the date pickers take as today.
class ReportWindow : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    ExecSQL("insert into UserGrp(UGrpId,UGrpName) values(1,'Staff')");
    // The doubled quote stores the name O'Neil, so the name filter must cope with an apostrophe;
    // Bob has group 0, which the window lists as "Ungrouped Users".
    ExecSQL(
        "insert into UserInfo(UKey,UID,UCard,UName,UGrpId) values(1,'0042','12345678',"
        "'O''Neil',1),(2,'0043','12345679','Bob',0)");
    ExecSQL("insert into DoorGrp(DGrpId,DGrpName) values(2,'Ground floor')");
    ExecSQL("insert into Door(Did,DeviceId,DName,DGrpId) values(5,5,'Front',2),(6,6,'Back',0)");
    FreezeClock(QDateTime(QDate(2009, 9, 30), QTime(12, 0)));
  }

  // Runs a query over the range.
  static void Query(TfrmIoData& window, const QDate& begin, const QDate& end) {
    window.dtBeginDate->setDate(begin);
    window.dtEndDate->setDate(end);
    // The handler reads the pickers and filters as they stand when it is called, so the dates are
    // set first.
    window.btnStatClick();
  }
};

TEST_F(ReportWindow, OpensWithItsFiltersAndAnEmptyGrid) {
  TfrmIoData window;
  window.show();
  EXPECT_EQ(window.windowTitle(), "Out In Record");
  EXPECT_TRUE(window.btnStat->isDefault());
  EXPECT_EQ(window.btnClose->text(), "&Cancel");
  EXPECT_TRUE(window.pbExcel->isHidden());
  // A blank first entry means no filter; "Ungrouped Users" comes last and carries 0 as its data.
  EXPECT_EQ(Items(window.cmbUGrp), QStringList({"", "Staff", "Ungrouped Users"}));
  EXPECT_EQ(window.cmbUGrp->itemData(2).toInt(), 0);
  EXPECT_EQ(Items(window.cmdDGrp).first(), "");
  EXPECT_TRUE(Items(window.cmdDGrp).contains("Ground floor"));
  EXPECT_EQ(window.dtBeginDate->date(), QDate(2009, 9, 30));
  EXPECT_EQ(window.dtEndDate->date(), QDate(2009, 9, 30));
  EXPECT_TRUE(window.rbAllRecord->isChecked());
  EXPECT_TRUE(window.rbOutAndIn->isChecked());
  // The button is checked but hidden, so queries cover both directions without offering the
  // choice.
  EXPECT_FALSE(window.rbOutAndIn->isVisible());
  EXPECT_EQ(window.rbType->title(), "Record Type");

  // The grid's columns, titles and widths; "Out Or In" hidden.
  QStringList titles;
  for (int c = 0; c < window.Model()->columnCount(); ++c)
    titles << window.Model()->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(titles, QStringList({"Occur Time", "Certificate ID", "Card Nunmber", "User Name",
                                 "User Group", "Door Name", "Door Group", "Out Or In", "Card Type",
                                 "Card Type Description"}));
  EXPECT_GE(window.gridIoData->columnWidth(0), 129);  // as designed, or wider for the font
  EXPECT_GE(window.gridIoData->columnWidth(1), 84);
  EXPECT_TRUE(window.gridIoData->isColumnHidden(7));
  EXPECT_EQ(window.gridIoData->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(window.Model()->rowCount(), 0);

  // Every input has its caption as its name.
  for (QWidget* input : std::initializer_list<QWidget*>{
           window.dtBeginDate, window.dtEndDate, window.cmbUGrp, window.cmbUserName, window.cmdDGrp,
           window.cmdDoorName, window.edtCardNo}) {
    // An input counts as captioned when any label in the window names it as its buddy.
    bool captioned = false;
    for (QLabel* label : window.findChildren<QLabel*>())
      captioned = captioned || label->buddy() == input;
    EXPECT_TRUE(captioned) << input->objectName().toStdString();
  }
  EXPECT_TRUE(messages.all.isEmpty());
}

TEST_F(ReportWindow, GroupsFillTheNameLists) {
  TfrmIoData window;
  window.cmbUGrp->setCurrentIndex(1);  // Staff
  EXPECT_EQ(Items(window.cmbUserName), QStringList({"", "O'Neil"}));
  window.cmbUGrp->setCurrentIndex(2);  // Ungrouped Users
  EXPECT_EQ(Items(window.cmbUserName), QStringList({"", "Bob"}));
  // The blank group cuts the name list down to its blank entry.
  window.cmbUGrp->setCurrentIndex(0);
  EXPECT_EQ(Items(window.cmbUserName), QStringList({""}));

  window.cmdDGrp->setCurrentIndex(window.cmdDGrp->findText("Ground floor"));
  EXPECT_EQ(Items(window.cmdDoorName), QStringList({"", "Front"}));
  window.cmdDGrp->setCurrentIndex(0);
  // Unlike the name list, the door list keeps no blank entry for the blank group.
  EXPECT_EQ(Items(window.cmdDoorName), QStringList());
}

TEST_F(ReportWindow, QueryListsTheRecordsWithTrimmedFiltersWrittenBack) {
  // Only time and name are set; records without a name keep the stored default, which the grid
  // later shows as O'Neil.
  std::vector<TStoredRecord> records(3);
  records[0].time = "2009-09-05 14:07:09";
  records[1].time = "2009-09-30 23:59:59";
  records[1].name = "Bob";
  records[2].time = "2009-10-01 00:00:00";
  Store(records);

  TfrmIoData window;
  window.show();
  window.cmbUserName->setCurrentText("  O'Neil ");
  window.edtCardNo->setText(" 12345678 ");
  Query(window, QDate(2009, 9, 1), QDate(2009, 9, 30));
  EXPECT_EQ(window.cmbUserName->currentText(), "O'Neil");
  EXPECT_EQ(window.edtCardNo->text(), "12345678");
  // Only the first record matches: record 1 is Bob's and record 2 falls on 1 October, outside the
  // range; its 14:07:09 is shown as 2:07:09 PM.
  EXPECT_EQ(Column(window, 0), QStringList({"9/5/2009 2:07:09 PM"}));
  // Each criterion ends in a space and they come as begin, end, user, card; empty filters add
  // none.
  EXPECT_EQ(window.Criteria(), QStringList({"[Begin Date: 2009-09-01] ", "[End Date: 2009-09-30] ",
                                            "[User Name: O'Neil] ", "[Card Number: 12345678] "}));

  window.cmbUserName->setCurrentText("");
  window.edtCardNo->clear();
  window.rbCardRecord->setChecked(true);
  Query(window, QDate(2009, 9, 1), QDate(2009, 9, 30));  // the end date is inclusive
  // 23:59:59 on 30 September is inside the range, while 00:00:00 on 1 October is not.
  EXPECT_EQ(Column(window, 3), QStringList({"O'Neil", "Bob"}));
  EXPECT_EQ(window.lblRows->text(), "2 records");
  // The chart counts the records per day.
  auto* series = qobject_cast<QStackedBarSeries*>(window.chartIoData->chart()->series().value(0));
  ASSERT_NE(series, nullptr);
  ASSERT_EQ(series->count(), 1);
  EXPECT_EQ(series->barSets()[0]->sum(), 2);
  EXPECT_EQ(series->barSets()[0]->count(), 30);  // a bar for every day, also the quiet ones
  EXPECT_TRUE(messages.all.isEmpty());

  // An end date before the begin date: the message, then an empty grid.
  Query(window, QDate(2009, 9, 30), QDate(2009, 9, 1));
  // The message, double space included, is compared exactly as the operator sees it.
  EXPECT_EQ(messages.hints, QStringList({"The begin Date greater than  the end date."}));
  EXPECT_EQ(window.Model()->rowCount(), 0);
}

TEST_F(ReportWindow, TheGridReadsRowsAsItScrolls) {
  Store(ManyRecords("2009-09", 1000));
  TfrmIoData window;
  window.show();
  Query(window, QDate(2009, 9, 1), QDate(2009, 9, 30));
  // Only the first block of rows is read at once, and the label says how many, here 256.
  EXPECT_EQ(window.Model()->rowCount(), TRecordModel::kBlockRows);
  EXPECT_EQ(window.lblRows->text(), "256 records shown so far; scroll on for more");
  // Scrolling to the end and letting events run makes the model fetch the next block.
  window.gridIoData->scrollToBottom();
  QApplication::processEvents();
  EXPECT_GT(window.Model()->rowCount(), TRecordModel::kBlockRows);
}

TEST_F(ReportWindow, ABadMonthFileShowsSearchErrorAndLaterQueriesWork) {
  Store({{"2009-11-05 08:00:00"}});
  // The October file is filled with 8192 bytes of 'x' so it is no database, while November's
  // record stays readable.
  QFile bad(Path("database/200910.sqb"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(QByteArray(8192, 'x'));
  bad.close();

  TfrmIoData window;
  // One unreadable month spoils the whole range: a single "Search Error." and no rows, not even
  // November's.
  Query(window, QDate(2009, 10, 1), QDate(2009, 11, 30));
  EXPECT_EQ(messages.hints, QStringList({"Search Error."}));
  EXPECT_EQ(window.Model()->rowCount(), 0);
  messages.Clear();
  // The error leaves nothing behind, and a range without the bad month works.
  Query(window, QDate(2009, 11, 1), QDate(2009, 11, 30));
  EXPECT_TRUE(messages.all.isEmpty());
  EXPECT_EQ(window.Model()->rowCount(), 1);
}

TEST_F(ReportWindow, ExportsThroughTheButtons) {
  Store({{"2009-09-05 08:00:00"}, {"2009-09-06 08:00:00"}});
  TfrmIoData window;
  QStringList asked;
  QString answer;
  // The file dialog is replaced: each call records "caption|filter" and returns the current
  // answer, where empty means cancelled.
  window.AskFileName = [&](const QString& caption, const QString& filter) {
    asked << caption + "|" + filter;
    return answer;
  };

  // Nothing queried yet: no data, nothing asked, no file.
  window.btnTextClick();
  // Without a query both exports stop at "No Data." before any file name is asked.
  window.btnExcelClick();
  EXPECT_EQ(messages.hints, QStringList({"No Data.", "No Data."}));
  EXPECT_TRUE(asked.isEmpty());

  Query(window, QDate(2009, 9, 1), QDate(2009, 9, 30));
  messages.Clear();
  // The name carries no extension, and each export adds its own, as the file checks below show.
  answer = Path("report");
  // While the export runs, the progress bar shows, nothing else can start and the window
  // does not close.
  window.show();
  bool busy = false, stayed = false;
  // This timer fires while btnExcelClick is still running, because the export lets events through;
  // it sees the busy state, and reject() must not close the window then.
  QTimer::singleShot(0, [&] {
    busy = window.pbExcel->isVisible() && !window.btnStat->isEnabled() &&
           !window.btnText->isEnabled() && !window.gridIoData->isEnabled();
    window.reject();
    stayed = window.isVisible();
  });
  window.btnExcelClick();
  EXPECT_TRUE(busy);
  EXPECT_TRUE(stayed);
  window.btnTextClick();
  EXPECT_EQ(asked, QStringList({"To Excel|Excel workbook (*.xlsx)", "To Text|Text files (*.txt)"}));
  EXPECT_TRUE(QFile::exists(Path("report.xlsx")));
  EXPECT_TRUE(QFile::exists(Path("report.txt")));
  EXPECT_EQ(messages.hints, QStringList({"Export Success.", "Export Success."}));
  // After the exports the progress bar is hidden and the grid is usable again.
  EXPECT_TRUE(window.pbExcel->isHidden());
  EXPECT_TRUE(window.gridIoData->isEnabled());

  // Cancelled: nothing happens. A file that cannot be written: "Export Error.".
  messages.Clear();
  // An empty answer is a cancel, with no file and no message.
  answer.clear();
  window.btnExcelClick();
  EXPECT_TRUE(messages.all.isEmpty());
  // A folder that does not exist makes both exports fail with "Export Error.".
  answer = Path("missing/folder/report");
  window.btnTextClick();
  window.btnExcelClick();
  EXPECT_EQ(messages.hints, QStringList({"Export Error.", "Export Error."}));

  // A query without rows: "No Data." and no file.
  messages.Clear();
  // January 2010 has no records, so the grid is empty and the export refuses.
  Query(window, QDate(2010, 1, 1), QDate(2010, 1, 31));
  answer = Path("empty");
  window.btnTextClick();
  EXPECT_EQ(messages.hints, QStringList({"No Data."}));
  EXPECT_FALSE(QFile::exists(Path("empty.txt")));
}

TEST_F(ReportWindow, ReportAndExportOpensTheWindow) {
  TframTool page;
  QString title;
  // The report window opens modal, so the timer reads its title and closes it to let click()
  // return.
  QTimer::singleShot(0, [&title] {
    QWidget* window = QApplication::activeModalWidget();
    if (window) {
      title = window->windowTitle();
      window->close();
    }
  });
  page.btn_report->click();
  EXPECT_EQ(title, "Out In Record");
}
