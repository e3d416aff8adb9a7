/*
 * Runs ser2net as a child process in front of a serial device, from a YAML configuration written
 * into a temporary folder, listening on a loopback TCP port. Start first calls Stop, then picks a
 * port, writes the configuration, launches the program and probes the port until it accepts a
 * connection. Stop ends the process and drops the folder with its files. Address reports the mode
 * and port of the last Start.
 */
#include "Ser2Net.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace kv60sim {

namespace {

// Bounds both the wait for the process to start and the wait for its port to accept.
constexpr int kStartTimeoutMs = 10000;

// Port 0 lets the system choose; the probe server closes on return, so the port is free again.
// Returns 0 when listening fails, which Start treats as an error.
int FreePort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
  return probe.serverPort();
}

}  // namespace

Ser2NetFront::~Ser2NetFront() {
  Stop();
}

bool Ser2NetFront::Available() {
  return !QStandardPaths::findExecutable(QStringLiteral("ser2net")).isEmpty();
}

QString Ser2NetFront::Address() const {
  return (FRfc2217 ? QStringLiteral("rfc2217://127.0.0.1:%1")
                   : QStringLiteral("tcp://127.0.0.1:%1"))
      .arg(FPort);
}

bool Ser2NetFront::Start(const QString& device, bool rfc2217) {
  // Replaces any earlier process and folder, so Start can be called again.
  Stop();
  FRfc2217 = rfc2217;
  FFolder = std::make_unique<QTemporaryDir>();
  FPort = FreePort();
  const QString config = FFolder->filePath(QStringLiteral("ser2net.yaml"));
  QFile file(config);
  // One client at a time, as a device server's port; the pseudo-terminal has no modem lines
  // ("local"), and replies go on as they come (no waiting for a pause after each character).
  const QString yaml = QStringLiteral(
                           "connection: &line\n"
                           "  accepter: %1tcp(nodelay),127.0.0.1,%2\n"
                           "  connector: serialdev,%3,9600n81,local\n"
                           "  options:\n"
                           "    max-connections: 1\n"
                           "    chardelay: false\n")
                           .arg(rfc2217 ? QStringLiteral("telnet(rfc2217),") : QString())
                           .arg(FPort)
                           .arg(device);
  if (FPort == 0 || !file.open(QIODevice::WriteOnly) || file.write(yaml.toUtf8()) < 0) {
    FError = QStringLiteral("cannot write ") + config;
    return false;
  }
  file.close();
  FProcess = std::make_unique<QProcess>();
  // Merged output lets readAll below report everything ser2net printed.
  FProcess->setProcessChannelMode(QProcess::MergedChannels);
  FProcess->start(QStringLiteral("ser2net"),
                  {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-c"), config,
                   QStringLiteral("-P"), FFolder->filePath(QStringLiteral("ser2net.pid"))});
  if (!FProcess->waitForStarted(kStartTimeoutMs)) {
    FError = QStringLiteral("ser2net does not start: ") + FProcess->errorString();
    return false;
  }
  QElapsedTimer clock;
  clock.start();
  // Gives up early if the process exits; each connection attempt waits up to 500 ms.
  while (clock.elapsed() < kStartTimeoutMs) {
    if (FProcess->state() != QProcess::Running) break;
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(FPort));
    if (probe.waitForConnected(500)) {
      probe.abort();
      // ser2net closes the device behind a client that went; let it before the next one.
      QThread::msleep(50);
      return true;
    }
    QThread::msleep(20);
  }
  FError = QStringLiteral("ser2net does not listen on port %1: %2")
               .arg(FPort)
               .arg(QString::fromLocal8Bit(FProcess->readAll()));
  // Clears the process and the folder; FError stays for ErrorString.
  Stop();
  return false;
}

void Ser2NetFront::Stop() {
  if (FProcess && FProcess->state() != QProcess::NotRunning) {
    FProcess->terminate();
    // Tries a polite end first, then forces it after 5 seconds.
    if (!FProcess->waitForFinished(5000)) {
      FProcess->kill();
      FProcess->waitForFinished(5000);
    }
  }
  FProcess.reset();
  FFolder.reset();
}

}  // namespace kv60sim
