// monitor: shows the doors' events as they happen, one line each, until Ctrl-C; health: polls
// the doors for a few rounds and shows the health of the line per door.
#pragma once

#include <vector>

#include "Command.h"
#include "device/Monitor.h"

// The doors to poll: every door, or those of the device numbers named. False (after saying so)
// when a device number belongs to no door.
bool MonitorDoors(const QList<int>& devices, const QString& noDoor,
                  std::vector<TMonitorDoor>& doors);

class TMonitorCommand : public TCommand {
 public:
  TMonitorCommand();

 protected:
  QString HelpBody() const override;
  QString BadArgument(const QString& argument) const override;
  int TakeArguments(const QCommandLineParser& parser) override;
  QString StopNote() const override;
  int Run() override;

 private:
  QList<int> devices;
  bool json = false;
  int collectMinutes = 0;
};

class THealthCommand : public TCommand {
 public:
  THealthCommand();

 protected:
  QString HelpBody() const override;
  QString BadArgument(const QString& argument) const override;
  int TakeArguments(const QCommandLineParser& parser) override;
  int Run() override;

 private:
  QList<int> devices;
  int rounds = 3;
};
