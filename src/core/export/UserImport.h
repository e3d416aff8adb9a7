// Cardholders from a spreadsheet: reads a users file (see UserFile.h), checks every row as the
// user dialog checks a user and against the file itself, and plans which users are added,
// which updated and which rows are rejected (with line, column and reason). Applying the plan
// is one transaction: by default nothing is stored when a row is rejected.
//
//   TUserImport import;
//   TImportPlan plan = import.Plan(fileName);  // changes nothing
//   if (plan.Error.isEmpty()) import.Apply(plan, skipInvalid, progress);
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "base/u_Progress.h"
#include "export/CsvReader.h"
#include "model/m_UserInfo.h"

enum class TImportAction { Add, Update, Reject };
QString ImportActionText(TImportAction action);  // translated

// One door a row authorises its user at.
struct TImportDoor {
  int DId = 0;
  int DeviceId = 0;
  int CGrpId = -1;  // -1: the control group of the stored authorisation stays
};

struct TImportRow {
  int Line = 0;
  TImportAction Action = TImportAction::Reject;
  QStringList Cells;  // as read
  QString UID;        // for the listing, as read
  QString Name;
  QString Column;  // a rejection: the column at fault (empty: the row as a whole)
  QString Reason;  // translated

  // What an added or updated row stores.
  bool Changes = true;  // false: an update that leaves the user and its doors as they are
  TUserInfo User;       // complete: stored fields where the file has no column
  QString StoredCard;   // an update: the card before the import
  QString NewGroup;     // User.UGrpId is -1: the group of this name is made
  bool DoorsGiven = false;
  bool ControlGroupGiven = false;
  std::vector<TImportDoor> Doors;  // with DoorsGiven: exactly these authorisations
  int ControlGroupForAll = -1;     // without DoorsGiven: every stored authorisation's group
};

struct TImportPlan {
  QString Error;  // translated; the file as a whole cannot be imported (no rows then)
  QStringList Header;
  std::vector<TImportRow> Rows;
  int Count(TImportAction action) const;
};

class TUserImport {
 public:
  // Reads and checks the file against the open database; changes nothing.
  TImportPlan Plan(const QString& fileName);
  TImportPlan PlanTable(const TCsvTable& table);
  // Stores the added and updated rows in one transaction, groups that are missing made
  // first; the old cards' controller entries are queued for deletion. Without `skipInvalid`
  // nothing is stored when a row is rejected. True when stored. Database errors are rolled
  // back and go to the caller.
  bool Apply(const TImportPlan& plan, bool skipInvalid, IProgress& progress);
};

// Writes the rejected rows, as read, under the file's header with a "Reason" column (line,
// column and reason), so that they can be corrected and imported again. False, with `error`,
// when the file cannot be written.
bool WriteRejects(const TImportPlan& plan, const QString& fileName, QString& error);
// The name of the rejects file when none is given: beside the imported file.
QString DefaultRejectsFile(const QString& importedFile);
