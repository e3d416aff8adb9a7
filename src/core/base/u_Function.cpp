/*
 * Holds the process-wide values, the fixed-format date and time text, a replaceable clock, the two
 * daily logs, GBK conversion and the message sink. Now() is the only time source here: SetClock
 * keeps an offset from real time so the clock runs on, FreezeClock returns a stored value, and
 * ResetClock returns to system time. Both logs take their day file and time stamp from Now(), so a
 * set clock also moves the file name. The error log goes under GetAppPath() while the debug log
 * goes under the AppPath global, which must be filled before the first debug line. HintBox and
 * HintYesNo reach whichever sink SetMessageSink installed last.
 */
#include "base/u_Function.h"

#include <iconv.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "base/DataFolder.h"
#include "base/Translation.h"

QString LanguageCode;
QString SkinFile;
QString AppPath;
QString AppVersion;
bool DebugMode = false;
int CurrentComPort = 0;

QString FormatDate(const QDate& date) {
  return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString FormatDateTimeText(const QDateTime& value) {
  return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString FormatTime(const QTime& time) {
  return time.toString(QStringLiteral("HH:mm:ss"));
}

QString FormatLogTimeStamp(const QTime& time) {
  return time.toString(QStringLiteral("HH:mm:ss:zzz"));
}

namespace {

// System follows real time, Offset adds a fixed difference to it, and Frozen returns frozenAt
// unchanged.
enum class ClockMode { System, Offset, Frozen };
ClockMode clockMode = ClockMode::System;
qint64 clockOffsetMs = 0;
QDateTime frozenAt;

}  // namespace

QDateTime Now() {
  switch (clockMode) {
    case ClockMode::Frozen:
      return frozenAt;
    case ClockMode::Offset:
      return QDateTime::currentDateTime().addMSecs(clockOffsetMs);
    case ClockMode::System:
      break;
  }
  return QDateTime::currentDateTime();
}

QDate Today() {
  return Now().date();
}

void SetClock(const QDateTime& at) {
  clockMode = ClockMode::Offset;
  // The offset is taken once: set to 10:00 at a real 09:00, it is 3,600,000 ms, and an hour of
  // real time later Now() gives 11:00.
  clockOffsetMs = QDateTime::currentDateTime().msecsTo(at);
}

void FreezeClock(const QDateTime& at) {
  clockMode = ClockMode::Frozen;
  frozenAt = at;
}

void ResetClock() {
  clockMode = ClockMode::System;
  clockOffsetMs = 0;
}

// Only modes 1 to 4 assign `text`; for any other mode the caller's own value is what remains.
void DoorModeText(int mode, QString& text) {
  switch (mode) {
    case 1:
      text = _("by Card");
      break;
    case 2:
      text = _("by Card and password");
      break;
    case 3:
      text = _("closed");
      break;
    case 4:
      text = _("open");
      break;
    default:
      break;
  }
}

QString GetAppPath() {
  // A non-empty variable wins outright; neither the mark file nor the per-user folder is
  // consulted.
  QString folder = qEnvironmentVariable("GATEWARDEN_HOME");
  if (folder.isEmpty()) {
    folder = ProgramFolder();
    // An installation that is read-only keeps each user's data apart.
    if (UsesPerUserDataFolder(folder)) folder = PerUserDataFolder();
  }
  // The trailing separator lets callers append a file name directly, as ErrorLogFileName does.
  folder = QDir::toNativeSeparators(folder);
  if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
  return folder;
}

void ReadAppVersion() {
#ifdef GATEWARDEN_VERSION
  // Without the build macro AppVersion stays as it was.
  AppVersion = QStringLiteral(GATEWARDEN_VERSION);
#endif
}

QByteArray ToGbk(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // If the converter cannot be opened, the text comes back as UTF-8 bytes.
  iconv_t cd = iconv_open("GBK//TRANSLIT", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
  // A GBK character takes at most two bytes and every UTF-8 character at least one, so twice the
  // input size plus eight leaves room for the converted text.
  QByteArray out(utf8.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(utf8.constData());
  size_t inLeft = utf8.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    // On an unconvertible or incomplete sequence one input byte is skipped and one '?' written;
    // the rest of a multi-byte character then fails byte by byte, so a three-byte character can
    // yield three question marks.
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
      if (errno == EILSEQ || errno == EINVAL) {  // not representable: keep a question mark
        ++in;
        --inLeft;
        if (outLeft > 0) {
          *dst++ = '?';
          --outLeft;
        }
        continue;
      }
      // Any other error ends the conversion, keeping what was converted so far.
      break;
    }
  }
  iconv_close(cd);
  // The bytes written are the buffer size minus what is left, so the unused tail is cut off.
  out.resize(out.size() - static_cast<int>(outLeft));
  return out;
}

namespace {

void AppendLine(const QString& fileName, const QByteArray& line) {
  QFile file(fileName);
  // Append keeps the earlier lines; the file closes when `file` goes out of scope, so each call
  // opens and closes it.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
    throw std::runtime_error(
        QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString()).toStdString());
  }
  // Checking the flush makes a write that the disk refuses throw instead of losing the line
  // silently.
  if (file.write(line) != line.size() || !file.flush()) {
    throw std::runtime_error(
        QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
  }
}

}  // namespace

QString ErrorLogFileName(const QDate& day) {
  return GetAppPath() + QStringLiteral("error") + FormatDate(day) + QStringLiteral(".log");
}

QString DebugLogFileName(const QDate& day) {
  return AppPath + QStringLiteral("KV-DEBUG-") + FormatDate(day) + QStringLiteral(".txt");
}

void WriteErrorLog(const QString& message) {
  const QDateTime now = Now();
  const QString line = FormatLogTimeStamp(now.time()) + QLatin1Char(' ') + message;
  // The date from Now() picks the file, so a line written just after midnight goes into the new
  // day's file.
  AppendLine(ErrorLogFileName(now.date()), line.toUtf8() + "\n");
}

void WriteDebugLog(const QString& message) {
  const QDateTime now = Now();
  const QString line = FormatLogTimeStamp(now.time()) + QStringLiteral(" | ") + message;
  AppendLine(DebugLogFileName(now.date()), ToGbk(line) + "\n");
}

namespace {

class StderrSink : public IMessageSink {
 public:
  void ShowHint(const QString& text) override {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  }
  bool AskYesNo(const QString& text) override {
    // The assumed answer is printed beside the question, so a run without a terminal never waits
    // and its log shows the choice.
    std::fprintf(stderr, "%s [No]\n", text.toLocal8Bit().constData());
    return false;
  }
};

// A static default means SetMessageSink(nullptr) always has a sink to fall back on; installed
// sinks stay owned by the caller and must outlive their installation.
StderrSink defaultSink;
IMessageSink* currentSink = &defaultSink;

}  // namespace

void SetMessageSink(IMessageSink* sink) {
  currentSink = sink ? sink : &defaultSink;
}

IMessageSink* MessageSink() {
  return currentSink;
}

void HintBox(const QString& text) {
  currentSink->ShowHint(text);
}

bool HintYesNo(const QString& text) {
  return currentSink->AskYesNo(text);
}
