// Synchronising only what changed, against the full rewrite, on kv60sim paced at 9600 baud.
//
// One door with BENCH_USERS granted users (default 2,000), a few time rules and ports:
//   1. the first run rewrites the door in full (it was never synchronised): the reference;
//   2. a changes-only run with nothing changed (target: at most 2 s);
//   3. a changes-only run after 10 changes: 2 new cards, 3 authorisations removed, 3 new users,
//      2 changed groups (target: at most 3 s; the controller's entries then equal the grants);
//   4. 50 such doors with 10 changes in all, computed from 2 and 3: 49 unchanged doors and one
//      with the 10 changes (target: under 2 minutes; the full rewrite of all 50 for comparison);
//   5. the same measured: BENCH_DOORS doors (default 50), doors 2.. made as a run would have left
//      them (writing 100,000 entries paced would take hours), then one authorisation changed at
//      each of 10 doors and every door synchronised in one run.
// Figures only; nothing is asserted.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <set>

#include "BenchInstall.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "data/bll_SerialPort.h"
#include "data/db_Exec.h"
#include "device/CommSync.h"
#include "device/SyncChanges.h"
#include "kv60sim/Kv60Sim.h"
#include "model/bll_RegUser.h"

namespace {

int UserCount() {
  const int n = qEnvironmentVariableIntValue("BENCH_USERS");
  return n > 0 ? n : 2000;
}

struct TRun {
  double seconds = 0;
  size_t exchanges = 0;
  QString summary;
};

TRun SyncOnce(kv60sim::Line& line, int doors = 1) {
  std::vector<TSyncRow> rows;
  for (int d = 1; d <= doors; ++d) rows.push_back({d, d, QStringLiteral("Door %1").arg(d), true});
  TQuietHost host;
  line.ClearRequests();
  QElapsedTimer timer;
  timer.start();
  TCommSyncEngine(host).Run(rows, TSyncOptions{});
  const QStringList summary = host.statuses.filter(QStringLiteral("entries written"));
  return {timer.nsecsElapsed() / 1e9, line.Requests().size(),
          summary.isEmpty() ? QString() : summary.last()};
}

void Print(const char* what, const TRun& run, const TRun& full) {
  std::printf("  %-34s %8.2f s  %6zu exchanges  ratio to full %.4f\n    %s\n", what, run.seconds,
              run.exchanges, run.seconds / full.seconds, qPrintable(run.summary));
}

QString Uid(int n) {
  return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

void AddUsers(int first, int last) {
  BeginTrans();
  for (int u = first; u <= last; ++u) {
    ExecSQL(QStringLiteral("insert into UserInfo(UKey, UGrpId, UID, UName, UCard, UPSW, "
                           "UInvalidate) values(%1, 0, '%2', 'User %1', '%3', '123456', "
                           "'2099-12-31')")
                .arg(u)
                .arg(Uid(u))
                .arg(10000000 + u));
    ExecSQL(QStringLiteral("insert into RegUser(UKey, DId, CGrpId) values(%1, 1, %2)")
                .arg(u)
                .arg(u % 2 + 1));
  }
  CommitTrans();
}

// The ten changes, made as the windows make them (removals queue the entry).
void TenChanges(int users) {
  ExecSQL(QStringLiteral("update UserInfo set UCard='3000000' || UKey where UKey in (1, 2)"));
  TRegUserOperater regs;
  for (int u = 3; u <= 5; ++u) {
    for (const TRegUser& reg : regs.GetUserRegsDetailed(u))
      regs.AddWaitingDelete(reg.UID, EntryCard(reg.UCard, reg.UID), reg.DeviceId);
    regs.DeleteUserRegs(u);
  }
  AddUsers(users + 1, users + 3);
  ExecSQL(QStringLiteral("update RegUser set CGrpId=3-CGrpId where UKey in (6, 7)"));
}

bool EntriesEqualGrants(const kv60sim::Controller& controller, int door = 1) {
  std::set<QString> granted;
  for (const TRegUser& reg : TRegUserOperater().GetValidDoorRegs(door)) {
    const TControllerEntry e = EntryFor(reg);
    granted.insert(e.Card + e.UID + e.GroupField + e.Password);
  }
  std::set<QString> held;
  for (const auto& [card, e] : controller.Users())
    held.insert(card + e.userId + e.groupField + e.password);
  return granted == held;
}

QString Serial(int device) {
  return QStringLiteral("%1").arg(device, 9, 10, QLatin1Char('0'));
}

// Doors 2..doors as door 1 is now: the same grants, and on their controllers and in their
// confirmed state the same entries and time rules (no ports).
void AddSyncedDoors(kv60sim::Line& line, const kv60sim::Controller& model, int doors) {
  BeginTrans();
  for (int d = 2; d <= doors; ++d) {
    const QString n = QString::number(d);
    ExecSQL(QStringLiteral("insert into Door(Did, DeviceId, DName, DGrpId) values(%1, %1, 'Door "
                           "%1', 0)")
                .arg(d));
    ExecSQL(QStringLiteral("insert into RegUser(UKey, DId, CGrpId) select UKey, ") + n +
            QStringLiteral(", CGrpId from RegUser where DId=1"));
    ExecSQL(QStringLiteral("insert into ControllerDoor values(") + n + QLatin1Char(',') + n +
            QStringLiteral(",'") + Serial(d) + QStringLiteral("', 1, 1)"));
    ExecSQL(QStringLiteral("insert into ControllerEntry select ") + n +
            QStringLiteral(", CardNo, UID, GroupField, Password, Sure from ControllerEntry where "
                           "DId=1"));
    ExecSQL(QStringLiteral("insert into ControllerRule select ") + n +
            QStringLiteral(", Kind, RecordId, Content, Sure from ControllerRule where DId=1 and "
                           "Kind<5"));
  }
  CommitTrans();
  for (int d = 2; d <= doors; ++d) {
    kv60sim::Controller& c = line.AddController(d, Serial(d));
    for (const auto& [card, entry] : model.Users()) c.SetUser(entry);
    for (const auto& [id, zone] : model.TimeZones()) c.SetTimeZone(id, zone);
    for (const auto& [id, week] : model.WeekPlans()) c.SetWeekPlan(id, week);
    for (const auto& [id, holiday] : model.Holidays()) c.SetHoliday(id, holiday);
    for (const auto& [id, plan] : model.HolidayPlans()) c.SetHolidayPlan(id, plan);
    for (const auto& [id, group] : model.ControlGroups()) c.SetControlGroup(id, group);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TBenchInstall install;
  TBenchSink sink;
  SetMessageSink(&sink);
  const int users = UserCount();

  ExecSQL(
      QStringLiteral("insert into Door(Did, DeviceId, DName, DGrpId) values(1, 1, 'Door 1', "
                     "0)"));
  ExecSQL(QStringLiteral(
      "insert into TimeZone values(1, 'Day', '08:00:00', '12:00:00', 1, '12:00:00', '13:30:00', "
      "2, '13:30:00', '18:00:00', 1, '18:00:00', '22:00:00', 3, '22:00:00', '23:59:59', 3)"));
  ExecSQL(QStringLiteral("insert into WeekScheme values(1, 'Week', 1, 1, 1, 1, 1, 0, 0)"));
  ExecSQL(
      QStringLiteral("insert into ControlGroup(CGrpId, CGroupName, WkSchemeId, "
                     "HolidayPlanId, HldPlanEnabled) values(1, 'Staff', 1, 1, '0'), (2, "
                     "'Night', 1, 2, '0')"));
  ExecSQL(
      QStringLiteral("insert into Inportinfo(Did, Portnum, Fncid, Isenable, Ishigh, Bgntime, "
                     "Endtime) values(1, 1, 1, '1', '0', '08:30:00', '17:00:00')"));
  ExecSQL(
      QStringLiteral("insert into Outportinfo(did, Portnum, Fncid, delaytime) values(1, 1, "
                     "1, 5)"));
  AddUsers(1, users);

  kv60sim::Line line;
  kv60sim::Controller& controller = line.AddController(1, QStringLiteral("000000001"));
  if (!install.StartLine(line)) return 1;
  line.SetPacing(true);

  std::printf("bench_sync_changes: one door, %d granted users, kv60sim paced at 9600 baud\n",
              users);
  const TRun full = SyncOnce(line);
  Print("full rewrite (first run)", full, full);
  const TRun nothing = SyncOnce(line);
  Print("changes only, nothing changed", nothing, full);
  std::printf("    target <= 2 s: %s\n", nothing.seconds <= 2 ? "met" : "NOT met");
  TenChanges(users);
  const TRun ten = SyncOnce(line);
  Print("changes only, after 10 changes", ten, full);
  const bool equal = EntriesEqualGrants(controller);
  std::printf("    target <= 3 s: %s; controller entries %s the grants\n",
              ten.seconds <= 3 ? "met" : "NOT met", equal ? "equal" : "DIFFER FROM");

  // 50 doors, 10 changes in all: 49 doors as "nothing changed", one as "after 10 changes".
  const double fifty = 49 * nothing.seconds + ten.seconds;
  std::printf("50 doors x %d users, 10 changes in all (computed from the runs above):\n", users);
  std::printf("  changes only %8.1f s (target < 120 s: %s)   full rewrite %8.1f s   ratio %.4f\n",
              fifty, fifty < 120 ? "met" : "NOT met", 50 * full.seconds,
              fifty / (50 * full.seconds));

  const int doors = qEnvironmentVariableIntValue("BENCH_DOORS") > 0
                        ? qEnvironmentVariableIntValue("BENCH_DOORS")
                        : 50;
  AddSyncedDoors(line, controller, doors);
  for (int d = 2; d <= 11 && d <= doors; ++d) {
    ExecSQL(QStringLiteral("update RegUser set CGrpId=3-CGrpId where DId=%1 and UKey=%2")
                .arg(d)
                .arg(100 + d));
  }
  const TRun all = SyncOnce(line, doors);
  bool allEqual = true;
  for (int d = 1; d <= doors; ++d)
    allEqual = allEqual && EntriesEqualGrants(*line.FindController(d), d);
  std::printf("%d doors x %d users, 10 changes in all (measured, one run):\n", doors, users);
  std::printf(
      "  changes only %8.1f s (target < 120 s: %s)   %zu exchanges   ratio to %d full "
      "rewrites %.4f\n",
      all.seconds, all.seconds < 120 ? "met" : "NOT met", all.exchanges, doors,
      all.seconds / (doors * full.seconds));
  std::printf("  every controller's entries %s its door's grants\n",
              allEqual ? "equal" : "DO NOT ALL EQUAL");

  ClosePort(1);
  line.Stop();
  SetMessageSink(nullptr);
  return equal && allEqual ? 0 : 1;
}
