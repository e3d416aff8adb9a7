// gatewarden-cli: the synchronisation and the parameter read-back without a window, for
// scripts and scheduled runs. Same installation folder, database, language and serial port
// setting as the program, and the same engines.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <csignal>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "base/DataFolder.h"
#include "base/SingleInstance.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "data/Backup.h"
#include "data/DataFolderLock.h"
#include "data/bll_SerialPort.h"
#include "data/bll_config.h"
#include "device/AuthorityCheck.h"
#include "device/CommSearch.h"
#include "device/CommSync.h"
#include "device/CommVerify.h"
#include "export/RecordExport.h"
#include "export/RevocationList.h"
#include "model/RecordReader.h"
#include "model/ReportCondition.h"
#include "model/bll_IOPort.h"
#include "model/bll_RegUser.h"
#include "model/bll_User.h"
#include "model/bll_door.h"

namespace {

// Exit codes shared by every command. 64 and 75 are the sysexits values for a usage error and a
// temporary failure, and 130 is 128 plus the number of SIGINT, the code a shell reports for a
// program ended by Ctrl-C.
enum ExitCode {
  kOk = 0,
  kFailed = 1,
  kPortOrSetup = 2,
  kUsage = 64,
  kInUse = 75,
  kInterrupted = 130
};

// ---- Ctrl-C -------------------------------------------------------------------------------

// Set by the first Ctrl-C and kept: the loops see it at each point where the window would
// look at the Esc key, as if Esc were held down, so the run ends as soon as it can. A second
// Ctrl-C ends the program at once.
volatile std::sig_atomic_t interrupted = 0;
// Written by the handler; translated before the handler is installed.
QByteArray stopNote;

// The handler only touches the sig_atomic_t flag and calls write, signal and raise. On the second
// Ctrl-C it restores the default action and raises SIGINT again, so the process dies of the signal
// at once instead of waiting for a loop to notice the flag.
void OnInterrupt(int) {
  if (interrupted) {
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
    return;
  }
  // The first Ctrl-C only sets the flag. The note is written with write on Unix because stdio may
  // not be used inside a signal handler, and a failed write is ignored; on other platforms no note
  // is shown.
  interrupted = 1;
#ifdef Q_OS_UNIX
  if (::write(STDERR_FILENO, stopNote.constData(), static_cast<size_t>(stopNote.size())) < 0) {
  }
#endif
}

// ---- output -------------------------------------------------------------------------------

void Write(FILE* stream, const QString& text) {
  // Each text becomes one UTF-8 line, and the stream is flushed at once so that lines on standard
  // output and standard error appear in the order written, even when both go to one log.
  std::fputs(text.toUtf8().constData(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}
void Out(const QString& text) {
  Write(stdout, text);
}
void Err(const QString& text) {
  Write(stderr, text);
}

// One tab-separated line; tabs and line breaks inside a text (a name) become blanks so that
// each record stays one line of fields.
QString TabLine(const QStringList& cells) {
  // cell is a copy made by the loop, so the caller's list is untouched. For example, the cells "7"
  // and "Ann\tLee" give "7", a tab, then "Ann Lee".
  QStringList clean;
  for (QString cell : cells) {
    for (QChar& c : cell)
      if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
        c = QLatin1Char(' ');
    clean << cell;
  }
  return clean.join(QLatin1Char('\t'));
}

// Messages go to `stream`; questions (only the stop questions come here) are answered Yes.
class ConsoleSink : public IMessageSink {
 public:
  // Standard output by default; main switches it to standard error for the commands whose standard
  // output carries only data.
  FILE* stream = stdout;
  void ShowHint(const QString& text) override { Write(stream, text); }
  bool AskYesNo(const QString& text) override {
    // The question and its answer are echoed to standard error, so a log shows what was answered.
    Err(text + QLatin1Char(' ') + _("Yes"));
    return true;
  }
};

class ConsoleHost : public IDeviceLoopHost, public IProgress {
 public:
  // Without rows, as for a search, a check or a backup, DoorStatus has no door to name and prints
  // nothing.
  explicit ConsoleHost(std::vector<TSyncRow> rows = {}) : rows(std::move(rows)) {}

  void DoorStatus(int row, const QString& text) override {
    // Empty texts and row indexes outside the rows given at construction are dropped, so every
    // status line carries a door's device number and name.
    if (text.isEmpty() || row < 0 || row >= static_cast<int>(rows.size())) return;
    const TSyncRow& door = rows[row];
    Out(TabLine({QString::number(door.DeviceId), door.DoorName, text}));
  }
  IProgress& Progress() override { return *this; }
  void ProcessMessages() override { QCoreApplication::processEvents(); }
  // Reads the flag the Ctrl-C handler sets; nothing clears it, so every later check answers true
  // as well.
  bool StopRequested() override { return interrupted != 0; }
  bool Ask(const QString& question) override { return HintYesNo(question); }

  // Progress lines in steps of a tenth of the range, so that a log stays readable.
  void SetRange(int minimum, int maximum) override {
    this->minimum = minimum;
    this->maximum = maximum;
    ranged = true;
    // lastTenth is reset so that the first position in the new range always prints a line.
    lastTenth = -1;
  }
  void SetPosition(int position) override {
    if (!ranged) return;  // a position before any range says nothing yet
    const int span = maximum - minimum;
    // The position is clamped into the range before scaling. In 0 to 200, position 57 gives 57 *
    // 10 / 200 = 2 and prints "progress 20%"; 59 gives 2 again and prints nothing; 60 gives 3 and
    // prints 30%. An empty or reversed range counts as finished and prints 100% once.
    const int done = span > 0 ? qBound(0, position - minimum, span) : 0;
    const int tenth = span > 0 ? done * 10 / span : 10;
    if (tenth == lastTenth) return;
    lastTenth = tenth;
    std::fprintf(stderr, "progress %d%%\n", tenth * 10);
  }
  void Repaint() override {}

 private:
  std::vector<TSyncRow> rows;
  int minimum = 0;
  int maximum = 0;
  int lastTenth = -1;
  bool ranged = false;
};

// A backup or restore: steps and progress to standard error.
class BackupConsoleHost : public IBackupHost {
 public:
  void Status(const QString& text) override { Err(text); }
  IProgress& Progress() override { return progress; }
  bool StopRequested() override { return interrupted != 0; }

 private:
  // A ConsoleHost without rows, used only for its progress lines on standard error.
  ConsoleHost progress;
};

// Rows of a read-back, printed as they come.
class PrintedRows : public ISearchRows {
 public:
  void Clear() override {}
  void AddRow(const QStringList& cells) override { Out(TabLine(cells)); }
};

// The answers of an authority check, one line per door as it comes.
class PrintedChecks : public ICheckRows {
 public:
  explicit PrintedChecks(const std::vector<TCheckRow>& rows) : rows(rows) {}
  // row must be a valid index into rows. Any answer other than Agrees counts as a disagreement and
  // prints "no".
  void RowChecked(int row, const TCheckAnswer& answer) override {
    const TRegUser& reg = rows[row].Reg;
    const bool agrees = answer.Agreement == TAgreement::Agrees;
    if (!agrees) disagreements = true;
    Out(TabLine({QString::number(reg.DeviceId), reg.DName, reg.CGroupName, answer.Status,
                 agrees ? QStringLiteral("yes") : QStringLiteral("no")}));
  }
  // Once one door disagrees this stays true for the rest of the run, and RunCheck turns it into
  // exit code 1.
  bool disagreements = false;

 private:
  // Only a reference is kept, so the vector given to the constructor must outlive this object.
  const std::vector<TCheckRow>& rows;
};

// ---- help ---------------------------------------------------------------------------------

const char* const kSyncSyntax =
    "gatewarden-cli sync [--device N]... [--no-collect] [--no-users] [--no-params]";
const char* const kSearchSyntax =
    "gatewarden-cli search --device N --what zones|weeks|holidays|groups|inports|outports";
const char* const kCheckSyntax = "gatewarden-cli check --uid NNNN [--device N]...";
const char* const kBackupSyntax = "gatewarden-cli backup DIR";
const char* const kRestoreSyntax = "gatewarden-cli restore DIR/gatewarden-yyyymmdd-hhmmss";

const char* const kReportSyntax =
    "gatewarden-cli report --from YYYY-MM-DD --to YYYY-MM-DD [--user-group ID] [--user TEXT]\n"
    "      [--door-group ID] [--door TEXT] [--card N] [--type card|other|all]\n"
    "      --format xlsx|csv --out FILE";
const char* const kVerifySyntax = "gatewarden-cli verify [--device N]... [--granted]";
const char* const kRevocationsSyntax = "gatewarden-cli revocations [--pending] [--csv]";

// Lists the syntaxes in the order of the array, each indented by two blanks, followed by the line
// of help forms.
QString UsageText() {
  const char* const syntaxes[] = {kSyncSyntax,    kSearchSyntax, kCheckSyntax,  kBackupSyntax,
                                  kRestoreSyntax, kReportSyntax, kVerifySyntax, kRevocationsSyntax};
  QString text = _("Usage:") + QLatin1Char('\n');
  for (const char* syntax : syntaxes)
    text += QStringLiteral("  ") + QLatin1String(syntax) + QLatin1Char('\n');
  return text + QStringLiteral(
                    "  gatewarden-cli --help | sync --help | search --help | check --help | "
                    "backup --help | restore --help | report --help | verify --help | "
                    "revocations --help\n");
}

QString MainHelp() {
  return UsageText() + QLatin1Char('\n') +
         _("Synchronises the controllers with the database, or reads back what one controller "
           "holds, with the installation folder, database, language and serial port setting of "
           "the program. The installation folder is $GATEWARDEN_HOME, else the folder of the "
           "program. -debug writes the debug log of the serial traffic.") +
         QLatin1Char(' ') +
         _("The report command exports the collected event records to a workbook or a text "
           "file.") +
         QLatin1Char('\n');
}

QString SyncHelp() {
  return QLatin1String(kSyncSyntax) + QStringLiteral("\n\n") +
         _("Synchronises the doors' controllers on the serial port of the settings: collects "
           "their stored event records (--no-collect skips this), sets their clocks, writes "
           "their users (--no-users skips this) and their time rules and port settings "
           "(--no-params skips this). Without --device every door is synchronised; --device N "
           "(repeatable) picks the doors with these device numbers.") +
         QStringLiteral("\n\n") +
         _("Each door's status texts go to standard output (device number, door name, status, "
           "tab-separated), progress to standard error. Ctrl-C stops the run between two "
           "controller commands, as Esc does in the window; a second Ctrl-C ends the program at "
           "once.") +
         QStringLiteral("\n\n") +
         _("Exit code 0 when every chosen door was on-line and every phase succeeded; 1 when a "
           "door was off-line or a phase failed; 2 when the serial port cannot be opened or a "
           "device number has no door; 64 for wrong arguments; 130 after Ctrl-C.") +
         QLatin1Char('\n');
}

// Built like the search command's help: one line per page, listing its translated columns.
QString SearchHelp() {
  QString columns;
  for (int page = 0; page < kSearchPageCount; ++page) {
    QStringList names;
    for (const QString& column : SearchColumns(static_cast<TSearchPage>(page))) names << _(column);
    columns +=
        QStringLiteral("  %1: %2\n")
            .arg(SearchPageName(static_cast<TSearchPage>(page)), names.join(QStringLiteral(", ")));
  }
  return QLatin1String(kSearchSyntax) + QStringLiteral("\n\n") +
         _("Reads back what the controller with device number N holds and prints a header line, "
           "then one tab-separated line per record. Writes nothing. Messages go to standard "
           "error.") +
         QStringLiteral("\n\n") + columns + QLatin1Char('\n') +
         _("Exit code 0 when everything was read; 1 when the door is off-line, the read failed "
           "or the controller stopped answering; 2 when the serial port cannot be opened; 64 "
           "for wrong arguments; 130 after Ctrl-C.") +
         QLatin1Char('\n');
}

QString CheckHelp() {
  return QLatin1String(kCheckSyntax) + QStringLiteral("\n\n") +
         _("Asks the controllers of the doors the user with this certificate ID is authorised "
           "for which entry they hold for the user, as \"Check\" does in the user card window. "
           "Without --device every authorised door is asked; --device N (repeatable) picks the "
           "doors with these device numbers. Writes nothing. Messages go to standard error.") +
         QStringLiteral("\n\n") +
         _("One tab-separated line per door: device number, door name, the control group of "
           "the database, what the controller holds (the name of its control group, \"Off-Line\" "
           "or \"No Info.\"), and yes or no: whether the controller agrees with the database (an "
           "expired user should have no entry).") +
         QStringLiteral("\n\n") +
         _("Exit code 0 when every door agrees; 1 when a door disagrees, is off-line or gives no "
           "usable answer; 2 when the serial port cannot be opened, there is no such user or a "
           "device number is no door of the user; 64 for wrong arguments; 130 after Ctrl-C.") +
         QLatin1Char('\n');
}

QString VerifyHelp() {
  return QLatin1String(kVerifySyntax) + QStringLiteral("\n\n") +
         _("Reads back from the doors' controllers the entries whose deletion they confirmed "
           "and that were not checked yet. An entry still there is queued for deletion again. "
           "With --granted every entry the database grants at the door is checked too: one "
           "missing or under another control group is reported. Without --device every door is "
           "verified.") +
         QStringLiteral("\n\n") +
         _("Each door's status texts go to standard output, then one line per finding (device "
           "number, door name, finding, UID, card, user name, what the controller holds; "
           "tab-separated).") +
         QStringLiteral("\n\n") +
         _("Exit code 0 when every chosen door was on-line and nothing was found; 1 when an "
           "entry is still present or missing or different, a door was off-line or did not "
           "answer; 2 when the serial port cannot be opened or a device number has no door; 64 "
           "for wrong arguments; 130 after Ctrl-C.") +
         QLatin1Char('\n');
}

QString RevocationsHelp() {
  return QLatin1String(kRevocationsSyntax) + QStringLiteral("\n\n") +
         _("Lists the revocation ledger: every controller entry queued for deletion, pending "
           "ones first, then those the controller confirmed, then those a verify showed gone. "
           "--pending lists the pending ones only. One tab-separated line per entry after a "
           "header line, or CSV with --csv.") +
         QLatin1Char('\n');
}

QString BackupHelp() {
  return QLatin1String(kBackupSyntax) + QStringLiteral("\n\n") +
         _("Copies the main database and every month file into a new folder "
           "DIR/gatewarden-yyyymmdd-hhmmss (DIR is made when missing), consistently even while "
           "the program or a synchronisation writes, and checks every copy. A full disk or an "
           "unwritable DIR leaves no partial backup behind. Steps and progress go to standard "
           "error, the backup's folder to standard output.") +
         QStringLiteral("\n\n") +
         _("Exit code 0 when the backup is complete; 1 when it failed; 2 without an "
           "installation; 64 for wrong arguments; 75 while a restore runs; 130 after Ctrl-C.") +
         QLatin1Char('\n');
}

QString RestoreHelp() {
  return QLatin1String(kRestoreSyntax) + QStringLiteral("\n\n") +
         _("Puts the database files of a backup back into the installation folder. Refused "
           "while the program runs or another gatewarden-cli run uses the database. Every file "
           "of the backup is checked before anything is replaced; the replaced files are kept "
           "in replaced-yyyymmdd-hhmmss in the installation folder.") +
         QStringLiteral("\n\n") +
         _("Exit code 0 when the backup is restored; 1 when the backup is damaged or a file "
           "cannot be replaced (nothing is changed then); 64 for wrong arguments; 75 while the "
           "program or another run uses the database; 130 after Ctrl-C.") +
         QLatin1Char('\n');
}

QString ReportHelp() {
  return QLatin1String(kReportSyntax) + QStringLiteral("\n\n") +
         _("Exports the collected event records of the days from --from to --to (both included) "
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

// The message comes first as its own line, then the full help text, both on standard error so that
// standard output stays empty. The result is always kUsage, for the caller to return.
int UsageError(const QString& message, const QString& help) {
  Err(message);
  std::fputs(help.toUtf8().constData(), stderr);
  return kUsage;
}

// Accepts only device numbers from 1 to 255: "0", "256" and "x" fail. device receives the parsed
// number even when false is returned.
bool ParseDevice(const QString& text, int& device) {
  bool ok = false;
  device = text.toInt(&ok);
  return ok && device >= 1 && device <= 255;
}

// ---- commands -----------------------------------------------------------------------------

struct TSyncCommand {
  TSyncOptions options;
  // A set, so a device number named twice is taken once.
  QSet<int> devices;
};

struct TVerifyCommand {
  QSet<int> devices;
  bool granted = false;
};

struct TRevocationsCommand {
  bool pending = false;
  bool csv = false;
};

struct TSearchCommand {
  // Zero means no --device was seen, since ParseDevice never accepts 0.
  int device = 0;
  TSearchPage page = TSearchPage::TimeZones;
};

struct TCheckCommand {
  QString uid;
  // A set, so a device number named twice is asked once.
  QSet<int> devices;
};

// Parsing: kOk with the command filled, or the exit code (help shown, wrong arguments).
int ParseSync(const QStringList& args, TSyncCommand& command, bool& help) {
  // Arguments are read left to right. --help only sets the flag, so a later bad argument still
  // ends in a usage error.
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    int device = 0;
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      help = true;
    } else if (a == QLatin1String("--device") && i + 1 < args.size() &&
               ParseDevice(args[i + 1], device)) {
      command.devices.insert(device);
      ++i;
    } else if (a == QLatin1String("--no-collect")) {
      command.options.Collect = false;
    } else if (a == QLatin1String("--no-users")) {
      command.options.Users = false;
    } else if (a == QLatin1String("--no-params")) {
      command.options.Params = false;
    } else {
      // Reached by any unknown argument, and by a --device whose next argument is missing or
      // outside 1 to 255; the error then names --device itself.
      return UsageError(_("sync: unknown or incomplete argument '%1'").arg(a), SyncHelp());
    }
  }
  return kOk;
}

int ParseVerify(const QStringList& args, TVerifyCommand& command, bool& help) {
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    int device = 0;
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      help = true;
    } else if (a == QLatin1String("--device") && i + 1 < args.size() &&
               ParseDevice(args[i + 1], device)) {
      command.devices.insert(device);
      ++i;
    } else if (a == QLatin1String("--granted")) {
      command.granted = true;
    } else {
      return UsageError(_("verify: unknown or incomplete argument '%1'").arg(a), VerifyHelp());
    }
  }
  return kOk;
}

// Flags only, so no argument is consumed as a value, and repeating a flag is harmless.
int ParseRevocations(const QStringList& args, TRevocationsCommand& command, bool& help) {
  for (const QString& a : args) {
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      help = true;
    } else if (a == QLatin1String("--pending")) {
      command.pending = true;
    } else if (a == QLatin1String("--csv")) {
      command.csv = true;
    } else {
      return UsageError(_("revocations: unknown argument '%1'").arg(a), RevocationsHelp());
    }
  }
  return kOk;
}

int ParseSearch(const QStringList& args, TSearchCommand& command, bool& help) {
  bool pageGiven = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      help = true;
    } else if (a == QLatin1String("--device") && i + 1 < args.size() &&
               ParseDevice(args[i + 1], command.device)) {
      // ParseDevice has already written command.device; a rejected value goes to the usage error
      // instead, so it never survives.
      ++i;
    } else if (a == QLatin1String("--what") && i + 1 < args.size() &&
               SearchPageFromName(args[i + 1], command.page)) {
      // A later --what replaces an earlier one.
      pageGiven = true;
      ++i;
    } else {
      return UsageError(_("search: unknown or incomplete argument '%1'").arg(a), SearchHelp());
    }
  }
  // The requirement is skipped with --help, so search --help needs neither option.
  if (!help && (command.device == 0 || !pageGiven))
    return UsageError(_("search: --device and --what are needed"), SearchHelp());
  return kOk;
}

int ParseCheck(const QStringList& args, TCheckCommand& command, bool& help) {
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    int device = 0;
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      help = true;
    } else if (a == QLatin1String("--uid") && i + 1 < args.size() && !args[i + 1].isEmpty()) {
      // The next argument, if it is not empty, becomes the certificate ID; a later --uid replaces
      // it.
      command.uid = args[++i];
    } else if (a == QLatin1String("--device") && i + 1 < args.size() &&
               ParseDevice(args[i + 1], device)) {
      command.devices.insert(device);
      ++i;
    } else {
      return UsageError(_("check: unknown or incomplete argument '%1'").arg(a), CheckHelp());
    }
  }
  if (!help && command.uid.isEmpty()) return UsageError(_("check: --uid is needed"), CheckHelp());
  return kOk;
}

// `backup DIR` and `restore DIR`: one folder argument (none needed with --help).
int ParseFolder(const QString& command, const QStringList& args, const QString& help,
                QString& folder, bool& wantsHelp) {
  // The first argument that does not start with '-' is the folder. A second such argument, or any
  // dash argument other than the help, is a usage error.
  for (const QString& a : args) {
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      wantsHelp = true;
    } else if (folder.isEmpty() && !a.startsWith(QLatin1Char('-'))) {
      folder = a;
    } else {
      return UsageError(_("%1: unknown or incomplete argument '%2'").arg(command, a), help);
    }
  }
  // With --help the folder may be left out.
  if (!wantsHelp && folder.isEmpty())
    return UsageError(_("%1: a folder is needed").arg(command), help);
  return kOk;
}

// Relative folders are meant from where the tool was started, not the installation folder.
QString StartFolder(const QString& folder, const QString& startDir) {
  // absoluteFilePath leaves an absolute path unchanged and joins a relative name such as backups
  // to startDir.
  return QDir(startDir).absoluteFilePath(folder);
}

int RunBackup(const QString& target) {
  BackupConsoleHost host;
  const TBackupOutcome outcome = TBackupEngine(host).Backup(AppPath, target);
  if (outcome.Ok) {
    // The engine's message goes to standard error and only the new backup folder, with the
    // platform's separators, goes to standard output, so a script can capture the folder.
    Err(outcome.Message);
    Out(QDir::toNativeSeparators(outcome.Folder));
    return kOk;
  }
  Err(outcome.Message);
  // Ctrl-C gives 130; any other failure gives 1.
  return outcome.Stopped ? kInterrupted : kFailed;
}

int RunRestore(const QString& backup) {
  BackupConsoleHost host;
  const TBackupOutcome outcome =
      TBackupEngine(host).Restore(backup, AppPath, TSingleInstance::DefaultFolder());
  if (outcome.Ok) {
    Out(outcome.Message);
    return kOk;
  }
  Err(outcome.Message);
  // Refused, meaning the database is in use, is tested first and gives 75.
  if (outcome.Refused) return kInUse;
  return outcome.Stopped ? kInterrupted : kFailed;
}

struct TReportCommand {
  TReportFilter filter;
  bool workbook = true;
  // After main has passed it through StartFolder, this name is resolved from where the tool was
  // started.
  QString out;
};

int ParseReport(const QStringList& args, TReportCommand& command, bool& help) {
  bool formatGiven = false;
  // Every rejected or unknown option ends here, with the report help.
  auto bad = [](const QString& a) {
    return UsageError(_("report: unknown or incomplete argument '%1'").arg(a), ReportHelp());
  };
  auto date = [](const QString& text, QDate& value) {
    value = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return value.isValid();
  };
  // Group ids must be whole numbers of zero or more; value gets the parsed number even when it is
  // rejected.
  auto number = [](const QString& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= 0;
  };
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    // Every option except the help takes the next argument as its value, so an option at the end
    // of the list is refused at once.
    const bool hasValue = i + 1 < args.size();
    const QString value = hasValue ? args[i + 1] : QString();
    TReportFilter& f = command.filter;
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      help = true;
      // continue skips the ++i below, since --help has no value.
      continue;
    }
    if (!hasValue) return bad(a);
    // In the empty branches the test itself has already stored the value, a date or a group id. A
    // value that fails its test falls through to the last branch and the usage error.
    if (a == QLatin1String("--from") && date(value, f.Begin)) {
    } else if (a == QLatin1String("--to") && date(value, f.End)) {
    } else if (a == QLatin1String("--user-group") && number(value, f.UserGroupId)) {
    } else if (a == QLatin1String("--user")) {
      f.UserName = value;
    } else if (a == QLatin1String("--door-group") && number(value, f.DoorGroupId)) {
    } else if (a == QLatin1String("--door")) {
      f.DoorName = value;
    } else if (a == QLatin1String("--card")) {
      f.CardNo = value;
    } else if (a == QLatin1String("--type") && value == QLatin1String("card")) {
      f.Type = TRecordType::CardRecords;
    } else if (a == QLatin1String("--type") && value == QLatin1String("other")) {
      f.Type = TRecordType::OtherRecords;
    } else if (a == QLatin1String("--type") && value == QLatin1String("all")) {
      f.Type = TRecordType::AllRecords;
    } else if (a == QLatin1String("--format") &&
               (value == QLatin1String("xlsx") || value == QLatin1String("csv"))) {
      command.workbook = value == QLatin1String("xlsx");
      formatGiven = true;
    } else if (a == QLatin1String("--out") && !value.isEmpty()) {
      command.out = value;
    } else {
      return bad(a);
    }
    // Steps over the value just consumed.
    ++i;
  }
  // With --help nothing else is required.
  if (help) return kOk;
  if (!command.filter.Begin.isValid() || !command.filter.End.isValid() || !formatGiven ||
      command.out.isEmpty())
    return UsageError(_("report: --from, --to, --format and --out are needed"), ReportHelp());
  // Equal dates are allowed and mean one day.
  if (command.filter.End < command.filter.Begin)
    return UsageError(_("The begin Date greater than  the end date."), ReportHelp());
  return kOk;
}

// The group names the criteria lines show; false when an id names no group.
bool NameGroups(TReportFilter& filter) {
  // Id 0 gets the ungrouped label first; a listed user group with id 0 would overwrite it, and for
  // each kind the last matching group wins.
  if (filter.UserGroupId == 0) filter.UserGroupText = _("Ungrouped Users");
  for (const TUserGrp& group : TUGroupOperater().GetGroups())
    if (group.UGrpId == filter.UserGroupId) filter.UserGroupText = group.UGrpName;
  for (const TDoorGrp& group : TDoorGroupOp().GetGroups())
    if (group.DGrpId == filter.DoorGroupId) filter.DoorGroupText = group.DGrpName;
  // Only positive ids can fail: id 5 with no such group leaves the text empty.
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

int RunReport(TReportCommand& command) {
  // Trimmed first, so the group lookup and the condition both see the trimmed filter.
  TrimReportFilter(command.filter);
  if (!NameGroups(command.filter)) return kPortOrSetup;
  const TReportCondition condition = BuildReportCondition(command.filter);
  TRecordReader reader;
  // Month slicing is switched off. Open may throw, and its std::exception becomes a search error
  // with exit code 1.
  reader.sliceMonths = false;
  try {
    reader.Open(FormatDate(command.filter.Begin), FormatDate(command.filter.End),
                condition.Condition);
  } catch (const std::exception& e) {
    Err(_("Search Error.") + QLatin1Char('\n') + QString::fromUtf8(e.what()));
    return kFailed;
  }
  ConsoleHost host;
  TRecordExport exporter(host);
  // The exporter checks this while it writes, and a Ctrl-C turns into Stopped.
  exporter.StopRequested = [] { return interrupted != 0; };
  QString error;
  const TExportResult result =
      command.workbook ? exporter.WriteWorkbook(reader, command.out, _("IO Records EXPORT"),
                                                condition.Criteria, error)
                       : exporter.WriteText(reader, command.out, error);
  // NoData counts as a failure (exit 1, no file), and Stopped gives 130. Failed falls through to
  // the export error with the exporter's text.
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

// Every door as a row, ticked when no device is named or its device is; false (after saying
// so with `noDoor`) when a named device number belongs to no door.
bool DoorRows(const QSet<int>& devices, const QString& noDoor, std::vector<TSyncRow>& rows) {
  // Every door becomes a row even when devices are named; the others are left unticked. For
  // example, devices {3, 9} with doors 1 and 3 ticks door 3 and then fails on 9.
  QSet<int> found;
  for (const TDoor& door : TDoorOp().GetDoors()) {
    const bool ticked = devices.isEmpty() || devices.contains(door.DeviceId);
    rows.push_back({door.DeviceId, door.Did, door.DName, ticked});
    found.insert(door.DeviceId);
  }
  // Each named device is checked against the doors. The message gets the first missing number, and
  // rows stay filled when false is returned.
  for (const int device : devices) {
    if (!found.contains(device)) {
      Err(noDoor.arg(device));
      return false;
    }
  }
  return true;
}

int RunSync(const TSyncCommand& command) {
  std::vector<TSyncRow> rows;
  if (!DoorRows(command.devices, _("sync: no door has the device number %1"), rows))
    return kPortOrSetup;
  ConsoleHost host(rows);
  const TSyncOutcome outcome = TCommSyncEngine(host).Run(rows, command.options);
  // The order matters: a port that did not open gives 2 even after Ctrl-C, and Ctrl-C gives 130
  // before the engine's own Stopped could give 1.
  if (!outcome.PortOpened) return kPortOrSetup;
  if (interrupted) return kInterrupted;
  if (outcome.Failed || outcome.Stopped || outcome.AnyOffline || outcome.AnyFailure) return kFailed;
  return kOk;
}

int RunVerify(const TVerifyCommand& command) {
  std::vector<TSyncRow> rows;
  if (!DoorRows(command.devices, _("verify: no door has the device number %1"), rows))
    return kPortOrSetup;
  ConsoleHost host(rows);
  const TVerifyOutcome outcome = TCommVerifyEngine(host).Run(rows, command.granted);
  // Findings are printed before the exit tests, so those found before a stop are still shown.
  for (const TVerifyFinding& f : outcome.Findings) {
    Out(TabLine({QString::number(f.DeviceId), f.DoorName, VerifyFindingText(f.Kind), f.UID, f.Card,
                 f.UName, f.Held}));
  }
  if (!outcome.PortOpened) return kPortOrSetup;
  if (interrupted) return kInterrupted;
  return outcome.Clean() ? kOk : kFailed;
}

int RunRevocations(const TRevocationsCommand& command) {
  TRevocationFilter filter;
  filter.PendingOnly = command.pending;
  const std::vector<TRevocation> entries = TRevocationOp().List(filter);
  // CSV goes straight to stdout, and the exit code is whether Close succeeds. The tab form always
  // returns 0, and an empty ledger prints only the header.
  if (command.csv) {
    TCsvWriter csv;
    csv.Attach(stdout);
    WriteRevocations(csv, entries);
    return csv.Close() ? kOk : kFailed;
  }
  QStringList header;
  for (const QString& column : RevocationColumns()) header << _(column);
  Out(TabLine(header));
  for (const TRevocation& entry : entries) Out(TabLine(RevocationCells(entry)));
  return kOk;
}

int RunSearch(const TSearchCommand& command) {
  LoadPortTexts();
  ConsoleHost host;
  PrintedRows rows;
  TCommSearchEngine engine(host);
  // Prepare runs first, and the header and records come only when it succeeds, so a failed prepare
  // leaves standard output empty.
  TSearchResult result = engine.Prepare(command.device);
  if (result == TSearchResult::Done) {
    QStringList header;
    for (const QString& column : SearchColumns(command.page)) header << _(column);
    Out(TabLine(header));
    result = engine.Read(command.page, command.device, rows);
  }
  // Freed before the result is examined, on every path that reaches the switch.
  FreePortTexts();
  switch (result) {
    case TSearchResult::Done:
      return kOk;
    case TSearchResult::PortNotOpen:
      return kPortOrSetup;
    case TSearchResult::Stopped:
      return kInterrupted;
    case TSearchResult::Unanswered:
      // The rows already printed stay on standard output; the exit code is 1.
      Err(_("The controller stopped answering; the records read so far are shown."));
      return kFailed;
    case TSearchResult::Offline:
    case TSearchResult::Error:
      break;
  }
  return kFailed;
}

// The user with this certificate ID; "42" also finds "0042".
bool FindUser(const QString& uid, TUserInfo& found) {
  // toInt accepts "42" and "0042" alike, so a numeric ID is also compared with FormatUserId of its
  // number. The first user that matches either way is taken.
  bool numeric = false;
  const int number = uid.toInt(&numeric);
  for (const TUserInfo& user : TUserOperater().GetUsers()) {
    if (user.UID == uid || (numeric && user.UID == FormatUserId(number))) {
      found = user;
      return true;
    }
  }
  return false;
}

int RunCheck(const TCheckCommand& command) {
  TUserInfo user;
  if (!FindUser(command.uid, user)) {
    Err(_("check: no user has the certificate ID %1").arg(command.uid));
    return kPortOrSetup;
  }
  std::vector<TCheckRow> rows;
  QSet<int> found;
  // One row per registration of the user, ticked when no device is named or its device is named;
  // found collects the device numbers.
  for (const TRegUser& reg : TRegUserOperater().GetUserRegsDetailed(user.UKey)) {
    rows.push_back({reg, command.devices.isEmpty() || command.devices.contains(reg.DeviceId)});
    found.insert(reg.DeviceId);
  }
  // A named device where the user has no registration gives exit code 2, before any controller is
  // asked.
  for (const int device : command.devices) {
    if (!found.contains(device)) {
      Err(_("check: the user is not authorised at a door with the device number %1").arg(device));
      return kPortOrSetup;
    }
  }
  // A user with no door at all is reported and ends with 0, since nothing disagrees.
  if (rows.empty()) {
    Err(_("check: the user is authorised for no door"));
    return kOk;
  }
  ConsoleHost host;
  // printed refers to rows, which lives until the end of this function.
  PrintedChecks printed(rows);
  switch (TAuthorityCheckEngine(host, printed).Run(rows, user.UInvalidate)) {
    case TCheckResult::Done:
      // Done still fails when any door disagreed.
      return printed.disagreements ? kFailed : kOk;
    case TCheckResult::PortNotOpen:
      return kPortOrSetup;
    case TCheckResult::Stopped:
      return kInterrupted;
    case TCheckResult::Error:
      break;
  }
  return kFailed;
}

// Enters the installation folder and reads the language. Empty when that worked, else what
// is wrong. A restore needs no database (it may bring the deleted one back).
QString OpenInstallation(bool needsDatabase) {
  // The steps run in order: the data folder, AppPath and the message catalogue, then the current
  // directory, on which every later relative file name depends, the database included.
  const QString dataFolderProblem = PrepareDataFolder();
  if (!dataFolderProblem.isEmpty()) return dataFolderProblem;
  AppPath = GetAppPath();
  gw::SetCatalogueFolder(AppPath + QStringLiteral("locale"));
  if (!QDir::setCurrent(AppPath)) return _("Cannot enter the installation folder %1.").arg(AppPath);
  // A folder without the database is no installation; making a new, empty one there would
  // only hide a wrong GATEWARDEN_HOME.
  if (!QFile::exists(QStringLiteral("Gatewarden.sqb")))
    return needsDatabase ? _("There is no database Gatewarden.sqb in %1.").arg(AppPath) : QString();
  try {
    // Reading the language opens the database, and an exception here means the database cannot be
    // used.
    LanguageCode = TConfigOp().GetLanguage();
    gw::UseLanguage(LanguageCode);
  } catch (const std::exception& e) {
    // A damaged database is what a restore is for: it goes on in the default language.
    if (!needsDatabase) return QString();
    return _("The database cannot be opened.") + QStringLiteral("\n\n") +
           QString::fromUtf8(e.what());
  }
  return QString();
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  // Drops the program name.
  QStringList args = QCoreApplication::arguments().mid(1);
  // -debug is removed wherever it stands, before the command is taken, so it may come before or
  // after the command.
  if (args.removeAll(QStringLiteral("-debug")) > 0) DebugMode = true;
  const QString command = args.isEmpty() ? QString() : args.takeFirst();
  // Taken before OpenInstallation changes the current directory, so relative folders and output
  // files can still be resolved from where the tool was started.
  const QString startDir = QDir::currentPath();
  // Help comes in the installation's language when there is one, and needs none.
  const QString installationProblem = OpenInstallation(command != QLatin1String("restore"));

  // Without a command, only the usage goes to standard error, with exit code 64.
  if (command.isEmpty()) {
    std::fputs(UsageText().toUtf8().constData(), stderr);
    return kUsage;
  }
  if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
    std::fputs(MainHelp().toUtf8().constData(), stdout);
    return kOk;
  }

  // The sink receives messages and questions for the rest of the run and is detached before every
  // return that follows.
  ConsoleSink sink;
  SetMessageSink(&sink);
  int code = kOk;
  bool help = false;
  TSyncCommand sync;
  TSearchCommand search;
  TCheckCommand check;
  TReportCommand report;
  QString folder;
  TVerifyCommand verify;
  TRevocationsCommand revocations;
  // Every command is parsed before the installation problem is looked at, so help and usage errors
  // work without an installation.
  if (command == QLatin1String("backup") || command == QLatin1String("restore")) {
    const QString helpText = command == QLatin1String("backup") ? BackupHelp() : RestoreHelp();
    code = ParseFolder(command, args, helpText, folder, help);
    if (code == kOk && help) std::fputs(helpText.toUtf8().constData(), stdout);
    // Runs even after a parse error or help, where it has no effect on the result.
    folder = StartFolder(folder, startDir);
  } else if (command == QLatin1String("report")) {
    code = ParseReport(args, report, help);
    if (code == kOk && help) std::fputs(ReportHelp().toUtf8().constData(), stdout);
    // The tool works in the installation folder; the file is named from where it was started.
    if (!report.out.isEmpty()) report.out = StartFolder(report.out, startDir);
    // Report messages go to standard error.
    sink.stream = stderr;
  } else if (command == QLatin1String("verify")) {
    code = ParseVerify(args, verify, help);
    if (code == kOk && help) std::fputs(VerifyHelp().toUtf8().constData(), stdout);
  } else if (command == QLatin1String("revocations")) {
    code = ParseRevocations(args, revocations, help);
    if (code == kOk && help) std::fputs(RevocationsHelp().toUtf8().constData(), stdout);
    sink.stream = stderr;  // standard output carries the list only
  } else if (command == QLatin1String("sync")) {
    code = ParseSync(args, sync, help);
    if (code == kOk && help) std::fputs(SyncHelp().toUtf8().constData(), stdout);
  } else if (command == QLatin1String("search")) {
    code = ParseSearch(args, search, help);
    if (code == kOk && help) std::fputs(SearchHelp().toUtf8().constData(), stdout);
    sink.stream = stderr;  // standard output carries the records only
  } else if (command == QLatin1String("check")) {
    code = ParseCheck(args, check, help);
    if (code == kOk && help) std::fputs(CheckHelp().toUtf8().constData(), stdout);
    sink.stream = stderr;  // standard output carries the answers only
  } else {
    // An unknown command prints the usage, with exit code 64.
    code = UsageError(_("unknown command '%1'").arg(command), UsageText());
  }
  // A parse error returns its code, and help returns 0 after its text was printed.
  if (code != kOk || help) {
    SetMessageSink(nullptr);
    return code;
  }
  // Only now does a missing or broken installation count, with exit code 2.
  if (!installationProblem.isEmpty()) {
    Err(installationProblem);
    SetMessageSink(nullptr);
    return kPortOrSetup;
  }

  // The note is built before the handler is installed, so the handler never sees it half built.
  stopNote = (_("Stopping at the next point between two commands (Ctrl-C again ends at once).") +
              QLatin1Char('\n'))
                 .toUtf8();
  // From here on the first Ctrl-C only sets interrupted, which the hosts and the exporter poll.
  std::signal(SIGINT, OnInterrupt);
  // Restore returns before the shared folder lock below is taken.
  if (command == QLatin1String("restore")) {
    code = RunRestore(folder);
    SetMessageSink(nullptr);
    return code;
  }
  // Held for the whole run: a restore must not replace the files under it.
  TDataFolderLock folderLock(AppPath);
  // When TryShared fails, the message says a restore is running, and the run ends with 75.
  if (!folderLock.TryShared()) {
    Err(_("A restore is running in %1. Try again when it has ended.").arg(AppPath));
    SetMessageSink(nullptr);
    return kInUse;
  }
  // Backup and report run under the lock but need no serial port.
  if (command == QLatin1String("backup")) {
    code = RunBackup(folder);
    SetMessageSink(nullptr);
    return code;
  }
  if (command == QLatin1String("report")) {
    // The report replaces the stop note with its own text.
    stopNote = (_("Stopping the export (Ctrl-C again ends at once).") + QLatin1Char('\n')).toUtf8();
    try {
      code = RunReport(report);
    } catch (const std::exception& e) {
      Err(QString::fromUtf8(e.what()));
      code = kFailed;
    }
    SetMessageSink(nullptr);
    return code;
  }
  try {
    // Every command below talks through the current serial port, so failing to load its setting
    // ends with exit code 2.
    LoadCurrentComPort();
  } catch (const std::exception&) {
    HintBox(_("Get current serial port error."));
    SetMessageSink(nullptr);
    return kPortOrSetup;
  }
  try {
    // Only sync and search are left for the last branch.
    if (command == QLatin1String("check"))
      code = RunCheck(check);
    else if (command == QLatin1String("verify"))
      code = RunVerify(verify);
    else if (command == QLatin1String("revocations"))
      code = RunRevocations(revocations);
    else
      code = command == QLatin1String("sync") ? RunSync(sync) : RunSearch(search);
  } catch (const std::exception& e) {
    Err(QString::fromUtf8(e.what()));
    code = kFailed;
  }
  // The port is closed after each command of this block, also after an exception was turned into
  // exit code 1.
  ClosePort(CurrentComPort);
  SetMessageSink(nullptr);
  return code;
}
