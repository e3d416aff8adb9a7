// gatewarden-cli reaching the controllers through a serial device server in raw TCP mode
// (kv60sim serving its line on a TCP port), from the setting or from --line for one run.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include "CliProcess.h"
#include "comm/NetworkLine.h"
#include "core/device/CardFixture.h"
#include "data/bll_SerialPort.h"
#include "data/db_Connect.h"
#include "data/db_Exec.h"
#include "kv60sim/Ser2Net.h"

namespace {

class CliNetwork : public CardFixture {
 protected:
  void SetUp() override {
    CardFixture::SetUp();
    AddBackDoorAndGroups();
    address = sim->ServeTcp();
    // The COM port of the settings leads nowhere: only the network reaches the controllers.
    Exec("update PublicInfo set value='9' where id=6");
  }
  using Run = CliRun;
  Run Call(const QStringList& args) {
    TdbConnect::Instance().Close();  // the program opens the database itself
    return RunCli(installDir->path(), sim->PortsFolder(), args);
  }
  // Sync, search, check and verify through the line of the setting: Eve, authorised at both
  // doors, reaches both controllers, three records are collected, a port is read back.
  void ExpectTheMainCommandsToWork() {
    const int eve = AddUser("0042", "Eve", "12345678");
    Authorise(eve, 1, 1);
    Authorise(eve, 2, 1);
    AddRecords(3);
    controller->SetOutPort(2, {1, 255});

    Run r = Call({"sync", "--no-params"});
    EXPECT_EQ(r.code, 0) << Show(r);
    EXPECT_TRUE(r.out.contains("1\tFront door\tComplete collecting")) << Show(r);
    EXPECT_EQ(JuneRecords(), std::make_pair(3, 3));
    EXPECT_EQ(controller->Users().count("12345678"), 1u);
    EXPECT_EQ(back->Users().count("12345678"), 1u);
    r = Call({"search", "--device", "1", "--what", "outports"});
    EXPECT_EQ(r.code, 0) << Show(r);
    EXPECT_TRUE(r.out.contains("Output 2\tDoor lock\tNormal Open")) << Show(r);
    r = Call({"check", "--uid", "0042"});
    EXPECT_EQ(r.code, 0) << Show(r);
    EXPECT_EQ(r.out.count("\tyes\n"), 2) << Show(r);
    r = Call({"verify"});
    EXPECT_EQ(r.code, 0) << Show(r);
  }
  // Records of June 2024 on controller 1, one a minute.
  void AddRecords(int count) {
    for (int i = 0; i < count; ++i) {
      kv60sim::Record r;
      r.userId = "0042";
      r.cardNo = "12345678";
      r.time = QDateTime(QDate(2024, 6, 1), QTime(8, 0).addSecs(60 * i));
      controller->AddRecord(r);
    }
  }
  // How many records the June file holds, and how many different times among them.
  std::pair<int, int> JuneRecords() {
    ExecSQL("attach 'database/202406.sqb' as june");
    const int all = Scalar("select count(*) from june.IoData").toInt();
    const int distinct = Scalar("select count(distinct IoDate) from june.IoData").toInt();
    ExecSQL("detach june");
    TdbConnect::Instance().Close();
    return {all, distinct};
  }

  QString address;
};

TEST_F(CliNetwork, SyncSearchCheckAndVerifyGoThroughTheDeviceServerOfTheSetting) {
  sim->UseLineAddress(address);
  ExpectTheMainCommandsToWork();
  EXPECT_FALSE(sim->line.Requests().empty());
}

TEST_F(CliNetwork, LineGivenForOneRunTakesThePlaceOfTheSetting) {
  Authorise(AddUser("0001", "Ann", "00000001"), 1, 1);
  Run r = Call({"sync", "--device", "1", "--no-params"});
  EXPECT_EQ(r.code, 2) << Show(r);  // COM9 of the settings
  for (const QString command : {"sync", "verify", "search", "check"}) {
    QStringList args = {command, "--line", address, "--device", "1"};
    if (command == "search")
      args << "--what"
           << "zones";
    if (command == "check")
      args << "--uid"
           << "0001";
    r = Call(args);
    EXPECT_NE(r.code, 2) << command.toStdString() << Show(r);
    EXPECT_NE(r.code, 64) << command.toStdString() << Show(r);
  }
  r = Call({"sync", "--help"});
  EXPECT_TRUE(r.out.contains("--line ADDRESS")) << Show(r);
  r = Call({"sync", "--line", "door-server:4001"});
  EXPECT_EQ(r.code, 64) << Show(r);
  EXPECT_TRUE(r.err.contains("is no line address")) << Show(r);
  // The setting is left as it was.
  EXPECT_EQ(Scalar("select value from PublicInfo where id=15"), "");
}

TEST_F(CliNetwork, ARefusedOrTakenServerEndsTheRunWithItsReason) {
  const QString closed = QStringLiteral("tcp://127.0.0.1:%1").arg(sim->line.TcpPort());
  std::unique_ptr<ISerialLine> other = CreateRawTcpLine();
  ASSERT_TRUE(other->Open(address));
  Run r = Call({"sync", "--line", address});
  EXPECT_EQ(r.code, 2) << Show(r);
  EXPECT_TRUE(r.out.contains("serves one client at a time and another one has it")) << Show(r);
  other->Close();
  sim->line.Stop();  // nothing listens any more
  r = Call({"verify", "--line", closed});
  EXPECT_EQ(r.code, 2) << Show(r);
  EXPECT_TRUE(r.out.contains("refused the connection")) << Show(r);
}

// The connection drops in the middle of a collection: that door's collection ends with what
// was read stored once, the next door connects again, the run exits 1; the next run collects
// the rest. (The record read last before the drop comes again in the next run: the "066" that
// would have moved the controller past it never arrived.)
TEST_F(CliNetwork, ADroppedConnectionEndsTheCollectionAndTheNextDoorReconnects) {
  sim->UseLineAddress(address);
  AddRecords(8);
  sim->line.SetPacing(true);
  sim->line.AddFault(kv60sim::Fault::HangUp().For(1).On("066"));
  Run r = Call({"sync", "--no-params", "--no-users"});
  EXPECT_EQ(r.code, 1) << Show(r);
  EXPECT_TRUE(r.out.contains("1\tFront door\tCollection ended: the serial port has closed."))
      << Show(r);
  EXPECT_TRUE(r.out.contains("2\tBack door\tOn-Line")) << Show(r);
  const std::pair<int, int> first = JuneRecords();
  EXPECT_EQ(first.first, first.second);
  EXPECT_GE(first.first, 1);
  EXPECT_LT(first.first, 8);

  r = Call({"sync", "--no-params", "--no-users"});
  EXPECT_EQ(r.code, 0) << Show(r);
  const std::pair<int, int> second = JuneRecords();
  EXPECT_EQ(second.second, 8);
  EXPECT_LE(second.first, 9);
}

// The same through a server speaking RFC 2217: ser2net in front of kv60sim's pseudo-terminal,
// which has no modem lines ("local" in its configuration).
TEST_F(CliNetwork, SyncSearchCheckAndVerifyGoThroughAnRfc2217Server) {
  if (!kv60sim::Ser2NetFront::Available()) {
    GTEST_SKIP() << "ser2net is not installed (scripts/install-deps.sh installs it)";
  }
  kv60sim::Ser2NetFront server;
  ASSERT_TRUE(server.Start(sim->line.DevicePath())) << server.ErrorString().toStdString();
  sim->UseLineAddress(server.Address());
  ExpectTheMainCommandsToWork();

  // ser2net serves one client: while another has the port, the run says so.
  // (ser2net may take a moment to let the last run's connection go.)
  std::unique_ptr<ISerialLine> other = CreateRfc2217Line();
  QElapsedTimer clock;
  clock.start();
  while (!other->Open(server.Address()) && clock.elapsed() < 10000) QThread::msleep(50);
  ASSERT_TRUE(other->IsOpen()) << other->OpenError().toStdString();
  const Run r = Call({"verify"});
  EXPECT_EQ(r.code, 2) << Show(r);
  EXPECT_TRUE(r.out.contains("serves one client at a time")) << Show(r);
}

}  // namespace
