// Tables a database file may lack because older programs made it: made on first use, the
// existing tables left as they are.
#pragma once

#include <QString>
#include <functional>

// Runs `make` in a transaction when the open database has no table named `table`. Looked for
// once per open of the database: `checkedOpen` (one static per table, starting at -1) keeps the
// open it was found in. Seen or made inside a caller's transaction, the table may go again with
// a rollback: then it is looked for again next time.
void EnsureTable(int& checkedOpen, const QString& table, const std::function<void()>& make);
