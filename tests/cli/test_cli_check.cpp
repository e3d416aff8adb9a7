// gatewarden-cli check: the authority check of one user without a window, run as a program
// against a simulated line.
#include <gtest/gtest.h>

#include "CliProcess.h"
#include "core/device/CardFixture.h"
#include "data/db_Connect.h"

namespace {

class CliCheck : public CardFixture {
 protected:
  void SetUp() override {
    CardFixture::SetUp();
    AddBackDoorAndGroups();
    eve = AddUser("0042", "Eve", "12345678");
    Authorise(eve, 1, 1);
    Authorise(eve, 2, 1);
    controller->SetUser({"01", "01FFFFFF", "FFFFFF", "12345678", "0042"});
  }
  using Run = CliRun;
  Run Call(const QStringList& args) {
    TdbConnect::Instance().Close();  // the program opens the database itself
    return RunCli(installDir->path(), sim->PortsFolder(), QStringList{"check"} + args);
  }
  int eve = 0;
};

TEST_F(CliCheck, OneLinePerDoorAndExitOneWhenADoorDisagrees) {
  Run r = Call({"--uid", "0042"});
  EXPECT_EQ(r.code, 1) << Show(r);
  EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts),
            QStringList({"1\tFront door\tStaff\tStaff\tyes", "2\tBack door\tStaff\tNo Info.\tno"}))
      << Show(r);

  back->SetUser({"01", "01FFFFFF", "FFFFFF", "12345678", "0042"});
  r = Call({"--uid", "42"});
  EXPECT_EQ(r.code, 0) << Show(r);
  EXPECT_EQ(r.out.count("\tyes\n"), 2) << Show(r);

  // Only the chosen door is asked; an off-line door does not agree.
  sim->line.AddFault(kv60sim::Fault::NoAnswer().For(2).Times(0));
  r = Call({"--uid", "0042", "--device", "2"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "2\tBack door\tStaff\tOff-Line\tno\n") << Show(r);
}

TEST_F(CliCheck, ArgumentsUsersAndDoorsThatAreWrong) {
  struct Case {
    QStringList args;
    int code;
    const char* text;
  } cases[] = {
      {{"--help"}, 0, "--uid NNNN"},
      {{}, 64, "--uid is needed"},
      {{"--uid"}, 64, "incomplete argument"},
      {{"--uid", "0042", "--device", "0"}, 64, "incomplete argument"},
      {{"--uid", "0077"}, 2, "no user has the certificate ID 0077"},
      {{"--uid", "0042", "--device", "9"}, 2, "not authorised at a door with the device number 9"},
  };
  for (const Case& c : cases) {
    const Run r = Call(c.args);
    EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << Show(r);
    EXPECT_TRUE((r.out + r.err).contains(c.text)) << c.args.join(' ').toStdString() << Show(r);
  }
  // A blank port setting: the port cannot be opened.
  Exec("update PublicInfo set value='' where id=6");
  const Run r = Call({"--uid", "0042"});
  EXPECT_EQ(r.code, 2) << Show(r);
  EXPECT_TRUE(r.err.contains("The current serial port can not be opened.")) << Show(r);
}

}  // namespace
