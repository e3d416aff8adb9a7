// Writes CSV (RFC 4180: fields quoted by libcsv, rows ended by CR LF) in UTF-8, to a file or
// to an open stream such as standard output.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <vector>

class TCsvWriter {
 public:
  TCsvWriter() = default;
  ~TCsvWriter();
  TCsvWriter(const TCsvWriter&) = delete;
  TCsvWriter& operator=(const TCsvWriter&) = delete;

  // Creates or replaces the file. False, with ErrorString(), when it cannot be opened.
  bool Open(const QString& fileName);
  // Writes to a stream the caller keeps open (and closes).
  void Attach(FILE* stream);
  // The UTF-8 byte order mark, first in a file that spreadsheets are to open as UTF-8.
  void WriteByteOrderMark();
  void WriteRow(const QStringList& cells);
  // The same row piece by piece, for writers that hold raw UTF-8: a field (quoted, with its
  // separator when it is not the row's first), the end of the row, and a line written as it is.
  void WriteField(const char* text, size_t size, bool first);
  void EndRow();
  void WritePlainLine(const QByteArray& line);
  // Nothing failed so far.
  bool Ok() const { return stream != nullptr && !failed; }
  // Flushes and closes a file it opened. False, with ErrorString(), when anything written
  // since Open failed (a full disk, a removed medium).
  bool Close();
  QString ErrorString() const { return error; }

 private:
  FILE* stream = nullptr;
  bool owned = false;
  bool failed = false;
  QString fileName;
  QString error;
  std::vector<char> buffer;  // one quoted field
};
