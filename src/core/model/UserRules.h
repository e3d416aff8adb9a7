// What a user record must satisfy before it is stored: the rules the user dialog enforces,
// shared by everything else that writes users (the spreadsheet import), so that a user is
// checked one way only.
#pragma once

#include <QString>

namespace user_rules {

constexpr int kUidLength = 4;
constexpr int kNameLength = 14;  // first name and last name each, as the user dialog takes them
// The longest first or last name a dialog stores (the copy dialog's): what an import of
// exported users must take back.
constexpr int kStoredNameLength = 20;
constexpr int kPasswordLength = 6;
constexpr int kCardLength = 10;
constexpr int kTelLength = 20;
constexpr int kRemarkLength = 200;
constexpr int kUserDefineLength = 20;
constexpr int kGroupNameLength = 20;
extern const char* const kDefaultPassword;  // "472274"

// The first of the dialog's basic checks that fails, in the dialog's order.
enum class TBasicFault { None, UidLength, NameEmpty, PasswordLength, PasswordMirrored };

// The certificate ID as typed (not trimmed), the first name trimmed, the password as typed.
TBasicFault CheckBasicFields(const QString& uid, const QString& firstName, const QString& password);
// The dialog's message for a failed check (translated); empty for None.
QString BasicFaultText(TBasicFault fault);

// A text a number box takes: digits, and "+" only as the first character.
bool IsNumberBoxText(const QString& text);

}  // namespace user_rules
