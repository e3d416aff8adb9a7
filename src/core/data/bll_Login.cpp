/*
 * Reads, writes and checks the system password in PublicInfo row 1; each method runs its own
 * statement, and FQuery keeps only the latest result.
 */
#include "data/bll_Login.h"

#include "base/u_Function.h"

QString TLoginOperater::GetPassword() {
  OpenQuery(QStringLiteral("SELECT Value FROM PublicInfo where id=1"), FQuery);
  if (FQuery.IsEmpty()) return QString();
  return FQuery.FieldByName(QStringLiteral("Value")).AsString();
}

void TLoginOperater::SetPassword(const QString& text) {
  ExecSQL(QStringLiteral("update PublicInfo set value='") + QuotedSql(text) +
          QStringLiteral("' where id=1"));
}

// The database does the comparison: a row comes back only when Value equals the quoted text, so a
// missing row 1 fails every check.
bool TLoginOperater::CheckPassword(const QString& text) {
  OpenQuery(QStringLiteral("SELECT id FROM PublicInfo where id=1 and Value='") + QuotedSql(text) +
                QStringLiteral("' "),
            FQuery);
  return !FQuery.IsEmpty();
}
