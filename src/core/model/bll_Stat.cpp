/*
 * Builds the access-record report. It finds the monthly database files for a date range, attaches
 * them to the connection, and runs one UNION query over the main IoData table and each month's
 * IoData. The query labels every record with a translated event description. The description rules
 * live in one table, DescriptionLines, which writes the SQL CASE expression and is also walked by
 * Describe for a single record, so the two give the same text. DisplayTimeExpression formats times
 * in SQL, and ParseDisplayTime reads that format back. attachLog is file-wide text holding the
 * attach statements run since the last ResetAttachLog.
 */
#include "model/bll_Stat.h"

#include <QLocale>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <vector>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/bll_Tool.h"
#include "model/bll_IOPort.h"

namespace {

QString attachLog;

QString Literal(const QString& text) {
  return QStringLiteral("'") + QuotedSql(text) + QStringLiteral("'");
}

}  // namespace

// The port texts are loaded for this and released again, unless a screen had them loaded
// already.
void TIODataOperater::AlarmInputTexts(QString& text68, QString& text69) {
  // Remembers whether a screen already had the texts loaded, so only a load made here is released.
  const bool wasLoaded = PortTexts() != nullptr;
  LoadPortTexts();
  // Copies the texts before FreePortTexts, so they are still usable after the release.
  const TPortTexts texts = *PortTexts();
  if (!wasLoaded) FreePortTexts();
  const int at68 = texts.InFuncNumbers.indexOf(QStringLiteral("68"));
  const int at69 = texts.InFuncNumbers.indexOf(QStringLiteral("69"));
  // Both texts are required; the error names the first one that is missing.
  if (at68 < 0 || at69 < 0) {
    throw EDatabaseError(
        QStringLiteral("The language '%1' has no text for input function %2 (table InportFunc).")
            .arg(LanguageCode, at68 < 0 ? QStringLiteral("68") : QStringLiteral("69")));
  }
  text68 = texts.InFuncTexts.value(at68);
  text69 = texts.InFuncTexts.value(at69);
}

void ResetAttachLog() {
  attachLog.clear();
}

QString AttachLog() {
  return attachLog;
}

QStringList TIODataOperater::GetMonthFiles(const QString& beginDate, const QString& endDate) {
  const QDate begin = QDate::fromString(beginDate, QStringLiteral("yyyy-MM-dd"));
  const QDate end = QDate::fromString(endDate, QStringLiteral("yyyy-MM-dd"));
  QStringList files;
  // An unparsable date gives no files, and so does a begin that lies after end.
  if (!begin.isValid() || !end.isValid()) return files;
  const QString folder = GetAppPath() + QStringLiteral("database") + QDir::separator();
  // Steps by whole months from the first of the begin month to the first of the end month
  // inclusive. A range from the 20th of November to the 5th of the next January checks three
  // files, one for each month, and keeps those that exist.
  for (QDate month(begin.year(), begin.month(), 1); month <= QDate(end.year(), end.month(), 1);
       month = month.addMonths(1)) {
    const QString file = folder + month.toString(QStringLiteral("yyyyMM")) + QStringLiteral(".sqb");
    if (QFileInfo::exists(file)) files << file;
  }
  return files;
}

QString TIODataOperater::DisplayTimeExpression(const QString& column) {
  // column = "yyyy-mm-dd HH:MM:SS"; month, day and the 12-hour clock hour without leading zero.
  const QString month = QStringLiteral("(substr(%1,6,2)+0)").arg(column);
  const QString day = QStringLiteral("(substr(%1,9,2)+0)").arg(column);
  const QString year = QStringLiteral("substr(%1,1,4)").arg(column);
  // Converts 0–23 to a 12-hour clock. "13" gives (13+11)%12+1 = 2, "00" gives 12, and "12" gives
  // 12.
  const QString hour = QStringLiteral("((substr(%1,12,2)+11)%12+1)").arg(column);
  // Takes the six characters from position 14, ":MM:SS", so "13:07:09" ends up as "1:07:09 PM".
  const QString minutesSeconds = QStringLiteral("substr(%1,14,6)").arg(column);
  const QString marker =
      QStringLiteral("(case when substr(%1,12,2)>='12' then 'PM' else 'AM' end)").arg(column);
  return QStringLiteral("(%1||'/'||%2||'/'||%3||' '||%4||%5||' '||%6)")
      .arg(month, day, year, hour, minutesSeconds, marker);
}

QDateTime TIODataOperater::ParseDisplayTime(const QString& text) {
  // Reads the text built by DisplayTimeExpression. The C locale makes AM and PM match whatever the
  // interface language. A mismatch gives an invalid QDateTime.
  return QLocale::c().toDateTime(text.trimmed(), QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

bool TIODataOperater::IsRefusedCard(const QString& uid, const QString& description) {
  // Compares translated texts, so the description must come from the same translation, through
  // DescriptionExpression or Describe.
  return !uid.trimmed().isEmpty() &&
         (description == _("Lawless Card") || description == _("Invalid Card"));
}
namespace {

// One line of the description table: the record field a line tests besides the event type.
enum class TTested { Nothing, CardType, WarnType, EventSrc };
struct TDescriptionLine {
  int eventType;
  TTested tested;
  int value;
  // Must state the same test as eventType, tested and value, because Describe uses the fields and
  // DescriptionExpression uses this text.
  const char* condition;  // the same test as the report statement writes it
  QString text;
};

// The description table, first matching line first; "Invalid Card" when none matches.
std::vector<TDescriptionLine> DescriptionLines(const QString& text68, const QString& text69) {
  // Order matters: the CASE expression and Describe both take the first matching line. Card types
  // 7 and 43 both give "Anti-Menace Alarm".
  return {
      {6, TTested::Nothing, 0, "EventType=6", _("Manage Card")},
      {1, TTested::CardType, 0, "EventType=1 and CardType=0 ", _("Valid Card")},
      {1, TTested::CardType, 3, "EventType=1 and CardType=3", _("Valid Card")},
      {1, TTested::CardType, 6, "EventType=1 and CardType=6", _("Lawless Card")},
      {1, TTested::CardType, 44, "EventType=1 and CardType=44", _("Cancel Password")},
      {1, TTested::CardType, 7, "EventType=1 and CardType=7", _("Anti-Menace Alarm")},
      {1, TTested::CardType, 43, "EventType=1 and CardType=43", _("Anti-Menace Alarm")},
      {2, TTested::WarnType, 0, "EventType=2 and WarnType=0", _("Fire Alarm")},
      {2, TTested::WarnType, 2, "EventType=2 and WarnType=2", _("Force Ingress")},
      {2, TTested::WarnType, 5, "EventType=2 and WarnType=5", _("Overtime Alarm")},
      {2, TTested::WarnType, 8, "EventType=2 and WarnType=8", _("Anti-Unclench Alarm")},
      {2, TTested::WarnType, 10, "EventType=2 and WarnType=10", _("Anti-Menace Alarm")},
      {3, TTested::Nothing, 0, "EventType=3", _("Close Door")},
      {4, TTested::EventSrc, 1, "EventType=4 and EventSrc=1", _("Button Open Door")},
      {4, TTested::EventSrc, 2, "EventType=4 and EventSrc=2", _("Urgency Close Door")},
      {4, TTested::EventSrc, 3, "EventType=4 and EventSrc=3", _("Urgency Open Door")},
      {4, TTested::EventSrc, 13, "EventType=4 and EventSrc=13", _("Open Door Sensor")},
      {4, TTested::EventSrc, 14, "EventType=4 and EventSrc=14", _("Close Door Sensor")},
      {4, TTested::CardType, 15, "EventType=4 and CardType=15", _("Public Password")},
      {5, TTested::WarnType, 68, "EventType=5 and WarnType=68", text68},
      {5, TTested::WarnType, 69, "EventType=5 and WarnType=69", text69},
  };
}

}  // namespace

QString TIODataOperater::DescriptionExpression(const QString& text68, const QString& text69) {
  const std::vector<TDescriptionLine> lines = DescriptionLines(text68, text69);
  // The first line opens "Case when" and each later line adds " when". The leading and trailing
  // spaces let SelectPart join the result without a separator.
  QString expression = QStringLiteral(" (Case when ") + QLatin1String(lines.front().condition) +
                       QStringLiteral(" then ") + Literal(lines.front().text) + QLatin1Char(' ');
  for (size_t k = 1; k < lines.size(); ++k) {
    expression += QStringLiteral(" when ") + QLatin1String(lines[k].condition) +
                  QStringLiteral(" then ") + Literal(lines[k].text) + QLatin1Char(' ');
  }
  return expression + QStringLiteral(" else ") + Literal(_("Invalid Card")) +
         QStringLiteral(" end) as CardTypeDesc ");
}

QString TIODataOperater::Describe(int eventType, int cardType, int warnType, int eventSrc,
                                  const QString& text68, const QString& text69) {
  for (const TDescriptionLine& line : DescriptionLines(text68, text69)) {
    if (line.eventType != eventType) continue;
    // A Nothing line compares its own value with itself, so it matches on the event type alone.
    // For event type 4 with card type 15 and event source 0, the EventSrc lines fail and "Public
    // Password" is returned.
    const int field = line.tested == TTested::CardType   ? cardType
                      : line.tested == TTested::WarnType ? warnType
                      : line.tested == TTested::EventSrc ? eventSrc
                                                         : line.value;
    if (field == line.value) return line.text;
  }
  return _("Invalid Card");
}

QString TIODataOperater::SelectPart(const QString& table, const QString& description,
                                    const QString& condition) {
  // In the stored IsIn column, '1' becomes the translated "out" and '0' the translated "in".
  const QString isIn = QStringLiteral("replace(replace(IsIn,'1', ") + Literal(_("out")) +
                       QStringLiteral("), '0', ") + Literal(_("in")) + QStringLiteral(") as  IsIn");
  // condition follows "where 1=1 ", so it must begin with "and" or be empty.
  return QStringLiteral("select IODate, ") + DisplayTimeExpression(QStringLiteral("IODate")) +
         QStringLiteral(" as IODateTime, UID, UCard, UName, UGrpName, DName, DGrpName, ") + isIn +
         QStringLiteral(", CardType, ") + description + QStringLiteral("from ") + table +
         QStringLiteral(" where 1=1 ") + condition + QLatin1Char(' ');
}

int TIODataOperater::QueryRecords(const QString& beginDate, const QString& endDate,
                                  QStringList& attached, TQuery& result, const QString& condition) {
  FMonthFiles.clear();
  ResetAttachLog();
  FMonthFiles = GetMonthFiles(beginDate, endDate);
  // The count of month files beyond kMaxMonthFiles, for the caller to report. Those files are left
  // out of the query.
  const int leftOut = qMax(0, static_cast<int>(FMonthFiles.size()) - kMaxMonthFiles);
  // GetMonthFiles lists months in ascending order, so the earliest months are the ones kept.
  const QStringList used = FMonthFiles.mid(0, kMaxMonthFiles);

  QString text68, text69;
  AlarmInputTexts(text68, text69);
  const QString description = DescriptionExpression(text68, text69);

  // Attach one by one, so that `attached` names exactly what is attached even when one fails.
  QStringList months;
  for (const QString& file : used) {
    // The first six characters of a file name are its yyyyMM, which becomes both the schema name
    // and the key of the union.
    const QString month = QFileInfo(file).fileName().left(6);
    months << month;
    // ResetAttachLog has just cleared the log, so this compares only with the files attached in
    // this call.
    if (attachLog.contains(file)) continue;
    TToolOp::PrepareMonthFile(file);  // a month file left without its table gets it first
    const QString statement = QStringLiteral("attach '") + QuotedSql(file) +
                              QStringLiteral("' as DB") + month + QStringLiteral("; ");
    ExecSQL(statement);
    attachLog += statement;
    const QString name = QStringLiteral("db") + month;
    // Records the attached schema under the lowercase "db" prefix, and only once.
    if (!attached.contains(name)) attached << name;
  }

  FSql = SelectPart(QStringLiteral("IoData"), description, condition);
  for (const QString& month : months) {
    // A plain "union" also drops rows that are identical across tables.
    FSql += QStringLiteral("union ") +
            SelectPart(QStringLiteral("DB") + month + QStringLiteral(".IoData"), description,
                       condition);
  }
  // Orders the whole union by the raw IODate text, not by the formatted IODateTime.
  FSql += QStringLiteral(" order by IODate;");
  OpenQuery(FSql, result);
  return leftOut;
}
