// Card reading for the card issue: polls the current record ("065") of one door's controller
// until the host asks to stop, and puts every card presented at its reader onto the waiting
// list (one row per presentation; cards listed in Cards never). The window, the benchmark and
// the tests drive it through IDeviceLoopHost and hear of each new row through ICardReadSink.
#pragma once

#include <QDateTime>
#include <QString>

#include "device/DeviceLoopHost.h"

// Told of each card the reading has just put on the waiting list.
class ICardReadSink {
 public:
  virtual ~ICardReadSink() = default;
  virtual void CardListed(const QString& card, const QDateTime& time) = 0;
};

enum class TCardReadResult {
  Stopped,      // the host asked to stop; the normal end
  PortNotOpen,  // "The current serial port (COM" n ") can not be opened."
  Offline,      // "Off-Line"
  Error,        // "Issue card error."
};

class TCardReadEngine {
 public:
  TCardReadEngine(IDeviceLoopHost& host, ICardReadSink& sink) : host(host), sink(sink) {}

  // Opens the port CurrentComPort when needed, probes the controller `deviceId` and reads its
  // current record back to back until StopRequested. Each pass lets pending messages run
  // first. Failures are shown (HintBox) and returned.
  TCardReadResult Run(int deviceId);
  // Lists the card of one record text when it is a card record (type 1) of a card not in
  // Cards. True when a waiting card was added. Database errors propagate.
  bool ReadOneCard(const QString& record);

 private:
  IDeviceLoopHost& host;
  ICardReadSink& sink;
};
