// The card reading of the card issue against kv60sim: what a presented card puts on the
// waiting list, the failures before the loop, and how soon a stop ends it.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "comm/u_MjComm.h"
#include "core/device/CardFixture.h"
#include "device/CardRead.h"
#include "model/bll_Card.h"

namespace {

// Runs a script of actions, one per pass (before the pass's read), and stops at a given pass.
class ScriptedHost : public IDeviceLoopHost, public ICardReadSink {
 public:
  void DoorStatus(int, const QString&) override {}
  IProgress& Progress() override { return progress; }
  void ProcessMessages() override {
    ++pass;
    const auto action = script.find(pass);
    if (action != script.end()) action->second();
  }
  bool StopRequested() override { return stopAtPass > 0 && pass >= stopAtPass; }
  bool Ask(const QString&) override { return true; }
  void CardListed(const QString& card, const QDateTime&) override { listed << card; }

  std::map<int, std::function<void()>> script;
  int stopAtPass = 0;
  int pass = 0;
  QStringList listed;
  TNoProgress progress;
};

class CardRead : public CardFixture {
 protected:
  QStringList WaitingCards() {
    QStringList cards;
    for (const TCardInfo& card : TCardOperater().GetWaitingCards(true))
      cards << card.CardNo + " " + card.IssueTime;
    return cards;
  }
  ScriptedHost host;
};

TEST_F(CardRead, ListsEachPresentationOfAnUnknownCardWithTheRecordsTime) {
  Exec("insert into Cards (card) values ('55555555')");
  controller->SetClock(QDateTime(QDate(2024, 5, 10), QTime(8, 0, 0)));
  host.script[2] = [&] { controller->PresentCard("12345678"); };
  host.script[4] = [&] { controller->PresentCard("55555555"); };  // listed in Cards
  host.script[6] = [&] { controller->PresentCard("12345678"); };
  host.stopAtPass = 9;

  EXPECT_EQ(TCardReadEngine(host, host).Run(1), TCardReadResult::Stopped);

  EXPECT_EQ(host.listed, QStringList({"12345678", "12345678"}));
  const QStringList cards = WaitingCards();
  ASSERT_EQ(cards.size(), 2);
  for (const QString& card : cards) EXPECT_TRUE(card.startsWith("12345678 2024-05-10 08:00:0"));
  EXPECT_TRUE(messages.all.isEmpty());
}

TEST_F(CardRead, StopEndsTheLoopWithinOnePass) {
  host.stopAtPass = 4;
  EXPECT_EQ(TCardReadEngine(host, host).Run(1), TCardReadResult::Stopped);
  EXPECT_EQ(host.pass, 4);
  EXPECT_EQ(Requests("065").size(), 3u);  // passes 1 to 3 read, the fourth stops before
}

TEST_F(CardRead, FailuresBeforeTheLoopAreShown) {
  // A blank port setting: port 0, which no line has.
  CurrentComPort = 0;
  EXPECT_EQ(TCardReadEngine(host, host).Run(1), TCardReadResult::PortNotOpen);
  EXPECT_EQ(messages.hints, QStringList({"The current serial port (COM0) can not be opened."}));

  messages.Clear();
  CurrentComPort = sim->ComNo();
  EXPECT_EQ(TCardReadEngine(host, host).Run(9), TCardReadResult::Offline);  // no controller 9
  EXPECT_EQ(messages.hints, QStringList({"Off-Line"}));
  EXPECT_TRUE(Requests("065").empty());
}

TEST_F(CardRead, OnlyCardRecordsOfUnknownCardsAreListed) {
  kv60sim::Record record;
  record.time = QDateTime(QDate(2024, 6, 1), QTime(9, 30, 0));
  record.cardNo = "87654321";
  struct Case {
    int type;
    QString text;  // used instead of the record when set
    bool listed;
  } cases[] = {
      {1, {}, true},
      {2, {}, false},                // not a card record
      {6, {}, false},                // an unknown card's event, collected by the synchronisation
      {0, "01", false},              // too short to be a record
      {0, QString(38, 'F'), false},  // the empty record
  };
  TCardReadEngine engine(host, host);
  for (const Case& c : cases) {
    record.type = c.type;
    const QString text = "06500" + (c.text.isEmpty() ? record.Text() : c.text);
    EXPECT_EQ(engine.ReadOneCard(text), c.listed) << c.type << " " << c.text.toStdString();
  }
  // A record time that is no date (month 13): listed, at the current time.
  QString text = "06500" + (record.type = 1, record.Text());
  text.replace(5 + 24 + 4, 2, "13");
  EXPECT_TRUE(engine.ReadOneCard(text));
  EXPECT_EQ(WaitingCards().size(), 2);
}

TEST_F(CardRead, AnUnansweredReadDoesNotEndTheLoop) {
  sim->line.AddFault(kv60sim::Fault::NoAnswer().On("065").Times(2));
  host.script[3] = [&] { controller->PresentCard("00000042"); };
  host.stopAtPass = 5;
  EXPECT_EQ(TCardReadEngine(host, host).Run(1), TCardReadResult::Stopped);
  EXPECT_EQ(host.listed, QStringList({"00000042"}));
}

}  // namespace
