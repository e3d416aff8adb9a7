// The record archive: month files, the snapshot lookups and the rows it writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "ArchiveSupport.h"
#include "base/u_Function.h"
#include "data/bll_Tool.h"
#include "data/db_Connect.h"
#include "data/db_Exec.h"
#include "support/TestInstall.h"

namespace {

// The order of these columns is the order of the "|"-separated fields in every expected row that
// Rows returns.
const char* kRowColumns =
    "UKey,UID,UName,UCard,UGrpId,UGrpName,Did,DName,DGrpId,DGrpname,IoDate,Isin,CardType,"
    "PassType,WarnType,EventSrc,EventType";

}  // namespace

class Archive : public FreshInstall {
 protected:
  // Fixtures: user 11 has a card and belongs to group 2, user 12 has no card and group 0, which
  // has no group row, and door 5 belongs to door group 3. The names carry apostrophes so that
  // quoting is exercised on both sides.
  void SetUp() override {
    FreshInstall::SetUp();
    AddUserGroupRow(2, "Workshop's crew");
    AddUserRow(11, "0042", "12345678", "O'Neil", 2);
    AddUserRow(12, "0043", "", "Card-less", 0);
    AddDoorGroupRow(3, "Hall's doors");
    AddDoorRow(5, "Front's door", 3);
  }

  // Closes a snapshot that a test may have left open before the base fixture tears the
  // installation down.
  void TearDown() override {
    archive.CloseSnapshot();
    FreshInstall::TearDown();
  }

  // Reads committed rows only, through a separate connection, in insertion order. For example,
  // month "200909" reads database/200909.sqb, and the default condition selects every row.
  QStringList Rows(const QString& month, const QString& where = "1=1") {
    return ReadRows(
        Path("database/" + month + ".sqb"),
        QString("select %1 from IoData where %2 order by rowid").arg(kRowColumns, where));
  }

  TToolOp archive;
};

TEST_F(Archive, ARecordGoesIntoTheFileOfItsMonth) {
  archive.OpenSnapshot();
  EXPECT_FALSE(QFile::exists(Path("database/200909.sqb")));
  // The arguments map to EventType 1, UID, UCard, IoDate, Did 5, Isin 1, CardType 3, PassType 2,
  // WarnType 0 and EventSrc 0, as the expected row below shows field by field.
  ASSERT_TRUE(archive.AddRecord(1, "0042", "12345678", "2009-09-05 14:07:09", 5, 1, 3, 2, 0, 0));
  EXPECT_TRUE(archive.IsMonthAttached("db200909"));
  EXPECT_EQ(archive.AttachedSchemas(), QStringList({"mem", "db200909"}));
  EXPECT_EQ(Rows("200909"),
            QStringList({"11|0042|O'Neil|12345678|2|Workshop's crew|5|Front's door|3|"
                         "Hall's doors|2009-09-05 14:07:09|1|3|2|0|0|1"}));
  archive.CloseSnapshot();
  EXPECT_FALSE(InTrans());
  // Closing the snapshot detaches both "mem" and the month, leaving only main.
  EXPECT_EQ(Scalar("select count(*) from pragma_database_list"), "1");  // only main
}

TEST_F(Archive, CardReadLookups) {
  archive.OpenSnapshot();
  struct Case {
    const char* what;
    const char* uid;
    const char* card;
    const char* stored;  // UKey|UID|UName|UCard|UGrpId|UGrpName
  };
  // Each case shows how the stored user fields are chosen. A known card wins over the number, a
  // known number wins over an unknown card, and a user without a card gets the record's card. With
  // no match, "000000" leaves UID empty, while any other number is stored as sent.
  const Case cases[] = {
      {"found by card", "0000", "12345678", "11|0042|O'Neil|12345678|2|Workshop's crew"},
      {"found by user number", "0042", "99999999", "11|0042|O'Neil|12345678|2|Workshop's crew"},
      {"user without card keeps the record's card", "0043", "55555555",
       "12|0043|Card-less|55555555|0|"},
      {"no user, no-user number", "000000", "87654321", "|||87654321|0|"},
      {"no user, other number", "0077", "87654321", "|0077||87654321|0|"},
      {"quotes from the controller", "0'7", "8'654321", "|0'7||8'654321|0|"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // n counts 0, 1, 2 and so on, so the times are 10:00:00, 10:00:01 and so on. Each case's row
    // can then be found by its own IoDate.
    const QString time = QString("2009-09-05 10:00:%1").arg(n++, 2, 10, QChar('0'));
    ASSERT_TRUE(archive.AddRecord(1, c.uid, c.card, time, 5, 0, 0, 0, 0, 0)) << c.what;
    const QStringList rows = ReadRows(Path("database/200909.sqb"),
                                      "select UKey,UID,UName,UCard,UGrpId,UGrpName from IoData "
                                      "where IoDate='" +
                                          time + "'");
    EXPECT_EQ(rows, QStringList({c.stored})) << c.what;
  }
  // Other event types are not looked up: user number and card as the controller sent them.
  ASSERT_TRUE(archive.AddRecord(2, "0042", "", "2009-09-06 10:00:00", 9, 0, 0, 0, 8, 0));
  // Door 9 does not exist, so its name and group come out empty and 0. The ninth argument, 8,
  // lands in WarnType.
  EXPECT_EQ(Rows("200909", "EventType=2"),
            QStringList({"|0042|||0||9||0||2009-09-06 10:00:00|0|0|0|8|0|2"}));
}

TEST_F(Archive, ExitButtonRecordsAreOutward) {
  archive.OpenSnapshot();
  struct Case {
    int type, source, isIn, stored;
  };
  // The fields are type, source, isIn and stored. Only type 4 from source 1 is stored with Isin 1,
  // even when 0 was passed. Type 4 from source 2, type 5 and type 1 keep 0.
  const Case cases[] = {{4, 1, 0, 1}, {4, 1, 1, 1}, {4, 2, 0, 0}, {5, 1, 0, 0}, {1, 1, 0, 0}};
  int n = 0;
  for (const Case& c : cases) {
    const QString time = QString("2009-09-05 11:00:%1").arg(n++, 2, 10, QChar('0'));
    ASSERT_TRUE(archive.AddRecord(c.type, "", "", time, 5, c.isIn, 0, 0, 0, c.source));
    EXPECT_EQ(ReadRows(Path("database/200909.sqb"),
                       "select Isin from IoData where IoDate='" + time + "'"),
              QStringList({QString::number(c.stored)}))
        << "type " << c.type << " source " << c.source << " isIn " << c.isIn;
  }
}

TEST_F(Archive, UnknownManageCardsBecomeWaitingCards) {
  // Registers a card in Cards, so that a manage read of it makes no waiting card.
  ExecSQL("insert into Cards(card) values('11111111')");
  archive.OpenSnapshot();
  ASSERT_TRUE(archive.AddRecord(6, "", "22222222", "2009-09-05 12:00:00", 5, 0, 0, 0, 0, 0));
  ASSERT_TRUE(archive.AddRecord(6, "", "11111111", "2009-09-05 12:00:01", 5, 0, 0, 0, 0, 0));
  ASSERT_TRUE(archive.AddRecord(6, "", "22222222", "2009-09-05 12:00:02", 5, 0, 0, 0, 0, 0));
  ASSERT_TRUE(archive.AddRecord(6, "", "3'333333", "2009-09-05 12:00:03", 5, 0, 0, 0, 0, 0));
  ASSERT_TRUE(archive.AddRecord(1, "", "44444444", "2009-09-05 12:00:04", 5, 0, 0, 0, 0, 0));
  // Of the five reads, card 11111111 is known and type 1 is not a manage read, so three rows
  // remain. The repeated card is kept twice, and the quote is stored as read.
  EXPECT_EQ(
      ReadRows(Path("Gatewarden.sqb"), "select CardNo, IssueTime from WaitingCard order by Id"),
      QStringList({"22222222|2009-09-05 12:00:00", "22222222|2009-09-05 12:00:02",
                   "3'333333|2009-09-05 12:00:03"}));
  EXPECT_TRUE(archive.CardIsKnown("11111111"));
  // A string written to match every row in a quoted condition must still find no card.
  EXPECT_FALSE(archive.CardIsKnown("1' or '1'='1"));
}

TEST_F(Archive, TenMonthsInOneRunKeepAtMostEightAttached) {
  archive.OpenSnapshot();
  const QStringList months = {"200901", "200902", "200903", "200904", "200905",
                              "200906", "200907", "200908", "200909", "200910"};
  for (const QString& m : months) {
    const QString time = m.left(4) + "-" + m.mid(4) + "-15 08:00:00";
    ASSERT_TRUE(archive.AddRecord(3, "", "", time, 5, 0, 0, 0, 0, 0)) << m.toStdString();
    // At most nine schemas are attached: "mem" plus eight months.
    EXPECT_LE(archive.AttachedSchemas().size(), 9);
  }
  // The ninth month pushed out the first, the tenth the second.
  QStringList expected = {"mem"};
  // months.mid(2) gives 200903 to 200910, the eight newest months.
  for (const QString& m : months.mid(2)) expected << "db" + m;
  EXPECT_EQ(archive.AttachedSchemas(), expected);
  EXPECT_EQ(Scalar("select count(*) from pragma_database_list"), "10");  // main, mem, 8 months

  // A later record of the first month attaches it again (the third goes).
  ASSERT_TRUE(archive.AddRecord(3, "", "", "2009-01-20 08:00:00", 5, 0, 0, 0, 0, 0));
  // Attaching a ninth month again drops the oldest attached month, now 200903.
  EXPECT_EQ(archive.AttachedSchemas().last(), "db200901");
  EXPECT_FALSE(archive.IsMonthAttached("db200903"));
  archive.CloseSnapshot();

  for (const QString& m : months) {
    // Detaching loses no rows: 200901 holds its first and its later record.
    const int expectedRows = m == "200901" ? 2 : 1;
    EXPECT_EQ(Rows(m).size(), expectedRows) << m.toStdString();
  }
}

TEST_F(Archive, TheSnapshotIsFrozen) {
  archive.OpenSnapshot();
  // Both changes come after OpenSnapshot, so the record below must not see them.
  AddUserRow(13, "0050", "50505050", "Late comer", 0);
  ExecSQL("update Door set DName='Renamed' where Did=5");
  ASSERT_TRUE(archive.AddRecord(1, "0050", "50505050", "2009-09-05 13:00:00", 5, 0, 0, 0, 0, 0));
  // The first eight fields run from UKey to DName. The late user gets no key or name, and the door
  // keeps its name from before the rename.
  EXPECT_EQ(Rows("200909", "1=1").first().section('|', 0, 7), "|0050||50505050|0||5|Front's door");
}

TEST_F(Archive, EveryReturnedRecordIsCommittedAndSafeOnDisk) {
  archive.OpenSnapshot();
  ASSERT_TRUE(archive.AddRecord(6, "", "22222222", "2009-09-05 12:00:00", 5, 0, 0, 0, 0, 0));
  // AddRecord leaves no transaction open behind it.
  EXPECT_FALSE(InTrans());
  // Another connection sees the row and the waiting card at once: nothing waits for a commit.
  EXPECT_EQ(Rows("200909").size(), 1);
  EXPECT_EQ(ReadRows(Path("Gatewarden.sqb"), "select count(*) from WaitingCard"),
            QStringList({"1"}));
  // Both files keep a rollback journal and synchronous writes (1 NORMAL or 2 FULL, never 0).
  for (const char* schema : {"main", "db200909"}) {
    // Checked on the main connection, for the main file and the attached month alike.
    EXPECT_EQ(Scalar(QString("pragma %1.journal_mode").arg(schema)), "delete") << schema;
    EXPECT_GE(Scalar(QString("pragma %1.synchronous").arg(schema)).toInt(), 1) << schema;
  }
}

TEST_F(Archive, AFailedRecordStoresNothing) {
  archive.OpenSnapshot();
  // The waiting card of a record cannot be written: the record's row goes with it.
  ExecSQL(
      "create trigger refuse_waiting before insert on WaitingCard "
      "begin select raise(abort, 'refused'); end");
  // The trigger aborts the waiting-card insert, so the whole record must fail as one.
  EXPECT_THROW(archive.AddRecord(6, "", "22222222", "2009-11-05 12:00:00", 5, 0, 0, 0, 0, 0),
               EDatabaseError);
  EXPECT_FALSE(InTrans());
  EXPECT_EQ(Scalar("select count(*) from WaitingCard"), "0");
  // Rows opens the file without creating it, so this also expects the November file to exist,
  // holding no row.
  EXPECT_EQ(Rows("200911").size(), 0);
  ExecSQL("drop trigger refuse_waiting");
  // Month 13 is no date and must be refused rather than filed.
  EXPECT_THROW(archive.AddRecord(1, "", "", "2009-13-05 12:00:00", 5, 0, 0, 0, 0, 0),
               EDatabaseError);
  // A time not written as yyyy-MM-dd hh:mm:ss is refused too.
  EXPECT_THROW(archive.AddRecord(1, "", "", "05.09.2009 12:00", 5, 0, 0, 0, 0, 0), EDatabaseError);
  // A store whose snapshot was never opened refuses records.
  TToolOp closed;
  EXPECT_THROW(closed.AddRecord(1, "", "", "2009-09-05 12:00:00", 5, 0, 0, 0, 0, 0),
               EDatabaseError);
}

TEST_F(Archive, ASnapshotLeftOpenIsClosedWithItsObject) {
  {
    TToolOp first;
    first.OpenSnapshot();
    ASSERT_TRUE(first.AddRecord(3, "", "", "2009-09-05 12:00:00", 5, 0, 0, 0, 0, 0));
  }
  // The destructor of a store with an open snapshot detached everything.
  EXPECT_EQ(Scalar("select count(*) from pragma_database_list"), "1");
  archive.OpenSnapshot();  // "mem" is free again
  archive.OpenSnapshot();  // and opening twice closes the first one
  EXPECT_EQ(archive.AttachedSchemas(), QStringList({"mem"}));
}

TEST_F(Archive, AnInstallationFolderWithAQuoteInItsName) {
  // Move the installation into a folder named with an apostrophe.
  const QString folder = Path("O'Brien's site");
  CopyDeliveredFiles(folder);
  // Closes the main connection before the working folder and GATEWARDEN_HOME point at the copy.
  TdbConnect::Instance().Close();
  QDir::setCurrent(folder);
  qputenv("GATEWARDEN_HOME", folder.toUtf8());
  archive.OpenSnapshot();
  ASSERT_TRUE(archive.AddRecord(3, "", "", "2009-09-05 12:00:00", 5, 0, 0, 0, 0, 0));
  archive.CloseSnapshot();
  // The record must land in the copy's month file, reached through a path that contains
  // apostrophes.
  EXPECT_EQ(ReadRows(folder + "/database/200909.sqb", "select count(*) from IoData"),
            QStringList({"1"}));
}

TEST_F(Archive, DoorDialogDefaults) {
  archive.SaveKeyDefaults(1, 10);
  // The value packs both arguments as 1 * 256 + 10 = 266.
  EXPECT_EQ(Scalar("select value || '|' || desc from PublicInfo where id=12"),
            "266|key sensitivity");
  archive.SaveKeyDefaults(0, 255);
  EXPECT_EQ(Scalar("select value from PublicInfo where id=12"), "255");
  archive.SaveOpenPasswordDefaults(1, 1);
  EXPECT_EQ(Scalar("select value || '|' || desc from PublicInfo where id=11"), "257|open password");
  // 256 * 256 + 2 = 65538, which leaves 2 in the low 16 bits.
  archive.SaveOpenPasswordDefaults(256, 2);  // kept to 16 bits
  EXPECT_EQ(Scalar("select value from PublicInfo where id=11"), "2");
  // Saving again updates ids 11 and 12 and adds no rows.
  EXPECT_EQ(Scalar("select count(*) from PublicInfo where id in (11, 12)"), "2");
}

// The door wizard holds one transaction from opening to saving and writes its defaults inside
// it: neither those writes nor destroying the store may end it, so that Cancel still rolls
// everything back. The archive refuses to run inside it instead of committing it.
TEST_F(Archive, AStoreLeavesTheCallersTransactionToTheCaller) {
  // PublicInfo as one string, to show that each rollback undoes everything the case wrote.
  const QString before = Scalar("select group_concat(id || '=' || value) from PublicInfo");
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"door defaults, store destroyed",
       [] {
         TToolOp wizard;
         wizard.SaveKeyDefaults(1, 10);
         wizard.SaveOpenPasswordDefaults(1, 0);
       }},
      {"window position", [] { TToolOp().SaveWindowPosition(17, 23); }},
      {"snapshot refused",
       [] {
         TToolOp store;
         // A write in the caller's transaction, which the rollback below must undo along with the
         // refused snapshot.
         ExecSQL("update PublicInfo set value='x' where id=2");
         EXPECT_THROW(store.OpenSnapshot(), EDatabaseError);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BeginTrans();
    c.run();
    EXPECT_TRUE(InTrans());
    RollbackTrans();
    EXPECT_EQ(Scalar("select group_concat(id || '=' || value) from PublicInfo"), before);
    // Even the refused snapshot left nothing attached.
    EXPECT_EQ(Scalar("select count(*) from pragma_database_list"), "1");
  }
}

// Without the template, or with a month file an attach left empty, records are still stored:
// the template and the record table are made from the built-in record SQL.
TEST_F(Archive, AMissingTemplateOrAnEmptyMonthFileIsMadeWhole) {
  QFile(Path("database/dbRecord.sqb")).remove();
  // A zero-length month file, as an interrupted attach could leave.
  QFile empty(Path("database/200910.sqb"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  archive.OpenSnapshot();
  // The November file has to be made without the template, and October's empty file has to be
  // filled with the record table.
  ASSERT_TRUE(archive.AddRecord(3, "", "", "2009-11-05 12:00:00", 5, 0, 0, 0, 0, 0));
  ASSERT_TRUE(archive.AddRecord(3, "", "", "2009-10-05 12:00:00", 5, 0, 0, 0, 0, 0));
  ASSERT_TRUE(archive.AddRecord(3, "", "", "2009-11-06 12:00:00", 5, 0, 0, 0, 0, 0));
  archive.CloseSnapshot();
  EXPECT_EQ(Rows("200911").size(), 2);
  EXPECT_EQ(Rows("200910").size(), 1);
  // The template is made again from the record SQL and holds no records of its own.
  EXPECT_EQ(ReadRows(Path("database/dbRecord.sqb"), "select count(*) from IoData"),
            QStringList({"0"}));
}
