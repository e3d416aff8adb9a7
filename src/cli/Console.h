// The console side of the tool: lines to standard output and error, and the hosts through which
// the engines report to a terminal instead of a window.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>
#include <vector>

#include "base/u_Function.h"
#include "data/Backup.h"
#include "device/CommSync.h"
#include "device/DeviceLoopHost.h"

// One line of text, flushed at once so that a log shows it even when the run is killed.
void Write(FILE* stream, const QString& text);
void Out(const QString& text);
void Err(const QString& text);

// One tab-separated line; tabs and line breaks inside a text (a name) become blanks so that
// each record stays one line of fields.
QString TabLine(const QStringList& cells);

// Messages go to `stream`; questions (only the stop questions come here) are answered Yes.
class ConsoleSink : public IMessageSink {
 public:
  FILE* stream = stdout;
  void ShowHint(const QString& text) override;
  bool AskYesNo(const QString& text) override;
};

// An engine's host: each door's status as a line on standard output, progress on standard
// error, Ctrl-C as the stop request.
class ConsoleHost : public IDeviceLoopHost, public IProgress {
 public:
  explicit ConsoleHost(std::vector<TSyncRow> rows = {}) : rows(std::move(rows)) {}

  void DoorStatus(int row, const QString& text) override;
  IProgress& Progress() override { return *this; }
  void ProcessMessages() override;
  bool StopRequested() override;
  bool Ask(const QString& question) override { return HintYesNo(question); }

  // Progress lines in steps of a tenth of the range, so that a log stays readable.
  void SetRange(int minimum, int maximum) override;
  void SetPosition(int position) override;
  void Repaint() override {}

 private:
  std::vector<TSyncRow> rows;
  int minimum = 0;
  int maximum = 0;
  int lastTenth = -1;
  bool ranged = false;
};

// A backup or restore: steps and progress to standard error.
class BackupConsoleHost : public IBackupHost {
 public:
  void Status(const QString& text) override { Err(text); }
  IProgress& Progress() override { return progress; }
  bool StopRequested() override { return progress.StopRequested(); }

 private:
  ConsoleHost progress;
};
