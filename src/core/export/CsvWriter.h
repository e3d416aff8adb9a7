// Writes CSV (RFC 4180: fields quoted by libcsv, rows ended by CR LF) in UTF-8, to a file or
// to an open stream such as standard output.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>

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
  void WriteRow(const QStringList& cells);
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
};
