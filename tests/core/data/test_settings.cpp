// The settings stores on the delivered database.
#include <gtest/gtest.h>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/bll_SerialPort.h"
#include "data/bll_config.h"
#include "support/TestInstall.h"

class Settings : public FreshInstall {};

// Each value contains an apostrophe or non-Latin text, and reading it back unchanged shows the
// store quotes it and keeps Unicode.
TEST_F(Settings, TextsRoundTripWithQuotesDoubled) {
  TConfigOp config;
  config.SetLanguage("de");
  config.SetSkin("it's.urf");
  config.SetUserDefine1Caption("Employee's no.");
  config.SetUserDefine2Caption(QString::fromUtf8("部门"));
  EXPECT_EQ(config.GetLanguage(), "de");
  EXPECT_EQ(config.GetSkin(), "it's.urf");
  EXPECT_EQ(config.GetUserDefine1Caption(), "Employee's no.");
  EXPECT_EQ(config.GetUserDefine2Caption(), QString::fromUtf8("部门"));
}

TEST_F(Settings, ValidityYearsFallBackTo50ForUnusableText) {
  TConfigOp config;
  config.SetValidityYears(7);
  EXPECT_EQ(config.GetValidityYears(), 7);
  // Empty text, letters, a number with trailing letters and SQL null all read as the fallback of
  // 50, as row 2 holds the validity years.
  for (const char* stored : {"''", "'abc'", "'7x'", "null"}) {
    ExecSQL(QString("update PublicInfo set value=%1 where id=2").arg(stored));
    EXPECT_EQ(config.GetValidityYears(), 50) << stored;
  }
  // A missing row also reads 50.
  ExecSQL("delete from PublicInfo where id=2");
  EXPECT_EQ(config.GetValidityYears(), 50);
}

// Before any language is chosen the default caption is the English one; after the switch to German
// and with row 14 deleted, the translated default appears.
TEST_F(Settings, UserFieldCaptionsFallBackToTranslatedDefaults) {
  TConfigOp config;
  EXPECT_EQ(config.GetUserDefine1Caption(), "UserDefine1");
  gw::UseLanguage("de");
  ExecSQL("delete from PublicInfo where id=14");
  EXPECT_EQ(config.GetUserDefine2Caption(), QString::fromUtf8("Benutzerfeld 2"));
}

TEST_F(Settings, MissingRowsReadEmptyAndUpdatesChangeNothing) {
  // The rows are removed before the stores are made. Reads then give empty text, and writes insert
  // nothing, as the final count of rows 3 and 6 shows.
  ExecSQL("delete from PublicInfo where id in (3, 6, 10)");
  TConfigOp config;
  TComOperater com;
  EXPECT_EQ(config.GetLanguage(), "");
  EXPECT_EQ(config.GetSkin(), "");
  EXPECT_EQ(com.GetComPort(), "");
  com.SetComPort("3");
  config.SetLanguage("de");
  EXPECT_EQ(com.GetComPort(), "");
  EXPECT_EQ(config.GetLanguage(), "");
  EXPECT_EQ(Scalar("select count(*) from PublicInfo where id in (3, 6)"), "0");
}

TEST_F(Settings, ComPortTextBecomesCurrentComPort) {
  TComOperater com;
  com.SetComPort("7");
  EXPECT_EQ(com.GetComPort(), "7");
  // LoadCurrentComPort parses setting 6 and also stores the result in the global CurrentComPort.
  EXPECT_EQ(LoadCurrentComPort(), 7);
  EXPECT_EQ(CurrentComPort, 7);

  struct Case {
    const char* text;
    int port;
  } cases[] = {{"", 0}, {"   ", 0}, {" 12 ", 12}, {"20", 20}};
  for (const Case& c : cases) EXPECT_EQ(ComPortFromText(c.text), c.port) << c.text;
  // Text that is not a number throws rather than giving 0, and so does loading it through
  // LoadCurrentComPort.
  EXPECT_THROW(ComPortFromText("COM3"), EConvertError);
  com.SetComPort("x'y");
  EXPECT_EQ(com.GetComPort(), "x'y");
  EXPECT_THROW(LoadCurrentComPort(), EConvertError);
}

// The serial line address: empty is the COM port of setting 6; a network line takes setting
// 6's slot, or slot 1 when setting 6 holds no usable port; an address given for the run wins.
TEST_F(Settings, LineAddressChoosesTheLineAndItsSlot) {
  TComOperater com;
  EXPECT_EQ(com.GetLineAddress(), "");
  com.SetLineAddress("tcp://door-server:4001");
  EXPECT_EQ(com.GetLineAddress(), "tcp://door-server:4001");
  // A database older than the setting gets the row on the first write.
  ExecSQL("delete from PublicInfo where id=15");
  EXPECT_EQ(com.GetLineAddress(), "");
  com.SetLineAddress("rfc2217://it's:4002");
  EXPECT_EQ(com.GetLineAddress(), "rfc2217://it's:4002");
  EXPECT_EQ(Scalar("select desc from PublicInfo where id=15"), "serial line address");

  struct Case {
    const char* address;
    const char* comText;
    int slot;
  } cases[] = {{"", "7", 7},
               {"tcp://10.0.0.5:4001", "7", 7},
               {"tcp://10.0.0.5:4001", "", 1},
               {"tcp://10.0.0.5:4001", "COM3", 1},
               {"tcp://10.0.0.5:4001", "25", 1},
               {"  ", "3", 3}};
  // Whitespace-only addresses trim to empty, so the COM port is used. "COM3", empty text and "25"
  // leave a network line on slot 1, and CurrentLineAddress always holds the trimmed address.
  for (const Case& c : cases) {
    com.SetLineAddress(c.address);
    com.SetComPort(c.comText);
    EXPECT_EQ(LoadCurrentComPort(), c.slot) << c.address << " / " << c.comText;
    EXPECT_EQ(CurrentLineAddress, QString(c.address).trimmed()) << c.address;
  }
  com.SetLineAddress("tcp://10.0.0.5:4001");
  // An address set for the run wins over the stored one, and setting a null string returns to the
  // stored address.
  SetLineAddressForRun("rfc2217://192.168.1.9:4001");
  LoadCurrentComPort();
  EXPECT_EQ(CurrentLineAddress, "rfc2217://192.168.1.9:4001");
  SetLineAddressForRun(QString());
  LoadCurrentComPort();
  EXPECT_EQ(CurrentLineAddress, "tcp://10.0.0.5:4001");
}
