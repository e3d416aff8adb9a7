// The record report's filters and what they make: the condition appended to every part of the
// report statement, and one criteria line per filter (the headings of a spreadsheet export).
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

enum class TRecordType { CardRecords, OtherRecords, AllRecords };

struct TReportFilter {
  QDate Begin;
  QDate End;  // inclusive
  // -1: any group. 0 is the built-in group of ungrouped users or doors.
  int UserGroupId = -1;
  QString UserGroupText;
  QString UserName;  // part of the name; empty: any
  int DoorGroupId = -1;
  QString DoorGroupText;
  QString DoorName;  // part of the name; empty: any
  QString CardNo;    // the exact card number; empty: any
  TRecordType Type = TRecordType::AllRecords;
};

struct TReportCondition {
  QString Condition;     // clauses, each " and ...", for after "where 1=1 "
  QStringList Criteria;  // "[Begin Date: 2009-09-01] ", ...
};

// Trims the name and card texts of `filter` (the window writes them back into its boxes).
void TrimReportFilter(TReportFilter& filter);
// Builds the condition and the criteria lines of a trimmed filter. Texts typed by the operator
// are written between quotes with every "'" doubled.
TReportCondition BuildReportCondition(const TReportFilter& filter);
