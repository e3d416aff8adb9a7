/*
 * Turns the engines' reports into terminal lines: each text goes out as UTF-8 with a line break
 * and is flushed, records become tab-separated fields, and ConsoleHost sends door status to
 * standard output, progress in tenths to standard error, and uses the Ctrl-C flag as its stop
 * request.
 */
#include "Console.h"

#include <QCoreApplication>

#include "Command.h"
#include "base/Translation.h"

void Write(FILE* stream, const QString& text) {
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

QString TabLine(const QStringList& cells) {
  QStringList clean;
  for (QString cell : cells) {
    for (QChar& c : cell)
      if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
        c = QLatin1Char(' ');
    clean << cell;
  }
  return clean.join(QLatin1Char('\t'));
}

void ConsoleSink::ShowHint(const QString& text) {
  Write(stream, text);
}

bool ConsoleSink::AskYesNo(const QString& text) {
  // The question is echoed with its answer, so a log shows what was decided.
  Err(text + QLatin1Char(' ') + _("Yes"));
  return true;
}

void ConsoleHost::DoorStatus(int row, const QString& text) {
  if (text.isEmpty() || row < 0 || row >= static_cast<int>(rows.size())) return;
  const TSyncRow& door = rows[row];
  Out(TabLine({QString::number(door.DeviceId), door.DoorName, text}));
}

void ConsoleHost::ProcessMessages() {
  QCoreApplication::processEvents();
}

bool ConsoleHost::StopRequested() {
  return TCommand::Interrupted();
}

void ConsoleHost::SetRange(int minimum, int maximum) {
  this->minimum = minimum;
  this->maximum = maximum;
  ranged = true;
  // Reset so that the first position in a new range is printed.
  lastTenth = -1;
}

void ConsoleHost::SetPosition(int position) {
  if (!ranged) return;  // a position before any range says nothing yet
  const int span = maximum - minimum;
  // E.g. range 0..200 and position 57: done is 57 and tenth is 570/200 = 2, printed as "progress
  // 20%". A position outside the range is clamped, and an empty range counts as 100%.
  const int done = span > 0 ? qBound(0, position - minimum, span) : 0;
  const int tenth = span > 0 ? done * 10 / span : 10;
  if (tenth == lastTenth) return;
  lastTenth = tenth;
  std::fprintf(stderr, "progress %d%%\n", tenth * 10);
}
