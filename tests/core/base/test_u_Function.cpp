// The shared helpers without widgets: formats, clock, logs, version, message sink.
#include <gtest/gtest.h>

#include <QFile>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "support/TestInstall.h"

// Adds nothing to FreshInstall; the tests use its Path(), installDir, AppPath and message sink.
class Helpers : public FreshInstall {};

TEST_F(Helpers, FixedFormatsArePaddedAndSortInTimeOrder) {
  // The 51 milliseconds appear only in the log stamp, padded to three digits as 051.
  const QDateTime t(QDate(2010, 3, 1), QTime(9, 5, 7, 51));
  EXPECT_EQ(FormatDateTimeText(t), "2010-03-01 09:05:07");
  EXPECT_EQ(FormatDate(t.date()), "2010-03-01");
  EXPECT_EQ(FormatTime(t.time()), "09:05:07");
  EXPECT_EQ(FormatLogTimeStamp(t.time()), "09:05:07:051");
  EXPECT_EQ(FormatDateTimeText(QDateTime(QDate(2009, 9, 15), QTime(16, 8, 23))),
            "2009-09-15 16:08:23");
  // Zero-padded fields with the most significant first make string order match time order, here
  // across a year boundary.
  EXPECT_LT(FormatDateTimeText(QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59))),
            FormatDateTimeText(QDateTime(QDate(2010, 1, 1), QTime(0, 0))));
}

TEST_F(Helpers, DoorModeTextNamesModesOneToFourOnly) {
  struct Case {
    int mode;
    const char* text;
  } cases[] = {{1, "by Card"},   {2, "by Card and password"},
               {3, "closed"},    {4, "open"},
               {0, "unchanged"}, {5, "unchanged"}};
  // Each call starts from "unchanged", so modes 0 and 5 prove that DoorModeText leaves the text
  // alone outside 1 to 4.
  for (const Case& c : cases) {
    QString text = "unchanged";
    DoorModeText(c.mode, text);
    EXPECT_EQ(text, c.text) << c.mode;
  }
  // The text is looked up at call time, so a language switch changes DoorModeText's result.
  gw::UseLanguage("de");
  QString text;
  DoorModeText(2, text);
  EXPECT_EQ(text, "mit Karte und Passwort");
}

TEST_F(Helpers, ClockCanBeFrozenOrSetAndRunsOn) {
  FreezeClock(QDateTime(QDate(2011, 2, 3), QTime(4, 5, 6)));
  EXPECT_EQ(Now(), QDateTime(QDate(2011, 2, 3), QTime(4, 5, 6)));
  EXPECT_EQ(Today(), QDate(2011, 2, 3));
  // SetClock moves the clock to a new start; the date checks on this line and the next both hold
  // immediately after the call.
  SetClock(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
  EXPECT_EQ(Today(), QDate(2020, 1, 1));
  ResetClock();
  // After ResetClock, Now() follows the system clock again, within one second.
  EXPECT_LE(qAbs(Now().secsTo(QDateTime::currentDateTime())), 1);
}

TEST_F(Helpers, LogsAppendOneLinePerCallAndStartANewFileEachDay) {
  // Both the log file names and the line stamps come from the frozen clock, not from the system
  // time.
  FreezeClock(QDateTime(QDate(2012, 5, 6), QTime(7, 8, 9, 10)));
  WriteErrorLog("first");
  WriteErrorLog("second");
  WriteDebugLog(QString::fromUtf8("发出(无加密): 0101001B"));
  // Moving the frozen date to the next day sends the next debug line to a new file.
  FreezeClock(QDateTime(QDate(2012, 5, 7), QTime(0, 0, 1, 2)));
  WriteDebugLog("next day");

  QFile error(Path("error2012-05-06.log"));
  ASSERT_TRUE(error.open(QIODevice::ReadOnly));
  // Error log lines have no "| " between the stamp and the text, unlike debug log lines.
  EXPECT_EQ(error.readAll(), "07:08:09:010 first\n07:08:09:010 second\n");

  QFile day1(Path("KV-DEBUG-2012-05-06.txt"));
  ASSERT_TRUE(day1.open(QIODevice::ReadOnly));
  // The prefix is written in the GBK code page: 发 = B7 A2, 出 = B3 F6.
  EXPECT_EQ(day1.readAll(), QByteArray("07:08:09:010 | \xB7\xA2\xB3\xF6(\xCE\xDE\xBC\xD3\xC3\xDC): "
                                       "0101001B\n"));
  QFile day2(Path("KV-DEBUG-2012-05-07.txt"));
  ASSERT_TRUE(day2.open(QIODevice::ReadOnly));
  EXPECT_EQ(day2.readAll(), "00:00:01:002 | next day\n");
}

TEST_F(Helpers, ALogThatCannotBeWrittenRaises) {
  // An AppPath whose folder does not exist makes the debug log fail with an exception rather than
  // silently.
  AppPath = Path("no/such/folder/");
  EXPECT_THROW(WriteDebugLog("x"), std::runtime_error);
}

TEST_F(Helpers, AppPathAndVersion) {
  EXPECT_TRUE(GetAppPath().endsWith('/'));
  EXPECT_EQ(GetAppPath(), installDir->path() + "/");
  // Clearing AppVersion first proves that ReadAppVersion is what fills it.
  AppVersion.clear();
  ReadAppVersion();
  EXPECT_EQ(AppVersion, GATEWARDEN_VERSION);
}

TEST_F(Helpers, MessageBoxesGoThroughTheInstalledSink) {
  // Answer(true) scripts a single Yes; the second question below finds no answer left.
  messages.Answer(true);
  HintBox("Saved.");
  EXPECT_TRUE(HintYesNo("Delete?"));
  EXPECT_FALSE(HintYesNo("Again?"));  // no scripted answer left: the default, No
  // all records every box in call order, while hints records only those from HintBox.
  EXPECT_EQ(messages.all, QStringList({"Saved.", "Delete?", "Again?"}));
  EXPECT_EQ(messages.hints, QStringList({"Saved."}));
}
