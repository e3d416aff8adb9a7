#include "export/CsvReader.h"

#include <csv.h>

#include <QFile>
#include <QStringDecoder>

#include "base/Translation.h"

namespace {

// The text as UTF-8 without a byte order mark; false when it is neither UTF-8 nor UTF-16.
bool ToUtf8(const QByteArray& bytes, QByteArray& utf8) {
  auto decode = [&](QStringConverter::Encoding encoding, qsizetype skip) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes).sliced(skip));
    if (decoder.hasError()) return false;
    utf8 = text.toUtf8();
    return true;
  };
  if (bytes.startsWith("\xEF\xBB\xBF")) return decode(QStringConverter::Utf8, 3);
  if (bytes.startsWith("\xFF\xFE")) return decode(QStringConverter::Utf16LE, 2);
  if (bytes.startsWith("\xFE\xFF")) return decode(QStringConverter::Utf16BE, 2);
  // UTF-16 without a mark: the header's ASCII letters leave every other byte zero.
  if (bytes.size() >= 4 && bytes.size() % 2 == 0) {
    if (bytes[0] != 0 && bytes[1] == 0 && bytes[3] == 0)
      return decode(QStringConverter::Utf16LE, 0);
    if (bytes[0] == 0 && bytes[2] == 0 && bytes[1] != 0)
      return decode(QStringConverter::Utf16BE, 0);
  }
  return decode(QStringConverter::Utf8, 0);
}

// The delimiter the first line uses most; a comma when it uses none.
char FindDelimiter(const QByteArray& text) {
  const QByteArray header = text.left(text.indexOf('\n'));
  char best = ',';
  int bestCount = 0;
  for (char candidate : {'\t', ';', ','}) {
    const int count = static_cast<int>(header.count(candidate));
    if (count > bestCount) {
      best = candidate;
      bestCount = count;
    }
  }
  return best;
}

// Collects libcsv's fields and records, with the line each record starts on.
struct TCollector {
  TCsvTable* table = nullptr;
  QStringList cells;
  int recordLine = 0;
  bool betweenRecords = true;
};

void OnField(void* data, size_t size, void* context) {
  auto* collector = static_cast<TCollector*>(context);
  collector->cells << QString::fromUtf8(static_cast<const char*>(data),
                                        static_cast<qsizetype>(size));
}

void OnRecordEnd(int, void* context) {
  auto* collector = static_cast<TCollector*>(context);
  collector->betweenRecords = true;
  QStringList cells;
  cells.swap(collector->cells);
  // A line of blanks is no record.
  bool blank = true;
  for (const QString& cell : cells) blank = blank && cell.trimmed().isEmpty();
  if (!blank) collector->table->Records.push_back(TCsvRecord{collector->recordLine, cells});
}

bool Blank(const QByteArray& line) {
  return line.trimmed().isEmpty();
}

}  // namespace

TCsvTable ReadCsvBytes(const QByteArray& bytes) {
  TCsvTable table;
  QByteArray text;
  if (!ToUtf8(bytes, text)) {
    table.Error = _("The file is neither UTF-8 nor UTF-16 text.");
    return table;
  }
  table.Delimiter = FindDelimiter(text);
  csv_parser parser;
  csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
  csv_set_delim(&parser, static_cast<unsigned char>(table.Delimiter));
  TCollector collector;
  collector.table = &table;
  // Fed line by line, so that each record knows the line it starts on: a line that begins
  // while no record is open starts one (a quoted line break continues the open record).
  int line = 0;
  for (qsizetype start = 0; start < text.size();) {
    qsizetype end = text.indexOf('\n', start);
    end = end < 0 ? text.size() : end + 1;
    const QByteArray piece = text.mid(start, end - start);
    ++line;
    if (collector.betweenRecords && !Blank(piece)) {
      collector.recordLine = line;
      collector.betweenRecords = false;
    }
    if (csv_parse(&parser, piece.constData(), static_cast<size_t>(piece.size()), OnField,
                  OnRecordEnd, &collector) != static_cast<size_t>(piece.size())) {
      table.Error =
          _("Line %1: a quote in a field is not where the CSV format allows it.").arg(line);
      break;
    }
    start = end;
  }
  if (table.Error.isEmpty() && csv_fini(&parser, OnField, OnRecordEnd, &collector) != CSV_SUCCESS) {
    table.Error = _("Line %1: a quoted field is not closed.").arg(collector.recordLine);
  }
  csv_free(&parser);
  if (!table.Error.isEmpty()) table.Records.clear();
  return table;
}

TCsvTable ReadCsvFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    TCsvTable table;
    table.Error = _("The file cannot be read: %1").arg(file.errorString());
    return table;
  }
  return ReadCsvBytes(file.readAll());
}
