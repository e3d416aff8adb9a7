// Exports of the record report: a workbook (.xlsx) and a text file of RFC 4180 quoted values.
// Both read the rows from a TRecordReader as they go, so that neither holds the result in
// memory, and move a progress bar; the window and the command-line tool share them.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "base/u_Progress.h"

class TRecordReader;

enum class TExportResult { Done, NoData, Failed, Stopped };

class TRecordExport {
 public:
  // Rows of one worksheet (the spreadsheet format's limit); further rows go on a further sheet.
  static constexpr int kSheetRows = 1048576;

  explicit TRecordExport(IProgress& progress) : progress(progress) {}

  // The names written: the chosen name with ".xlsx" or ".txt" added when it lacks it.
  static QString WorkbookFileName(const QString& chosen);
  static QString TextFileName(const QString& chosen);

  // Writes the rows of `reader` (open, before its first row) to `fileName`: on each sheet the
  // title in column D of row 1, one merged row per criteria line, the header row of the grid's
  // columns, then the rows. NoData (and no file) when there is no row. Both exports write beside
  // the target and put the file in its place only when it is complete: on Failed (`error` says
  // why) or Stopped a file of that name is left as it was. A database file of the installation
  // is refused (Failed).
  TExportResult WriteWorkbook(TRecordReader& reader, const QString& fileName, const QString& title,
                              const QStringList& criteria, QString& error);
  // Writes a line of the field names, then one line per row with every field quoted.
  TExportResult WriteText(TRecordReader& reader, const QString& fileName, QString& error);

  // True for the installation's main database, its month files and their journals (followed
  // through links): an export never writes over them.
  static bool IsInstallationDatabase(const QString& fileName);

  // Asked between two steps of the progress bar; true ends the export (Stopped, no file).
  std::function<bool()> StopRequested;

  // Rows per sheet; smaller only in tests.
  int sheetRows = kSheetRows;
  // The rows written by the last export.
  qint64 RowsWritten() const { return written; }

 private:
  void Start(TRecordReader& reader);
  static void RefuseInstallationDatabase(const QString& fileName);
  void Advance();

  IProgress& progress;
  qint64 written = 0;
  qint64 total = 0;
  int scale = 1;
};
