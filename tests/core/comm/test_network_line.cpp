// Controller lines through a serial device server: the line address, and the port pool over
// raw TCP (kv60sim serving its line on a TCP port) with the network's own faults.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QThread>

#include "base/u_Function.h"
#include "comm/LineAddress.h"
#include "comm/NetworkLine.h"
#include "comm/PortPool.h"
#include "comm/frame.h"
#include "comm/u_MjComm.h"
#include "data/bll_SerialPort.h"
#include "support/SimLine.h"
#include "support/TestInstall.h"

using kv60sim::Fault;

namespace {

TEST(LineAddress, ReadsWhatTheOperatorWrites) {
  using Kind = TLineAddress::Kind;
  struct Case {
    const char* text;
    bool ok;
    Kind kind;
    const char* host;
    int port;
    const char* shown;
  } cases[] = {
      {"", true, Kind::SerialPort, "", 0, ""},
      {"   ", true, Kind::SerialPort, "", 0, ""},
      {"tcp://192.168.1.20:4001", true, Kind::RawTcp, "192.168.1.20", 4001,
       "tcp://192.168.1.20:4001"},
      {" TCP://door-server.local:4001 ", true, Kind::RawTcp, "door-server.local", 4001,
       "tcp://door-server.local:4001"},
      {"rfc2217://10.0.0.7:65535", true, Kind::Rfc2217, "10.0.0.7", 65535,
       "rfc2217://10.0.0.7:65535"},
      {"Rfc2217://[fe80::1]:4001", true, Kind::Rfc2217, "fe80::1", 4001,
       "rfc2217://[fe80::1]:4001"},
      {"tcp://host:0", false, Kind::SerialPort, "", 0, ""},
      {"tcp://host:65536", false, Kind::SerialPort, "", 0, ""},
      {"tcp://host", false, Kind::SerialPort, "", 0, ""},
      {"tcp://:4001", false, Kind::SerialPort, "", 0, ""},
      {"udp://host:4001", false, Kind::SerialPort, "", 0, ""},
      {"host:4001", false, Kind::SerialPort, "", 0, ""},
      {"COM3", false, Kind::SerialPort, "", 0, ""},
      {"tcp://a,b:4001", false, Kind::SerialPort, "", 0, ""},  // no gensio address inside
      {"tcp://[nothing]:4001", false, Kind::SerialPort, "", 0, ""},
      {"tcp://host:4001/x", false, Kind::SerialPort, "", 0, ""},
  };
  for (const Case& c : cases) {
    TLineAddress address;
    QString error;
    EXPECT_EQ(ParseLineAddress(c.text, address, &error), c.ok) << c.text;
    EXPECT_EQ(address.kind, c.kind) << c.text;
    EXPECT_EQ(address.host, c.host) << c.text;
    EXPECT_EQ(address.port, c.port) << c.text;
    EXPECT_EQ(address.Text(), c.shown) << c.text;
    EXPECT_EQ(error.isEmpty(), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_TRUE(error.contains("tcp://HOST:PORT")) << error.toStdString();
    }
  }
}

class NetworkLine : public FreshInstall {
 protected:
  void SetUp() override {
    FreshInstall::SetUp();
    FreePortPool();
  }
  void TearDown() override {
    FreePortPool();
    FreshInstall::TearDown();
  }
  // Opens the current line and says how long that took.
  int OpenTimed(qint64& ms) {
    QElapsedTimer clock;
    clock.start();
    const int result = OpenPort(CurrentComPort);
    ms = clock.elapsed();
    return result;
  }
};

// A port of the loopback interface where nothing listens.
int ClosedPort() {
  QTcpServer probe;
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  return probe.serverPort();
}

TEST_F(NetworkLine, RawTcpCarriesTheExchangesAsTheSerialPortDoes) {
  SimLine sim;
  kv60sim::Controller& door = sim.Add(3);
  sim.UseLineAddress(sim.ServeTcp());
  ASSERT_EQ(OpenPort(sim.ComNo()), 0) << PortOpenFailure(sim.ComNo(), "").toStdString();
  EXPECT_TRUE(sim.line.HasTcpClient());
  EXPECT_EQ(MjTestOnline(sim.ComNo(), 3), 0);
  EXPECT_EQ(MjSetDateTime(sim.ComNo(), 3, 2025, 3, 4, 5, 6, 7, 2), 0);
  EXPECT_EQ(door.Clock().date(), QDate(2025, 3, 4));
  QString serial;
  EXPECT_EQ(MjGetSerial(sim.ComNo(), 3, serial), 0);
  EXPECT_EQ(serial, "000000003");

  // The link's own faults come through as on a serial port.
  sim.line.AddFault(Fault::NoAnswer());
  EXPECT_EQ(MjTestOnline(sim.ComNo(), 3), 3);
  sim.line.AddFault(Fault::BadChecksum());
  EXPECT_EQ(MjTestOnline(sim.ComNo(), 3), 6);
  // A late reply to the unanswered request is purged, never taken for the next one.
  sim.line.AddFault(Fault::Late(400).On("001"));
  EXPECT_EQ(MjTestOnline(sim.ComNo(), 3), 3);
  QThread::msleep(400);
  EXPECT_EQ(MjGetSerial(sim.ComNo(), 3, serial), 0);
  EXPECT_EQ(serial, "000000003");

  // Another slot has no network reason to give: the window's own words stand.
  EXPECT_EQ(PortOpenFailure(sim.ComNo() + 1, "serial"), "serial");
  EXPECT_EQ(ClosePort(sim.ComNo()), 0);
  EXPECT_FALSE(sim.line.HasTcpClient() && IsPortOpen(sim.ComNo()));
}

TEST_F(NetworkLine, ServersThatCannotBeUsedAreNamedWithinSeconds) {
  SimLine sim;
  sim.Add(1);
  const QString served = sim.ServeTcp();
  // The server serves one client: another program already has it.
  std::unique_ptr<ISerialLine> other = CreateRawTcpLine();
  ASSERT_TRUE(other->Open(served));

  struct Case {
    QString address;
    const char* reason;
  } cases[] = {
      {QStringLiteral("tcp://127.0.0.1:%1").arg(ClosedPort()), "refused the connection"},
      {served, "serves one client at a time and another one has it"},
      {"tcp://127.0.0.1", "is no line address"},
  };
  for (const Case& c : cases) {
    sim.UseLineAddress(c.address);
    qint64 ms = 0;
    EXPECT_EQ(OpenTimed(ms), 1) << c.address.toStdString();
    EXPECT_FALSE(IsPortOpen(sim.ComNo()));
    const QString message = PortOpenFailure(sim.ComNo(), "serial");
    EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
    EXPECT_LT(ms, TNetworkLine::kConnectTimeoutMs) << c.address.toStdString();
  }
  // Once the other client has gone, the line opens.
  other->Close();
  sim.UseLineAddress(served);
  QElapsedTimer clock;
  clock.start();
  while (sim.line.HasTcpClient() && clock.elapsed() < 5000) QThread::msleep(5);
  ASSERT_FALSE(sim.line.HasTcpClient());
  EXPECT_EQ(OpenPort(sim.ComNo()), 0);
  EXPECT_EQ(MjTestOnline(sim.ComNo(), 1), 0);
}

// A server whose connection queue is full takes no connection: opening gives up after the
// connect time-out, not after the system's minutes.
TEST_F(NetworkLine, AServerThatDoesNotAnswerIsGivenUpAfterTheConnectTimeOut) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  // Fill the queue: nobody accepts.
  std::vector<int> fillers;
  for (int i = 0; i < 3; ++i) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers.push_back(s);
  }
  QThread::msleep(100);
  TComOperater().SetLineAddress(QStringLiteral("tcp://127.0.0.1:%1").arg(ntohs(address.sin_port)));
  LoadCurrentComPort();
  qint64 ms = 0;
  EXPECT_EQ(OpenTimed(ms), 1);
  const QString message = PortOpenFailure(1, "serial");
  EXPECT_TRUE(message.contains("does not answer (no connection within 5 seconds)"))
      << message.toStdString();
  EXPECT_GE(ms, TNetworkLine::kConnectTimeoutMs - 100);
  EXPECT_LT(ms, TNetworkLine::kConnectTimeoutMs + 3000);
  for (int s : fillers) ::close(s);
  ::close(listener);
}

// A dropped connection reads as a closed line, as a hung-up serial port does; opening again
// connects anew.
TEST_F(NetworkLine, ADroppedConnectionClosesTheLineAndOpeningAgainReconnects) {
  SimLine sim;
  sim.Add(1);
  sim.UseLineAddress(sim.ServeTcp());
  ASSERT_EQ(OpenPort(sim.ComNo()), 0);
  ASSERT_EQ(MjTestOnline(sim.ComNo(), 1), 0);
  sim.line.AddFault(Fault::HangUp());
  EXPECT_NE(MjTestOnline(sim.ComNo(), 1), 0);
  // At the latest the next command finds the line closed: nothing is sent any more.
  const int next = MjTestOnline(sim.ComNo(), 1);
  EXPECT_TRUE(next == 1 || next == 2) << next;
  EXPECT_FALSE(IsPortOpen(sim.ComNo()));
  EXPECT_EQ(MjTestOnline(sim.ComNo(), 1), 1);
  ASSERT_EQ(OpenPort(sim.ComNo()), 0);
  EXPECT_EQ(MjTestOnline(sim.ComNo(), 1), 0);
}

}  // namespace
