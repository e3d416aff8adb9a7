// gatewarden-cli explain, who and expiring, run as a program over the small site of
// AccessFixture (explain --check against a simulated controller).
#include <gtest/gtest.h>

#include <QProcess>

#include "core/model/AccessFixture.h"
#include "data/db_Connect.h"
#include "model/bll_Revocation.h"
#include "support/SimLine.h"

namespace {

// Runs gatewarden-cli as a separate process against the small site that AccessFixture builds, so
// each check sees exactly what a user at a shell would see: the exit code and both output streams.
class CliAccess : public AccessFixture {
 protected:
  // Holds the outcome of one run. The code starts at -1 and Call overwrites it with the process's
  // exit code.
  struct Run {
    int code = -1;
    QString out;
    QString err;
  };
  // GATEWARDEN_PORTS is set only when a ports folder is given, so plain explain, who and expiring
  // runs need no simulated line. A run that takes longer than 60 s fails the expectation, but its
  // output is still read and returned.
  Run Call(const QStringList& args, const QString& ports = QString()) {
    TdbConnect::Instance().Close();  // the program opens the database itself
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GATEWARDEN_HOME", installDir->path());
    if (!ports.isEmpty()) env.insert("GATEWARDEN_PORTS", ports);
    p.setProcessEnvironment(env);
    p.start(BuildRoot() + "/gatewarden-cli", args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }
  // Formats the exit code and both streams for failure messages, so a failed expectation shows
  // everything the program printed.
  static std::string Show(const Run& r) {
    return ("code " + QString::number(r.code) + "\nout:\n" + r.out + "\nerr:\n" + r.err)
        .toStdString();
  }
};

}  // namespace

TEST_F(CliAccess, ExplainAnswersWithTheChainAndExitsByTheAnswer) {
  // 2026-12-24 falls inside the Christmas holiday (2026-12-24 to 2026-12-26), so the Holiday time
  // segment applies. Its slot 2 runs from 10:00 to 14:00, which covers 10:30, so the answer is "by
  // card" and the exit code is 0.
  Run r = Call({"explain", "--uid", "1", "--door", "3", "--at", "2026-12-24 10:30:00"});
  EXPECT_EQ(r.code, 0) << Show(r);
  EXPECT_EQ(r.out,
            "by card\n"
            "person: 0001 First0001 Last, card 00012345\n"
            "moment: 2026-12-24 10:30:00 at Main (device 3)\n"
            "authorisation: control group Staff (1)\n"
            "validity: until 2099-12-31\n"
            "day: 2026-12-24 is holiday Christmas (2026-12-24 to 2026-12-26) of the group's "
            "holiday plan\n"
            "time segment: Holiday (2), slot 2 from 10:00 to 14:00: by Card\n")
      << Show(r);

  // Exit codes 0 and 1 carry an answer, and its first stdout line is compared exactly. Codes 2
  // (unknown user or door) and 64 (wrong arguments) are checked only by text in stderr. The UID is
  // given as "0001" here and as "1" above, and both find the same user.
  struct Case {
    QStringList args;
    int code;
    const char* text;  // in the first line of standard output, or else in standard error
  } cases[] = {
      {{"--uid", "0001", "--door", "3", "--at", "2026-12-21 12:30"}, 0, "by card and password"},
      {{"--uid", "0004", "--door", "3", "--at", "2026-12-21 15:00:00"}, 0, "open"},
      {{"--uid", "0001", "--door", "3", "--at", "2026-12-21 19:00:00"}, 1, "closed"},
      {{"--uid", "0003", "--door", "3", "--at", "2026-12-21 09:00:00"}, 1, "denied: expired"},
      {{"--uid", "0004", "--door", "3", "--at", "2026-12-21 09:00:00"}, 1, "denied: no card"},
      {{"--uid", "0001", "--door", "4", "--at", "2026-12-21 09:00:00"},
       1,
       "denied: not authorised"},
      {{"--uid", "0077", "--door", "3"}, 2, "no user has the certificate ID 0077"},
      {{"--uid", "0001", "--door", "9"}, 2, "no door has the device number 9"},
      {{"--uid", "0001"}, 64, "--door is needed"},
      {{"--door", "3"}, 64, "--uid is needed"},
      {{"--uid", "0001", "--door", "3", "--at", "tomorrow"}, 64, "incomplete argument '--at'"},
      {{"--uid", "0001", "--door", "0"}, 64, "incomplete argument '--door'"},
      {{"--help"},
       0,
       "gatewarden-cli explain --uid NNNN --door DEVICE [--at \"yyyy-mm-dd HH:MM:SS\"] "
       "[--check]"},
  };
  for (const Case& c : cases) {
    r = Call(QStringList{"explain"} + c.args);
    EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << Show(r);
    const QString firstLine = r.out.section('\n', 0, 0);
    // The --help case also exits 0, so its usage line is compared as the first line of standard
    // output.
    if (c.code <= 1)
      EXPECT_EQ(firstLine, c.text) << Show(r);
    else
      EXPECT_TRUE(r.err.contains(c.text)) << Show(r);
  }
}

// --check needs the simulated line, so every run here passes sim.PortsFolder(). Only controller 3
// exists, and it holds user 0001 with card 00012345.
TEST_F(CliAccess, ExplainCheckAddsWhatTheControllerHolds) {
  SimLine sim;
  kv60sim::Controller& main = sim.Add(3);
  main.SetUser({"01", "01FFFFFF", "FFFFFF", "00012345", "0001"});
  const QStringList explain = {"explain", "--door", "3", "--at", "2026-12-21 09:00:00", "--check"};
  Run r = Call(explain + QStringList{"--uid", "0001"}, sim.PortsFolder());
  EXPECT_EQ(r.code, 0) << Show(r);
  EXPECT_TRUE(r.out.endsWith("\ncontroller holds: Staff; agrees: yes\n")) << Show(r);
  // Nobody authorised at a door should be held there; an entry the door lacks disagrees.
  r = Call(explain + QStringList{"--uid", "0002"}, sim.PortsFolder());
  EXPECT_TRUE(r.out.endsWith("\ncontroller holds: No Info.; agrees: no\n")) << Show(r);
  // User 0006 is denied (exit 1), and the controller does not hold the user either, so the two
  // agree. The exit code follows the answer, not the agreement.
  r = Call(explain + QStringList{"--uid", "0006"}, sim.PortsFolder());
  EXPECT_EQ(r.code, 1) << Show(r);
  EXPECT_TRUE(r.out.endsWith("\ncontroller holds: No Info.; agrees: yes\n")) << Show(r);
}

// Each line lists UID, name, how the person passes and the control group, separated by tabs. At
// 20:00 nobody passes, so the output is empty and the exit code is 1. Unknown door 9 gives 2, and
// a missing --door gives 64.
TEST_F(CliAccess, WhoListsThosePassingAndHow) {
  Run r = Call({"who", "--door", "3", "--at", "2026-12-21 15:00:00"});
  EXPECT_EQ(r.code, 0) << Show(r);
  EXPECT_EQ(r.out,
            "0001\tFirst0001 Last\topen\tStaff\n"
            "0002\tFirst0002 Last\topen\tStaff\n"
            "0004\tFirst0004 Last\topen\tStaff\n"
            "0005\tFirst0005 Last\topen\tPlain\n")
      << Show(r);
  r = Call({"who", "--door", "3", "--at", "2026-12-21 20:00:00"});
  EXPECT_EQ(r.code, 1) << Show(r);
  EXPECT_TRUE(r.out.isEmpty()) << Show(r);
  r = Call({"who", "--door", "9"});
  EXPECT_EQ(r.code, 2) << Show(r);
  r = Call({"who"});
  EXPECT_EQ(r.code, 64) << Show(r);
}

TEST_F(CliAccess, ExpiringPutsExpiredUsersStillOnAControllerFirst) {
  // The program's today is the real one.
  ResetClock();
  const QDate today = QDate::currentDate();
  // User 0002 expires today and 0003 expired yesterday, so both fall inside the 7-day window. The
  // expired user is listed first and makes the exit code 1 while still on Main (3).
  ExecSQL(QString("update UserInfo set UInvalidate='%1' where UID='0002'")
              .arg(today.toString(Qt::ISODate)));
  ExecSQL(QString("update UserInfo set UInvalidate='%1' where UID='0003'")
              .arg(today.addDays(-1).toString(Qt::ISODate)));
  Run r = Call({"expiring", "--days", "7"});
  EXPECT_EQ(r.code, 1) << Show(r);
  EXPECT_EQ(r.out, QString("expired\t0003\tFirst0003 Last\t%1\tMain (3) not queued yet\n"
                           "expires\t0002\tFirst0002 Last\t%2\tMain (3)\n")
                       .arg(today.addDays(-1).toString(Qt::ISODate), today.toString(Qt::ISODate)))
      << Show(r);

  // Once the removal is queued, the expired line reads "removal pending". After MarkSent records
  // the card's removal at device 3, that line disappears and the exit code becomes 0.
  TRegUserOperater().QueueExpiredDeletes(1);
  r = Call({"expiring", "--days", "7"});
  EXPECT_TRUE(r.out.startsWith("expired\t0003\t")) << Show(r);
  EXPECT_TRUE(r.out.contains("Main (3) removal pending")) << Show(r);
  TRevocationOp().MarkSent("0003", "00032345", 3);
  r = Call({"expiring", "--days", "7"});
  EXPECT_EQ(r.code, 0) << Show(r);
  EXPECT_TRUE(r.out.startsWith("expires\t0002\t")) << Show(r);
  // Without --days the command is refused as a usage error.
  EXPECT_EQ(Call({"expiring"}).code, 64);
}
