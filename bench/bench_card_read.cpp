// Card reading of the card issue over kv60sim paced at 9600 baud: the time from a card
// presented at the reader to its row in the waiting list as the dialog reloads it (the engine
// polls "065" back to back; each listed card reloads the list from the database). Cards are
// presented from another thread at irregular intervals, so they fall at every phase of the
// poll. Median and p95 over BENCH_CARDS cards (default 20); target: median under 300 ms.
// Figures only; nothing is asserted.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "BenchInstall.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "data/bll_SerialPort.h"
#include "data/db_Exec.h"
#include "device/CardRead.h"
#include "kv60sim/Kv60Sim.h"
#include "model/bll_Card.h"

namespace {

using Clock = std::chrono::steady_clock;

int CardCount() {
  const int n = qEnvironmentVariableIntValue("BENCH_CARDS");
  return n > 0 ? n : 20;
}

// Reloads the waiting list as the dialog does and notes when each presented card shows up.
class ListHost : public IDeviceLoopHost, public ICardReadSink {
 public:
  explicit ListHost(int cards) : cards(cards) {}
  void DoorStatus(int, const QString&) override {}
  IProgress& Progress() override { return progress; }
  void ProcessMessages() override {}
  bool StopRequested() override { return static_cast<int>(shown.size()) >= cards || timedOut(); }
  bool Ask(const QString&) override { return false; }
  void CardListed(const QString&, const QDateTime&) override {
    const auto now = Clock::now();
    for (const TCardInfo& card : TCardOperater().GetWaitingCards(false))
      if (!shown.count(card.CardNo)) shown[card.CardNo] = now;
  }
  std::function<bool()> timedOut = [] { return false; };
  std::map<QString, Clock::time_point> shown;

 private:
  int cards;
  TNoProgress progress;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TBenchInstall install;
  TBenchSink sink;
  SetMessageSink(&sink);
  const int cards = CardCount();

  ExecSQL(QStringLiteral("insert into Door(Did, DeviceId, DName, DGrpId) values(1, 1, 'Door', 0)"));
  kv60sim::Line line;
  kv60sim::Controller& controller = line.AddController(1, QStringLiteral("000000001"));
  if (!install.StartLine(line)) return 1;
  line.SetPacing(true);

  std::printf("bench_card_read: %d cards, 9600 baud, one controller\n", cards);
  std::map<QString, Clock::time_point> presented;
  std::mutex lock;
  std::atomic<bool> done{false};
  const auto started = Clock::now();
  std::thread reader([&] {
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> pause(250, 550);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < cards && !done; ++i) {
      const QString card = QString::number(20000001 + i);
      {
        std::lock_guard<std::mutex> guard(lock);
        presented[card] = Clock::now();
      }
      controller.PresentCard(card);
      std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    }
  });
  ListHost host(cards);
  host.timedOut = [&] { return Clock::now() - started > std::chrono::seconds(30 + cards); };
  const TCardReadResult result = TCardReadEngine(host, host).Run(1);
  done = true;
  reader.join();

  TTimings timings;
  {
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& [card, at] : presented) {
      const auto found = host.shown.find(card);
      if (found != host.shown.end())
        timings.Add(std::chrono::duration<double, std::micro>(found->second - at).count());
    }
  }
  const size_t exchanges = line.Requests().size();
  std::printf("  %zu of %d cards listed%s, %zu exchanges\n", timings.us.size(), cards,
              result == TCardReadResult::Stopped ? "" : " (the loop ended early)", exchanges);
  if (!timings.us.empty())
    std::printf(
        "  presented -> row: median %.1f ms, p95 %.1f ms, mean %.1f ms (target: median "
        "< 300 ms)\n",
        timings.Percentile(50) / 1000, timings.Percentile(95) / 1000, timings.Mean() / 1000);
  ClosePort(1);
  line.Stop();
  SetMessageSink(nullptr);
  return static_cast<int>(timings.us.size()) == cards ? 0 : 1;
}
