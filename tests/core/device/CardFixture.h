// Card issue and authority check tests: a fresh installation with a simulated line on COM1,
// controller 1 behind the door "Front door", and helpers that put users, groups and
// authorisations into the database.
#pragma once

#include <QStringList>
#include <memory>
#include <vector>

#include "kv60sim/Protocol.h"
#include "support/SimLine.h"
#include "support/TestInstall.h"

class CardFixture : public FreshInstall {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Exec(const QString& statement);
  void AddDoor(int did, int deviceId, const QString& name);
  void AddUserGroup(int id, const QString& name);
  // A user valid until `validUntil`; returns the user's key.
  int AddUser(const QString& uid, const QString& first, const QString& card, int group = 0,
              const QString& validUntil = QStringLiteral("2099-12-31"));
  void NameControlGroup(int id, const QString& name);
  void Authorise(int userKey, int did, int controlGroup);
  // Door 2 "Back door" with controller 2 (`back`), control groups 1 "Staff" and 2 "Night".
  void AddBackDoorAndGroups();
  // The requests of one command code the line received, in order.
  std::vector<kv60sim::protocol::Request> Requests(const QString& code);

  std::unique_ptr<SimLine> sim;
  kv60sim::Controller* controller = nullptr;
  kv60sim::Controller* back = nullptr;
};
