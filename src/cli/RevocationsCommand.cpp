/*
 * Implements the revocations command. TakeArguments copies the --pending and --csv flags, and Run
 * lists the ledger through TRevocationOp with a filter built from them, printing either CSV or
 * tab-separated lines to standard output.
 */
#include "RevocationsCommand.h"

#include "Console.h"
#include "base/Translation.h"
#include "export/RevocationList.h"

TRevocationsCommand::TRevocationsCommand()
    : TCommand("revocations", "gatewarden-cli revocations [--pending] [--csv]") {
  AddFlag(QStringLiteral("pending"));
  AddFlag(QStringLiteral("csv"));
  messageStream = stderr;  // standard output carries the list only
}

QString TRevocationsCommand::HelpBody() const {
  return _("Lists the revocation ledger: every controller entry queued for deletion, pending "
           "ones first, then those the controller confirmed, then those a verify showed gone. "
           "--pending lists the pending ones only. One tab-separated line per entry after a "
           "header line, or CSV with --csv.") +
         QLatin1Char('\n');
}

QString TRevocationsCommand::BadArgument(const QString& argument) const {
  return _("revocations: unknown argument '%1'").arg(argument);
}

int TRevocationsCommand::TakeArguments(const QCommandLineParser& parser) {
  pending = parser.isSet(QStringLiteral("pending"));
  csv = parser.isSet(QStringLiteral("csv"));
  return kOk;
}

int TRevocationsCommand::Run() {
  TRevocationFilter filter;
  filter.PendingOnly = pending;
  const std::vector<TRevocation> entries = TRevocationOp().List(filter);
  // With --csv the writer is attached to stdout, and the exit code depends only on whether Close
  // succeeds. The tab-separated form prints a header of translated column names, then one line per
  // entry, and always ends with 0; an empty ledger gives just the header.
  if (csv) {
    TCsvWriter writer;
    writer.Attach(stdout);
    WriteRevocations(writer, entries);
    return writer.Close() ? kOk : kFailed;
  }
  QStringList header;
  for (const QString& column : RevocationColumns()) header << _(column);
  Out(TabLine(header));
  for (const TRevocation& entry : entries) Out(TabLine(RevocationCells(entry)));
  return kOk;
}
