/*
 * Writes UTF-8 rows to a C stdio stream that the writer either opened itself or was handed. A
 * failed write only sets a sticky flag and later writes still run, so a caller can write
 * everything and learn the outcome once from Close, which also builds the error text.
 */
#include "export/CsvWriter.h"

#include <csv.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

// The destructor's Close result is lost, so a caller that needs to know about failures calls Close
// itself first.
TCsvWriter::~TCsvWriter() {
  Close();
}

bool TCsvWriter::Open(const QString& name) {
  Close();
  fileName = QDir::toNativeSeparators(name);
  // The name goes through the file system's encoding, and "wb" keeps the CR LF row ends from being
  // translated on text-mode platforms.
  stream = std::fopen(QFile::encodeName(name).constData(), "wb");
  if (!stream) {
    error = fileName + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  owned = true;
  failed = false;
  error.clear();
  return true;
}

void TCsvWriter::Attach(FILE* s) {
  Close();
  stream = s;
  owned = false;
  failed = false;
  error.clear();
}

void TCsvWriter::WriteByteOrderMark() {
  if (stream && std::fputs("\xEF\xBB\xBF", stream) == EOF) failed = true;
}

void TCsvWriter::WriteRow(const QStringList& cells) {
  for (int i = 0; i < cells.size(); ++i) {
    const QByteArray text = cells[i].toUtf8();
    WriteField(text.constData(), static_cast<size_t>(text.size()), i == 0);
  }
  EndRow();
}

void TCsvWriter::WriteField(const char* text, size_t size, bool first) {
  if (!stream) return;
  // The separator is always a literal comma.
  if (!first && std::fputc(',', stream) == EOF) failed = true;
  // csv_write quotes the field and doubles its quotes: at most two bytes a byte, two quotes.
  buffer.resize(size * 2 + 2);
  // csv_write returns the bytes it produced: the 3-byte field a"b becomes "a""b", 6 bytes, in a
  // buffer of 8.
  const size_t length = csv_write(buffer.data(), buffer.size(), text, size);
  if (std::fwrite(buffer.data(), 1, length, stream) != length) failed = true;
}

void TCsvWriter::EndRow() {
  if (stream && std::fputs("\r\n", stream) == EOF) failed = true;
}

void TCsvWriter::WritePlainLine(const QByteArray& line) {
  if (!stream) return;
  if (std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stream) !=
      static_cast<size_t>(line.size()))
    failed = true;
  EndRow();
}

bool TCsvWriter::Close() {
  // With no stream left, the earlier state is reported, so a second Close answers like the first.
  if (!stream) return !failed;
  if (std::fflush(stream) != 0 || std::ferror(stream)) failed = true;
  if (owned && std::fclose(stream) != 0) failed = true;
  stream = nullptr;
  owned = false;
  // When errno holds no code, EIO's message is used.
  if (failed && error.isEmpty())
    error = (fileName.isEmpty() ? QStringLiteral("CSV") : fileName) + QStringLiteral(": ") +
            QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
  return !failed;
}
