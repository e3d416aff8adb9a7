/*
 * Reads and writes general PublicInfo rows by id: language 3, skin 10, validity years 2, user
 * field captions 13 and 14. Every reader goes through ReadValue, which runs its statement into the
 * shared FQuery and takes the value column. The setters only update, so a row missing from the
 * database stays missing and its reader keeps returning the default.
 */
#include "data/bll_config.h"

#include "base/Translation.h"
#include "base/u_Function.h"

// Reads the value column of the first row; a missing row reads as an empty text.
QString TConfigOp::ReadValue(const QString& statement) {
  OpenQuery(statement, FQuery);
  return FQuery.FieldByName(QStringLiteral("value")).AsString();
}

QString TConfigOp::GetLanguage() {
  return ReadValue(QStringLiteral("select value from publicinfo where id=3"));
}

void TConfigOp::SetLanguage(const QString& code) {
  ExecSQL(QStringLiteral("update publicInfo set value='") + QuotedSql(code) +
          QStringLiteral("' where id=3"));
}

QString TConfigOp::GetSkin() {
  return ReadValue(QStringLiteral("select value from publicinfo where id=10"));
}

void TConfigOp::SetSkin(const QString& name) {
  ExecSQL(QStringLiteral("update publicInfo set value='") + QuotedSql(name) +
          QStringLiteral("' where id=10"));
}

int TConfigOp::GetValidityYears() {
  const QString text = ReadValue(QStringLiteral("select value from publicinfo where id=2"));
  bool ok = false;
  const int years = text.trimmed().toInt(&ok);
  // Surrounding spaces are ignored: " 7 " gives 7, while "" or "ten" give 50.
  return ok ? years : 50;
}

void TConfigOp::SetValidityYears(int years) {
  // The number is written unquoted, so the column receives an integer rather than text.
  ExecSQL(QStringLiteral("update publicinfo set value=") + QString::number(years) +
          QStringLiteral(" where id=2"));
}

QString TConfigOp::GetUserDefine1Caption() {
  const QString text = ReadValue(QStringLiteral("select value from publicinfo where id=13"));
  // An empty stored caption falls back to the translated default just like a missing row, so
  // saving an empty text restores the default.
  return text.isEmpty() ? _("UserDefine1") : text;
}

QString TConfigOp::GetUserDefine2Caption() {
  const QString text = ReadValue(QStringLiteral("select value from publicinfo where id=14"));
  return text.isEmpty() ? _("UserDefine2") : text;
}

void TConfigOp::SetUserDefine1Caption(const QString& text) {
  ExecSQL(QStringLiteral("update publicinfo set value='") + QuotedSql(text) +
          QStringLiteral("' where id=13"));
}

void TConfigOp::SetUserDefine2Caption(const QString& text) {
  ExecSQL(QStringLiteral("update publicinfo set value='") + QuotedSql(text) +
          QStringLiteral("' where id=14"));
}
