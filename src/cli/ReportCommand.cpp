/*
 * Implements the report command. The constructor registers each option with a predicate on its
 * value text. TakeArguments turns the parsed values into a TReportFilter, the format and the
 * output file, and must run before Run, which reads only those members. Run names the chosen
 * groups, opens a TRecordReader over the date range with the built condition, and hands it to
 * TRecordExport for a workbook or a text file. Ctrl-C reaches the export through Interrupted(),
 * and each TExportResult maps to one exit code.
 */
#include "ReportCommand.h"

#include "Console.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "export/RecordExport.h"
#include "model/RecordReader.h"
#include "model/bll_User.h"
#include "model/bll_door.h"

namespace {

// Only the exact yyyy-MM-dd form is read. Any other form, the empty text, or a day that does not
// exist gives an invalid QDate, and that is how callers detect a bad or missing date.
QDate DateValue(const QString& text) {
  return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// Accepts a whole number of zero or more: "12" and "0" pass, while "-1" and "abc" fail because
// toInt either reports failure or yields a negative id.
bool IsGroupId(const QString& text) {
  bool ok = false;
  const int id = text.toInt(&ok);
  return ok && id >= 0;
}

// The values of --type.
const std::pair<const char*, TRecordType> kTypes[] = {{"card", TRecordType::CardRecords},
                                                      {"other", TRecordType::OtherRecords},
                                                      {"all", TRecordType::AllRecords}};

// Looks the name up in kTypes, one entry after another. On a match the type is written and true
// returned; otherwise type is left untouched and false returned, so a caller that ignores the
// result keeps its previous type.
bool TypeValue(const QString& text, TRecordType& type) {
  for (const auto& [name, value] : kTypes) {
    if (text == QLatin1String(name)) {
      type = value;
      return true;
    }
  }
  return false;
}

// The group names the criteria lines show; false when an id names no group.
bool NameGroups(TReportFilter& filter) {
  // Id 0 stands for the ungrouped users and gets its label first; a listed user group with id 0
  // would overwrite it in the loop below.
  if (filter.UserGroupId == 0) filter.UserGroupText = _("Ungrouped Users");
  // Every group is scanned and the last one with a matching id sets the text. Door groups get no
  // label for id 0, only a name when a door group has that id.
  for (const TUserGrp& group : TUGroupOperater().GetGroups())
    if (group.UGrpId == filter.UserGroupId) filter.UserGroupText = group.UGrpName;
  for (const TDoorGrp& group : TDoorGroupOp().GetGroups())
    if (group.DGrpId == filter.DoorGroupId) filter.DoorGroupText = group.DGrpName;
  // Only positive ids are checked: with user group 5 and no group of id 5, the text stays empty
  // and the run stops here, while id 0 never fails.
  if (filter.UserGroupId > 0 && filter.UserGroupText.isEmpty()) {
    Err(_("report: no user group has the id %1").arg(filter.UserGroupId));
    return false;
  }
  if (filter.DoorGroupId > 0 && filter.DoorGroupText.isEmpty()) {
    Err(_("report: no door group has the id %1").arg(filter.DoorGroupId));
    return false;
  }
  return true;
}

}  // namespace

TReportCommand::TReportCommand()
    : TCommand("report",
               "gatewarden-cli report --from YYYY-MM-DD --to YYYY-MM-DD [--user-group ID] "
               "[--user TEXT]\n"
               "      [--door-group ID] [--door TEXT] [--card N] [--type card|other|all]\n"
               "      --format xlsx|csv --out FILE") {
  // Each option gets a predicate on its value text: dates must read as yyyy-MM-dd, group ids as
  // whole numbers of zero or more, the type and format as one of their names, and the output as
  // any non-empty text. User, door and card accept anything.
  const auto isDate = [](const QString& text) { return DateValue(text).isValid(); };
  const auto any = [](const QString&) { return true; };
  AddValue(QStringLiteral("from"), QStringLiteral("YYYY-MM-DD"), isDate);
  AddValue(QStringLiteral("to"), QStringLiteral("YYYY-MM-DD"), isDate);
  AddValue(QStringLiteral("user-group"), QStringLiteral("ID"), IsGroupId);
  AddValue(QStringLiteral("user"), QStringLiteral("TEXT"), any);
  AddValue(QStringLiteral("door-group"), QStringLiteral("ID"), IsGroupId);
  AddValue(QStringLiteral("door"), QStringLiteral("TEXT"), any);
  AddValue(QStringLiteral("card"), QStringLiteral("N"), any);
  // The parsed type is thrown away; the lambda only tells whether the name is one of card, other
  // or all.
  AddValue(QStringLiteral("type"), QStringLiteral("TYPE"), [](const QString& text) {
    TRecordType type;
    return TypeValue(text, type);
  });
  AddValue(QStringLiteral("format"), QStringLiteral("FORMAT"), [](const QString& text) {
    return text == QLatin1String("xlsx") || text == QLatin1String("csv");
  });
  AddValue(QStringLiteral("out"), QStringLiteral("FILE"),
           [](const QString& text) { return !text.isEmpty(); });
  // Messages are pointed at standard error.
  messageStream = stderr;
}

QString TReportCommand::HelpBody() const {
  return _("Exports the collected event records of the days from --from to --to (both included) "
           "as the record report does: to a workbook (--format xlsx) or to a text file of quoted "
           "values (--format csv), written to FILE as named. The filters are those of the "
           "report: the user group and door group by id (0: the ungrouped users or doors), part "
           "of the user or door name, the exact card number, and the record type (card records "
           "are types 1 and 6).") +
         QStringLiteral("\n\n") +
         _("Progress goes to standard error. Exit code 0 when the file was written; 1 when no "
           "record matched (no file is written) or the export failed; 2 when the installation "
           "cannot be used or a group id is unknown; 64 for wrong arguments; 130 after Ctrl-C, "
           "which stops the export and removes its file.") +
         QLatin1Char('\n');
}

QString TReportCommand::BadArgument(const QString& argument) const {
  return _("report: unknown or incomplete argument '%1'").arg(argument);
}

int TReportCommand::TakeArguments(const QCommandLineParser& parser) {
  const auto value = [&parser](const char* option) { return parser.value(QLatin1String(option)); };
  const auto isSet = [&parser](const char* option) { return parser.isSet(QLatin1String(option)); };
  // An option that was not given yields an empty value, which DateValue turns into an invalid
  // date, so a missing --from or --to is caught by the check below rather than here.
  filter.Begin = DateValue(value("from"));
  filter.End = DateValue(value("to"));
  // The group ids are written only when given, so otherwise the filter keeps its own defaults;
  // toInt cannot fail here once the value has passed IsGroupId.
  if (isSet("user-group")) filter.UserGroupId = value("user-group").toInt();
  if (isSet("door-group")) filter.DoorGroupId = value("door-group").toInt();
  filter.UserName = value("user");
  filter.DoorName = value("door");
  filter.CardNo = value("card");
  // The return of TypeValue is ignored because only names from kTypes get this far.
  if (isSet("type")) TypeValue(value("type"), filter.Type);
  // Any format other than xlsx selects the text file, including the empty value of a missing
  // --format; the isSet check below is what rejects a missing format.
  workbook = value("format") == QLatin1String("xlsx");
  // The tool works in the installation folder; the file is named from where it was started.
  if (isSet("out")) out = FromStartDir(value("out"));
  // out stays empty when --out was not given, so this one test covers both a missing and an empty
  // output name.
  if (!filter.Begin.isValid() || !filter.End.isValid() || !isSet("format") || out.isEmpty())
    return UsageError(_("report: --from, --to, --format and --out are needed"), Help());
  // Equal dates pass and report a single day; only an end before the begin is refused.
  if (filter.End < filter.Begin)
    return UsageError(_("The begin Date greater than  the end date."), Help());
  return kOk;
}

QString TReportCommand::StopNote() const {
  return _("Stopping the export (Ctrl-C again ends at once).");
}

int TReportCommand::Run() {
  // The filter is trimmed before the group lookup, so the group texts and the condition are both
  // built from the trimmed values.
  TrimReportFilter(filter);
  // An unknown group id ends the run with exit code 2, after NameGroups has printed which id it
  // was.
  if (!NameGroups(filter)) return kPortOrSetup;
  const TReportCondition condition = BuildReportCondition(filter);
  TRecordReader reader;
  // Month slicing is switched off for this reader. Open may throw, and any std::exception becomes
  // a search error with exit code 1.
  reader.sliceMonths = false;
  try {
    reader.Open(FormatDate(filter.Begin), FormatDate(filter.End), condition.Condition);
  } catch (const std::exception& e) {
    Err(_("Search Error.") + QLatin1Char('\n') + QString::fromUtf8(e.what()));
    return kFailed;
  }
  ConsoleHost host;
  TRecordExport exporter(host);
  // The exporter polls this while it writes; after Ctrl-C it stops and answers Stopped.
  exporter.StopRequested = [] { return Interrupted(); };
  QString error;
  const TExportResult result =
      workbook
          ? exporter.WriteWorkbook(reader, out, _("IO Records EXPORT"), condition.Criteria, error)
          : exporter.WriteText(reader, out, error);
  // Done reports the number of rows written. NoData writes no file and still gives exit code 1,
  // and Stopped gives 130. Failed and any other result fall through to the export error with the
  // text the exporter left in error.
  switch (result) {
    case TExportResult::Done:
      Err(_("Export Success.") + QLatin1Char(' ') + _("%1 records").arg(exporter.RowsWritten()));
      return kOk;
    case TExportResult::NoData:
      Err(_("No Data."));
      return kFailed;
    case TExportResult::Stopped:
      Err(_("The export was stopped; no file is left."));
      return kInterrupted;
    case TExportResult::Failed:
      break;
  }
  Err(_("Export Error.") + QLatin1Char('\n') + error);
  return kFailed;
}
