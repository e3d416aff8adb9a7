// The synchronisation engine: for each ticked door, probe the controller, collect its stored
// records into the archive, set its clock, bring its user entries and (optionally) its time
// rules and port settings up to date with the database: by sending what changed since the
// controller last confirmed them, or by rewriting them in full. The window, the command-line tool
// and the tests drive it through IDeviceLoopHost; it runs on the caller's thread.
#pragma once

#include <QString>
#include <vector>

#include "device/DeviceLoopHost.h"

// One row of the door list, in list order.
struct TSyncRow {
  int DeviceId = 0;
  int DoorKey = 0;  // Door.Did
  QString DoorName;
  bool Ticked = false;
};

// The boxes of the window.
struct TSyncOptions {
  bool Collect = true;  // "Collect data"
  bool Users = true;    // "Synchronize user"
  bool Params = true;   // "Synchronize Paramater"
  bool Verify = false;  // "Verify": after the user phase, read back the confirmed deletions
  // "Full rewrite": every entry and record written again, whatever the controller confirmed
  // before. Otherwise only what changed is sent (a door not trusted is rewritten in full).
  bool Full = false;
};

// What a run came to, for callers that need more than the status texts (the command-line
// tool's exit code, tests).
struct TSyncOutcome {
  bool PortOpened = false;
  bool SomeOnline = false;
  bool AnyOffline = false;  // a ticked door did not answer the probe
  bool AnyFailure = false;  // a phase or the collection of a ticked door failed
  bool Stopped = false;     // the operator stopped the run
  bool Failed = false;      // the run ended with "Sync operation failure."
  int RecordsStored = 0;
};

class TCommSyncEngine {
 public:
  explicit TCommSyncEngine(IDeviceLoopHost& host) : host(host) {}
  // Runs one synchronisation on the port CurrentComPort (opened when needed).
  TSyncOutcome Run(const std::vector<TSyncRow>& rows, const TSyncOptions& options);
  // The "Collect data" step alone, for one door on the open port CurrentComPort: its stored
  // records go into the archive, its status texts to `row`. The number of records stored.
  // Database errors propagate.
  int CollectRecords(int row, const TSyncRow& door);

 private:
  IDeviceLoopHost& host;
};
