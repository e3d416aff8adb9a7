/*
 * Writes event records straight into the month files for the report tests and reads a report's
 * rows back as text. Store groups the records by the "yyyy-MM" prefix of their time and, inside an
 * open snapshot of the archive, attaches each month's schema in turn and inserts its rows in one
 * transaction. ManyRecords builds a minute-by-minute series to pass to Store. ReaderRows drains a
 * TRecordReader over a range into one "|"-joined line per row.
 */
#include "ReportFixture.h"

#include <QDateTime>
#include <map>

#include "data/bll_Tool.h"
#include "data/db_Exec.h"
#include "model/RecordReader.h"

void ReportFixture::Store(const std::vector<TStoredRecord>& records) {
  std::map<QString, std::vector<const TStoredRecord*>> byMonth;
  // left(7) keeps the month, e.g. "2009-09-05 08:00:00" gives "2009-09". The std::map sorts its
  // keys, so months are written in calendar order. The stored pointers stay valid because the
  // vector is not changed during the call.
  for (const TStoredRecord& r : records) byMonth[r.time.left(7)].push_back(&r);
  TToolOp archive;
  archive.OpenSnapshot();
  for (const auto& [month, rows] : byMonth) {
    // Appending "-01" makes the key a full date, which the schema name is derived from.
    const QString schema = TToolOp::MonthSchema(QDate::fromString(month + "-01", "yyyy-MM-dd"));
    archive.AttachMonth(schema);
    BeginTrans();
    for (const TStoredRecord* r : rows) {
      // Texts pass through QuotedSql and numbers are inserted bare. Every row gets UKey '1', Did 5
      // and PassType 0.
      ExecSQL(QString("insert into %1.IoData(UKey,UID,UName,UCard,UGrpId,UGrpName,Did,DName,"
                      "DGrpId,DGrpname,IoDate,Isin,CardType,PassType,WarnType,EventSrc,EventType) "
                      "values('1','%2','%3','%4',%5,'%6',5,'%7',%8,'%9',")
                  .arg(schema, QuotedSql(r->uid), QuotedSql(r->name), QuotedSql(r->card))
                  .arg(r->userGroup)
                  .arg(QuotedSql(r->userGroupName), QuotedSql(r->door))
                  .arg(r->doorGroup)
                  .arg(QuotedSql(r->doorGroupName)) +
              QString("'%1',%2,%3,0,%4,%5,%6)")
                  .arg(r->time)
                  .arg(r->isIn)
                  .arg(r->cardType)
                  .arg(r->warnType)
                  .arg(r->source)
                  .arg(r->type));
    }
    CommitTrans();
  }
  archive.CloseSnapshot();
}

std::vector<TStoredRecord> ReportFixture::ManyRecords(const QString& month, int count) {
  std::vector<TStoredRecord> records;
  const QDateTime first = QDateTime::fromString(month + "-01 00:00:00", "yyyy-MM-dd HH:mm:ss");
  for (int i = 0; i < count; ++i) {
    TStoredRecord r;
    // Record i falls i minutes after midnight of the first day, e.g. i = 61 gives "-01 01:01:00".
    r.time = first.addSecs(60 * i).toString("yyyy-MM-dd HH:mm:ss");
    r.type = 1 + i % 6;
    // The uid cycles through 0..99, padded to four digits, e.g. 7 gives "0007".
    r.uid = QString("%1").arg(i % 100, 4, 10, QChar('0'));
    r.isIn = i % 2;
    records.push_back(r);
  }
  return records;
}

QStringList ReportFixture::ReaderRows(const QString& begin, const QString& end,
                                      const QString& condition, bool sliced) {
  TRecordReader reader;
  reader.sliceMonths = sliced;
  reader.Open(begin, end, condition);
  QStringList rows;
  while (reader.Next()) {
    QStringList fields;
    for (int f = 0; f < kReportFieldCount; ++f) fields << reader.Value(f);
    rows << fields.join('|');
  }
  return rows;
}
