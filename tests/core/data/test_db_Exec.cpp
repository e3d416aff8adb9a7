// The access functions against a real main database file.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "data/db_Connect.h"
#include "data/db_Exec.h"
#include "support/TestInstall.h"

class DbExec : public FreshInstall {};

TEST_F(DbExec, NextIdAndMaxIdFollowTheLargestKey) {
  // On an empty table both functions give 1. After keys 41 and 7 are inserted, NextId gives 42 and
  // not 3, so it follows the largest key rather than the row count, and MaxId gives that largest
  // key itself.
  EXPECT_EQ(NextId("DoorGrp", "DGrpId"), 1);
  EXPECT_EQ(MaxId("DoorGrp", "DGrpId"), 1);
  ExecSQL(
      "insert into DoorGrp(DGrpId, DGrpName) values(41, 'A'); "
      "insert into DoorGrp(DGrpId, DGrpName) values(7, 'B')");
  EXPECT_EQ(NextId("DoorGrp", "DGrpId"), 42);
  EXPECT_EQ(MaxId("DoorGrp", "DGrpId"), 41);
}

TEST_F(DbExec, NextSequencePredictsTheAutoincrementKey) {
  // The prediction comes from the table's autoincrement sequence: two inserts raise it to 3,
  // emptying the table leaves it at 3, and the next insert without a key does receive UKey 3.
  EXPECT_EQ(NextSequence("UserInfo"), 1);
  ExecSQL("insert into UserInfo(UID, UName) values('0001', 'A')");
  ExecSQL("insert into UserInfo(UID, UName) values('0002', 'B')");
  EXPECT_EQ(NextSequence("UserInfo"), 3);
  ExecSQL("delete from UserInfo");  // the sequence does not go back
  EXPECT_EQ(NextSequence("UserInfo"), 3);
  ExecSQL("insert into UserInfo(UID) values('0003')");
  EXPECT_EQ(MaxId("UserInfo", "UKey"), 3);
}

TEST_F(DbExec, ExecSqlRunsEveryStatementOfAText) {
  QFile::copy(Path("database/dbRecord.sqb"), Path("database/a.sqb"));
  QFile::copy(Path("database/dbRecord.sqb"), Path("database/b.sqb"));
  ExecSQL("attach 'database/a.sqb' as a; attach 'database/b.sqb' as b; ");
  EXPECT_EQ(Scalar("select count(*) from pragma_database_list where name in ('a','b')"), "2");
}

TEST_F(DbExec, ErrorsCarrySqliteMessageThenTheStatement) {
  const QString statement = "select x from NoSuchTable";
  try {
    TQuery q;
    OpenQuery(statement, q);
    FAIL() << "no error raised";
  } catch (const EDatabaseError& e) {
    // The message is SQLite's own text, a blank line, then the failing statement, so a reader sees
    // both the cause and the SQL.
    EXPECT_EQ(e.Message(), "no such table: NoSuchTable\n\n" + statement);
  }
  try {
    ExecSQL("update Door set DName='x' where; ");
    FAIL() << "no error raised";
  } catch (const EDatabaseError& e) {
    // The exact "near" part of a syntax error can differ between SQLite builds, so either form is
    // accepted as long as the statement follows the blank line.
    EXPECT_TRUE(e.Message().startsWith("near \"; \": syntax error\n\n") ||
                e.Message().contains("syntax error\n\nupdate Door"))
        << e.Message().toStdString();
  }
}

TEST_F(DbExec, TransactionsBeginOnceAndEndOnlyWhenOpen) {
  // Commit and rollback with no open transaction are no-ops rather than errors.
  CommitTrans();  // nothing open: nothing happens
  RollbackTrans();
  EXPECT_FALSE(InTrans());
  BeginTrans();
  // A second BeginTrans neither nests nor counts: the single rollback below ends everything and
  // removes the row.
  BeginTrans();  // no second transaction
  EXPECT_TRUE(InTrans());
  ExecSQL("insert into DoorGrp(DGrpId, DGrpName) values(1, 'A')");
  RollbackTrans();
  EXPECT_FALSE(InTrans());
  EXPECT_EQ(Scalar("select count(*) from DoorGrp"), "0");
  BeginTrans();
  ExecSQL("insert into DoorGrp(DGrpId, DGrpName) values(1, 'A')");
  CommitTrans();
  EXPECT_EQ(Scalar("select count(*) from DoorGrp"), "1");
}

// Some errors make SQLite roll the whole transaction back by itself (here a trigger stands in
// for a full disk or an I/O error). A caller that swallowed the error must not be told by the
// commit that its work was stored.
TEST_F(DbExec, ACommitAfterSqliteRolledBackRaises) {
  // The trigger fires only for key 2, so the first insert succeeds and the second makes SQLite
  // abandon the whole transaction, including row 1.
  ExecSQL(
      "create trigger lost before insert on DoorGrp when new.DGrpId = 2 "
      "begin select raise(rollback, 'disk I/O error'); end");
  BeginTrans();
  ExecSQL("insert into DoorGrp(DGrpId, DGrpName) values(1, 'A')");
  EXPECT_THROW(ExecSQL("insert into DoorGrp(DGrpId, DGrpName) values(2, 'B')"), EDatabaseError);
  // The commit must see that the transaction is already gone and raise; the count of 0 proves row
  // 1 was lost with it.
  EXPECT_THROW(CommitTrans(), EDatabaseError);
  EXPECT_FALSE(InTrans());
  EXPECT_EQ(Scalar("select count(*) from DoorGrp"), "0");

  // Under a guard the failure reaches the caller, and the next transaction works as ever.
  EXPECT_THROW(
      {
        TTransactionGuard guard;
        ExecSQL("insert into DoorGrp(DGrpId, DGrpName) values(1, 'A')");
        try {
          // The error is swallowed here on purpose, so only guard.Commit can report the loss, and
          // its exception has to leave the block for EXPECT_THROW to pass.
          ExecSQL("insert into DoorGrp(DGrpId, DGrpName) values(2, 'B')");
        } catch (const EDatabaseError&) {
        }
        guard.Commit();
      },
      EDatabaseError);
  // After the failed guarded commit no transaction is left open, so a fresh BeginTrans/CommitTrans
  // pair stores row 3 normally.
  EXPECT_FALSE(InTrans());
  BeginTrans();
  ExecSQL("insert into DoorGrp(DGrpId, DGrpName) values(3, 'C')");
  CommitTrans();
  EXPECT_EQ(Scalar("select count(*) from DoorGrp"), "1");
}

TEST_F(DbExec, TransactionGuardRollsBackOnlyWhatItBegan) {
  try {
    TTransactionGuard guard;
    ExecSQL("insert into DoorGrp(DGrpId, DGrpName) values(1, 'A')");
    ExecSQL("insert into DoorGrp(DGrpId, DGrpName) values(1, 'again')");  // key clash
    // Commit is never reached; the guard leaves the scope through the exception, rolls back the
    // transaction it began, and row 1 disappears with it.
    guard.Commit();
  } catch (const EDatabaseError&) {
  }
  EXPECT_FALSE(InTrans());
  EXPECT_EQ(Scalar("select count(*) from DoorGrp"), "0");

  BeginTrans();  // a caller's transaction is left to the caller
  try {
    // The guard starts inside a transaction it did not begin, so on the exception it must neither
    // roll back nor commit; the caller's later CommitTrans keeps row B.
    TTransactionGuard guard;
    ExecSQL("insert into DoorGrp(DGrpId, DGrpName) values(2, 'B')");
    throw EDatabaseError("later failure");
  } catch (const EDatabaseError&) {
  }
  EXPECT_TRUE(InTrans());
  CommitTrans();
  EXPECT_EQ(Scalar("select DGrpName from DoorGrp"), "B");
}

TEST_F(DbExec, QueryWalksRowsAndReadsColumnsByNameOrPosition) {
  ExecSQL(
      "insert into Inportinfo(Did, Portnum, Fncid, Bgntime, Endtime) "
      "values(3, 1, 17, '2005-04-04 08:30:00', '17:45:10'); "
      "insert into Inportinfo(Did, Portnum, Fncid) values(3, 2, 1)");
  TQuery q;
  // The first row has port 1 with both times set; the second row has port 2, Fncid 1 and no times,
  // which checks how NULL is read.
  OpenQuery("select * from Inportinfo order by Portnum", q);
  ASSERT_EQ(q.RecordCount(), 2);
  EXPECT_FALSE(q.IsEmpty());
  EXPECT_EQ(q.FieldByName("FNCID").AsInteger(), 17);  // names without regard to case
  EXPECT_EQ(q.FieldByName("Bgntime").AsDateTime().time(), QTime(8, 30));
  // Endtime holds only a time of day, yet AsDateTime still yields 17:45:10.
  EXPECT_EQ(q.FieldByName("Endtime").AsDateTime().time(), QTime(17, 45, 10));
  const int remembered = q.RecNo();
  q.Next();
  // Field(3) is Fncid in the delivered column order Inportid, Did, Portnum, Fncid, so on the
  // second row it reads "1".
  EXPECT_EQ(q.Field(3).AsString(), "1");
  EXPECT_TRUE(q.FieldByName("Bgntime").IsNull());
  q.Next();
  EXPECT_TRUE(q.Eof());
  // RecNo and MoveTo let the walk return to a remembered row after reaching Eof.
  q.MoveTo(remembered);
  EXPECT_EQ(q.FieldByName("Portnum").AsInteger(), 1);
  EXPECT_THROW(q.FieldByName("NoSuchColumn"), EDatabaseError);

  // Another query may run while this one is being walked.
  TQuery other;
  OpenQuery("select count(*) from Inportinfo", other);
  // Opening a second query must not move or close the first, so q still reads port 1.
  EXPECT_EQ(q.FieldByName("Portnum").AsInteger(), 1);
}

TEST_F(DbExec, ReadingAColumnAsTheWrongTypeIsAClearError) {
  TQuery q;
  OpenQuery("select 'abc' as t, '' as e, null as n, ' 12' as s", q);
  // Text that is no number or date raises EConvertError rather than quietly giving 0.
  EXPECT_THROW(q.FieldByName("t").AsInteger(), EConvertError);
  EXPECT_THROW(q.FieldByName("t").AsDateTime(), EConvertError);
  // An empty string and NULL both read as 0, NULL reads as "" as text, and a leading space is
  // tolerated, so ' 12' gives 12.
  EXPECT_EQ(q.FieldByName("e").AsInteger(), 0);
  EXPECT_EQ(q.FieldByName("n").AsInteger(), 0);
  EXPECT_EQ(q.FieldByName("n").AsString(), "");
  EXPECT_EQ(q.FieldByName("s").AsInteger(), 12);
}

TEST_F(DbExec, IntegerColumnsMatchKeysWrittenBetweenQuotes) {
  ExecSQL("insert into Door(Did, DeviceId, DName, DGrpId) values(5, 12, 'Front', 0)");
  // The keys are written as quoted text, yet the integer columns still match 5, 12 and 0, because
  // SQLite converts the literal to the column's type.
  EXPECT_EQ(Scalar("select DName from Door where Did='5'"), "Front");
  EXPECT_EQ(Scalar("select count(*) from Door where DeviceId='12' and DGrpId='0'"), "1");
}

TEST_F(DbExec, QuotedSqlDoublesEveryQuote) {
  // Each quote is doubled separately, so an existing pair becomes four: O'Neil''s turns into
  // O''Neil''''s, and text without quotes is unchanged.
  EXPECT_EQ(QuotedSql("O'Neil''s"), "O''Neil''''s");
  EXPECT_EQ(QuotedSql("plain"), "plain");
}

TEST_F(DbExec, NonAsciiTextSurvivesAsUtf8) {
  const QString name = QString::fromUtf8("Zoë Müller 张伟 O''Neil");
  // The name is put into the SQL as it stands, so its '' is the literal's escape and the stored
  // value has a single quote.
  ExecSQL("insert into UserGrp(UGrpId, UGrpName) values(1, '" + name + "')");
  EXPECT_EQ(Scalar("select UGrpName from UserGrp"), QString::fromUtf8("Zoë Müller 张伟 O'Neil"));
  // The first eight hex digits are four bytes: Z, o and the two UTF-8 bytes of ë.
  EXPECT_EQ(Scalar("select hex(UGrpName) from UserGrp").left(8), "5A6FC3AB");  // UTF-8 bytes
}

// The connection: lazy open, a missing main database made from the delivered SQL, bad files.
class DbConnect : public FreshInstall {};

TEST_F(DbConnect, OpensOnFirstUse) {
  // Nothing is opened before a statement needs the connection; the first Scalar opens it.
  EXPECT_FALSE(TdbConnect::Instance().IsOpen());
  EXPECT_EQ(Scalar("select value from PublicInfo where id=3"), "en");
  EXPECT_TRUE(TdbConnect::Instance().IsOpen());
}

TEST_F(DbConnect, MissingMainDatabaseIsCreatedComplete) {
  // With the file gone, the next statement must build a complete main database: all ten settings
  // rows, the sequence table that the autoincrement key creates, and the German port texts.
  QFile::remove(Path("Gatewarden.sqb"));
  EXPECT_EQ(Scalar("select count(*) from PublicInfo"), "10");
  EXPECT_EQ(Scalar("select count(*) from sqlite_master where name='sqlite_sequence'"), "1");
  EXPECT_EQ(Scalar("select Fnc_describe from InportFunc where Language='de' and Fncid=68"),
            QString::fromUtf8("Alarmeingang 1"));
  EXPECT_TRUE(QFile::exists(Path("Gatewarden.sqb")));
}

TEST_F(DbConnect, AFileThatIsNoDatabaseGivesAClearError) {
  // Closing first makes the next statement reopen the overwritten file; the 4096 bytes of 'x' have
  // no valid header.
  TdbConnect::Instance().Close();
  QFile f(Path("Gatewarden.sqb"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(QByteArray(4096, 'x'));
  f.close();
  try {
    ExecSQL("select 1");
    FAIL() << "no error raised";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains("not a database")) << e.Message().toStdString();
  }
  // A failed open leaves the connection closed, so a later use tries again instead of keeping a
  // broken handle.
  EXPECT_FALSE(TdbConnect::Instance().IsOpen());
}

TEST_F(DbConnect, AReadOnlyDatabaseRefusesWritesWithSqlitesMessage) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  QFile::setPermissions(Path("Gatewarden.sqb"), QFileDevice::ReadOwner);
  // Reading a read-only file still works; only the update fails, with SQLite's "readonly" text in
  // the message.
  EXPECT_EQ(Scalar("select value from PublicInfo where id=3"), "en");
  try {
    ExecSQL("update PublicInfo set value='de' where id=3");
    FAIL() << "no error raised";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains("readonly")) << e.Message().toStdString();
  }
}

// A lock another process holds is waited for (the program and a scheduled run share the file);
// one held longer than the busy timeout fails with SQLite's message.
TEST_F(DbConnect, ALockOfAnotherProcessIsWaitedForUpToTheBusyTimeout) {
  // The connection is opened before the helper process takes its exclusive lock.
  gConn();
  QProcess holder;
  holder.start("/usr/bin/python3", {"-c",
                                    "import sqlite3, sys, time\n"
                                    "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                    "c.execute('begin exclusive')\n"
                                    "print('held', flush=True)\n"
                                    "time.sleep(1)\n"
                                    "c.execute('rollback')\n",
                                    Path("Gatewarden.sqb")});
  // The test waits for "held" so that the update below surely meets the lock; the helper releases
  // it after about a second, within the busy timeout, so the update waits and then succeeds.
  ASSERT_TRUE(holder.waitForReadyRead(10000));
  ASSERT_EQ(holder.readAllStandardOutput().trimmed(), "held");
  ExecSQL("update PublicInfo set value='de' where id=3");
  EXPECT_EQ(Scalar("select value from PublicInfo where id=3"), "de");
  EXPECT_TRUE(holder.waitForFinished(10000));

  // This second connection in the same process keeps the exclusive lock until the rollback below,
  // so the update can only give up.
  QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
  other.setDatabaseName(Path("Gatewarden.sqb"));
  ASSERT_TRUE(other.open());
  QSqlQuery lock(other);
  ASSERT_TRUE(lock.exec("begin exclusive transaction"));
  QElapsedTimer waited;
  waited.start();
  try {
    ExecSQL("update PublicInfo set value='en' where id=3");
    ADD_FAILURE() << "no error raised";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains("locked")) << e.Message().toStdString();
  }
  // The failure comes only after at least four seconds, which shows the update waited out a busy
  // timeout rather than failing at once.
  EXPECT_GE(waited.elapsed(), 4000);
  lock.exec("rollback");
  lock.finish();
  // The connection is closed and the handle dropped before removeDatabase, because Qt warns when a
  // named connection is removed while a QSqlDatabase still refers to it.
  other.close();
  other = QSqlDatabase();
  QSqlDatabase::removeDatabase("other");
}
