// A throw-away installation folder for a benchmark: copies of the delivered files of the build
// tree, made the working directory, the installation folder and the database of the run.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/u_Function.h"
#include "device/DeviceLoopHost.h"

namespace kv60sim {
class Line;
}

class TBenchInstall {
 public:
  TBenchInstall();
  ~TBenchInstall();
  QString Path(const QString& relative) const;
  // Starts the simulated line as COM1 in the folder's ports/ and makes COM1 the port of the
  // settings and of the run. False, with the reason on standard error, when it cannot start.
  bool StartLine(kv60sim::Line& line);

 private:
  QTemporaryDir folder;
};

// Doors 1..`doors` (device number = key, named "Door N") and the control group 1 "Always", in
// one transaction.
void FillDoors(int doors);

// Durations in microseconds, summarised.
struct TTimings {
  std::vector<double> us;
  void Add(double value) { us.push_back(value); }
  double Mean() const;
  double Percentile(double p) const;  // p in 0..100
};

// Microseconds since `timer` was started, with sub-microsecond resolution.
inline double ElapsedUs(const QElapsedTimer& timer) {
  return timer.nsecsElapsed() / 1000.0;
}

// The message sink of a benchmark: hints go to standard error, questions are answered No.
class TBenchSink : public IMessageSink {
 public:
  void ShowHint(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
  bool AskYesNo(const QString&) override { return false; }
};
// A device loop nobody watches: never stopped; the door statuses are kept.
class TQuietHost : public IDeviceLoopHost, public IProgress {
 public:
  void DoorStatus(int, const QString& text) override { statuses << text; }
  IProgress& Progress() override { return *this; }
  void ProcessMessages() override {}
  bool StopRequested() override { return false; }
  bool Ask(const QString&) override { return false; }
  void SetRange(int, int) override {}
  void SetPosition(int) override {}
  void Repaint() override {}
  QStringList statuses;
};
