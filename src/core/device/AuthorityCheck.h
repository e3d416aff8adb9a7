// The authority check: asks the controllers of a user's authorised doors which entry they hold
// for the user ("001" probe, then "011" with the entry card) and names the control group found.
// Each answer also says whether the controller agrees with the database, so that nobody has
// to compare group names by eye. It only reads: nothing changes on a controller or in the
// database. The user card window, the command-line tool and the tests drive it.
#pragma once

#include <QString>
#include <vector>

#include "device/DeviceLoopHost.h"
#include "model/m_RegUser.h"

// How a controller's entry compares with the database.
enum class TAgreement {
  Unknown,      // the door did not answer, or the answer was unusable
  Agrees,       // the entry the database asks for (or none, for an expired user)
  OtherGroup,   // an entry under another control group
  OtherUser,    // the entry card is held under another UID
  Missing,      // no entry although the user is authorised and valid
  NotExpected,  // an entry although the user's validity has ended
};

// The short text of the agreement column: a plain mark when they agree, nothing while unknown
// (translated).
QString AgreementText(TAgreement agreement);

// One authorisation to check, in list order.
struct TCheckRow {
  TRegUser Reg;  // as GetUserRegsDetailed reads it: DeviceId, UID, UCard, CGrpId
  bool Ticked = true;
};

// What the controller of one row holds.
struct TCheckAnswer {
  QString Status;            // "Off-Line", "No Info." or the name of the group held
  int ControllerGroup = -1;  // the control group number held; -1 when none was read
  TAgreement Agreement = TAgreement::Unknown;
};

// Told of each row as soon as it is checked.
class ICheckRows {
 public:
  virtual ~ICheckRows() = default;
  virtual void RowChecked(int row, const TCheckAnswer& answer) = 0;
};

enum class TCheckResult {
  Done,
  PortNotOpen,  // "The current serial port can not be opened."
  Stopped,      // the host asked to stop between two rows
  Error,        // "Check authority information error."; later rows are left as they were
};

class TAuthorityCheckEngine {
 public:
  TAuthorityCheckEngine(IDeviceLoopHost& host, ICheckRows& sink) : host(host), sink(sink) {}

  // Checks the ticked rows on the port CurrentComPort (opened when needed). `validUntil` is
  // the user's last valid day (yyyy-mm-dd); after it the controllers should hold no entry.
  TCheckResult Run(const std::vector<TCheckRow>& rows, const QString& validUntil);

 private:
  TCheckAnswer CheckOne(const TRegUser& reg, bool entryExpected);

  IDeviceLoopHost& host;
  ICheckRows& sink;
};
