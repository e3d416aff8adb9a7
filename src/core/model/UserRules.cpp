#include "model/UserRules.h"

#include <algorithm>

#include "base/Translation.h"

namespace user_rules {

const char* const kDefaultPassword = "472274";

TBasicFault CheckBasicFields(const QString& uid, const QString& firstName,
                             const QString& password) {
  // Four digits: blanks alone (pasted) would store an empty UID, written to the controllers as
  // FFFF.
  const QString trimmed = uid.trimmed();
  if (trimmed.size() != kUidLength ||
      !std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c >= '0' && c <= '9'; }))
    return TBasicFault::UidLength;
  if (firstName.isEmpty()) return TBasicFault::NameEmpty;
  if (password.size() != kPasswordLength) return TBasicFault::PasswordLength;
  QString reversed = password;
  std::reverse(reversed.begin(), reversed.end());
  // A password that reads the same from either end is refused; the default one is not.
  if (password != QLatin1String(kDefaultPassword) && password == reversed)
    return TBasicFault::PasswordMirrored;
  return TBasicFault::None;
}

QString BasicFaultText(TBasicFault fault) {
  switch (fault) {
    case TBasicFault::None:
      return QString();
    case TBasicFault::UidLength:
      return _("Certificate id Must four bit number.");
    case TBasicFault::NameEmpty:
      return _("Please input user name.");
    case TBasicFault::PasswordLength:
      return _("Password must 6 bit.");
    case TBasicFault::PasswordMirrored:
      return _("Invalid password.");
  }
  return QString();
}

bool IsNumberBoxText(const QString& text) {
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digit && !(i == 0 && c == QLatin1Char('+'))) return false;
  }
  return true;
}

}  // namespace user_rules
