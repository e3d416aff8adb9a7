#include "export/CsvWriter.h"

#include <csv.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

TCsvWriter::~TCsvWriter() {
  Close();
}

bool TCsvWriter::Open(const QString& name) {
  Close();
  fileName = QDir::toNativeSeparators(name);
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

void TCsvWriter::WriteRow(const QStringList& cells) {
  if (!stream) return;
  for (int i = 0; i < cells.size(); ++i) {
    if (i > 0 && std::fputc(',', stream) == EOF) failed = true;
    const QByteArray text = cells[i].toUtf8();
    if (csv_fwrite(stream, text.constData(), static_cast<size_t>(text.size())) != 0) failed = true;
  }
  if (std::fputs("\r\n", stream) == EOF) failed = true;
}

bool TCsvWriter::Close() {
  if (!stream) return !failed;
  if (std::fflush(stream) != 0 || std::ferror(stream)) failed = true;
  if (owned && std::fclose(stream) != 0) failed = true;
  stream = nullptr;
  owned = false;
  if (failed && error.isEmpty())
    error = (fileName.isEmpty() ? QStringLiteral("CSV") : fileName) + QStringLiteral(": ") +
            QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
  return !failed;
}
