/*
 * A Qt table model that shows a TRecordReader's rows lazily without keeping them all in memory.
 * SetReader opens a temporary spool file and shows the first block. fetchMore reveals further
 * blocks, reading from the reader when fewer than a block's rows are spooled ahead. A
 * zero-interval timer calls ReadAheadStep to drain the reader into the spool until it ends or
 * fails. Each block is written with QDataStream at an offset kept in blockStarts; Block reads it
 * back on demand and keeps the most recently used blocks in a small cache. `rows` counts shown
 * rows and `spooled` counts stored rows, and rows never exceeds spooled.
 */
#include "model/RecordModel.h"

#include <QDataStream>

#include "base/Translation.h"
#include "data/db_Exec.h"

TRecordModel::TRecordModel(QObject* parent)
    : QAbstractTableModel(parent), readAhead(new QTimer(this)) {
  // An interval of 0 fires as soon as the event loop has no other events, so the read-ahead runs
  // between user interactions.
  readAhead->setInterval(0);
  connect(readAhead, &QTimer::timeout, this, &TRecordModel::ReadAheadStep);
}

TRecordModel::~TRecordModel() = default;

void TRecordModel::Reset() {
  // The timer is stopped before the reader is released so that no read-ahead step runs without its
  // reader. Callers wrap this in beginResetModel/endResetModel.
  readAhead->stop();
  reader.reset();
  spool.reset();
  blockStarts.clear();
  cache.clear();
  rows = 0;
  spooled = 0;
}

void TRecordModel::Clear() {
  beginResetModel();
  Reset();
  endResetModel();
}

void TRecordModel::SetReader(std::unique_ptr<TRecordReader> newReader) {
  beginResetModel();
  Reset();
  reader = std::move(newReader);
  spool = std::make_unique<QTemporaryFile>();
  // When the spool cannot open, the reader is dropped and the model is left empty before
  // ReadFailed is emitted.
  if (!spool->open()) {
    reader.reset();
    endResetModel();
    emit ReadFailed(QStringLiteral("No temporary file for the rows: ") + spool->errorString());
    return;
  }
  endResetModel();
  // Runs after endResetModel so that the first block arrives as an ordinary row insertion. The
  // timer starts only when the reader survived that first read.
  fetchMore(QModelIndex());
  if (reader) readAhead->start();
}

bool TRecordModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && (reader != nullptr || rows < spooled);
}

void TRecordModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  // Example: with 300 rows spooled and 256 shown, only 44 are ahead, so one more block is read
  // first. Once the reader has ended, the last 44 are shown as they are.
  if (spooled - rows < kBlockRows && reader) ReadBlocks(1);
  const int shown = std::min(kBlockRows, spooled - rows);
  if (shown <= 0) return;
  beginInsertRows(QModelIndex(), rows, rows + shown - 1);
  rows += shown;
  endInsertRows();
}

void TRecordModel::ReadAheadStep() {
  // Reads 8 blocks of 256, at most 2048 rows, per turn of the event loop.
  ReadBlocks(kReadAheadBlocks);
  if (!reader) readAhead->stop();  // the end, or a failure
}

void TRecordModel::Fail(const QString& message) {
  reader.reset();
  readAhead->stop();
  emit ReadFailed(message);
}

void TRecordModel::ReadBlocks(int blocks) {
  const std::vector<TReportColumn>& columns = ReportGridColumns();
  // Each block takes up to kBlockRows rows, with fields in ReportGridColumns order. An exception
  // is caught so that the rows read before it are still stored before Fail runs.
  for (int b = 0; b < blocks && reader; ++b) {
    TBlock block;
    block.reserve(kBlockRows);
    QString failure;
    try {
      while (static_cast<int>(block.size()) < kBlockRows && reader->Next()) {
        QStringList row;
        row.reserve(static_cast<int>(columns.size()));
        for (const TReportColumn& column : columns) row << reader->Value(column.Field);
        block.push_back(std::move(row));
      }
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
    }
    // A short block is the end (or a failure): the reader lets its month file go.
    if (static_cast<int>(block.size()) < kBlockRows) reader.reset();
    if (!block.empty()) {
      // Block's reads move the file position, so each write first returns to the end of the file.
      spool->seek(spool->size());
      blockStarts.push_back(spool->pos());
      QDataStream out(spool.get());
      for (const QStringList& row : block)
        for (const QString& field : row) out << field.toUtf8();  // half the size of UTF-16
      if (out.status() != QDataStream::Ok) {
        // Rows that could not be kept are not shown: read back, they would be empty.
        blockStarts.pop_back();
        Fail(QStringLiteral("The rows cannot be kept: ") + spool->errorString());
        return;
      }
      spooled += static_cast<int>(block.size());
      // The block just read is the one most likely to be shown next, so it enters the cache at the
      // front.
      cache.emplace_front(static_cast<int>(blockStarts.size()) - 1, std::move(block));
      if (cache.size() > kCachedBlocks) cache.pop_back();
    }
    if (!failure.isEmpty()) Fail(failure);  // ends the loop: the reader is gone
  }
}

// On a hit, the entry is spliced to the front of the mutable list, which a const method may
// reorder. On a miss, the block is read back from the spool: example, with 600 rows spooled, block
// 2 holds min(256, 600 - 512) = 88 rows. The returned reference is used at once by Text, before a
// later call could evict it.
const TRecordModel::TBlock& TRecordModel::Block(int block) const {
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->first == block) {
      cache.splice(cache.begin(), cache, it);
      return cache.front().second;
    }
  }
  TBlock rowsOfBlock;
  const int count = std::min(kBlockRows, spooled - block * kBlockRows);
  spool->seek(blockStarts[static_cast<size_t>(block)]);
  QDataStream in(spool.get());
  rowsOfBlock.resize(static_cast<size_t>(count));
  const int fields = columnCount();
  QByteArray field;
  // Fields are read back in the order ReadBlocks wrote them, with columnCount fields per row.
  for (QStringList& row : rowsOfBlock) {
    row.reserve(fields);
    for (int f = 0; f < fields; ++f) {
      in >> field;
      row << QString::fromUtf8(field);
    }
  }
  cache.emplace_front(block, std::move(rowsOfBlock));
  if (cache.size() > kCachedBlocks) cache.pop_back();
  return cache.front().second;
}

QString TRecordModel::Text(int row, int column) const {
  if (row < 0 || row >= rows) return QString();
  // Row 600 is block 2, index 88; QStringList::value gives an empty string for a column out of
  // range.
  return Block(row / kBlockRows)[static_cast<size_t>(row % kBlockRows)].value(column);
}

int TRecordModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows;
}

int TRecordModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ReportGridColumns().size());
}

QVariant TRecordModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return QVariant();
  return Text(index.row(), index.column());
}

QVariant TRecordModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QVariant();
  // Row headers count from 1.
  if (orientation == Qt::Vertical) return section + 1;
  const std::vector<TReportColumn>& columns = ReportGridColumns();
  if (section < 0 || section >= static_cast<int>(columns.size())) return QVariant();
  return _(columns[static_cast<size_t>(section)].Title);
}
