// The live monitor against kv60sim: the events of every kind with their names and
// descriptions, the health of a door that stops answering, and the periodic collection, which
// stores every record of the controllers exactly once while cards are presented throughout.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "core/device/CardFixture.h"
#include "data/db_Exec.h"
#include "device/Monitor.h"
#include "model/bll_Stat.h"

namespace {

// Runs a script of actions, one per turn (before the turn), and stops at a given turn.
class MonitorHost : public IDeviceLoopHost, public IMonitorSink {
 public:
  // Statuses are kept per row in the order they arrive, so a test can compare the whole sequence a
  // door went through, such as Off-Line then On-Line.
  void DoorStatus(int row, const QString& text) override { statuses[row] << text; }
  IProgress& Progress() override { return progress; }
  // Each call is one turn: the counter goes up first, then the scripted action for the new number
  // runs, then everyTurn; so script entry 1 runs on the first call and entry 5 on the fifth.
  void ProcessMessages() override {
    ++turn;
    const auto action = script.find(turn);
    if (action != script.end()) action->second();
    if (everyTurn) everyTurn(turn);
  }
  // A stopAtTurn of 0 never stops; otherwise the stop holds from that turn on, e.g. 30 stops once
  // the thirtieth call to ProcessMessages has run.
  bool StopRequested() override { return stopAtTurn > 0 && turn >= stopAtTurn; }
  // Every question the engine asks is answered yes.
  bool Ask(const QString&) override { return true; }
  // Events are kept in arrival order, and onEvent, when set, sees each one as it comes; the
  // collection test counts them per row with it.
  void EventSeen(const TMonitorEvent& event) override {
    events.push_back(event);
    if (onEvent) onEvent(event);
  }
  std::function<void(const TMonitorEvent&)> onEvent;

  std::map<int, std::function<void()>> script;
  std::function<void(int)> everyTurn;
  int stopAtTurn = 0;
  int turn = 0;
  std::vector<TMonitorEvent> events;
  std::map<int, QStringList> statuses;
  TNoProgress progress;
};

// Places the two numbers by type: type 2 takes them as passType and warnType, type 4 as passType
// and eventSrc, type 5 as eventSrc and warnType; any other type, such as 3, ignores both.
kv60sim::Record Event(int type, int field21, int field23) {
  kv60sim::Record r;
  r.type = type;
  switch (type) {
    case 2:
      r.passType = field21;
      r.warnType = field23;
      break;
    case 4:
      r.passType = field21;
      r.eventSrc = field23;
      break;
    case 5:
      r.eventSrc = field21;
      r.warnType = field23;
      break;
    default:
      break;
  }
  return r;
}

class Monitor : public CardFixture {
 protected:
  // Two doors, taken as rows 0 and 1: the tests read the back door as row 1 in Health() and in
  // statuses.
  std::vector<TMonitorDoor> Doors() { return {{1, 1, "Front door", 0}, {2, 2, "Back door", 0}}; }
  MonitorHost host;
};

TEST_F(Monitor, EventsOfEveryKindCarryTheirNamesDescriptionsAndKinds) {
  AddBackDoorAndGroups();
  AddUser("0007", "Jane", "10000001");
  AddUser("0008", "Refused", "10000002");
  // The type 5 case below carries warnType 68, so its expected description "Gas leak" can only
  // come from this row of the database.
  ExecSQL("update InportFunc set Fnc_describe='Gas leak' where Fncid=68 and Language='en'");
  // A card of a known user that must still be refused: card type 6 and the outward direction must
  // give "Lawless Card", kind Refused and direction out.
  kv60sim::Record lawless;
  lawless.cardNo = "10000002";
  lawless.cardType = 6;
  lawless.in = false;
  struct TCase {
    std::function<void()> happen;
    QString device, door, direction, user, card, description;
    TEventKind kind;
  };
  const std::vector<TCase> cases = {
      {[&] { controller->PresentCard("10000001"); }, "1", "Front door", "in", "Jane Doe",
       "10000001", "Valid Card", TEventKind::Valid},
      {[&] { back->PresentCard("99999999", 1, false); }, "2", "Back door", "out", "", "99999999",
       "Valid Card", TEventKind::UnknownCard},
      {[&] { back->RaiseEvent(lawless); }, "2", "Back door", "out", "Refused Doe", "10000002",
       "Lawless Card", TEventKind::Refused},
      {[&] { controller->RaiseEvent(Event(2, 0, 2)); }, "1", "Front door", "", "", "",
       "Force Ingress", TEventKind::Alarm},
      {[&] { controller->RaiseEvent(Event(5, 1, 68)); }, "1", "Front door", "", "", "", "Gas leak",
       TEventKind::Alarm},
      {[&] { back->RaiseEvent(Event(4, 0, 1)); }, "2", "Back door", "out", "", "",
       "Button Open Door", TEventKind::DoorEvent},
      {[&] { controller->RaiseEvent(Event(3, 0, 0)); }, "1", "Front door", "", "", "", "Close Door",
       TEventKind::DoorEvent},
  };
  // One case every four turns (two rounds over the two doors).
  for (size_t k = 0; k < cases.size(); ++k) host.script[int(k) * 4 + 1] = cases[k].happen;
  // Seven cases run at turns 1, 5, …, 25; stopping at turn 30 leaves the last case four turns to
  // be seen.
  host.stopAtTurn = int(cases.size()) * 4 + 2;

  TMonitorEngine engine(host, host, Doors(), {0, 3600});
  ASSERT_TRUE(engine.Run());

  // Exactly one event per case, in the order of the cases; an extra or missing event fails here
  // before any field is compared.
  ASSERT_EQ(host.events.size(), cases.size());
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    const TMonitorEvent& e = host.events[k];
    EXPECT_EQ(QString::number(e.DeviceId), cases[k].device);
    EXPECT_EQ(e.DoorName, cases[k].door);
    EXPECT_EQ(e.Direction, cases[k].direction);
    EXPECT_EQ(e.UserName, cases[k].user);
    EXPECT_EQ(e.CardNo, cases[k].card);
    EXPECT_EQ(e.Description, cases[k].description);
    EXPECT_EQ(e.Kind, cases[k].kind);
    EXPECT_TRUE(e.Time.isValid());
  }
  // The user id comes from the owner of card 10000001.
  EXPECT_EQ(host.events[0].UserId, "0007");
  // No message at all was raised during the run.
  EXPECT_TRUE(messages.all.isEmpty());
}

// The monitor words a record as the report does: the report's statement and the monitor's
// Describe agree over generated records (fixed seed), table values and others mixed.
TEST_F(Monitor, DescribesEveryRecordAsTheReportStatementDoes) {
  // A fixed seed keeps the 400 rows the same on every run, so a failure can be repeated.
  std::mt19937 random(26);
  const int cardTypes[] = {0, 3, 6, 7, 15, 43, 44};
  const int warnTypes[] = {0, 2, 5, 8, 10, 68, 69};
  const int sources[] = {0, 1, 2, 3, 13, 14};
  // Three times in four (random() % 4 non-zero) a value is taken from the table; otherwise any
  // value from 0 to 255, so values outside the tables are tried too.
  auto pick = [&](const int* table, int size) {
    return random() % 4 ? table[random() % size] : int(random() % 256);
  };
  ExecSQL("create temp table R(EventType, CardType, WarnType, EventSrc)");
  for (int i = 0; i < 400; ++i) {
    // The event type runs over 0 to 7.
    ExecSQL(QString("insert into R values(%1, %2, %3, %4)")
                .arg(random() % 8)
                .arg(pick(cardTypes, 7))
                .arg(pick(warnTypes, 7))
                .arg(pick(sources, 6)));
  }
  TQuery rows;
  // Both sides get the same two input names, so a difference can come only from the wording; the
  // SQL column is read back as CardTypeDesc.
  OpenQuery("select EventType, CardType, WarnType, EventSrc, " +
                TIODataOperater::DescriptionExpression("Input 68", "Input 69") + "from R",
            rows);
  ASSERT_EQ(rows.RecordCount(), 400);
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const int type = rows.FieldByName("EventType").AsInteger();
    const int card = rows.FieldByName("CardType").AsInteger();
    const int warn = rows.FieldByName("WarnType").AsInteger();
    const int source = rows.FieldByName("EventSrc").AsInteger();
    // The first disagreement stops the test and prints the four inputs that caused it.
    ASSERT_EQ(TIODataOperater::Describe(type, card, warn, source, "Input 68", "Input 69"),
              rows.FieldByName("CardTypeDesc").AsString())
        << type << " " << card << " " << warn << " " << source;
  }
}

TEST_F(Monitor, ADoorThatStopsAnsweringIsFlaggedWithinTwoRoundsAndRecovers) {
  AddBackDoorAndGroups();
  // Two records wait on the front controller; with nothing collected they stay counted as waiting
  // and LastCollection stays invalid.
  controller->AddRecord(kv60sim::Record());
  controller->AddRecord(kv60sim::Record());
  int silentAtRound = -1;
  int faultRound = -1;
  TMonitorEngine* running = nullptr;
  // The hook reads the engine through running, which must be set before Run starts calling it.
  host.everyTurn = [&](int turn) {
    // At turn 6 the round count is noted and the back door's controller stops answering, with no
    // limit on how often.
    if (turn == 6) {
      faultRound = running->Rounds();
      sim->line.AddFault(kv60sim::Fault::NoAnswer().For(2).Times(0));
    }
    // Only the first round at which row 1 is seen silent is kept.
    if (silentAtRound < 0 && running->Health()[1].Silent) silentAtRound = running->Rounds();
    // From turn 16 the back door answers again, which gives its On-Line status after Off-Line.
    if (turn == 16) sim->line.ClearFaults();
  };
  host.stopAtTurn = 34;
  TMonitorEngine engine(host, host, Doors(), {0, 3600});
  running = &engine;
  ASSERT_TRUE(engine.Run());

  ASSERT_GE(silentAtRound, 0);
  // The silence must be noticed at most two rounds after the fault began.
  EXPECT_LE(silentAtRound - faultRound, 2);
  EXPECT_EQ(host.statuses[1], QStringList({"Off-Line", "On-Line"}));
  EXPECT_FALSE(engine.Health()[1].Silent);
  const TDoorHealth& front = engine.Health()[0];
  const TDoorHealth& back = engine.Health()[1];
  EXPECT_EQ(front.Unanswered, 0);
  EXPECT_EQ(front.Retries, 0);
  EXPECT_EQ(front.RecordsWaiting, 2);
  EXPECT_GT(front.Answered, 10);
  EXPECT_GT(front.WorstReplyMs, 0);
  EXPECT_LE(front.MeanReplyMs(), front.WorstReplyMs);
  EXPECT_TRUE(front.LastAnswer.isValid());
  EXPECT_FALSE(front.LastCollection.isValid());
  // The turn that found it silent read twice; later turns, every fourth round, once.
  EXPECT_EQ(back.Retries, 1);
  EXPECT_GE(back.Unanswered, 3);
  // While silent the back door was asked less often than the front, so its answered and unanswered
  // reads together stay below the front's answers.
  EXPECT_LT(back.Unanswered + back.Answered, front.Answered);
  EXPECT_EQ(back.RecordsWaiting, 0);
}

TEST_F(Monitor, PeriodicCollectionStoresEveryRecordOnceWhileCardsArePresented) {
  AddBackDoorAndGroups();
  AddUser("0007", "Jane", "10000001");
  const QDateTime june(QDate(2024, 6, 3), QTime(9, 0, 0));
  controller->SetClock(june);
  back->SetClock(june);
  // These five records already wait when the run starts; they too must reach the archive.
  for (int i = 0; i < 5; ++i) controller->AddRecord(kv60sim::Record());  // before the start
  QDateTime now(QDate(2024, 6, 3), QTime(12, 0, 0));
  FreezeClock(now);
  std::mt19937 random(26);
  QStringList presented;
  int presentedAt[2] = {0, 0};
  int shownAt[2] = {0, 0};
  host.everyTurn = [&](int turn) {
    now = now.addSecs(7);  // a collection every 9 turns or so
    FreezeClock(now);
    // "065" holds the latest card only: a door gets its next card once its last one was shown.
    const int door = random() % 2;
    // A card is presented only before turn 110, leaving ten turns for the last ones to be shown,
    // only on a door whose every card was shown (presentedAt equals shownAt), and only when the
    // coin falls even.
    if (turn < 110 && presentedAt[door] == shownAt[door] && random() % 2 == 0) {
      // Each new number is "2" followed by the count so far in seven digits: the third card
      // presented is 20000002.
      const QString card = QString("2%1").arg(presented.size(), 7, 10, QChar('0'));
      (door ? back : controller)->PresentCard(random() % 3 ? card : QString("10000001"));
      // The card is taken back from the record the controller made (eight characters from position
      // 12), so the comparison uses what the controller stored.
      presented << (door ? back : controller)->CurrentRecord().mid(12, 8);
      ++presentedAt[door];
    }
  };
  // Each event counts as shown for its row, which lets that door get its next card.
  host.onEvent = [&](const TMonitorEvent& e) { ++shownAt[e.Row]; };
  host.stopAtTurn = 120;
  TMonitorEngine engine(host, host, Doors(), {1, 3600});
  ASSERT_TRUE(engine.Run());
  // With the turn already at 120, a stopAtTurn left in place would make StopRequested true during
  // CollectNow; 0 turns the stop off.
  host.stopAtTurn = 0;
  engine.CollectNow();  // what came after the last periodic collection

  // Every presented card was shown once.
  QStringList shown;
  for (const TMonitorEvent& e : host.events) shown << e.CardNo;
  shown.sort();
  presented.sort();
  // Sorted lists compare as multisets: each card, repeats of 10000001 included, was shown exactly
  // as often as presented.
  EXPECT_EQ(shown, presented);
  EXPECT_GT(presented.size(), 20);
  // Every record of the controllers is in the archive once.
  QStringList expected;
  for (kv60sim::Controller* c : {controller, back}) {
    for (const QString& text : c->Records()) {
      // Each key is card, device number and the record's time, read from its last 14 characters
      // and rewritten in the archive's date format.
      expected << text.mid(12, 8) + "|" + QString::number(c->DevNo()) + "|" +
                      QDateTime::fromString(text.right(14), "yyyyMMddHHmmss")
                          .toString("yyyy-MM-dd HH:mm:ss");
    }
  }
  // Both controllers' clocks started in the month of this archive file, so every record is looked
  // for in it.
  ExecSQL("attach 'database/202406.sqb' as june");
  TQuery rows;
  OpenQuery("select UCard || '|' || Did || '|' || IoDate as r from june.IoData", rows);
  QStringList stored;
  for (rows.First(); !rows.Eof(); rows.Next()) stored << rows.FieldByName("r").AsString();
  expected.sort();
  stored.sort();
  EXPECT_EQ(stored, expected);
  // The engine's own count agrees with the archive, so no record was counted twice.
  EXPECT_EQ(engine.RecordsCollected(), expected.size());
  for (const TDoorHealth& h : engine.Health()) {
    EXPECT_TRUE(h.LastCollection.isValid());
    EXPECT_EQ(h.RecordsWaiting, 0);
  }
}

}  // namespace
