/*
 * Turns a report filter into the SQL clauses and the criteria lines of the report. Each active
 * filter goes through the one `add` lambda, which appends a " and ..." clause to Condition and a
 * "[caption: value] " line to Criteria, so the two stay in step and in the same order. Both date
 * bounds are always added; the group, name, card and record-type filters are added only when set.
 */
#include "model/ReportCondition.h"

#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/db_Exec.h"

void TrimReportFilter(TReportFilter& filter) {
  filter.UserName = filter.UserName.trimmed();
  filter.DoorName = filter.DoorName.trimmed();
  filter.CardNo = filter.CardNo.trimmed();
}

TReportCondition BuildReportCondition(const TReportFilter& filter) {
  TReportCondition out;
  auto add = [&out](const QString& clause, const QString& caption, const QString& value) {
    out.Condition += clause;
    out.Criteria << QStringLiteral("[") + caption + QStringLiteral(": ") + value +
                        QStringLiteral("] ");
  };
  const QString begin = FormatDate(filter.Begin);
  add(QStringLiteral(" and IODate>='") + begin + QStringLiteral("' "), _("Begin Date"), begin);
  // End is inclusive, but the clause compares against the day after it, so rows with a time on the
  // last day still match. For example, End 2009-09-30 gives IODate<'2009-10-01', so '2009-09-30
  // 18:00' passes, while the criteria line shows 2009-09-30.
  add(QStringLiteral(" and IODate<'") + FormatDate(filter.End.addDays(1)) + QStringLiteral("' "),
      _("End Date"), FormatDate(filter.End));
  // Any id from 0 up filters, so 0 selects the built-in group of ungrouped users. The id is a
  // number and needs no quotes.
  if (filter.UserGroupId >= 0) {
    add(QStringLiteral(" and UGrpId=") + QString::number(filter.UserGroupId), _("User Group"),
        filter.UserGroupText);
  }
  if (!filter.UserName.isEmpty()) {
    // The '%' on both sides matches the typed text anywhere in the name, as the filter's "part of
    // the name" requires.
    add(QStringLiteral(" and UName like '%") + QuotedSql(filter.UserName) + QStringLiteral("%' "),
        _("User Name"), filter.UserName);
  }
  if (filter.DoorGroupId >= 0) {
    add(QStringLiteral(" and DGrpId=") + QString::number(filter.DoorGroupId), _("Door Group"),
        filter.DoorGroupText);
  }
  if (!filter.DoorName.isEmpty()) {
    add(QStringLiteral(" and DName like '%") + QuotedSql(filter.DoorName) + QStringLiteral("%' "),
        _("Door Name"), filter.DoorName);
  }
  if (!filter.CardNo.isEmpty()) {
    add(QStringLiteral(" and UCard = '") + QuotedSql(filter.CardNo) + QStringLiteral("' "),
        _("Card Number"), filter.CardNo);
  }
  // AllRecords adds neither a clause nor a criteria line. Card records are event types 1 and 6;
  // other records are every type but those two.
  switch (filter.Type) {
    case TRecordType::CardRecords:
      add(QStringLiteral(" and (EventType=1  or EventType = 6) "), _("Record Type"),
          _("Card Record"));
      break;
    case TRecordType::OtherRecords:
      add(QStringLiteral(" and (EventType<>1  and EventType <> 6) "), _("Record Type"),
          _("Other Record"));
      break;
    case TRecordType::AllRecords:
      break;
  }
  return out;
}
