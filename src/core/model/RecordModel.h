// The record report's grid model: the grid's columns of a TRecordReader's rows, read a block at
// a time as the view scrolls (canFetchMore/fetchMore, as QSqlQueryModel does). Unlike
// QSqlQueryModel, which keeps every row it has fetched, the rows read so far go to a temporary
// file and only a few blocks stay in memory, so scrolling through a million rows costs little
// memory. rowCount() counts the rows fetched so far.
//
// Between fetches the rest of the result is read ahead into that file in small steps of the
// event loop, so that the reader's month file is not kept locked while the grid waits for a
// scroll: an open read would make the collection's writes into that month fail.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QTemporaryFile>
#include <QTimer>
#include <list>
#include <memory>
#include <vector>

#include "model/RecordReader.h"

class TRecordModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kBlockRows = 256;
  static constexpr int kCachedBlocks = 16;
  static constexpr int kReadAheadBlocks = 8;  // per step of the event loop

  explicit TRecordModel(QObject* parent = nullptr);
  ~TRecordModel() override;

  // Shows the rows of `reader` (open, before its first row) and reads the first block.
  void SetReader(std::unique_ptr<TRecordReader> reader);
  // No rows; closes the reader (and so detaches its month files).
  void Clear();
  bool AllFetched() const { return !reader && rows == spooled; }
  // Every row of the result is read (into the file): the month files are free again.
  bool ReadingDone() const { return !reader; }

  // The text of a grid column (ReportGridColumns' order) of a fetched row.
  QString Text(int row, int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 signals:
  // Reading further rows failed; the rows fetched so far stay.
  void ReadFailed(const QString& message);

 private:
  using TBlock = std::vector<QStringList>;
  const TBlock& Block(int block) const;
  void Reset();
  // Reads up to `blocks` further blocks of the reader into the file; a failure ends the reader.
  void ReadBlocks(int blocks);
  void ReadAheadStep();
  void Fail(const QString& message);

  std::unique_ptr<TRecordReader> reader;
  std::unique_ptr<QTemporaryFile> spool;
  std::vector<qint64> blockStarts;  // spool offset of each block
  int rows = 0;                     // shown
  int spooled = 0;                  // read into the file
  QTimer* readAhead;
  mutable std::list<std::pair<int, TBlock>> cache;  // most recently used first
};
