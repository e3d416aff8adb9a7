/*
 * Decodes controller reply frames and stored record texts into values. ReplyData maps a 1-based
 * data position onto the body that ReplyBody gives, and the field readers parse those slices
 * strictly as hexadecimal or decimal digits. Most reply readers return 0 for a usable answer and 4
 * when a field will not parse; ReadRecordReply also returns 8 for a short record and 105 for an
 * empty slot, and ReadSerialReply and ReadVersionReply always return 0. MjParseRecord decodes a
 * record text into TMjRecord, returning 12 when the record is unusable and 14 when only its time
 * was unreadable.
 */
#include "comm/MjReply.h"

#include "base/u_Function.h"
#include "comm/frame.h"
#include "comm/u_MjComm.h"

namespace {

bool IsDecimalDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsHexDigit(QChar c) {
  return IsDecimalDigit(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
         (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// A whole field as a number in base 16 or 10; false for an empty field or any other character.
bool ParseNumber(const QString& field, int base, int& value) {
  // Seven digits at most keeps toInt from overflowing an int: the largest is 0xFFFFFFF in hex,
  // 9,999,999 in decimal.
  if (field.isEmpty() || field.size() > 7) return false;
  for (const QChar c : field) {
    // Each character is checked first because toInt alone would accept a leading sign such as
    // "-1".
    if (!(base == 16 ? IsHexDigit(c) : IsDecimalDigit(c))) return false;
  }
  bool ok = false;
  value = field.toInt(&ok, base);
  return ok;
}

bool HexField(const QString& reply, int position, int width, int& value) {
  return ParseNumber(ReplyData(reply, position, width), 16, value);
}

bool DecimalField(const QString& reply, int position, int width, int& value) {
  return ParseNumber(ReplyData(reply, position, width), 10, value);
}

// A door-setup field: 0 and false when it is not hexadecimal, so that a garbled reply is an
// unusable answer (4) instead of a setting of 0 that a comparison would take as the controller's.
bool DoorSetupField(const QString& reply, int position, int width, int& value) {
  if (HexField(reply, position, width, value)) return true;
  value = 0;
  return false;
}

bool FlagField(const QString& reply, int position) {
  // Only "01" is true; "00", garbage or a missing field all read as false, with no error.
  return ReplyData(reply, position, 2) == QLatin1String("01");
}

// "hhmm" at `position` as a time of day.
bool TimeField(const QString& reply, int position, QTime& time) {
  int hours = 0;
  int minutes = 0;
  if (!DecimalField(reply, position, 2, hours) || !DecimalField(reply, position + 2, 2, minutes))
    return false;
  // Two digit pairs can still be no time: "2460" parses but hour 24 is refused.
  if (!QTime::isValid(hours, minutes, 0)) return false;
  time = QTime(hours, minutes, 0);
  return true;
}

// Record text after the reply's device number and length: command code, status, record data,
// checksum and the closing "j".
QString RecordPart(const QString& reply) {
  return ReplyBody(reply).mid(6);
}

// A frame carries printable ASCII only. A record holding anything else (a NUL, which would cut
// the text short, a control or an 8-bit character) is no record to store.
bool Printable(const QString& text) {
  for (const QChar c : text) {
    // 0x20 is the space and 0x7E the tilde, the ends of printable ASCII.
    if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
  }
  return true;
}

}  // namespace

QString ReplyData(const QString& reply, int position, int width) {
  // Data position 1 is body index 11, so position 3 width 2 reads body indexes 13 and 14; a slice
  // past the end comes back short or empty, which the number readers refuse.
  if (position < 1 || width <= 0) return QString();
  return ReplyBody(reply).mid(position + 10, width);
}

int ReadUserReply(const QString& reply, QString& Kind, QString& Password, QString& GroupField,
                  QString& UserId) {
  // The entry must be there whole, before the checksum and the closing "j".
  if (ReplyBody(reply).size() - 11 - 3 < 28) return 4;
  // These four fields are handed back as raw text, unchecked.
  Kind = ReplyData(reply, 1, 2);
  Password = ReplyData(reply, 11, 6);
  GroupField = ReplyData(reply, 3, 8);
  UserId = ReplyData(reply, 25, 4);
  return 0;
}

int ReadRecordCountReply(const QString& reply, int& Count) {
  // Four hex digits, so "00FF" gives a count of 255.
  return HexField(reply, 1, 4, Count) ? 0 : 4;
}

int ReadRecordReply(const QString& reply, QString& Record) {
  const QString rest = RecordPart(reply);
  if (rest.size() < 12) return 8;
  if (!Printable(rest)) return 4;
  Record = rest.left(rest.size() - 2);
  const QString head = Record.mid(5, 10);
  // A head of all F or all 0 marks a slot holding no record; the code is 105 while Record is still
  // filled.
  const bool empty = head == QLatin1String("FFFFFFFFFF") || head == QLatin1String("0000000000");
  return empty ? 105 : 0;
}

int ReadCurrentRecordReply(const QString& reply, QString& Record) {
  const QString rest = RecordPart(reply);
  if (rest.size() < 10) return 8;
  if (!Printable(rest)) return 4;
  Record = rest.left(rest.size() - 3);
  return 0;
}

int ReadControlGroupReply(const QString& reply, int& WeekSchemeId, bool& HolidayPlanEnabled,
                          int& HolidayPlanId) {
  if (!HexField(reply, 3, 2, WeekSchemeId)) return 4;
  HolidayPlanEnabled = FlagField(reply, 5);
  // HolidayPlanEnabled is set before the plan id is checked, so a 4 can come back with outputs
  // partly written.
  return HexField(reply, 7, 2, HolidayPlanId) ? 0 : 4;
}

int ReadHolidayReply(const QString& reply, int& BeginYear, int& BeginMonth, int& BeginDay,
                     int& EndYear, int& EndMonth, int& EndDay, int& ZoneId) {
  // The chain stops at the first field that will not parse, leaving the later outputs as they
  // were.
  const bool ok = DecimalField(reply, 3, 4, BeginYear) && DecimalField(reply, 7, 2, BeginMonth) &&
                  DecimalField(reply, 9, 2, BeginDay) && DecimalField(reply, 11, 4, EndYear) &&
                  DecimalField(reply, 15, 2, EndMonth) && DecimalField(reply, 17, 2, EndDay) &&
                  HexField(reply, 19, 2, ZoneId);
  return ok ? 0 : 4;
}

int ReadWeekSchemeReply(const QString& reply, std::array<int, 7>& Zones) {
  for (int day = 0; day < 7; ++day) {
    if (!HexField(reply, 3 + 2 * day, 2, Zones[day])) return 4;
  }
  return 0;
}

int ReadTimeZoneReply(const QString& reply, std::array<QTime, 5>& Begin, std::array<int, 5>& Mode) {
  for (int k = 0; k < 5; ++k) {
    // Each of the five segments is ten characters, so segment k = 2 starts at position 23 and its
    // mode sits at 31.
    const int segment = 3 + 10 * k;  // begin hhmm, end hhmm (not read), mode
    if (!TimeField(reply, segment, Begin[k]) || !DecimalField(reply, segment + 8, 2, Mode[k]))
      return 4;
  }
  return 0;
}

int ReadInPortReply(const QString& reply, int& FuncId, bool& Enabled, bool& HighLevel,
                    QTime& BeginTime, QTime& EndTime) {
  if (!HexField(reply, 3, 2, FuncId)) return 4;
  Enabled = FlagField(reply, 5);
  HighLevel = FlagField(reply, 7);
  // EndTime is read only when BeginTime parsed.
  return TimeField(reply, 9, BeginTime) && TimeField(reply, 13, EndTime) ? 0 : 4;
}

int ReadOutPortReply(const QString& reply, int& FuncId, int& DelayTime) {
  return HexField(reply, 3, 2, FuncId) && HexField(reply, 5, 2, DelayTime) ? 0 : 4;
}

int ReadSerialReply(const QString& reply, QString& Serial) {
  // A short reply gives a shorter or empty serial, still with 0.
  Serial = ReplyData(reply, 1, 9);
  return 0;
}

int ReadVersionReply(const QString& reply, QString& Version) {
  int length = 0;
  // The two hex digits at body index 4 are taken as the length: 0x20 gives a width of 32 - 14 =
  // 18, and a length under 15 or unreadable gives a width of zero or less, hence an empty version.
  if (!ParseNumber(ReplyBody(reply).mid(4, 2), 16, length)) length = 0;
  Version = ReplyData(reply, 1, qMin(length, 60) - 14);
  return 0;
}

int ReadKeySensitivityReply(const QString& reply, int& Enabled, int& Sensitivity) {
  // Both fields are read before the result is formed, so each bad one reads 0 while the other
  // keeps its value.
  const bool first = DoorSetupField(reply, 1, 2, Enabled);
  const bool second = DoorSetupField(reply, 3, 2, Sensitivity);
  return first && second ? 0 : 4;
}

int ReadOpenPasswordReply(const QString& reply, int& NeedWg1, int& NeedWg2) {
  const bool first = DoorSetupField(reply, 1, 2, NeedWg1);
  const bool second = DoorSetupField(reply, 3, 2, NeedWg2);
  return first && second ? 0 : 4;
}

int ReadSensorDelayReply(const QString& reply, int& Delay) {
  return DoorSetupField(reply, 1, 4, Delay) ? 0 : 4;
}

int ReadPasswordLockReply(const QString& reply, int& Attempts, int& LockTime) {
  const bool first = DoorSetupField(reply, 1, 2, Attempts);
  const bool second = DoorSetupField(reply, 3, 4, LockTime);
  return first && second ? 0 : 4;
}

int ReadAntiPassbackReply(const QString& reply, int& Enabled, int& Time) {
  const bool first = DoorSetupField(reply, 1, 2, Enabled);
  const bool second = DoorSetupField(reply, 3, 4, Time);
  return first && second ? 0 : 4;
}

namespace {

// Record data position p (1-based, after the command code and status) of a record text.
QString RecordField(const QString& record, int position, int width) {
  // Record position 1 is index 5 of the text, so the time at position 25 is mid(29, 14).
  return record.mid(5 + position - 1, width);
}

bool RecordNumber(const QString& record, int position, int base, int& value) {
  return ParseNumber(RecordField(record, position, 2), base, value);
}

// Record positions 25-38, yyyymmddHHMMSS, read in the fixed date-time format.
bool RecordTime(const QString& record, QDateTime& time) {
  const QString t = RecordField(record, 25, 14);
  // A record too short for the whole time gives fewer than 14 characters and is refused.
  if (t.size() != 14) return false;
  for (const QChar c : t) {
    if (!IsDecimalDigit(c)) return false;
  }
  const QString text = t.mid(0, 4) + QLatin1Char('-') + t.mid(4, 2) + QLatin1Char('-') +
                       t.mid(6, 2) + QLatin1Char(' ') + t.mid(8, 2) + QLatin1Char(':') +
                       t.mid(10, 2) + QLatin1Char(':') + t.mid(12, 2);
  // fromString refuses impossible values such as month 13 or 30 February, giving an invalid time.
  const QDateTime value = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!value.isValid()) return false;
  time = value;
  return true;
}

}  // namespace

int MjParseRecord(const QString& Record, TMjRecord& Fields) {
  // Every field is reset before decoding, so nothing from an earlier record survives into this
  // one.
  if (Record.size() < 20) return 12;
  Fields.RecordType = 0;
  Fields.EventSrc = 0;
  Fields.DoorIndex = 0;
  Fields.PassType = 0;
  Fields.CardType = 0;
  Fields.WarnType = 0;
  Fields.InFlag = true;
  Fields.UserId.clear();
  int result = 0;

  if (!RecordNumber(Record, 1, 16, Fields.RecordType)) return 12;
  if (!RecordTime(Record, Fields.Time)) {
    // An unreadable time is not fatal: the current time stands in and 14 is returned, unless a
    // later check returns 12.
    Fields.Time = Now();
    result = 14;
  }
  const int type = Fields.RecordType;
  if (type < 1 || type > 6) return 12;
  // Types 1 to 4 carry a hex door index at position 3; types 5 and 6 keep 0.
  if (type <= 4 && !RecordNumber(Record, 3, 16, Fields.DoorIndex)) return 12;
  QString card;
  switch (type) {
    case 1: {
      int direction = 0;
      if (!RecordNumber(Record, 5, 10, direction)) return 12;
      // Direction 0 is in and any other decimal value out; every other type keeps the default of
      // in.
      Fields.InFlag = direction == 0;
      Fields.UserId = RecordField(Record, 7, 4);
      card = RecordField(Record, 13, 8);
      // In type 1 PassType is read as decimal, in types 2 and 4 as hex.
      if (!RecordNumber(Record, 21, 10, Fields.PassType) ||
          !RecordNumber(Record, 23, 16, Fields.CardType))
        return 12;
      break;
    }
    case 2:
      if (!RecordNumber(Record, 21, 16, Fields.PassType) ||
          !RecordNumber(Record, 23, 16, Fields.WarnType))
        return 12;
      break;
    case 4:
      if (!RecordNumber(Record, 21, 16, Fields.PassType) ||
          !RecordNumber(Record, 23, 16, Fields.EventSrc))
        return 12;
      // Source 15 is also copied into CardType; any other source leaves CardType at 0.
      if (Fields.EventSrc == 15) Fields.CardType = 15;
      break;
    case 5:
      if (!RecordNumber(Record, 21, 16, Fields.EventSrc) ||
          !RecordNumber(Record, 23, 16, Fields.WarnType))
        return 12;
      break;
    case 6:
      card = RecordField(Record, 13, 8);
      break;
    default:  // 3: the door index only
      break;
  }
  // Types 2 to 5 read no card, so CardNo ends up empty for them.
  Fields.CardNo = card;
  return result;
}
