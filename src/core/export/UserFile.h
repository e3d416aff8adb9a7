// The users file that the import reads and the export writes: one row per user, columns
// named by a header line. The names are the file's own and are not translated; the two
// user-defined fields are named by their captions (settings 13 and 14).
#pragma once

#include <QString>
#include <QStringList>

enum class TUserColumn {
  Uid,
  Name,
  FirstName,
  LastName,
  Card,
  Password,
  Group,
  ValidUntil,
  Sex,
  Telephone,
  Remark,
  UserDefine1,
  UserDefine2,
  Doors,
  ControlGroup,
  Reason,  // written into the rejects file; ignored when read back
  Unknown,
};

struct TUserFileColumns {
  // Reads the two user-defined captions from the open database.
  TUserFileColumns();
  // The header text of a column.
  QString Name(TUserColumn column) const;
  // The column a header cell names (trimmed, any letter case); Unknown when none.
  TUserColumn Find(const QString& header) const;
  // Every column the export writes, in its order.
  static const TUserColumn kExported[];
  static const int kExportedCount;

  QString UserDefine1;
  QString UserDefine2;
};

// Door names, device numbers and control-group names in one cell are separated by "|".
inline constexpr char kListSeparator = '|';
// The words the file uses for USex "0" and "1".
inline const char* const kMaleWord = "male";
inline const char* const kFemaleWord = "female";
