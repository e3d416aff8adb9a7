// The report's rows read month by month: the same rows in the same order as the united
// statement, every month of a range, the filters, bad month files, and the grid's model.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <QCoreApplication>

#include <QDir>
#include <QFile>

#include "ReportFixture.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/db_Exec.h"
#include "model/RecordModel.h"
#include "model/RecordReader.h"
#include "model/ReportCondition.h"
#include "model/bll_Stat.h"

namespace {

// The rows of the united statement (at most ten months), all fields joined by "|".
QStringList StatementRows(const QString& begin, const QString& end, const QString& condition) {
  // QueryRecords fills attached with the schemas it attached, so they can be detached afterwards
  // and the next query can attach them again.
  QStringList attached;
  TQuery result;
  TIODataOperater().QueryRecords(begin, end, attached, result, condition);
  QStringList rows;
  for (result.First(); !result.Eof(); result.Next()) {
    QStringList fields;
    for (int f = 0; f < result.FieldCount(); ++f) fields << result.Field(f).AsString();
    rows << fields.join('|');
  }
  // The query is closed before detaching, as SQLite will not detach a database a running statement
  // still uses.
  result.Close();
  for (const QString& name : attached) ExecSQL("detach " + name);
  return rows;
}

// A filter with only the begin and end dates set, parsed from "yyyy-MM-dd".
TReportFilter Range(const QString& begin, const QString& end) {
  TReportFilter filter;
  filter.Begin = QDate::fromString(begin, "yyyy-MM-dd");
  filter.End = QDate::fromString(end, "yyyy-MM-dd");
  return filter;
}

}  // namespace

class RecordReader : public ReportFixture {};

TEST_F(RecordReader, SameRowsInTheSameOrderAsTheUnitedStatement) {
  std::vector<TStoredRecord> records;
  auto add = [&records](const QString& time, int type, const QString& uid, const QString& name,
                        int isIn, const QString& door, int cardType = 0) {
    TStoredRecord r;
    r.time = time;
    r.type = type;
    r.uid = uid;
    r.name = name;
    r.isIn = isIn;
    r.door = door;
    r.cardType = cardType;
    records.push_back(r);
  };
  // Equal rows (shown once), rows of the same second that differ in later columns only
  // (stored in the reverse of their order), both record types, two months.
  for (const QString& month : {QString("2009-09"), QString("2009-10")}) {
    add(month + "-05 08:00:00", 1, "0042", "O'Neil", 1, "Front");
    add(month + "-05 08:00:00", 1, "0042", "O'Neil", 1, "Front");
    add(month + "-05 08:00:00", 1, "0042", "O'Neil", 0, "Front");
    add(month + "-05 08:00:00", 1, "0042", "O'Neil", 1, "Back");
    add(month + "-05 08:00:00", 6, "0042", "O'Neil", 1, "Front");
    add(month + "-05 08:00:00", 1, "0041", "Zed", 1, "Front", 6);
    add(month + "-05 08:00:00", 1, "0041", "Adam", 1, "Front", 6);
    // Records with an empty uid and name, at the second before the others, in types 4 and 2.
    add(month + "-05 07:59:59", 4, "", "", 0, "Front");
    add(month + "-05 07:59:59", 2, "", "", 0, "Front");
    add(month + "-30 23:59:59", 5, "", "", 0, "Front");
    // Both sides of each part the month is read in (days 1, 2-3, 4-7, 8-15, 16-).
    for (const char* time : {"-01 00:00:00", "-01 23:59:59", "-02 00:00:00", "-03 23:59:59",
                             "-04 00:00:00", "-15 23:59:59", "-16 00:00:00"})
      add(month + time, 1, "0042", "O'Neil", 0, "Front");
  }
  Store(records);

  // The conditions cover no filter, card types only, all other types, and a date window that
  // crosses the month boundary.
  for (const QString& condition :
       {QString(), QString(" and (EventType=1  or EventType = 6) "),
        QString(" and (EventType<>1  and EventType <> 6) "),
        QString(" and IODate>='2009-09-05'  and IODate<'2009-10-06' ")}) {
    SCOPED_TRACE(condition.toStdString());
    const QStringList expected = StatementRows("2009-09-01", "2009-10-31", condition);
    ASSERT_FALSE(expected.isEmpty());
    // Reading the months in slices and reading each month whole must both match the statement.
    EXPECT_EQ(ReaderRows("2009-09-01", "2009-10-31", condition), expected);
    EXPECT_EQ(ReaderRows("2009-09-01", "2009-10-31", condition, false), expected);
  }
  // Seventeen records a month make 34, and the one duplicate each month is shown once, leaving 32.
  EXPECT_EQ(ReaderRows("2009-09-01", "2009-10-31").size(), 32);  // two equal rows a month

  // In German "out" and "in" sort the other way round.
  LanguageCode = "de";
  gw::UseLanguage("de");
  EXPECT_EQ(ReaderRows("2009-09-01", "2009-10-31"),
            StatementRows("2009-09-01", "2009-10-31", QString()));
}

TEST_F(RecordReader, ReadsEveryMonthOfTheRangeOneAtATime) {
  std::vector<TStoredRecord> records;
  for (int m = 0; m < 13; ++m) {
    TStoredRecord r;
    // The 15th of each month from January 2009 to January 2010: thirteen months.
    r.time = QDate(2009, 1, 15).addMonths(m).toString("yyyy-MM-dd 08:00:00");
    records.push_back(r);
  }
  Store(records);

  TRecordReader reader;
  reader.Open("2009-01-01", "2010-01-31", QString());
  EXPECT_EQ(reader.MonthFiles().size(), 13);
  QStringList times, schemas;
  while (reader.Next()) {
    times << reader.Value(fIODate);
    // Which schema is attached while each row is read shows that one month is open at a time.
    schemas << reader.AttachedSchema();
  }
  ASSERT_EQ(times.size(), 13);
  EXPECT_EQ(times.first(), "2009-01-15 08:00:00");
  EXPECT_EQ(times.last(), "2010-01-15 08:00:00");
  EXPECT_EQ(schemas.first(), "DB200901");
  EXPECT_EQ(schemas.last(), "DB201001");
  EXPECT_EQ(reader.AttachedSchema(), "");  // the last month is detached at the end
  EXPECT_GE(reader.CountRows(), 13);
}

TEST_F(RecordReader, FiltersOfTheReport) {
  std::vector<TStoredRecord> records(9);
  records[0].time = "2009-09-01 00:00:00";  // the first second of the begin date
  records[1].time = "2009-09-30 23:59:59";  // the last second of the end date
  records[2].time = "2009-10-01 00:00:00";  // the next day: not listed
  records[3].time = "2009-08-31 23:59:59";  // the day before: not listed
  records[4].time = "2009-09-10 10:00:00";
  records[4].type = 6;
  records[5].time = "2009-09-10 11:00:00";
  records[5].type = 3;
  records[6].time = "2009-09-10 12:00:00";
  records[6].type = 4;
  records[6].userGroup = 0;  // an unknown card: the ungrouped users
  records[6].userGroupName = "";
  records[6].card = "12'34";
  records[7].time = "2009-09-10 13:00:00";
  records[7].name = "Bob 'Bo' Smith";
  records[7].door = "Back door";
  records[7].doorGroup = 0;
  records[8].time = "2009-09-10 14:00:00";
  records[8].cardType = 6;
  Store(records);

  struct Case {
    const char* what;
    std::function<void(TReportFilter&)> set;
    QStringList times;
  };
  const std::vector<Case> cases = {
      {"range, end date inclusive",
       [](TReportFilter&) {},
       {"2009-09-01 00:00:00", "2009-09-10 10:00:00", "2009-09-10 11:00:00", "2009-09-10 12:00:00",
        "2009-09-10 13:00:00", "2009-09-10 14:00:00", "2009-09-30 23:59:59"}},
      {"end before begin", [](TReportFilter& f) { f.End = f.Begin.addDays(-1); }, {}},
      {"card records: types 1 and 6",
       [](TReportFilter& f) { f.Type = TRecordType::CardRecords; },
       {"2009-09-01 00:00:00", "2009-09-10 10:00:00", "2009-09-10 13:00:00", "2009-09-10 14:00:00",
        "2009-09-30 23:59:59"}},
      {"other records",
       [](TReportFilter& f) { f.Type = TRecordType::OtherRecords; },
       {"2009-09-10 11:00:00", "2009-09-10 12:00:00"}},
      {"ungrouped users", [](TReportFilter& f) { f.UserGroupId = 0; }, {"2009-09-10 12:00:00"}},
      {"card number with a quote",
       [](TReportFilter& f) { f.CardNo = " 12'34 "; },
       {"2009-09-10 12:00:00"}},
      {"user name with quotes, trimmed",
       [](TReportFilter& f) { f.UserName = "  'Bo' "; },
       {"2009-09-10 13:00:00"}},
      {"door group 0 and door name",
       [](TReportFilter& f) {
         f.DoorGroupId = 0;
         // "back" finds "Back door", so the door name matches ignoring case and as a part of the
         // name.
         f.DoorName = "back";
       },
       {"2009-09-10 13:00:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TReportFilter filter = Range("2009-09-01", "2009-09-30");
    c.set(filter);
    // Trimming turns " 12'34 " into "12'34" and "  'Bo' " into "'Bo'" before the condition is
    // built.
    TrimReportFilter(filter);
    const TReportCondition condition = BuildReportCondition(filter);
    QStringList times;
    for (const QString& row :
         ReaderRows(FormatDate(filter.Begin), FormatDate(filter.End), condition.Condition))
      times << row.section('|', 0, 0);
    EXPECT_EQ(times, c.times);
  }
}

TEST_F(RecordReader, CriteriaLinesNameEveryFilterInOrder) {
  TReportFilter filter = Range("2009-09-01", "2009-09-30");
  filter.UserGroupId = 0;
  filter.UserGroupText = "Ungrouped Users";
  filter.UserName = " Bob ";
  filter.DoorGroupId = 2;
  filter.DoorGroupText = "Ground floor";
  filter.DoorName = "Front";
  filter.CardNo = "12'34";
  filter.Type = TRecordType::OtherRecords;
  TrimReportFilter(filter);
  EXPECT_EQ(filter.UserName, "Bob");
  EXPECT_EQ(BuildReportCondition(filter).Criteria,
            QStringList({"[Begin Date: 2009-09-01] ", "[End Date: 2009-09-30] ",
                         "[User Group: Ungrouped Users] ", "[User Name: Bob] ",
                         "[Door Group: Ground floor] ", "[Door Name: Front] ",
                         "[Card Number: 12'34] ", "[Record Type: Other Record] "}));
  // With only a range set, just the two date lines remain.
  EXPECT_EQ(BuildReportCondition(Range("2009-09-01", "2009-09-30")).Criteria.size(), 2);
}

TEST_F(RecordReader, AMonthFileThatIsNoRecordDatabaseFailsAtOpeningAndLeavesNothingAttached) {
  // Braced records set only the time; every other field keeps its default.
  Store({{"2009-09-05 08:00:00"}, {"2009-11-05 08:00:00"}});
  QFile bad(Path("database/200910.sqb"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // Bytes without a SQLite header, so attaching October fails.
  bad.write(QByteArray(8192, 'x'));
  bad.close();

  TRecordReader reader;
  EXPECT_THROW(reader.Open("2009-09-01", "2009-11-30", QString()), EDatabaseError);
  EXPECT_FALSE(reader.IsOpen());
  // A query over November alone still works, so the failed open left no schema attached.
  EXPECT_EQ(ReaderRows("2009-11-01", "2009-11-30").size(), 1);  // later queries work

  // The united statement lists only the names it really attached, so that detaching them
  // before the next query succeeds.
  QStringList attached;
  TQuery result;
  EXPECT_THROW(TIODataOperater().QueryRecords("2009-09-01", "2009-11-30", attached, result, ""),
               EDatabaseError);
  // September was attached before October failed. November was never reached.
  EXPECT_EQ(attached, QStringList({"db200909"}));
  for (const QString& name : attached) EXPECT_NO_THROW(ExecSQL("detach " + name));
}

// An attach that once made an empty month file left it without its table: the report gives it
// the table instead of failing over it.
TEST_F(RecordReader, AnEmptyMonthFileGetsItsTable) {
  Store({{"2009-09-05 08:00:00"}, {"2009-11-05 08:00:00"}});
  QFile empty(Path("database/200910.sqb"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  // The file is left with zero bytes.
  empty.close();
  // One row from September and one from November; the empty October adds none.
  EXPECT_EQ(ReaderRows("2009-09-01", "2009-11-30").size(), 2);
}

// A grid waiting for the next scroll keeps no read open on the month file: the collection's
// writes, which do not wait for a lock, would fail.
TEST_F(RecordReader, GridModelReadsAheadAndLetsTheMonthFileGo) {
  // 3000 rows, one a minute, all in September.
  Store(ManyRecords("2009-09", 3000));
  auto reader = std::make_unique<TRecordReader>();
  reader->Open("2009-09-01", "2009-09-30", QString());
  TRecordModel model;
  model.SetReader(std::move(reader));
  ASSERT_EQ(model.rowCount(), TRecordModel::kBlockRows);
  // Runs the event loop up to 1000 times while the model reads ahead in the background.
  for (int i = 0; i < 1000 && !model.ReadingDone(); ++i) QCoreApplication::processEvents();
  ASSERT_TRUE(model.ReadingDone());
  EXPECT_EQ(model.rowCount(), TRecordModel::kBlockRows);  // read, not yet shown

  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(Path("database/200909.sqb").toUtf8().constData(), &writer), SQLITE_OK);
  // A second connection can take an exclusive lock only if no other connection still holds a read
  // on the file.
  EXPECT_EQ(sqlite3_exec(writer, "begin exclusive; commit", nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(writer);
  sqlite3_close(writer);

  while (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
  EXPECT_EQ(model.rowCount(), 3000);
  EXPECT_TRUE(model.AllFetched());
}

TEST_F(RecordReader, GridModelFetchesBlocksAndReadsEarlierRowsBack) {
  std::vector<TStoredRecord> records = ManyRecords("2009-09", 3000);
  const std::vector<TStoredRecord> october = ManyRecords("2009-10", 2000);
  records.insert(records.end(), october.begin(), october.end());
  Store(records);
  // 3000 September rows followed by 2000 October rows.
  const QStringList expected = ReaderRows("2009-09-01", "2009-10-31");
  ASSERT_EQ(expected.size(), 5000);

  auto reader = std::make_unique<TRecordReader>();
  reader->Open("2009-09-01", "2009-10-31", QString());
  TRecordModel model;
  model.SetReader(std::move(reader));
  EXPECT_EQ(model.rowCount(), TRecordModel::kBlockRows);
  EXPECT_TRUE(model.canFetchMore(QModelIndex()));
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Occur Time");
  EXPECT_EQ(model.columnCount(), 10);
  while (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
  ASSERT_EQ(model.rowCount(), 5000);
  EXPECT_TRUE(model.AllFetched());

  // Every row, from the last back to the first (most of them no longer in memory).
  const std::vector<TReportColumn>& columns = ReportGridColumns();
  // Steps back seven rows at a time from row 4999, so reading back is checked across many blocks.
  for (int row = 4999; row >= 0; row -= 7) {
    const QStringList fields = expected[row].split('|');
    for (int c = 0; c < model.columnCount(); ++c) {
      // Model column c shows the reader field ReportGridColumns assigns to it.
      ASSERT_EQ(model.data(model.index(row, c)).toString(), fields[columns[c].Field])
          << "row " << row << " column " << c;
    }
  }
  // Clear drops all rows and leaves nothing to fetch.
  model.Clear();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_FALSE(model.canFetchMore(QModelIndex()));
}

TEST_F(RecordReader, ChartCountsPerPeriodAndDoor) {
  std::vector<TStoredRecord> records(5);
  records[0].time = "2009-09-05 08:10:00";
  records[1].time = "2009-09-05 08:50:00";
  records[2].time = "2009-09-05 09:00:00";
  records[2].door = "Back";
  records[3].time = "2009-09-06 08:00:00";
  records[4].time = "2009-10-01 08:00:00";
  records[4].type = 3;  // not a card record
  Store(records);

  auto counts = [](TChartPeriod period, const QString& condition = QString()) {
    TRecordReader reader;
    reader.Open("2009-09-01", "2009-10-31", condition);
    QStringList out;
    for (const TPeriodCount& c : reader.CountByPeriod(period))
      out << QString("%1 %2 %3").arg(c.Period, c.Door).arg(c.Count);
    return out;
  };
  // 08:10 and 08:50 share an hour at Front, giving 2. The type 3 record counts when no condition
  // is given.
  EXPECT_EQ(counts(TChartPeriod::Hour),
            QStringList({"2009-09-05 08 Front 2", "2009-09-05 09 Back 1", "2009-09-06 08 Front 1",
                         "2009-10-01 08 Front 1"}));
  // Within one day the doors sort by name, so Back comes before Front.
  EXPECT_EQ(counts(TChartPeriod::Day), QStringList({"2009-09-05 Back 1", "2009-09-05 Front 2",
                                                    "2009-09-06 Front 1", "2009-10-01 Front 1"}));
  // The card-record condition drops the type 3 October record, leaving only September.
  EXPECT_EQ(counts(TChartPeriod::Month, " and (EventType=1  or EventType = 6) "),
            QStringList({"2009-09 Back 1", "2009-09 Front 3"}));
}
