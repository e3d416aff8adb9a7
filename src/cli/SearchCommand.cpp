/*
 * Implements the search command. The constructor registers --device and a --what option checked
 * against the search page names, and TakeArguments keeps the device number and the page. Run
 * prepares a TCommSearchEngine for that device, prints the page's header, and lets the engine feed
 * each record to PrintedRows, which prints it at once. HelpBody lists every page with its
 * translated columns, so the help follows SearchColumns. Run brackets the engine work with
 * LoadPortTexts and FreePortTexts and maps each TSearchResult to an exit code.
 */
#include "SearchCommand.h"

#include "Console.h"
#include "base/Translation.h"
#include "model/bll_IOPort.h"

namespace {

// Rows of a read-back, printed as they come.
class PrintedRows : public ISearchRows {
 public:
  // Nothing is kept, so Clear has nothing to undo; rows already printed stay on standard output.
  void Clear() override {}
  void AddRow(const QStringList& cells) override { Out(TabLine(cells)); }
};

}  // namespace

TSearchCommand::TSearchCommand()
    : TCommand("search",
               "gatewarden-cli search --device N --what "
               "zones|weeks|holidays|groups|inports|outports") {
  AddDeviceOption();
  AddValue(QStringLiteral("what"), QStringLiteral("PAGE"), [](const QString& name) {
    TSearchPage page;
    return SearchPageFromName(name, page);
  });
  TalkToControllers();
  messageStream = stderr;  // standard output carries the records only
}

QString TSearchCommand::HelpBody() const {
  QString columns;
  // Builds one help line per page, from page 0 up to kSearchPageCount, each naming the page and
  // its columns joined by commas.
  for (int page = 0; page < kSearchPageCount; ++page) {
    QStringList names;
    for (const QString& column : SearchColumns(static_cast<TSearchPage>(page))) names << _(column);
    columns +=
        QStringLiteral("  %1: %2\n")
            .arg(SearchPageName(static_cast<TSearchPage>(page)), names.join(QStringLiteral(", ")));
  }
  return _("Reads back what the controller with device number N holds and prints a header line, "
           "then one tab-separated line per record. Writes nothing. Messages go to standard "
           "error.") +
         QStringLiteral("\n\n") + columns + QLatin1Char('\n') +
         _("Exit code 0 when everything was read; 1 when the door is off-line, the read failed "
           "or the controller stopped answering; 2 when the serial port cannot be opened; 64 "
           "for wrong arguments; 130 after Ctrl-C.") +
         QLatin1Char('\n');
}

QString TSearchCommand::BadArgument(const QString& argument) const {
  return _("search: unknown or incomplete argument '%1'").arg(argument);
}

int TSearchCommand::TakeArguments(const QCommandLineParser& parser) {
  const QString what = QStringLiteral("what");
  // Both options must be present; the predicate given with --what only checks a value once one is
  // given.
  if (!parser.isSet(QStringLiteral("device")) || !parser.isSet(what))
    return UsageError(_("search: --device and --what are needed"), Help());
  device = parser.value(QStringLiteral("device")).toInt();
  SearchPageFromName(parser.value(what), page);
  return kOk;
}

int TSearchCommand::Run() {
  LoadPortTexts();
  ConsoleHost host;
  PrintedRows rows;
  TCommSearchEngine engine(host);
  TSearchResult result = engine.Prepare(device);
  // The header is printed only after Prepare succeeds, so a door that cannot be reached leaves
  // standard output empty.
  if (result == TSearchResult::Done) {
    QStringList header;
    for (const QString& column : SearchColumns(page)) header << _(column);
    Out(TabLine(header));
    result = engine.Read(page, device, rows);
  }
  FreePortTexts();
  switch (result) {
    case TSearchResult::Done:
      return kOk;
    case TSearchResult::PortNotOpen:
      return kPortOrSetup;
    case TSearchResult::Stopped:
      return kInterrupted;
    // The records read before the controller went silent are already printed, but the exit code is
    // still 1.
    case TSearchResult::Unanswered:
      Err(_("The controller stopped answering; the records read so far are shown."));
      return kFailed;
    case TSearchResult::Offline:
    case TSearchResult::Error:
      break;
  }
  return kFailed;
}
