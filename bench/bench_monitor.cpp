// The live monitor over kv60sim.
//
// 1. Card presented -> event shown, paced at 9600 baud, with 8 and with 32 doors polled in turn:
//    median and p95 over BENCH_CARDS cards (default 40) presented from another thread at random
//    doors and moments (a door gets its next card once its last one was shown: "065" holds the
//    latest card only). Targets: median under 300 ms with 8 doors, under 1 s with 32. Also the
//    longest time a turn spent outside its exchanges, which is what blocks a window's event loop
//    between two exchanges (target: under 50 ms).
// 2. Endurance: unpaced polling of 8 doors on a kv60sim program of its own (so that the
//    simulator's memory is not counted), cards presented throughout, a collection every minute.
//    Resident memory and open file handles after the first minute and at the end, exchanges,
//    and whether every presented card was shown. BENCH_MONITOR_SECONDS sets the length (default
//    180; 3600 for the full hour). Targets: under 5 MB of growth, no new file handles.
// Figures only; nothing is asserted.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include <sys/stat.h>

#include "BenchInstall.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "data/bll_SerialPort.h"
#include "data/db_Exec.h"
#include "device/Monitor.h"
#include "kv60sim/Kv60Sim.h"

namespace {

using Clock = std::chrono::steady_clock;

int EnvInt(const char* name, int fallback) {
  const int n = qEnvironmentVariableIntValue(name);
  return n > 0 ? n : fallback;
}

// Cards presented from another thread, one pending per door, and when each was shown.
class Presenter : public IDeviceLoopHost, public IMonitorSink {
 public:
  explicit Presenter(int doors) : pending(doors, false) {}
  void DoorStatus(int, const QString&) override {}
  IProgress& Progress() override { return progress; }
  void ProcessMessages() override {}
  bool StopRequested() override { return stop; }
  bool Ask(const QString&) override { return false; }
  void EventSeen(const TMonitorEvent& e) override {
    const auto now = Clock::now();
    std::lock_guard<std::mutex> guard(lock);
    const auto found = presentedAt.find(e.CardNo);
    if (found != presentedAt.end()) {
      latency.Add(std::chrono::duration<double, std::micro>(now - found->second).count());
      presentedAt.erase(found);
    }
    ++shown;
    pending[e.Row] = false;
  }
  // A door without a pending card, or -1.
  int FreeDoor(std::mt19937& random) {
    std::lock_guard<std::mutex> guard(lock);
    for (int tries = 0; tries < 64; ++tries) {
      const int door = static_cast<int>(random() % pending.size());
      if (!pending[door]) return door;
    }
    return -1;
  }
  void Presented(int door, const QString& card) {
    std::lock_guard<std::mutex> guard(lock);
    pending[door] = true;
    presentedAt[card] = Clock::now();
    ++presented;
  }

  std::atomic<bool> stop{false};
  std::mutex lock;
  std::vector<bool> pending;
  std::map<QString, Clock::time_point> presentedAt;
  TTimings latency;
  int presented = 0;
  int shown = 0;
  TNoProgress progress;
};

void AddDoors(int count) {
  ExecSQL(QStringLiteral("delete from Door"));
  for (int d = 1; d <= count; ++d) {
    ExecSQL(QStringLiteral("insert into Door(Did, DeviceId, DName, DGrpId) values(%1, %1, "
                           "'Door %1', 0)")
                .arg(d));
  }
}

std::vector<TMonitorDoor> Doors(int count) {
  std::vector<TMonitorDoor> doors;
  for (int d = 1; d <= count; ++d) doors.push_back({d, d, QStringLiteral("Door %1").arg(d), 0});
  return doors;
}

qint64 TotalReplyMs(const TMonitorEngine& engine) {
  qint64 total = 0;
  for (const TDoorHealth& h : engine.Health()) total += h.TotalReplyMs;
  return total;
}

qint64 Exchanges(const TMonitorEngine& engine) {
  qint64 total = 0;
  for (const TDoorHealth& h : engine.Health()) total += h.Answered + h.Unanswered;
  return total;
}

// Resident memory in kB.
long ResidentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

int OpenHandles() {
  return static_cast<int>(QDir(QStringLiteral("/proc/self/fd"))
                              .entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)
                              .size());
}

void Latency(const QString& ports, int doorCount, int cards) {
  AddDoors(doorCount);
  kv60sim::Line line;
  std::vector<kv60sim::Controller*> controllers;
  for (int d = 1; d <= doorCount; ++d)
    controllers.push_back(&line.AddController(d, QStringLiteral("%1").arg(d, 9, 10, QChar('0'))));
  if (!line.Start(ports, 1)) {
    std::fprintf(stderr, "cannot start the line: %s\n", qPrintable(line.ErrorString()));
    std::exit(1);
  }
  line.SetPacing(true);
  Presenter host(doorCount);
  TMonitorEngine engine(host, host, Doors(doorCount), {0, 3600});
  if (!engine.Open()) std::exit(1);
  // First a round to settle (the counts of stored records are read once).
  while (engine.Rounds() < 1) engine.PollNext();

  std::thread presenter([&] {
    std::mt19937 random(26);
    std::uniform_int_distribution<int> pause(50, 400);
    for (int i = 0; i < cards && !host.stop;) {
      const int door = host.FreeDoor(random);
      if (door >= 0) {
        const QString card = QString::number(30000001 + i);
        host.Presented(door, card);
        controllers[door]->PresentCard(card);
        ++i;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    }
  });
  TTimings outside;  // per turn: time not spent in the turn's exchanges
  const auto started = Clock::now();
  while (Clock::now() - started < std::chrono::seconds(60 + cards * 2)) {
    {
      std::lock_guard<std::mutex> guard(host.lock);
      if (host.shown >= cards) break;
    }
    const qint64 before = TotalReplyMs(engine);
    QElapsedTimer turn;
    turn.start();
    engine.PollNext();
    const double spent = ElapsedUs(turn) - (TotalReplyMs(engine) - before) * 1000.0;
    outside.Add(qMax(0.0, spent));
  }
  host.stop = true;
  presenter.join();
  double worstOutside = 0;
  for (double v : outside.us) worstOutside = qMax(worstOutside, v);
  std::printf(
      "  %d doors, 9600 baud: %d of %d cards shown; presented -> shown: median %.0f ms, "
      "p95 %.0f ms (target: median < %s)\n",
      doorCount, host.shown, cards, host.latency.Percentile(50) / 1000,
      host.latency.Percentile(95) / 1000, doorCount <= 8 ? "300 ms" : "1 s");
  std::printf(
      "    one exchange (\"065\") %.0f ms on average, a round %.0f ms; a turn outside "
      "its exchanges: p99 %.1f ms, worst %.1f ms (target < 50 ms)\n",
      engine.Health()[0].MeanReplyMs(), engine.Health()[0].MeanReplyMs() * doorCount,
      outside.Percentile(99) / 1000, worstOutside / 1000);
  ClosePort(1);
  line.Stop();
}

void Endurance(const QString& ports, int seconds) {
  const int doorCount = 8;
  AddDoors(doorCount);
  ExecSQL(
      QStringLiteral("insert into UserInfo(UGrpId, UID, UName, UCard, UInvalidate) "
                     "values(0, '0001', 'Anna', '10000001', '2099-12-31')"));
  const QString fifo = ports + QStringLiteral("/control");
  ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
  QStringList args{QStringLiteral("--ports"),   ports, QStringLiteral("--com"), QStringLiteral("1"),
                   QStringLiteral("--control"), fifo};
  for (int d = 1; d <= doorCount; ++d)
    args << QStringLiteral("--controller")
         << QStringLiteral("%1,%2").arg(d).arg(d, 9, 10, QChar('0'));
  QProcess sim;
  sim.setProgram(QStringLiteral(KV60SIM_PROGRAM));
  sim.setArguments(args);
  sim.setStandardOutputFile(QProcess::nullDevice());  // the answers to the card commands
  sim.start();
  if (!sim.waitForStarted(5000)) {
    std::fprintf(stderr, "cannot start %s\n", KV60SIM_PROGRAM);
    std::exit(1);
  }
  QElapsedTimer wait;
  wait.start();
  while (!QFileInfo::exists(ports + QStringLiteral("/COM1")) && wait.elapsed() < 10000)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

  Presenter host(doorCount);
  TMonitorEngine engine(host, host, Doors(doorCount), {1, 60});
  if (!engine.Open()) std::exit(1);
  std::thread presenter([&] {
    FILE* control = std::fopen(QFile::encodeName(fifo).constData(), "w");
    if (!control) return;
    std::mt19937 random(27);
    std::uniform_int_distribution<int> pause(20, 200);
    for (int i = 0; !host.stop; ++i) {
      const int door = host.FreeDoor(random);
      if (door >= 0) {
        const QString card = i % 4 ? QString::number(40000001 + i) : QStringLiteral("10000001");
        if (card != QLatin1String("10000001")) host.Presented(door, card);
        std::fprintf(control, "card %d %s\n", door + 1, qPrintable(card));
        std::fflush(control);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    }
    std::fclose(control);
  });
  const auto started = Clock::now();
  const auto settled = started + std::chrono::seconds(qMin(60, seconds / 3));
  long memoryAfterMinute = -1;
  int handlesAfterMinute = -1;
  qint64 exchangesAfterMinute = 0;
  long peak = 0;
  while (Clock::now() - started < std::chrono::seconds(seconds)) {
    engine.PollNext();
    if (memoryAfterMinute < 0 && Clock::now() >= settled) {
      memoryAfterMinute = ResidentKb();
      handlesAfterMinute = OpenHandles();
      exchangesAfterMinute = Exchanges(engine);
    }
    if (engine.Rounds() % 500 == 0) peak = qMax(peak, ResidentKb());
  }
  host.stop = true;
  presenter.join();
  // The cards presented last get their turn.
  for (int round = engine.Rounds() + 2; engine.Rounds() < round;) engine.PollNext();
  const long memoryAtEnd = ResidentKb();
  const int handlesAtEnd = OpenHandles();
  int unshown = 0;
  {
    std::lock_guard<std::mutex> guard(host.lock);
    unshown = static_cast<int>(host.presentedAt.size());
  }
  std::printf(
      "  endurance: %d s unpaced, %d doors, %lld exchanges (%lld after the first %lld s), "
      "%d cards presented, %d not shown, %d records collected\n",
      seconds, doorCount, static_cast<long long>(Exchanges(engine)),
      static_cast<long long>(Exchanges(engine) - exchangesAfterMinute),
      static_cast<long long>(
          std::chrono::duration_cast<std::chrono::seconds>(settled - started).count()),
      host.presented, unshown, engine.RecordsCollected());
  std::printf(
      "    resident memory %ld kB after the settling time, %ld kB at the end (growth %ld "
      "kB, peak %ld kB; target < 5 MB); open file handles %d -> %d (target: no new "
      "ones)\n",
      memoryAfterMinute, memoryAtEnd, memoryAtEnd - memoryAfterMinute, peak, handlesAfterMinute,
      handlesAtEnd);
  ClosePort(1);
  sim.terminate();
  sim.waitForFinished(5000);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TBenchInstall install;
  TBenchSink sink;
  SetMessageSink(&sink);
  const QString ports = install.Path(QStringLiteral("ports"));
  QDir().mkpath(ports);
  qputenv("GATEWARDEN_PORTS", QFile::encodeName(ports));
  TComOperater().SetComPort(QStringLiteral("1"));
  CurrentComPort = 1;
  const int cards = EnvInt("BENCH_CARDS", 40);
  const int seconds = EnvInt("BENCH_MONITOR_SECONDS", 180);

  std::printf("bench_monitor: %d cards per line; endurance %d s\n", cards, seconds);
  std::fflush(stdout);
  Latency(ports, 8, cards);
  std::fflush(stdout);
  Latency(ports, 32, cards);
  std::fflush(stdout);
  Endurance(ports, seconds);
  SetMessageSink(nullptr);
  return 0;
}
