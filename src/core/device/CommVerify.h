// The verify run: reads back from each chosen controller ("011" with the entry card) the
// entries the revocation ledger says were deleted (sent, not yet verified), and optionally
// every entry the database grants at that door. A revoked entry found still there is queued
// for deletion again; a granted entry missing or under another control group is reported.
// The window, the command-line tool and the tests drive it through IDeviceLoopHost; the
// synchronisation runs it for a door after the user phase.
#pragma once

#include <QString>
#include <vector>

#include "device/CommSync.h"
#include "device/DeviceLoopHost.h"

enum class TVerifyFindingKind {
  StillPresent,  // a deleted entry is still on the controller (queued again)
  Missing,       // a granted entry is not on the controller
  Different,     // a granted entry is there under another control group or UID
};
QString VerifyFindingText(TVerifyFindingKind kind);  // translated

struct TVerifyFinding {
  TVerifyFindingKind Kind = TVerifyFindingKind::StillPresent;
  int DeviceId = 0;
  QString DoorName;
  QString UID;
  QString Card;  // the entry card asked for
  QString UName;
  QString Held;  // Different: the control group (2 hex digits) and UID the controller holds
};

// What one door came to.
struct TVerifyDoorResult {
  int Confirmed = 0;     // deletions verified
  int StillPresent = 0;  // revoked entries still there, queued again
  int GrantedWrong = 0;  // granted entries missing or different
  int GrantedAgain = 0;  // revoked entries that are rightly there again (no longer revoked)
  int Unchecked = 0;     // entries the controller gave no usable answer for
  bool Stopped = false;  // the operator stopped it
  // Nothing found wrong and everything checked.
  bool Clean() const {
    return StillPresent == 0 && GrantedWrong == 0 && Unchecked == 0 && !Stopped;
  }
};
// "N removals confirmed, M still present (queued again), K granted entries missing or
// different", and what could not be checked.
QString VerifySummary(const TVerifyDoorResult& result);

struct TVerifyOutcome {
  bool PortOpened = false;
  bool AnyOffline = false;
  bool Stopped = false;
  bool Failed = false;  // a database error ended the run
  TVerifyDoorResult Total;
  std::vector<TVerifyFinding> Findings;
  bool Clean() const { return PortOpened && !AnyOffline && !Stopped && !Failed && Total.Clean(); }
};

class TCommVerifyEngine {
 public:
  explicit TCommVerifyEngine(IDeviceLoopHost& host) : host(host) {}

  // Verifies every ticked row on the port CurrentComPort (opened when needed): probe, then
  // VerifyDoor; each door's status ends with its summary.
  TVerifyOutcome Run(const std::vector<TSyncRow>& rows, bool granted);
  // Verifies one door whose controller is on-line, on the open port CurrentComPort; status
  // texts go to `row`. Findings are appended. Database errors go to the caller.
  TVerifyDoorResult VerifyDoor(int row, const TSyncRow& door, bool granted,
                               std::vector<TVerifyFinding>& findings);

 private:
  IDeviceLoopHost& host;
};
