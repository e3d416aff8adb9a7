// A throw-away installation folder for a benchmark: copies of the delivered files of the build
// tree, made the working directory, the installation folder and the database of the run.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/u_Function.h"

class TBenchInstall {
 public:
  TBenchInstall();
  ~TBenchInstall();
  QString Path(const QString& relative) const;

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
