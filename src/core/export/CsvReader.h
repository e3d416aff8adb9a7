// Reads a CSV or tab-separated file as a spreadsheet saves it: UTF-8 with or without a byte
// order mark, or UTF-16 (a spreadsheet's "Unicode text"); the delimiter (comma, semicolon or
// tab) is the one the first line uses most. Fields are parsed by libcsv (quotes, doubled
// quotes, delimiters and line breaks inside quoted fields). Every cell stays text.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct TCsvRecord {
  int Line = 0;  // the line of the file the record starts on, from 1
  QStringList Cells;
};

struct TCsvTable {
  QString Error;  // translated; empty when the file was read
  char Delimiter = ',';
  std::vector<TCsvRecord> Records;  // blank lines left out; the header is the first
};

TCsvTable ReadCsvFile(const QString& fileName);
// The same for text already in memory (the file's bytes).
TCsvTable ReadCsvBytes(const QByteArray& bytes);
