/*
 * Maps the users file's columns to their header text and back. Fixed names come from a switch; the
 * two user-defined columns take the captions the constructor reads from the configuration. Find
 * trims and case-folds both sides, so a header matches in any letter case and with surrounding
 * blanks.
 */
#include "export/UserFile.h"

#include "data/bll_config.h"

namespace {

// Returns nullptr for UserDefine1, UserDefine2 and Unknown, which have no fixed name. Name answers
// the first two before it calls here.
const char* FixedName(TUserColumn column) {
  switch (column) {
    case TUserColumn::Uid:
      return "Certificate ID";
    case TUserColumn::Name:
      return "Name";
    case TUserColumn::FirstName:
      return "First name";
    case TUserColumn::LastName:
      return "Last name";
    case TUserColumn::Card:
      return "Card";
    case TUserColumn::Password:
      return "Password";
    case TUserColumn::Group:
      return "Group";
    case TUserColumn::ValidUntil:
      return "Valid until";
    case TUserColumn::Sex:
      return "Sex";
    case TUserColumn::Telephone:
      return "Telephone";
    case TUserColumn::Remark:
      return "Remark";
    case TUserColumn::Doors:
      return "Doors";
    case TUserColumn::ControlGroup:
      return "Control group";
    case TUserColumn::Reason:
      return "Reason";
    default:
      return nullptr;
  }
}

}  // namespace

// Reason is not listed because only the rejects file carries it. kExportedCount is taken from this
// array's size, so a column added here is counted without further change.
const TUserColumn TUserFileColumns::kExported[] = {
    TUserColumn::Uid,         TUserColumn::Name,       TUserColumn::FirstName,
    TUserColumn::LastName,    TUserColumn::Card,       TUserColumn::Password,
    TUserColumn::Group,       TUserColumn::ValidUntil, TUserColumn::Sex,
    TUserColumn::Telephone,   TUserColumn::Remark,     TUserColumn::UserDefine1,
    TUserColumn::UserDefine2, TUserColumn::Doors,      TUserColumn::ControlGroup};
const int TUserFileColumns::kExportedCount =
    static_cast<int>(sizeof(kExported) / sizeof(kExported[0]));

// The captions are read once, so an object made before a caption change keeps the old captions.
TUserFileColumns::TUserFileColumns() {
  TConfigOp config;
  UserDefine1 = config.GetUserDefine1Caption();
  UserDefine2 = config.GetUserDefine2Caption();
}

QString TUserFileColumns::Name(TUserColumn column) const {
  if (column == TUserColumn::UserDefine1) return UserDefine1;
  if (column == TUserColumn::UserDefine2) return UserDefine2;
  const char* name = FixedName(column);
  return name ? QLatin1String(name) : QString();
}

TUserColumn TUserFileColumns::Find(const QString& header) const {
  const QString wanted = header.trimmed().toCaseFolded();
  // Walks the enum by its integer values below Unknown, which relies on Unknown staying last.
  // Reason is matched too, and WriteRejects uses that to find an old reason column.
  for (int i = 0; i < static_cast<int>(TUserColumn::Unknown); ++i) {
    const auto column = static_cast<TUserColumn>(i);
    // The fixed names come first: a caption that repeats one of them cannot take its place.
    if (column == TUserColumn::UserDefine1 || column == TUserColumn::UserDefine2) continue;
    if (Name(column).toCaseFolded() == wanted) return column;
  }
  // Without a caption of their own the fields are named in the running language; a file from
  // another language names them by the fields themselves.
  if (UserDefine1.trimmed().toCaseFolded() == wanted || wanted == QLatin1String("userdefine1"))
    return TUserColumn::UserDefine1;
  if (UserDefine2.trimmed().toCaseFolded() == wanted || wanted == QLatin1String("userdefine2"))
    return TUserColumn::UserDefine2;
  return TUserColumn::Unknown;
}
