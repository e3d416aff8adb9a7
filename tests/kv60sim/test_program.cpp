// The kv60sim program as a person runs it: started with its options, talked to by the
// program's commands through the link it makes, steered through stdin and its FIFO.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>

#include "comm/PortPool.h"
#include "comm/u_MjComm.h"
#include "data/bll_SerialPort.h"
#include "support/TestInstall.h"

namespace {

class Kv60SimProgram : public FreshInstall {
 protected:
  void TearDown() override {
    ClosePort(2);
    if (sim.state() != QProcess::NotRunning) {
      sim.kill();
      sim.waitForFinished(3000);
    }
    qunsetenv("GATEWARDEN_PORTS");
    FreshInstall::TearDown();
  }
  // The next line of the program's output that contains `text`.
  QString ReadLineWith(const QString& text) {
    for (int i = 0; i < 100; ++i) {
      while (sim.canReadLine()) {
        const QString line = QString::fromLocal8Bit(sim.readLine());
        if (line.contains(text)) return line;
      }
      sim.waitForReadyRead(100);
    }
    return QString();
  }

  QProcess sim;
};

TEST_F(Kv60SimProgram, AnswersTheProgramAndTakesCommands) {
  const QString ports = Path("ports");
  const QString fifo = Path("ports/control");
  qputenv("GATEWARDEN_PORTS", QFile::encodeName(ports));
  sim.start(BuildRoot() + "/kv60sim",
            {"--ports", ports, "--com", "2", "--controller", "3,ABC123456,KV60 V3", "--control",
             fifo, "--not-held", "01"});
  ASSERT_TRUE(sim.waitForStarted());
  ASSERT_FALSE(ReadLineWith("kv60sim: COM2").isEmpty());
  EXPECT_TRUE(QFileInfo(ports + "/COM2").isSymLink());

  ASSERT_EQ(OpenPort(2), 0);
  QString serial, version;
  ASSERT_EQ(MjGetSerial(2, 3, serial), 0);
  EXPECT_EQ(serial, "ABC123456");
  ASSERT_EQ(MjGetVersion(2, 3, version), 0);
  EXPECT_EQ(version, "KV60 V3");
  TMjAnswer notHeld;  // the status chosen for a card without an entry
  EXPECT_EQ(MjAskUser(2, 3, "00000077", notHeld), 1);
  EXPECT_TRUE(notHeld.Answered);
  EXPECT_EQ(notHeld.Status, 1);

  sim.write("card 3 12345678\n");
  ASSERT_FALSE(ReadLineWith("12345678").isEmpty());
  QString record;
  ASSERT_EQ(MjReadCurrentRecord(2, 3, record), 0);
  TMjRecord fields;
  ASSERT_EQ(MjParseRecord(record, fields), 0);
  EXPECT_EQ(fields.CardNo, "12345678");

  {
    QFile control(fifo);
    ASSERT_TRUE(control.open(QIODevice::WriteOnly));
    control.write("fault noanswer cmd=001\n");
  }
  ASSERT_FALSE(ReadLineWith("ok").isEmpty());
  EXPECT_EQ(MjTestOnline(2, 3), 3);
  EXPECT_EQ(MjTestOnline(2, 3), 0);

  ASSERT_EQ(MjSetSensorDelay(2, 3, 300), 0);
  sim.write("dump 3 state.json\n");  // into the ports folder
  ASSERT_FALSE(ReadLineWith("ok").isEmpty());
  QFile state(ports + "/state.json");
  ASSERT_TRUE(state.open(QIODevice::ReadOnly));
  const QJsonObject dump = QJsonDocument::fromJson(state.readAll()).object();
  EXPECT_EQ(dump["options"].toObject()["sensorDelay"].toInt(), 300);

  ClosePort(2);
  sim.write("quit\n");
  ASSERT_TRUE(sim.waitForFinished(3000));
  EXPECT_EQ(sim.exitCode(), 0);
  EXPECT_FALSE(QFileInfo(ports + "/COM2").isSymLink());  // the link is gone
  EXPECT_FALSE(QFile::exists(fifo));
}

// --tcp serves the line as a device server in raw TCP mode does: one client at a time.
TEST_F(Kv60SimProgram, ServesTheLineOnATcpPortToOneClientAtATime) {
  const QString ports = Path("ports");
  sim.start(BuildRoot() + "/kv60sim", {"--ports", ports, "--com", "2", "--tcp", "0"});
  ASSERT_TRUE(sim.waitForStarted());
  const QString announced = ReadLineWith("tcp://127.0.0.1:").trimmed();
  ASSERT_FALSE(announced.isEmpty());
  const QString address = announced.section(' ', -1);
  TComOperater().SetComPort("2");
  TComOperater().SetLineAddress(address);
  LoadCurrentComPort();
  ASSERT_EQ(OpenPort(2), 0) << PortOpenFailure(2, "").toStdString();
  EXPECT_EQ(MjTestOnline(2, 1), 0);

  QTcpSocket second;
  second.connectToHost(QHostAddress::LocalHost, address.section(':', -1).toUShort());
  ASSERT_TRUE(second.waitForConnected(3000));
  EXPECT_FALSE(second.waitForReadyRead(3000));  // closed at once, nothing said
  EXPECT_EQ(second.state(), QAbstractSocket::UnconnectedState);
  EXPECT_EQ(MjTestOnline(2, 1), 0);  // the first client keeps the line
}

TEST_F(Kv60SimProgram, EndsCleanlyOnTerminate) {
  const QString ports = Path("ports");
  sim.start(BuildRoot() + "/kv60sim", {"--ports", ports, "--com", "2", "--demo"});
  ASSERT_TRUE(sim.waitForStarted());
  ASSERT_FALSE(ReadLineWith("2 000000002").isEmpty());
  sim.terminate();
  ASSERT_TRUE(sim.waitForFinished(3000));
  EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
  EXPECT_FALSE(QFileInfo(ports + "/COM2").isSymLink());
}

// The control channel takes only a FIFO of the user: a regular file (or a link to one) given
// as --control is refused and left as it was.
TEST_F(Kv60SimProgram, RefusesAControlPathThatIsNoFifo) {
  QFile file(Path("notes.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("quit\n");
  file.close();
  ASSERT_TRUE(QFile::link(Path("notes.txt"), Path("link")));
  for (const QString& control : {Path("notes.txt"), Path("link")}) {
    sim.start(BuildRoot() + "/kv60sim", {"--ports", Path("ports"), "--control", control});
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_NE(sim.exitCode(), 0);
    EXPECT_TRUE(sim.readAllStandardError().contains("is no FIFO of this user"));
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "quit\n");
  EXPECT_FALSE(QFileInfo(Path("ports/COM1")).isSymLink());  // the line is gone again
}

TEST_F(Kv60SimProgram, RefusesBadOptions) {
  sim.start(BuildRoot() + "/kv60sim", {"--com", "21"});
  ASSERT_TRUE(sim.waitForFinished(3000));
  EXPECT_NE(sim.exitCode(), 0);
  sim.start(BuildRoot() + "/kv60sim", {"--controller", "300,X"});
  ASSERT_TRUE(sim.waitForFinished(3000));
  EXPECT_NE(sim.exitCode(), 0);
  sim.start(BuildRoot() + "/kv60sim", {"--tcp", "x"});
  ASSERT_TRUE(sim.waitForFinished(3000));
  EXPECT_NE(sim.exitCode(), 0);
  sim.start(BuildRoot() + "/kv60sim", {"--not-held", "1X"});
  ASSERT_TRUE(sim.waitForFinished(3000));
  EXPECT_NE(sim.exitCode(), 0);
}

}  // namespace
