/*
 * Exports the record report either as a workbook through libxlsxwriter or as quoted text through
 * TCsvWriter. Each export reads the first row to see whether there is data, sets up progress in
 * Start, refuses installation database targets, then writes into a staged file beside the target,
 * calling Advance after each row. Advance moves progress every 1024 rows and throws EExportStopped
 * when StopRequested says so. A stop or a standard exception ends in the export's catch clauses,
 * where the staged file's destructor removes the partial file. Only Commit, after a successful
 * close, puts the file in the target's place.
 */
#include "export/RecordExport.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cstdio>
#include <vector>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/db_Exec.h"
#include "export/CsvWriter.h"
#include "model/RecordReader.h"

namespace {

// A million rows thus give about a thousand progress updates and stop checks.
constexpr int kProgressStep = 1024;  // rows between two progress updates
// Together with the two characters of padding that FinishSheet adds, a column is at most 82 wide.
constexpr int kMaxColumnWidth = 80;  // characters

// Ends an export that was asked to stop.
struct EExportStopped {};

// The comparison ignores case, so "Report.XLSX" stays as it is while "Report" becomes
// "Report.xlsx".
QString WithSuffix(const QString& chosen, const QString& suffix) {
  return chosen.endsWith(suffix, Qt::CaseInsensitive) ? chosen : chosen + suffix;
}

// A path with its links resolved, also for a file that does not exist yet (its folder's).
QString ResolvedPath(const QString& fileName) {
  const QFileInfo info(fileName);
  if (info.exists()) return info.canonicalFilePath();
  // For a new file only its folder is resolved, so a link to a protected folder is still
  // recognised; when the folder does not exist either, the absolute path is used unresolved.
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

// The export is written beside its target and renamed over it only when complete: a failed or
// stopped export leaves a file of that name as it was.
class TStagedFile {
 public:
  explicit TStagedFile(const QString& target) : target(target) {
    // The temporary file is the target's name with a leading dot and six generated characters, in
    // the target's own folder, so the final rename stays inside one folder.
    QTemporaryFile file(QFileInfo(target).absolutePath() + QStringLiteral("/.") +
                        QFileInfo(target).fileName() + QStringLiteral(".XXXXXX"));
    // Auto-remove is off so that the file outlives this QTemporaryFile object; removal is left to
    // the destructor, or the file is consumed by Commit's rename.
    file.setAutoRemove(false);
    if (!file.open())
      throw EDatabaseError(QStringLiteral("The file cannot be created: ") + file.errorString());
    // Only the name is kept: the handle closes when the QTemporaryFile goes out of scope, and the
    // writers reopen the file by this name.
    staged = file.fileName();
  }
  ~TStagedFile() {
    // An empty name means Commit succeeded, so only an uncommitted file is removed.
    if (!staged.isEmpty()) QFile::remove(staged);
  }
  TStagedFile(const TStagedFile&) = delete;
  TStagedFile& operator=(const TStagedFile&) = delete;

  QString Name() const { return staged; }
  // Puts the written file in the target's place.
  void Commit() {
#ifdef Q_OS_UNIX
    // On Unix, rename replaces an existing target in one step.
    const bool moved = std::rename(QFile::encodeName(staged).constData(),
                                   QFile::encodeName(target).constData()) == 0;
#else
    // QFile::rename does not overwrite an existing file, so the target is removed first.
    QFile::remove(target);
    const bool moved = QFile::rename(staged, target);
#endif
    if (!moved)
      throw EDatabaseError(QStringLiteral("The file cannot be written: ") +
                           QDir::toNativeSeparators(target));
    // Clearing the name keeps the destructor from removing the committed file.
    staged.clear();
  }

 private:
  QString target;
  QString staged;
};

// The width of a text in character cells: East Asian characters take two.
int TextWidth(const char* utf8, int size) {
  int width = 0;
  // Each byte that is not a continuation byte starts a character: "abc" gives 3, and a three-byte
  // character whose lead byte is 0xE4 gives 2.
  for (int i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if ((byte & 0xC0) == 0x80) continue;  // continuation byte
    width += byte >= 0xE3 ? 2 : 1;        // U+3000 and up (CJK) are three-byte sequences
  }
  return width;
}

// A worksheet name Excel accepts: no []:*?/\ and at most 31 characters.
QString SheetName(const QString& title, int sheet) {
  QString name = title;
  // Each forbidden character becomes a space.
  name.replace(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")), QStringLiteral(" "));
  const QString suffix = sheet > 1 ? QStringLiteral(" (%1)").arg(sheet) : QString();
  // The title is cut so that the suffix still fits in 31: for sheet 2 the suffix " (2)" takes 4,
  // leaving at most 27; a title that ends up empty becomes "Sheet", plus the suffix.
  name = name.left(31 - suffix.size()).trimmed();
  if (name.isEmpty()) name = QStringLiteral("Sheet");
  return name + suffix;
}

// The workbook being written: one sheet after another, each with the same headings.
class TWorkbookWriter {
 public:
  TWorkbookWriter(const QString& fileName, const QString& title, const QStringList& criteria)
      : title(title), criteria(criteria), columns(ReportGridColumns()) {
    lxw_workbook_options options = {};
    // One row in memory at a time. A full sheet's XML stays far below 4 GB, so the zip
    // container needs no ZIP64 extensions (which some readers refuse).
    options.constant_memory = LXW_TRUE;
    const QByteArray name = fileName.toUtf8();
    // On a null book the status records the failure; NewSheet then does nothing and Close returns
    // false.
    book = workbook_new_opt(name.constData(), &options);
    if (!book) {
      status = LXW_ERROR_CREATING_XLSX_FILE;
      return;
    }
    bold = workbook_add_format(book);
    format_set_bold(bold);
    criteriaFormat = workbook_add_format(book);
    format_set_bold(criteriaFormat);
    format_set_font_size(criteriaFormat, 10);
    textFormat = workbook_add_format(book);
    // "@" is the spreadsheet text format, used only for non-empty text cells.
    format_set_num_format(textFormat, "@");
    // Headings are translated once and reused on every sheet.
    for (const TReportColumn& column : columns) headers << _(column.Title);
  }
  ~TWorkbookWriter() {
    if (book) Close();
  }

  bool Ok() const { return status == LXW_NO_ERROR; }
  QString Error() const { return QString::fromUtf8(lxw_strerror(status)); }

  // Starts a sheet with its headings; `row` is then the first data row.
  void NewSheet() {
    if (!book) return;
    // The previous sheet gets its column widths before the next one is added.
    FinishSheet();
    ++sheetCount;
    sheet = workbook_add_worksheet(book, SheetName(title, sheetCount).toUtf8().constData());
    if (!sheet) {
      status = LXW_ERROR_MEMORY_MALLOC_FAILED;
      return;
    }
    // Widths restart for each sheet, so each sheet sizes its own columns.
    widths.assign(columns.size(), 0);
    // Row 1 bold, the title in column D.
    Check(worksheet_set_row(sheet, 0, LXW_DEF_ROW_HEIGHT, bold));
    Check(worksheet_write_string(sheet, 0, 3, title.toUtf8().constData(), bold));
    row = 1;
    // Each criteria line takes one row merged over columns A to H (0 to 7); with two lines the
    // header goes in row index 3 and data starts at index 4, matching the criteria count plus 2
    // that WriteWorkbook checks.
    for (const QString& line : criteria) {
      Check(worksheet_set_row(sheet, row, LXW_DEF_ROW_HEIGHT, criteriaFormat));
      Check(
          worksheet_merge_range(sheet, row, 0, row, 7, line.toUtf8().constData(), criteriaFormat));
      ++row;
    }
    Check(worksheet_set_row(sheet, row, LXW_DEF_ROW_HEIGHT, bold));
    for (size_t c = 0; c < columns.size(); ++c) {
      const QByteArray text = headers[static_cast<int>(c)].toUtf8();
      Check(worksheet_write_string(sheet, row, static_cast<lxw_col_t>(c), text.constData(), bold));
      Measure(c, text.constData(), text.size());
    }
    ++row;
  }

  bool SheetFull(int sheetRows) const {
    // This is also true before the first sheet, which is how the write loop opens it; row indices
    // start at 0, so with 1048576 rows per sheet, index 1048576 is the first that no longer fits.
    return sheet == nullptr || row >= static_cast<lxw_row_t>(sheetRows);
  }

  void WriteRow(const TRecordReader& reader) {
    for (size_t c = 0; c < columns.size(); ++c) {
      const TReportColumn& column = columns[c];
      const auto col = static_cast<lxw_col_t>(c);
      int size = 0;
      const char* text = reader.Utf8(column.Field, size);
      // A null value in a number column falls through to the empty or text branches.
      if (column.Number && !reader.IsNull(column.Field)) {
        Check(worksheet_write_number(sheet, row, col,
                                     static_cast<double>(reader.Integer(column.Field)), nullptr));
      } else if (size == 0) {
        Check(worksheet_write_string(sheet, row, col, "", nullptr));
      } else {
        Check(worksheet_write_string(sheet, row, col, text, textFormat));
      }
      // The width is measured from the UTF-8 text for numbers too.
      Measure(c, text, size);
    }
    ++row;
  }

  // Writes the file; false when that failed.
  bool Close() {
    // After the first Close the book is null, so a later call, or the destructor, does nothing
    // more.
    if (!book) return false;
    FinishSheet();
    const lxw_error closed = workbook_close(book);
    book = nullptr;
    // An earlier error takes precedence over the close's own result, so Error reports the first
    // failure.
    if (status == LXW_NO_ERROR) status = closed;
    return status == LXW_NO_ERROR;
  }

 private:
  void Check(lxw_error error) {
    // Later calls still run, but only the first error is kept.
    if (status == LXW_NO_ERROR) status = error;
  }
  void Measure(size_t column, const char* text, int size) {
    widths[column] = std::max(widths[column], TextWidth(text, size));
  }
  // The column widths follow the longest text of each column (the library has no autofit).
  // Every column shows, also the one the grid hides.
  void FinishSheet() {
    if (!sheet) return;
    for (size_t c = 0; c < columns.size(); ++c) {
      // A longest text of 12 gives a width of 14; one of 200 is capped at 80 and gives 82.
      const double width = std::min(widths[c], kMaxColumnWidth) + 2;
      Check(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width,
                                 nullptr));
    }
    // Clearing the sheet turns a second FinishSheet, as from NewSheet and then Close, into a
    // no-op.
    sheet = nullptr;
  }

  QString title;
  QStringList criteria;
  const std::vector<TReportColumn>& columns;
  QStringList headers;
  lxw_workbook* book = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_format* bold = nullptr;
  lxw_format* criteriaFormat = nullptr;
  lxw_format* textFormat = nullptr;
  lxw_error status = LXW_NO_ERROR;
  std::vector<int> widths;
  int sheetCount = 0;
  lxw_row_t row = 0;
};

}  // namespace

QString TRecordExport::WorkbookFileName(const QString& chosen) {
  return WithSuffix(chosen, QStringLiteral(".xlsx"));
}

QString TRecordExport::TextFileName(const QString& chosen) {
  return WithSuffix(chosen, QStringLiteral(".txt"));
}

void TRecordExport::Start(TRecordReader& reader) {
  written = 0;
  total = reader.CountRows();
  scale = 1;
  while (total / scale > 1000000000) scale *= 10;  // keep the range an int
  progress.SetRange(1, static_cast<int>(std::max<qint64>(1, total / scale)));
  progress.SetPosition(1);
  progress.ProcessMessages();
  // The stop request is checked once before any row is written.
  if (StopRequested && StopRequested()) throw EExportStopped();
}

bool TRecordExport::IsInstallationDatabase(const QString& fileName) {
  // Both sides are resolved, so links and relative names compare by their resolved paths: .sqb and
  // .sqb-journal files directly in the installation's database folder match, and so do the two
  // main files in the installation folder itself.
  const QString target = ResolvedPath(fileName);
  const QDir install(GetAppPath());
  const QString name = QFileInfo(target).fileName();
  const bool databaseFile = name.endsWith(QLatin1String(".sqb"), Qt::CaseInsensitive) ||
                            name.endsWith(QLatin1String(".sqb-journal"), Qt::CaseInsensitive);
  if (databaseFile && QFileInfo(target).absolutePath() ==
                          ResolvedPath(install.filePath(QStringLiteral("database"))))
    return true;
  for (const QString& main :
       {QStringLiteral("Gatewarden.sqb"), QStringLiteral("Gatewarden.sqb-journal")}) {
    if (target == ResolvedPath(install.filePath(main))) return true;
  }
  return false;
}

void TRecordExport::RefuseInstallationDatabase(const QString& fileName) {
  if (IsInstallationDatabase(fileName))
    throw EDatabaseError(QStringLiteral("%1 is a database file of the installation; choose "
                                        "another file.")
                             .arg(QDir::toNativeSeparators(fileName)));
}

void TRecordExport::Advance() {
  ++written;
  // Progress and the stop check happen only on each 1024th row, so a stop takes effect at the next
  // multiple of 1024.
  if (written % kProgressStep == 0) {
    progress.SetPosition(static_cast<int>(written / scale));
    progress.ProcessMessages();
    if (StopRequested && StopRequested()) throw EExportStopped();
  }
}

TExportResult TRecordExport::WriteWorkbook(TRecordReader& reader, const QString& fileName,
                                           const QString& title, const QStringList& criteria,
                                           QString& error) {
  // The count is reset first, so RowsWritten gives 0 after NoData or an early failure.
  written = 0;
  try {
    // The first row is read before anything is created, so no data means no file; the do-while
    // then writes that row first.
    if (!reader.Next()) return TExportResult::NoData;
    Start(reader);
    // Each sheet must hold the title row, the criteria rows and the header row, plus at least one
    // data row.
    const int headingRows = static_cast<int>(criteria.size()) + 2;
    if (sheetRows <= headingRows) throw EDatabaseError(QStringLiteral("Too few rows per sheet."));
    // The check runs before staging, so no file is ever created beside a refused target.
    RefuseInstallationDatabase(fileName);
    TStagedFile staged(fileName);
    TWorkbookWriter book(staged.Name(), title, criteria);
    do {
      if (book.SheetFull(sheetRows)) book.NewSheet();
      // A failed library call stops the writing, and Close then reports the first error.
      if (!book.Ok()) break;
      book.WriteRow(reader);
      Advance();
    } while (reader.Next());
    if (!book.Close()) {
      error = book.Error();
      return TExportResult::Failed;
    }
    // Every earlier return or exception leaves the staged file to its destructor, which removes
    // it.
    staged.Commit();
  } catch (const EExportStopped&) {
    return TExportResult::Stopped;
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
    return TExportResult::Failed;
  }
  // Advance moves progress only every 1024 rows, so the final position is set here.
  progress.SetPosition(static_cast<int>(written / scale));
  return TExportResult::Done;
}

TExportResult TRecordExport::WriteText(TRecordReader& reader, const QString& fileName,
                                       QString& error) {
  written = 0;
  try {
    if (!reader.Next()) return TExportResult::NoData;
    Start(reader);
    RefuseInstallationDatabase(fileName);
    TStagedFile staged(fileName);
    TCsvWriter out;
    if (!out.Open(staged.Name()))
      throw EDatabaseError(QStringLiteral("The file cannot be created: ") + out.ErrorString());
    // The header line is joined with commas and written unquoted, while every data field is
    // quoted.
    out.WritePlainLine(ReportFieldNames().join(QLatin1Char(',')).toUtf8());
    do {
      for (int field = 0; field < kReportFieldCount; ++field) {
        int size = 0;
        const char* text = reader.Utf8(field, size);
        // Fields go by index from 0 up to kReportFieldCount - 1, in the header's order.
        out.WriteField(text, static_cast<size_t>(size), field == 0);
      }
      out.EndRow();
      Advance();
    } while (reader.Next() && out.Ok());
    // Close flushes the stream, so a late write failure such as a full disk shows up here.
    if (!out.Close())
      throw EDatabaseError(QStringLiteral("The file cannot be written: ") + out.ErrorString());
    staged.Commit();
  } catch (const EExportStopped&) {
    return TExportResult::Stopped;
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
    return TExportResult::Failed;
  }
  progress.SetPosition(static_cast<int>(written / scale));
  return TExportResult::Done;
}
