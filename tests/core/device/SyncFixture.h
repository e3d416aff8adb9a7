// A fresh installation with a simulated line and small builders for the synchronisation tests.
#pragma once

#include <QStringList>
#include <functional>
#include <map>
#include <memory>

#include "data/db_Exec.h"
#include "device/CommSync.h"
#include "support/SimLine.h"
#include "support/TestInstall.h"

// Records what the engine shows; stop requests and answers are scripted.
class RecordingHost : public IDeviceLoopHost, public IProgress {
 public:
  // Blank texts are dropped, so each row's list holds only the non-empty statuses, in the order
  // they were shown.
  void DoorStatus(int row, const QString& text) override {
    if (!text.isEmpty()) statuses[row] << text;
  }
  IProgress& Progress() override { return *this; }
  // Pumps are counted from 1. A test can hang an action on a given pump number through onPump,
  // e.g. to change the simulated line in the middle of a run.
  void ProcessMessages() override {
    ++pumps;
    if (onPump) onPump(pumps);
  }
  // A stop is reported on exactly one poll, the one numbered stopAtPoll; every later poll reports
  // no stop again.
  bool StopRequested() override {
    ++stopPolls;
    return stopAtPoll > 0 && stopPolls == stopAtPoll;
  }
  // Every question is recorded, and all of them get the same scripted answer.
  bool Ask(const QString& question) override {
    questions << question;
    return answer;
  }
  // Only the maximum is kept; the minimum and the positions are ignored.
  void SetRange(int, int maximum) override { rangeMax = maximum; }
  void SetPosition(int) override {}
  void Repaint() override {}

  std::map<int, QStringList> statuses;
  QStringList questions;
  int stopAtPoll = 0;  // the poll (1-based) that reports a stop request; 0: never
  int stopPolls = 0;
  bool answer = true;
  int pumps = 0;
  std::function<void(int)> onPump;  // called with the pump's number (1-based)
  int rangeMax = -1;
};

class SyncFixture : public FreshInstall {
 protected:
  void SetUp() override {
    FreshInstall::SetUp();
    // Freezing the clock at a fixed instant keeps every time the engine writes or sends the same
    // on each run.
    FreezeClock(QDateTime(QDate(2024, 6, 15), QTime(12, 30, 45)));
    // Unlike the other fixtures, the line is made with no number argument and no controllers; each
    // test adds its own.
    sim = std::make_unique<SimLine>();
  }
  void TearDown() override {
    sim.reset();
    FreshInstall::TearDown();
  }

  void AddDoor(int did, int deviceId) {
    // The name "Door N" matches the name Row gives, so a door row and its sync row describe the
    // same door.
    ExecSQL(QString("insert into Door(Did, DeviceId, DName, DGrpId, SNR, Version) values(%1, %2, "
                    "'Door %1', 0, 'SN%1', 'V1')")
                .arg(did)
                .arg(deviceId));
  }
  // Returns the user's key.
  int AddUser(const QString& uid, const QString& card, const QString& validUntil = "2099-12-31",
              const QString& password = "123456") {
    // The password defaults to "123456" and the validity to a far date; none of the values is
    // quoted for SQL.
    ExecSQL(QString("insert into UserInfo(UGrpId, UID, UName, UCard, UPSW, UInvalidate) "
                    "values(0, '%1', 'User %1', '%2', '%3', '%4')")
                .arg(uid, card, password, validUntil));
    // The key is the largest UKey, i.e. the row just inserted.
    return MaxId("UserInfo", "UKey");
  }
  void Authorise(int userKey, int did, int group = 1) {
    // Unlike CardFixture::Authorise, no RecordId is given, so it is left to the table.
    ExecSQL(QString("insert into RegUser(UKey, DId, CGrpId) values(%1, %2, %3)")
                .arg(userKey)
                .arg(did)
                .arg(group));
  }
  void AddControlGroup(int id, int weekPlan, int plan, const QString& enabled) {
    ExecSQL(QString("insert into ControlGroup(CGrpId, CGroupName, WkSchemeId, HolidayPlanId, "
                    "HldPlanEnabled) values(%1, 'Group %1', %2, %3, '%4')")
                .arg(id)
                .arg(weekPlan)
                .arg(plan)
                .arg(enabled));
  }
  void AddTimeZone(int id) {
    // A positional insert: the values must follow the column order of TimeZone exactly.
    ExecSQL(QString("insert into TimeZone values(%1, 'Zone %1', '08:00:00', '12:00:00', 1, "
                    "'12:00:00', '13:30:00', 2, '13:30:00', '18:00:00', 3, '18:00:00', "
                    "'22:00:00', 4, '22:00:00', '23:59:59', 1)")
                .arg(id));
  }

  // A new engine is built for each run, but the host is shared, so its recorded statuses,
  // questions and counters add up across runs in one test.
  TSyncOutcome RunSync(const std::vector<TSyncRow>& rows, TSyncOptions options = {}) {
    TCommSyncEngine engine(host);
    return engine.Run(rows, options);
  }
  // A row is ticked unless stated otherwise.
  static TSyncRow Row(int deviceId, int did, bool ticked = true) {
    return TSyncRow{deviceId, did, QString("Door %1").arg(did), ticked};
  }
  // The command codes of the requests the line received, in order.
  QStringList RequestCodes() const {
    QStringList codes;
    // The code is the three characters starting at index 10 of each raw request frame the line
    // received.
    for (const QString& frame : sim->line.Requests()) codes << frame.mid(10, 3);
    return codes;
  }

  RecordingHost host;
  std::unique_ptr<SimLine> sim;
};
