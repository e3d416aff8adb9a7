// gatewarden-cli run as a program for a test: in the installation folder `home`, with the
// ports folder `ports`, until it ends.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

#include "support/TestInstall.h"

struct CliRun {
  int code = -1;
  QString out;
  QString err;
};

inline CliRun RunCli(const QString& home, const QString& ports, const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("GATEWARDEN_HOME", home);
  env.insert("GATEWARDEN_PORTS", ports);
  p.setProcessEnvironment(env);
  p.start(BuildRoot() + "/gatewarden-cli", args);
  const bool finished = p.waitForFinished(60000);
  return {finished ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

// The whole of a run, for a failure message.
inline std::string Show(const CliRun& r) {
  return ("code " + QString::number(r.code) + "\nout:\n" + r.out + "\nerr:\n" + r.err)
      .toStdString();
}
