// Month files of event records for the report tests, written directly (many rows, one
// transaction each month), and a reader of a report's rows.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "support/TestInstall.h"

struct TStoredRecord {
  QString time;  // "yyyy-mm-dd HH:MM:SS"
  int type = 1;
  int cardType = 0;
  QString uid = "0042";
  QString card = "12345678";
  QString name = "O'Neil";
  int userGroup = 1;
  QString userGroupName = "Staff";
  int isIn = 0;
  QString door = "Front";
  int doorGroup = 2;
  QString doorGroupName = "Ground floor";
  int warnType = 0;
  int source = 0;
};

class ReportFixture : public FreshInstall {
 protected:
  // Stores the records in the files of their months (made from the template when missing).
  static void Store(const std::vector<TStoredRecord>& records);
  // `count` records of `month` ("yyyy-MM"), one a minute from the first day, types mixed.
  static std::vector<TStoredRecord> ManyRecords(const QString& month, int count);
  // Every row of a report over the range, all fields joined by "|".
  static QStringList ReaderRows(const QString& begin, const QString& end,
                                const QString& condition = QString(), bool sliced = true);
};
