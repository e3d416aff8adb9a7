/*
 * Polls the monitored doors in a round-robin. PollNext skips doors that are not polled and gives
 * the next door a Turn. A Turn reads the door's current record, with one retry unless the door is
 * silent, and MakeEvent turns it into an event for the sink. The Turn also updates the door's
 * health and reads its stored-record count when that is due. AdvanceTurn counts finished rounds
 * and, at the end of a round, starts the periodic collection when it is due. The inTurn flag keeps
 * a PollNext reached through ProcessMessages, or during a collection, from starting a second
 * exchange. The health and polled vectors run parallel to doors, indexed by row.
 */
#include "device/Monitor.h"

#include <QElapsedTimer>
#include <QThread>
#include <stdexcept>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "data/db_Exec.h"
#include "device/CommSync.h"
#include "model/bll_Stat.h"

namespace {

constexpr int kCardRecord = 1;
constexpr int kAlarmRecord = 2;
constexpr int kDoorRecord = 4;
constexpr int kInputAlarmRecord = 5;
constexpr int kManageCardRecord = 6;
constexpr int kExitButton = 1;
// Card records whose description is this duress alarm are alarms, not passages.
constexpr int kDuressCardTypes[] = {7, 43};
// A silent door's turn comes only every this many rounds, with a single read, so that a dead
// controller does not slow down the events of the others.
constexpr int kSilentEvery = 4;
// A port that cannot be opened is tried again after this pause, as long as a silent
// controller's read would take.
constexpr unsigned long kPortRetryMs = 200;

bool IsDuress(int cardType) {
  for (const int type : kDuressCardTypes)
    if (type == cardType) return true;
  return false;
}

// The holder of a card: by card, or by the UID the record names (a card-less user's entry
// card is the UID written twice), as the archive finds it.
bool FindHolder(const QString& card, const QString& uid, QString& name, QString& holderUid) {
  // The card always takes part in the match; the UID is added only when it names someone, so the
  // placeholder UIDs FFFF and 0000 are never looked up.
  QString condition = QStringLiteral("UCard='") + QuotedSql(card) + QLatin1Char('\'');
  if (!uid.isEmpty() && uid != QLatin1String("FFFF") && uid != QLatin1String("0000"))
    condition += QStringLiteral(" or UID='") + QuotedSql(uid) + QLatin1Char('\'');
  TQuery query;
  // In the order, UCard<>'card' is 0 for a row holding the card and 1 otherwise, so card matches
  // sort before UID matches, then by UKey. Only the first row is read, so a card holder wins over
  // a user found by UID.
  OpenQuery(QStringLiteral("select UName, UID from UserInfo where ") + condition +
                QStringLiteral(" order by UCard<>'") + QuotedSql(card) + QStringLiteral("', UKey"),
            query);
  // When no row matches, name and holderUid are left as they were.
  if (query.IsEmpty()) return false;
  name = query.FieldByName(QStringLiteral("UName")).AsString();
  holderUid = query.FieldByName(QStringLiteral("UID")).AsString();
  return true;
}

}  // namespace

QString EventKindText(TEventKind kind) {
  switch (kind) {
    case TEventKind::Valid:
      return _("Valid");
    case TEventKind::Refused:
      return _("Refused");
    case TEventKind::UnknownCard:
      return _("Unknown card");
    case TEventKind::Alarm:
      return _("Alarm");
    case TEventKind::DoorEvent:
      break;
  }
  // DoorEvent and any value outside the enum both get the door-event text.
  return _("Door event");
}

QString EventKindKey(TEventKind kind) {
  switch (kind) {
    case TEventKind::Valid:
      return QStringLiteral("valid");
    case TEventKind::Refused:
      return QStringLiteral("refused");
    case TEventKind::UnknownCard:
      return QStringLiteral("unknown");
    case TEventKind::Alarm:
      return QStringLiteral("alarm");
    case TEventKind::DoorEvent:
      break;
  }
  return QStringLiteral("door");
}

QStringList HealthColumns() {
  // The order must match the cells of HealthCells, eight of each.
  return {N_("Answered"),         N_("Unanswered"),  N_("Retries"),         N_("Mean reply (ms)"),
          N_("Worst reply (ms)"), N_("Last answer"), N_("Records waiting"), N_("Since collection")};
}

QStringList HealthCells(const TDoorHealth& h, const QDateTime& now) {
  const QString none = QStringLiteral("-");
  QString since = none;
  if (h.LastCollection.isValid()) {
    // A collection time later than now counts as 0 seconds. For example, 3725 seconds becomes
    // "1:02:05"; the hours are neither padded nor wrapped at 24.
    const qint64 seconds = qMax<qint64>(0, h.LastCollection.secsTo(now));
    since = QStringLiteral("%1:%2:%3")
                .arg(seconds / 3600)
                .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                .arg(seconds % 60, 2, 10, QLatin1Char('0'));
  }
  // Mean and worst reply times read "-" until the first answer, and RecordsWaiting of -1 (never
  // counted) also reads "-".
  return {QString::number(h.Answered),
          QString::number(h.Unanswered),
          QString::number(h.Retries),
          h.Answered ? QString::number(h.MeanReplyMs(), 'f', 0) : none,
          h.Answered ? QString::number(h.WorstReplyMs) : none,
          h.LastAnswer.isValid() ? FormatDateTimeText(h.LastAnswer) : none,
          h.RecordsWaiting >= 0 ? QString::number(h.RecordsWaiting) : none,
          since};
}

TMonitorEngine::TMonitorEngine(IDeviceLoopHost& host, IMonitorSink& sink,
                               std::vector<TMonitorDoor> doors, TMonitorOptions options)
    : host(host),
      sink(sink),
      doors(std::move(doors)),
      health(this->doors.size()),
      polled(this->doors.size(), true),
      options(options) {
  // Clamps the minutes and sets the first due time, which is why options is initialised before
  // this call.
  SetCollectMinutes(options.CollectMinutes);
}

void TMonitorEngine::SetPolled(int row, bool on) {
  if (row >= 0 && row < static_cast<int>(polled.size())) polled[row] = on;
}

void TMonitorEngine::SetCollectMinutes(int minutes) {
  // A negative value counts as 0, which turns collection off and leaves nextCollection invalid;
  // AdvanceTurn checks validity. For example, 5 minutes makes the collection due 300 seconds from
  // now.
  options.CollectMinutes = qMax(0, minutes);
  nextCollection =
      options.CollectMinutes > 0 ? Now().addSecs(options.CollectMinutes * 60LL) : QDateTime();
}

bool TMonitorEngine::Open() {
  if (!EnsurePortOpen(CurrentComPort)) {
    HintBox(_("The current serial port (COM") + QString::number(CurrentComPort) +
            _(") can not be opened."));
    return false;
  }
  try {
    // These texts feed TIODataOperater::Describe in MakeEvent, so Open must succeed before any
    // event is made.
    TIODataOperater::AlarmInputTexts(text68, text69);
  } catch (const std::exception&) {
    HintBox(_("Load data error."));
    return false;
  }
  return true;
}

bool TMonitorEngine::Run() {
  if (!Open()) return false;
  host.StopRequested();  // a request from before the start does not count
  for (;;) {
    // Messages run before each turn; a PollNext they trigger returns at once because of inTurn.
    host.ProcessMessages();
    if (host.StopRequested()) return true;
    PollNext();
  }
}

void TMonitorEngine::NoteReply(TDoorHealth& h, int ms) {
  ++h.Answered;
  h.TotalReplyMs += ms;
  h.WorstReplyMs = qMax(h.WorstReplyMs, ms);
  const QDateTime now = Now();
  h.LastAnswer = now;
  // A new sample starts when none exists or when the last one began at least kSampleSeconds ago.
  // For example, replies at 0 s and 4 s share one sample, and a reply at 11 s opens the next.
  // Samples older than kChartSeconds are then dropped from the front.
  if (h.Recent.empty() || h.Recent.back().At.secsTo(now) >= kSampleSeconds)
    h.Recent.push_back({now, 0, 0});
  h.Recent.back().TotalMs += ms;
  ++h.Recent.back().Count;
  while (!h.Recent.empty() && h.Recent.front().At.secsTo(now) > kChartSeconds) h.Recent.pop_front();
}

// One read of the current record, and a second one when the first fails: a single lost reply
// on a long line does not make a door silent.
int TMonitorEngine::ReadCurrent(const TMonitorDoor& door, QString& record, TDoorHealth& h) {
  // Stays 1 when the port cannot be opened on any attempt, so the caller sees a failed read.
  int result = 1;
  const int attempts = h.Silent ? 1 : 2;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    // Only the second attempt counts as a retry, whatever made the first one fail.
    if (attempt > 0) ++h.Retries;
    // A port that cannot be opened counts as an unanswered exchange, and the pause keeps the loop
    // from spinning.
    if (!EnsurePortOpen(CurrentComPort)) {
      ++h.Unanswered;
      QThread::msleep(kPortRetryMs);
      continue;
    }
    QElapsedTimer clock;
    clock.start();
    result = MjReadCurrentRecord(CurrentComPort, door.DeviceId, record);
    const int ms = static_cast<int>(clock.elapsed());
    // 3: nothing came; 1, 2: nothing could be sent or asked. Anything else is a reply.
    if (result == 3 || result == 1 || result == 2)
      ++h.Unanswered;
    else
      NoteReply(h, ms);
    // Any non-zero reply still leads to the second attempt, and the last attempt's result is
    // returned.
    if (result == 0) return 0;
  }
  return result;
}

void TMonitorEngine::SetSilent(int row, bool silent) {
  TDoorHealth& h = health[row];
  // The host hears of the status only when it changes.
  if (h.Silent == silent) return;
  h.Silent = silent;
  host.DoorStatus(row, silent ? _("Off-Line") : _("On-Line"));
}

bool TMonitorEngine::DueForCount(const TDoorHealth& h) const {
  // A negative CountSeconds never counts; 0 counts after every answered turn; a door never counted
  // is due at once.
  return options.CountSeconds >= 0 &&
         (!h.LastCount.isValid() || h.LastCount.secsTo(Now()) >= options.CountSeconds);
}

void TMonitorEngine::CountRecords(int row) {
  TDoorHealth& h = health[row];
  int count = 0;
  QElapsedTimer clock;
  clock.start();
  const int result = MjGetRecordCount(CurrentComPort, doors[row].DeviceId, count);
  // The time is set even when the count fails, so a failing door waits the full interval before it
  // is asked again.
  h.LastCount = Now();
  // Unlike ReadCurrent, only 3 and 1 count as unanswered here; any other result is a reply, but
  // only 0 updates RecordsWaiting.
  if (result == 3 || result == 1) {
    ++h.Unanswered;
    return;
  }
  NoteReply(h, static_cast<int>(clock.elapsed()));
  if (result == 0) h.RecordsWaiting = count;
}

void TMonitorEngine::PollNext() {
  if (inTurn || doors.empty()) return;
  inTurn = true;
  try {
    // The door's turn is skipped when it is not polled; a round still ends after the last door.
    for (size_t k = 0; k < doors.size() && !polled[next]; ++k) AdvanceTurn();
    // The loop passes at most one full round of unpolled doors. When no door is polled, no turn is
    // taken, but the round still advances. For example, with 3 doors where only door 2 is polled
    // and next is 0, door 2 takes the turn and next wraps to 0 with rounds incremented.
    if (polled[next]) Turn(static_cast<int>(next));
    AdvanceTurn();
  } catch (const std::exception& e) {
    WriteErrorLog(QStringLiteral("Monitor: ") + QString::fromUtf8(e.what()));
  }
  inTurn = false;
}

void TMonitorEngine::AdvanceTurn() {
  // The collection is checked only when a round ends, so it runs inside a PollNext with inTurn
  // already set.
  if (++next < doors.size()) return;
  next = 0;
  ++rounds;
  if (nextCollection.isValid() && Now() >= nextCollection) CollectNow();
}

void TMonitorEngine::Turn(int row) {
  TDoorHealth& h = health[row];
  // A silent door reads only in rounds that are a multiple of kSilentEvery, for example rounds 0,
  // 4 and 8.
  if (h.Silent && rounds % kSilentEvery != 0) return;
  QString record;
  // The counters are taken before the read so the turn's own outcome can be told apart from
  // earlier history.
  const int unansweredBefore = h.Unanswered;
  const int answeredBefore = h.Answered;
  // An event is made only from a read that returned 0 and a text MakeEvent accepts.
  if (ReadCurrent(doors[row], record, h) == 0) {
    TMonitorEvent event;
    if (MakeEvent(row, record, event)) sink.EventSeen(event);
  }
  const bool answered = h.Answered > answeredBefore;
  // A reply in either attempt keeps the door on-line; a turn with only failed attempts makes it
  // silent.
  SetSilent(row, !answered && h.Unanswered > unansweredBefore);
  // The count is read only after an answered turn, so a silent door is never asked.
  if (answered && DueForCount(h)) CountRecords(row);
  // The sink hears of every turn taken; a silent door's skipped rounds send nothing.
  sink.HealthChanged(row);
}

void TMonitorEngine::CollectDoor(int row) {
  const TMonitorDoor& door = doors[row];
  // The synchronisation's collection stores the records, and the number it returns adds to
  // RecordsCollected.
  collected += TCommSyncEngine(host).CollectRecords(
      row, TSyncRow{door.DeviceId, door.DoorKey, door.DoorName, true});
  TDoorHealth& h = health[row];
  h.LastCollection = Now();
  h.LastCount = QDateTime();  // read the count again: it has changed
  CountRecords(row);
  sink.HealthChanged(row);
}

void TMonitorEngine::CollectNow() {
  // The previous flag is restored at the end. A collection started from AdvanceTurn, inside
  // PollNext, therefore leaves inTurn set, and a direct call from outside clears it again.
  const bool nested = inTurn;
  inTurn = true;  // no turn of the polling between the collection's reads
  for (size_t row = 0; row < doors.size(); ++row) {
    // Silent and unpolled doors are skipped and wait for the next collection.
    if (health[row].Silent || !polled[row]) continue;
    // An error at one door is reported on that door and logged, and the other doors are still
    // collected.
    try {
      CollectDoor(static_cast<int>(row));
    } catch (const std::exception& e) {
      host.DoorStatus(static_cast<int>(row), _("Collection error,please check the device"));
      WriteErrorLog(QStringLiteral("Monitor collection: device ") +
                    QString::number(doors[row].DeviceId) + QStringLiteral(": ") +
                    QString::fromUtf8(e.what()));
    }
  }
  inTurn = nested;
  // The next due time counts from the end of this collection. With collection off, nextCollection
  // is left as it is.
  if (options.CollectMinutes > 0) nextCollection = Now().addSecs(options.CollectMinutes * 60LL);
}

bool TMonitorEngine::MakeEvent(int row, const QString& record, TMonitorEvent& event) {
  TMjRecord f;
  const int parsed = MjParseRecord(record, f);
  if (parsed != 0 && parsed != 14) return false;  // 14: unreadable time, now stands in
  const TMonitorDoor& door = doors[row];
  // Resets the event so that no field from an earlier use of the same object remains.
  event = TMonitorEvent();
  event.Time = f.Time;
  event.Row = row;
  event.DeviceId = door.DeviceId;
  event.DoorName = door.DoorName;
  event.DoorGroupId = door.DoorGroupId;
  event.CardNo = f.CardNo;
  event.RecordType = f.RecordType;
  event.CardType = f.CardType;
  event.WarnType = f.WarnType;
  event.EventSrc = f.EventSrc;
  event.Record = record;
  event.Description =
      TIODataOperater::Describe(f.RecordType, f.CardType, f.WarnType, f.EventSrc, text68, text69);
  // Only card records (from InFlag) and exit-button door records get a direction; every other
  // event leaves it empty.
  if (f.RecordType == kCardRecord) event.Direction = f.InFlag ? _("in") : _("out");
  if (f.RecordType == kDoorRecord && f.EventSrc == kExitButton) event.Direction = _("out");

  // Manage-card records also look up a holder, like card records.
  const bool cardRecord = f.RecordType == kCardRecord || f.RecordType == kManageCardRecord;
  if (cardRecord) {
    const bool held = FindHolder(f.CardNo, f.UserId, event.UserName, event.UserId);
    // When no user holds the card, the record's own UID is kept unless it is a placeholder.
    if (!held && f.UserId != QLatin1String("FFFF") && f.UserId != QLatin1String("0000"))
      event.UserId = f.UserId;
    // The first matching rule decides the kind. An unknown holder wins over everything; duress
    // applies only to card records; manage-card records are always valid; otherwise a card is
    // valid only when Describe's text equals the translated "Valid Card", and refused if not.
    if (!held)
      event.Kind = TEventKind::UnknownCard;
    else if (f.RecordType == kCardRecord && IsDuress(f.CardType))
      event.Kind = TEventKind::Alarm;
    else if (f.RecordType == kManageCardRecord || event.Description == _("Valid Card"))
      event.Kind = TEventKind::Valid;
    else
      event.Kind = TEventKind::Refused;
  } else if (f.RecordType == kAlarmRecord || f.RecordType == kInputAlarmRecord) {
    // Alarm records and input-alarm records are alarms; every other record type is a door event.
    event.Kind = TEventKind::Alarm;
  } else {
    event.Kind = TEventKind::DoorEvent;
  }
  return true;
}
