/*
 * Turns one line of operator text into an action on the simulated line or one of its controllers,
 * and returns the reply as text: "ok", "error: …", or data such as a record or a JSON dump.
 * RunControlCommand first handles the verbs that act on the whole line. Every other verb needs a
 * device number from 1 to 255 as its second word. "add" creates the controller; the rest look up
 * an existing one. ParseFault builds Fault values for the line's fault list. DumpFile keeps dump
 * files inside the folder that holds the line's link path.
 */
#include "ControlChannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include "Kv60Sim.h"

namespace kv60sim {

namespace {

// Returned as-is by "help". The column layout is hand-aligned, so keep the padding when adding a
// command.
const char* const kHelp =
    "help                                  this list\n"
    "list                                  the controllers on the line\n"
    "add DEV SERIAL [VERSION]              add a controller (device number 1..255)\n"
    "card DEV CARD [DOOR] [in|out]         present a card at the reader of a door\n"
    "record DEV TEXT                       store a record text (38 characters)\n"
    "event DEV TEXT                        the same, and it is the current record for 065\n"
    "records DEV COUNT                     store COUNT card records (cards 00000001, ...),\n"
    "                                      at most 100000 at a time\n"
    "clock DEV yyyy-MM-ddTHH:mm:ss         set a controller's clock\n"
    "fault KIND [dev=N] [cmd=CODE] [times=N] [ms=N] [status=HH] [pos=N] [n=N] [code=XX] "
    "[text=T]\n"
    "      KIND: noanswer late nocr checksum noise zdata error status letter data stopafter "
    "hangup\n"
    "      pretend: answers done and changes nothing (a controller that lies)\n"
    "faults clear                          drop every fault\n"
    "pacing on|off                         9600-baud pacing\n"
    "hangup | reconnect                    drop the line / bring it back\n"
    "dump DEV [FILE]                       a controller's state as JSON (to FILE in the ports\n"
    "                                      folder when given)";

// More records than a controller could hold in years; a bigger count is a typing error.
constexpr int kMaxRecordsPerCommand = 100000;

// The file a dump may write: inside the line's ports folder (a relative name is taken from
// there), never through a link. Empty, with `error` set, for any other name.
QString DumpFile(const Line& line, const QString& name, QString& error) {
  // A line that has not been started has no link path, so there is no ports folder to resolve the
  // name against.
  if (line.LinkPath().isEmpty()) {
    error = QStringLiteral(
        "dump to a file needs a started line (the file goes into its ports "
        "folder)");
    return QString();
  }
  // The ports folder is the directory that holds the link path.
  const QDir ports(QFileInfo(line.LinkPath()).absolutePath());
  // A relative name is resolved against the ports folder; an absolute name keeps its own folder
  // and must then pass the check below.
  const QFileInfo target(ports, name);
  // Canonical paths resolve "..", "." and links, so "../x" resolves to the parent of the ports
  // folder. They are empty when the folder does not exist, which the check below rejects.
  const QString inside = ports.canonicalPath();
  const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
  // The trailing '/' in the prefix test stops a sibling folder from passing. For example,
  // "/tmp/ports2" does not start with "/tmp/ports/". A subfolder such as "/tmp/ports/a" does pass.
  // Links and directories are refused at the file itself.
  if (inside.isEmpty() || folder.isEmpty() ||
      (folder != inside && !folder.startsWith(inside + QLatin1Char('/'))) || target.isSymLink() ||
      target.isDir()) {
    error = QStringLiteral("dump writes only files in the ports folder ") + ports.path();
    return QString();
  }
  return target.absoluteFilePath();
}

QString Error(const QString& text) {
  return QStringLiteral("error: ") + text;
}

// `value` is overwritten even when parsing fails, so callers must check the result before using
// it.
bool ToInt(const QString& text, int& value, int base = 10) {
  bool ok = false;
  value = text.toInt(&ok, base);
  return ok;
}

// The fault named by KIND and key=value options.
bool ParseFault(const QStringList& words, Fault& fault, QString& error) {
  // Fault kinds are matched case-insensitively, because the word is lower-cased before lookup.
  static const QMap<QString, FaultKind> kinds = {
      {QStringLiteral("noanswer"), FaultKind::NoAnswer},
      {QStringLiteral("late"), FaultKind::LateAnswer},
      {QStringLiteral("nocr"), FaultKind::NoCarriageReturn},
      {QStringLiteral("checksum"), FaultKind::BadChecksum},
      {QStringLiteral("noise"), FaultKind::Noise},
      {QStringLiteral("zdata"), FaultKind::ZInData},
      {QStringLiteral("error"), FaultKind::ErrorReply},
      {QStringLiteral("status"), FaultKind::Status},
      {QStringLiteral("letter"), FaultKind::WrongLetter},
      {QStringLiteral("data"), FaultKind::ReplyData},
      {QStringLiteral("stopafter"), FaultKind::StopAfter},
      {QStringLiteral("hangup"), FaultKind::HangUp},
      {QStringLiteral("pretend"), FaultKind::Pretend},
  };
  if (words.size() < 2 || !kinds.contains(words[1].toLower())) {
    error = QStringLiteral("unknown fault kind");
    return false;
  }
  // Starting from a default Fault means options not given keep the defaults from Fault's own
  // initialisers.
  fault = Fault();
  fault.kind = kinds.value(words[1].toLower());
  // These defaults apply before the options, so a later text= or n= overrides them.
  if (fault.kind == FaultKind::Noise) fault.text = QStringLiteral("#noise#");
  if (fault.kind == FaultKind::ZInData) fault.value = 1;
  for (int i = 2; i < words.size(); ++i) {
    // A word without '=' gives eq = -1, and left(-1) is the whole word. So "cmd" alone sets an
    // empty command, while "dev" alone fails because an empty string is not a number.
    const int eq = words[i].indexOf(QLatin1Char('='));
    const QString key = words[i].left(eq).toLower();
    const QString value = eq < 0 ? QString() : words[i].mid(eq + 1);
    bool ok = true;
    // Keys are case-insensitive and values keep their case. When a key repeats, the last
    // occurrence wins.
    if (key == QLatin1String("dev"))
      ok = ToInt(value, fault.devNo);
    else if (key == QLatin1String("cmd"))
      fault.command = value;
    else if (key == QLatin1String("times"))
      ok = ToInt(value, fault.times);
    else if (key == QLatin1String("status"))
      ok = ToInt(value, fault.value, 16);
    else if (key == QLatin1String("ms") || key == QLatin1String("pos") || key == QLatin1String("n"))
      ok = ToInt(value, fault.value);
    else if (key == QLatin1String("code") || key == QLatin1String("text"))
      fault.text = value;
    else
      ok = false;
    if (!ok) {
      error = QStringLiteral("bad option ") + words[i];
      return false;
    }
  }
  // Only the error kind requires a code, and only its length is checked: "F8" passes, "F" or "F80"
  // does not.
  if (fault.kind == FaultKind::ErrorReply && fault.text.size() != 2) {
    error = QStringLiteral("error needs code=XX (for example code=F8)");
    return false;
  }
  return true;
}

}  // namespace

QString ControlHelp() {
  return QString::fromLatin1(kHelp);
}

QString RunControlCommand(Line& line, const QString& command) {
  // simplified() collapses whitespace runs, so a command word cannot contain spaces. Only add's
  // VERSION is rejoined from several words, with single spaces.
  const QStringList words = command.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // Blank input gets an empty reply, not an error.
  if (words.isEmpty()) return QString();
  // The verb is case-insensitive. Arguments such as "on", "out" and "clear" are compared exactly.
  const QString verb = words[0].toLower();
  if (verb == QLatin1String("help")) return ControlHelp();

  if (verb == QLatin1String("list")) {
    QStringList rows;
    for (Controller* c : line.Controllers()) {
      rows << QStringLiteral("%1 %2 %3").arg(c->DevNo()).arg(c->Serial(), c->Version());
    }
    return rows.isEmpty() ? QStringLiteral("no controllers") : rows.join(QLatin1Char('\n'));
  }
  // "faults" with any word other than "clear" falls through to the device-number check and fails
  // there.
  if (verb == QLatin1String("faults") && words.value(1) == QLatin1String("clear")) {
    line.ClearFaults();
    return QStringLiteral("ok");
  }
  if (verb == QLatin1String("fault")) {
    Fault fault;
    QString error;
    if (!ParseFault(words, fault, error)) return Error(error);
    line.AddFault(fault);
    return QStringLiteral("ok");
  }
  if (verb == QLatin1String("pacing")) {
    // Any word other than exactly "on", including a missing one, turns pacing off.
    line.SetPacing(words.value(1) == QLatin1String("on"));
    return QStringLiteral("ok");
  }
  if (verb == QLatin1String("hangup")) {
    line.HangUp();
    return QStringLiteral("ok");
  }
  if (verb == QLatin1String("reconnect")) {
    return line.Reconnect() ? QStringLiteral("ok") : Error(line.ErrorString());
  }

  // Every verb below this point takes a device number. A non-number or a value outside 1..255
  // gives the same error as an unknown verb.
  int devNo = 0;
  if (words.size() < 2 || !ToInt(words[1], devNo) || devNo < 1 || devNo > 255)
    return Error(QStringLiteral("unknown command or device number; try help"));
  if (verb == QLatin1String("add")) {
    if (words.size() < 3) return Error(QStringLiteral("add DEV SERIAL [VERSION]"));
    // Device numbers are unique on the line; a second add with the same number is refused rather
    // than replacing the first.
    if (line.FindController(devNo)) return Error(QStringLiteral("device number in use"));
    const QString version = words.size() > 3 ? words.mid(3).join(QLatin1Char(' '))
                                             : QString::fromLatin1(kDefaultVersion);
    line.AddController(devNo, words[2], version);
    return QStringLiteral("ok");
  }
  // Verbs other than "add" need the controller to exist already.
  Controller* c = line.FindController(devNo);
  if (!c) return Error(QStringLiteral("no controller with device number ") + words[1]);

  if (verb == QLatin1String("card")) {
    if (words.size() < 3) return Error(QStringLiteral("card DEV CARD [DOOR] [in|out]"));
    // The door defaults to 1. The direction is "in" unless the fifth word is exactly "out", so
    // "OUT" counts as in. The reply is the stored record text.
    int door = 1;
    if (words.size() > 3 && !ToInt(words[3], door)) return Error(QStringLiteral("bad door"));
    const Record r = c->PresentCard(words[2], door, words.value(4) != QLatin1String("out"));
    return r.Text();
  }
  if (verb == QLatin1String("record")) {
    // Only the length is checked; the 38 characters are stored as given.
    if (words.size() != 3 || words[2].size() != 38)
      return Error(QStringLiteral("record DEV TEXT (38 characters)"));
    c->AddRecordText(words[2]);
    return QStringLiteral("ok");
  }
  // Like "record", but the text also becomes the controller's current record, which command 65
  // returns once.
  if (verb == QLatin1String("event")) {
    if (words.size() != 3 || words[2].size() != 38)
      return Error(QStringLiteral("event DEV TEXT (38 characters)"));
    c->RaiseEventText(words[2]);
    return QStringLiteral("ok");
  }
  if (verb == QLatin1String("records")) {
    int count = 0;
    if (words.size() != 3 || !ToInt(words[2], count) || count < 0 || count > kMaxRecordsPerCommand)
      return Error(QStringLiteral("records DEV COUNT (COUNT 0..%1)").arg(kMaxRecordsPerCommand));
    // Card numbers continue from the number of records held, counting records of every kind. For
    // example, with 5 records held, "records DEV 3" adds cards 00000006, 00000007 and 00000008.
    // AddRecord stamps each one with the controller's clock.
    const int first = static_cast<int>(c->Records().size()) + 1;
    for (int i = 0; i < count; ++i) {
      Record r;
      r.cardNo = QString::number(first + i).rightJustified(8, QLatin1Char('0'));
      c->AddRecord(r);
    }
    return QStringLiteral("ok");
  }
  if (verb == QLatin1String("clock")) {
    // The weekday is taken from the date, using Qt's numbering (1 = Monday … 7 = Sunday), so it
    // always matches the date.
    const QDateTime at = QDateTime::fromString(words.value(2), Qt::ISODate);
    if (!at.isValid()) return Error(QStringLiteral("clock DEV yyyy-MM-ddTHH:mm:ss"));
    c->SetClock(at, at.date().dayOfWeek());
    return QStringLiteral("ok");
  }
  if (verb == QLatin1String("dump")) {
    // Without a FILE the JSON is the reply itself, trimmed of surrounding whitespace.
    const QString json = line.Dump(devNo);
    if (words.size() < 3) return json.trimmed();
    QString error;
    const QString name = DumpFile(line, words[2], error);
    if (name.isEmpty()) return Error(error);
    QFile file(name);
    // Truncate replaces an existing dump. A failed open or write reports the file's own error
    // text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(json.toUtf8()) < 0)
      return Error(file.errorString());
    return QStringLiteral("ok");
  }
  return Error(QStringLiteral("unknown command; try help"));
}

}  // namespace kv60sim
