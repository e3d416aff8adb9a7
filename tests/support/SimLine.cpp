/*
 * Wraps a kv60sim line for one test. The constructor starts the line under <working folder>/ports,
 * exports that folder in GATEWARDEN_PORTS and stores the COM number in the port setting and
 * CurrentComPort; the destructor undoes each of these. Add, ServeTcp and UseLineAddress change the
 * line while the test runs, and RequestCodes and Requests read back what it received, each only
 * after WaitIdle.
 */
#include "support/SimLine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "base/u_Function.h"
#include "comm/PortPool.h"
#include "comm/u_MjComm.h"
#include "data/bll_SerialPort.h"
#include "kv60sim/Protocol.h"

SimLine::SimLine(int comNo)
    : FComNo(comNo), FFolder(QDir::current().filePath(QStringLiteral("ports"))) {
  // The destructor unsets this variable again, so it holds only while this object lives.
  qputenv("GATEWARDEN_PORTS", QFile::encodeName(FFolder));
  EXPECT_TRUE(line.Start(FFolder, comNo)) << line.ErrorString().toStdString();
  TComOperater().SetComPort(QString::number(comNo));
  CurrentComPort = comNo;
}

SimLine::~SimLine() {
  // The pool's port is closed only when Frm_MjComm() returns something; the line address is
  // cleared before the line stops.
  if (Frm_MjComm()) ClosePort(FComNo);
  CurrentLineAddress.clear();
  line.Stop();
  qunsetenv("GATEWARDEN_PORTS");
}

kv60sim::Controller& SimLine::Add(int devNo, const QString& serial, const QString& version) {
  // Example: devNo 1 with no serial gives "000000001", the number padded with zeros to 9 digits.
  const QString number =
      serial.isEmpty() ? QStringLiteral("%1").arg(devNo, 9, 10, QLatin1Char('0')) : serial;
  return line.AddController(devNo, number, version);
}

QString SimLine::ServeTcp() {
  EXPECT_TRUE(line.ServeTcp(0)) << line.ErrorString().toStdString();
  // ServeTcp(0) lets the line choose the port, and TcpPort then reports the one it got.
  return QStringLiteral("tcp://127.0.0.1:%1").arg(line.TcpPort());
}

void SimLine::UseLineAddress(const QString& address) {
  TComOperater().SetLineAddress(address);
  CurrentLineAddress = address;
}

QStringList SimLine::RequestCodes() {
  line.WaitIdle();
  QStringList codes;
  for (const QString& frame : line.Requests()) {
    kv60sim::protocol::Request request;
    // Frames that do not parse as requests are skipped, so there can be fewer codes than frames.
    if (kv60sim::protocol::ParseRequest(frame, request)) codes << request.code;
  }
  return codes;
}

std::vector<kv60sim::protocol::Request> SimLine::Requests(const QString& code) {
  line.WaitIdle();
  std::vector<kv60sim::protocol::Request> found;
  for (const QString& frame : line.Requests()) {
    kv60sim::protocol::Request request;
    if (kv60sim::protocol::ParseRequest(frame, request) && request.code == code)
      found.push_back(request);
  }
  return found;
}
