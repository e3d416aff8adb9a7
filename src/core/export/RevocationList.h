// The revocation ledger as a table of texts, the same in the window, the command-line tool
// and the CSV export.
#pragma once

#include <QStringList>
#include <vector>

#include "export/CsvWriter.h"
#include "model/bll_Revocation.h"

// Column captions (catalogue keys, untranslated).
QStringList RevocationColumns();
// One entry's cells, in the order of the columns; state and reason translated.
QStringList RevocationCells(const TRevocation& entry);
// The translated header, then one row per entry.
void WriteRevocations(TCsvWriter& csv, const std::vector<TRevocation>& entries);
