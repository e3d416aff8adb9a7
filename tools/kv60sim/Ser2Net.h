// ser2net (a serial-to-network server) in front of a line's pseudo-terminal, on a free TCP port
// of the loopback interface, speaking RFC 2217 or in raw TCP mode: a real device server for
// the network path.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kv60sim {

class Ser2NetFront {
 public:
  ~Ser2NetFront();  // Stop()
  // True when the ser2net program is installed.
  static bool Available();
  // Starts ser2net for `device` (a pseudo-terminal's slave) and waits until it listens.
  // False, with ErrorString(), when it cannot.
  bool Start(const QString& device, bool rfc2217 = true);
  void Stop();
  int Port() const { return FPort; }
  QString Address() const;  // rfc2217://127.0.0.1:PORT, or tcp://127.0.0.1:PORT
  QString ErrorString() const { return FError; }

 private:
  std::unique_ptr<QTemporaryDir> FFolder;
  std::unique_ptr<QProcess> FProcess;
  int FPort = 0;
  bool FRfc2217 = true;
  QString FError;
};

}  // namespace kv60sim
