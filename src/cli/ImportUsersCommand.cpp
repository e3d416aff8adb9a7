/*
 * Imports users in two steps through TUserImport. Plan() reads and checks the whole file and each
 * planned row is printed. Then, unless --dry-run or a reject without --skip-invalid ends the run
 * first, Apply() carries out the plan and the rejected rows are written to the rejects file.
 */
#include "ImportUsersCommand.h"

#include <QDir>

#include "Console.h"
#include "base/Translation.h"
#include "export/UserImport.h"

TImportUsersCommand::TImportUsersCommand()
    : TCommand("import-users",
               "gatewarden-cli import-users FILE [--dry-run] [--skip-invalid] [--rejects FILE]") {
  AddFlag(QStringLiteral("dry-run"));
  AddFlag(QStringLiteral("skip-invalid"));
  AddValue(QStringLiteral("rejects"), QStringLiteral("FILE"),
           [](const QString& text) { return !text.isEmpty(); });
}

QString TImportUsersCommand::HelpBody() const {
  return _("Adds and updates users from a CSV or tab-separated file (UTF-8 or UTF-16, the "
           "delimiter found from the header line). Columns by header, in any order and letter "
           "case: Certificate ID and Name are needed; First name, Last name, Card, Password, "
           "Group, Valid until, Sex, Telephone, Remark, the two user-defined fields by their "
           "captions, Doors and Control group may follow. A known certificate ID updates that "
           "user: a column the file lacks leaves the field as it is, an empty cell clears it. "
           "Every row is checked as the user dialog checks it.") +
         QStringLiteral("\n\n") +
         _("One line per row: line number, add, update or reject, certificate ID, name, and "
           "for a rejected row the column and the reason. --dry-run only lists them. The import "
           "is one transaction: when a row is rejected nothing is imported, unless "
           "--skip-invalid is given; then the valid rows are imported and the rejected ones "
           "written with a Reason column to the --rejects file (default: beside FILE, named "
           "NAME-rejects.csv), to be corrected and imported again.") +
         QStringLiteral("\n\n") +
         _("Exit code 0 when every row was imported (or, with --skip-invalid, the valid ones); "
           "1 when a row is rejected (nothing imported), the file cannot be read or its header "
           "is wrong, or the import failed; 2 when the installation cannot be used; 64 for "
           "wrong arguments.") +
         QLatin1Char('\n');
}

QString TImportUsersCommand::BadArgument(const QString& argument) const {
  return _("%1: unknown or incomplete argument '%2'").arg(Name(), argument);
}

bool TImportUsersCommand::TakesPositional(const QString& argument, const QStringList& taken) const {
  // Only the first non-option argument is the file; a second one is not taken.
  return taken.isEmpty() && !argument.startsWith(QLatin1Char('-'));
}

int TImportUsersCommand::TakeArguments(const QCommandLineParser& parser) {
  const QStringList positional = parser.positionalArguments();
  if (positional.isEmpty() || positional.first().isEmpty())
    return UsageError(_("%1: a file is needed").arg(Name()), Help());
  file = FromStartDir(positional.first());
  dryRun = parser.isSet(QStringLiteral("dry-run"));
  skipInvalid = parser.isSet(QStringLiteral("skip-invalid"));
  // The rejects path is settled here even when nothing is rejected; Run writes that file only when
  // some row was.
  rejects = parser.isSet(QStringLiteral("rejects"))
                ? FromStartDir(parser.value(QStringLiteral("rejects")))
                : DefaultRejectsFile(file);
  return kOk;
}

int TImportUsersCommand::Run() {
  TUserImport import;
  try {
    const TImportPlan plan = import.Plan(file);
    // An unreadable file or a wrong header stops the run before any row is listed.
    if (!plan.Error.isEmpty()) {
      Err(QDir::toNativeSeparators(file) + QStringLiteral(": ") + plan.Error);
      return kFailed;
    }
    for (const TImportRow& row : plan.Rows) {
      QStringList cells{_("line %1").arg(row.Line), ImportActionText(row.Action), row.UID,
                        row.Name};
      // Only a rejected row gets the column and reason cells, so the lines differ in length by
      // action.
      if (row.Action == TImportAction::Reject) cells << row.Column << row.Reason;
      Out(TabLine(cells));
    }
    const int rejected = plan.Count(TImportAction::Reject);
    Out(_("%1 to add, %2 to update, %3 rejected.")
            .arg(plan.Count(TImportAction::Add))
            .arg(plan.Count(TImportAction::Update))
            .arg(rejected));
    // A dry run ends here, with exit code 1 when any row is rejected.
    if (dryRun) return rejected > 0 ? kFailed : kOk;
    if (rejected > 0 && !skipInvalid) {
      Err(_("Nothing was imported: correct the rejected rows, or give --skip-invalid."));
      return kFailed;
    }
    ConsoleHost progress;
    import.Apply(plan, skipInvalid, progress);
    // The counts come from the plan, not from Apply(). E.g. 3 adds, 1 update and 1 reject with
    // --skip-invalid print "3 added, 1 updated", followed by the rejects file.
    Out(_("Imported: %1 added, %2 updated.")
            .arg(plan.Count(TImportAction::Add))
            .arg(plan.Count(TImportAction::Update)));
    // The rejects are written after Apply() has run, so a failure to write them returns 1 after
    // the valid rows were applied.
    if (rejected > 0) {
      QString error;
      if (!WriteRejects(plan, rejects, error)) {
        Err(error);
        return kFailed;
      }
      Out(_("The rejected rows are in %1.").arg(QDir::toNativeSeparators(rejects)));
    }
    return kOk;
  } catch (const std::exception& e) {
    Err(_("The import failed; nothing was imported.") + QLatin1Char('\n') +
        QString::fromUtf8(e.what()));
    return kFailed;
  }
}
