/*
 * Creates a missing table at most once per opened database; a counter for each table keeps the
 * open in which the table was confirmed.
 */
#include "data/db_FirstUse.h"

#include "data/db_Connect.h"
#include "data/db_Exec.h"

void EnsureTable(int& checkedOpen, const QString& table, const std::function<void()>& make) {
  // Opening first makes OpenCount refer to the file that is checked.
  gConn();
  const int open = TdbConnect::Instance().OpenCount();
  if (checkedOpen == open) return;
  TQuery query;
  OpenQuery(QStringLiteral("select 1 from sqlite_master where type='table' and name='") +
                QuotedSql(table) + QLatin1Char('\''),
            query);
  const bool lasting = !InTrans();
  if (query.IsEmpty()) {
    TTransactionGuard transaction;
    make();
    transaction.Commit();
  }
  if (lasting) checkedOpen = open;
}
