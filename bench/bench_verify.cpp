// The verify run on one door from kv60sim over a real pseudo-terminal: 100 deletions the
// controller confirmed (they are gone, so each read answers "not held") and 1,000 granted
// entries (each read answers with the entry).
//
// Paced at 9600 baud, the run is set against what it cannot do without: the characters of every
// request and reply on the wire and the fixed 5 ms gap before each frame (target: within
// 1.05x). Unpaced, the figure is milliseconds per entry read. Figures only; nothing is asserted.
//
// BENCH_REMOVALS and BENCH_GRANTED set the numbers (defaults 100 and 1000). BENCH_RAW=1 also
// times the same reads sent without the engine, which tells the engine's share from the line's
// (a loaded machine wakes the line's reader late).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "BenchInstall.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "data/bll_SerialPort.h"
#include "data/db_Exec.h"
#include "device/CommVerify.h"
#include "kv60sim/Kv60Sim.h"
#include "model/bll_RegUser.h"
#include "model/bll_Revocation.h"

namespace {

constexpr double kGapMs = 5.0;
// A reply frame is 21 characters (carriage return included) plus its data.
constexpr int kReplyFrame = 21;
constexpr int kUserEntry = 28;

int Setting(const char* name, int fallback) {
  const int n = qEnvironmentVariableIntValue(name);
  return n > 0 ? n : fallback;
}

QString Uid(int i) {
  return QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
}
QString Card(int i) {
  return QString::number(20000000 + i);
}

// Wire time and gaps of the exchanges the line has received; `held` tells which cards the
// controller answered with an entry.
double UnavoidableMs(const std::vector<QString>& requests, const QSet<QString>& held) {
  double ms = 0;
  for (const QString& frame : requests) {
    const QString code = frame.mid(10, 3);
    int data = 0;
    if (code == QLatin1String("011") && held.contains(frame.mid(13, 8))) data = kUserEntry;
    const int characters = static_cast<int>(frame.size()) + kReplyFrame + data;
    ms += kGapMs + characters * kv60sim::kCharacterSeconds * 1000.0;
  }
  return ms;
}

// Queues and confirms the removals anew, so that the next run has them to verify.
void PrepareRemovals(int removals, int granted) {
  TRegUserOperater regs;
  TRevocationOp ledger;
  BeginTrans();
  ExecSQL(QStringLiteral("delete from RevocationLedger"));
  for (int i = 0; i < removals; ++i) {
    regs.AddWaitingDelete(Uid(granted + 1 + i), Card(granted + 1 + i), 1);
    ledger.MarkSent(Uid(granted + 1 + i), Card(granted + 1 + i), 1);
  }
  ExecSQL(QStringLiteral("delete from WaitingDelete"));
  CommitTrans();
}

struct TRunFigures {
  double ms = 0;
  TVerifyOutcome outcome;
};

TRunFigures VerifyOnce(kv60sim::Line& line) {
  TQuietHost host;
  line.ClearRequests();
  QElapsedTimer timer;
  timer.start();
  TRunFigures figures;
  figures.outcome =
      TCommVerifyEngine(host).Run({TSyncRow{1, 1, QStringLiteral("Door 1"), true}}, true);
  figures.ms = timer.nsecsElapsed() / 1e6;
  return figures;
}

// The same reads without the engine: what the line and the port pool alone take for them.
double RawReadsMs(kv60sim::Line& line, int removals, int granted) {
  line.ClearRequests();
  QElapsedTimer timer;
  timer.start();
  MjTestOnline(1, 1);
  QString kind, password, group, userId;
  for (int i = 1; i <= granted + removals; ++i)
    MjGetUser(1, 1, Card(i <= removals ? granted + i : i - removals), kind, password, group,
              userId);
  return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TBenchInstall install;
  TBenchSink sink;
  SetMessageSink(&sink);
  const int removals = Setting("BENCH_REMOVALS", 100);
  const int granted = Setting("BENCH_GRANTED", 1000);

  kv60sim::Line line;
  kv60sim::Controller& controller = line.AddController(1, QStringLiteral("000000001"));
  if (!install.StartLine(line)) return 1;

  ExecSQL(
      QStringLiteral("insert into Door(Did, DeviceId, DName, DGrpId) values(1, 1, 'Door 1', 0)"));
  QSet<QString> held;
  BeginTrans();
  for (int u = 1; u <= granted; ++u) {
    ExecSQL(QStringLiteral("insert into UserInfo(UKey, UGrpId, UID, UName, UCard, UInvalidate) "
                           "values(%1, 0, '%2', 'User %1', '%3', '2099-12-31')")
                .arg(u)
                .arg(Uid(u), Card(u)));
    ExecSQL(QStringLiteral("insert into RegUser(UKey, DId, CGrpId) values(%1, 1, 1)").arg(u));
    controller.SetUser({QStringLiteral("01"), QStringLiteral("01FFFFFF"), QStringLiteral("123456"),
                        Card(u), Uid(u)});
    held.insert(Card(u));
  }
  CommitTrans();
  TRevocationOp::EnsureLedger();

  std::printf("bench_verify: %d confirmed deletions and %d granted entries on one door\n", removals,
              granted);
  PrepareRemovals(removals, granted);
  line.SetPacing(true);
  const TRunFigures paced = VerifyOnce(line);
  const std::vector<QString> requests = line.Requests();
  const double unavoidable = UnavoidableMs(requests, held);
  std::printf("Paced at 9600 baud (%zu exchanges):\n", requests.size());
  std::printf("  run %10.1f ms   wire + gaps %10.1f ms   ratio %.3f (target <= 1.05)\n", paced.ms,
              unavoidable, paced.ms / unavoidable);
  std::printf("  %d confirmed, %d still present, %d granted wrong, %d unchecked\n",
              paced.outcome.Total.Confirmed, paced.outcome.Total.StillPresent,
              paced.outcome.Total.GrantedWrong, paced.outcome.Total.Unchecked);
  if (qEnvironmentVariableIntValue("BENCH_RAW") > 0) {
    const double raw = RawReadsMs(line, removals, granted);
    std::printf(
        "  the same %zu reads without the engine %10.1f ms: engine / raw %.3f, raw / wire "
        "%.3f\n",
        line.Requests().size(), raw, paced.ms / raw, raw / unavoidable);
  }

  PrepareRemovals(removals, granted);
  line.SetPacing(false);
  const TRunFigures unpaced = VerifyOnce(line);
  std::printf("Unpaced line:\n");
  std::printf("  run %10.1f ms   %.3f ms per entry read (the gap alone is %.1f ms)\n", unpaced.ms,
              unpaced.ms / (removals + granted), kGapMs);

  ClosePort(1);
  line.Stop();
  SetMessageSink(nullptr);
  return paced.outcome.Clean() && unpaced.outcome.Clean() ? 0 : 1;
}
