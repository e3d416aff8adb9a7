// The door setup engine against a simulated controller: what each button sends, what it reads
// back and which message it shows; and the door and door-group validity rules of the store.
#include <gtest/gtest.h>

#include <QStringList>

#include "base/u_Function.h"
#include "device/DoorSetup.h"
#include "model/bll_door.h"
#include "support/SimLine.h"
#include "support/TestInstall.h"

namespace {

// Counts the message pumps, never asks to stop, and passes every question on to HintYesNo.
class CountingHost : public IDeviceLoopHost, public IProgress {
 public:
  void DoorStatus(int, const QString&) override {}
  IProgress& Progress() override { return *this; }
  void ProcessMessages() override { ++calls; }
  bool StopRequested() override { return false; }
  bool Ask(const QString& question) override { return HintYesNo(question); }
  void SetRange(int, int) override {}
  void SetPosition(int) override {}
  void Repaint() override {}
  int calls = 0;
};

class DoorSetup : public FreshInstall {
 protected:
  void SetUp() override {
    FreshInstall::SetUp();
    sim = std::make_unique<SimLine>(1);
    // Controller 1 carries serial "123456789" and version "KV60 V3.10", the values the tests
    // expect to read back.
    door = &sim->Add(1, "123456789", "KV60 V3.10");
  }
  void TearDown() override {
    sim.reset();
    FreshInstall::TearDown();
  }

  std::unique_ptr<SimLine> sim;
  kv60sim::Controller* door = nullptr;
  CountingHost host;
  // The engine is declared after the host, so the host is already constructed when the engine
  // receives it.
  TDoorSetupEngine engine{host};
};

TEST_F(DoorSetup, GetSerialReadsSerialAndVersionAndEmptiesTheSerialOnFailure) {
  QString serial = "old", version;
  EXPECT_EQ(engine.GetSerial(1, serial, version), TSetupResult::Done);
  EXPECT_EQ(serial, "123456789");
  EXPECT_EQ(version, "KV60 V3.10");
  EXPECT_TRUE(messages.all.isEmpty());
  EXPECT_TRUE(engine.OpenedPort());
  // The engine pumps messages while it waits on the line.
  EXPECT_GT(host.calls, 0);

  // A version that cannot be read leaves the version empty; the serial still counts.
  sim->line.AddFault(kv60sim::Fault::NoAnswer().On("112"));
  EXPECT_EQ(engine.GetSerial(1, serial, version), TSetupResult::Done);
  EXPECT_EQ(serial, "123456789");
  EXPECT_EQ(version, "");

  // A failed serial read on 063 fails the call and empties the serial, leaves the version as it
  // was, and shows one hint.
  sim->line.AddFault(kv60sim::Fault::Error("F8").On("063"));
  version = "kept";
  EXPECT_EQ(engine.GetSerial(1, serial, version), TSetupResult::Failed);
  EXPECT_EQ(serial, "");
  EXPECT_EQ(version, "kept");
  EXPECT_EQ(messages.hints, QStringList({"Get serial error."}));
}

TEST_F(DoorSetup, SetDeviceNoRenumbersTheControllerWithThatSerial) {
  QString version;
  // The serial is trimmed before use. Only 062 and 112 are sent, so renumbering needs no serial
  // read first.
  EXPECT_EQ(engine.SetDeviceNo(7, " 123456789 ", version), TSetupResult::Done);
  EXPECT_EQ(door->DevNo(), 7);
  EXPECT_EQ(version, "KV60 V3.10");
  EXPECT_EQ(messages.hints, QStringList({"Set device number successful."}));
  EXPECT_EQ(sim->RequestCodes(), QStringList({"062", "112"}));

  messages.Clear();
  // No controller has this serial, so the call fails and controller 1 keeps number 7.
  EXPECT_EQ(engine.SetDeviceNo(9, "999999999", version), TSetupResult::Failed);  // nobody
  EXPECT_EQ(door->DevNo(), 7);
  EXPECT_EQ(messages.hints, QStringList({"Set Device No. fail."}));
}

TEST_F(DoorSetup, BadInputIsRefusedBeforeAnythingIsSent) {
  struct Case {
    int device;
    QString serial;
    TSetupResult result;
    QString message;
  };
  // Serials of 8 and 10 digits are refused. Device 0 has its own message, and 256 is just past the
  // allowed 1-255 range.
  const Case cases[] = {
      {1, "12345678", TSetupResult::BadSerial, "Serial must be 9 bit."},
      {1, "1234567890", TSetupResult::BadSerial, "Serial must be 9 bit."},
      {0, "123456789", TSetupResult::ZeroDeviceNo, "Device number can not be zero."},
      {256, "123456789", TSetupResult::BadDeviceNo, "The range of device number is 1-255."},
  };
  for (const Case& c : cases) {
    messages.Clear();
    QString version = "kept";
    EXPECT_EQ(engine.SetDeviceNo(c.device, c.serial, version), c.result) << c.device;
    EXPECT_EQ(messages.hints, QStringList({c.message}));
    EXPECT_EQ(version, "kept");
  }
  messages.Clear();
  QString serial, version;
  // GetSerial refuses device 0 as out of range and does not give the zero-specific result
  // SetDeviceNo uses.
  EXPECT_EQ(engine.GetSerial(0, serial, version), TSetupResult::BadDeviceNo);
  EXPECT_EQ(messages.hints, QStringList({"The range of device number is 1-255."}));
  // None of the refused calls reached the line, and the controller's number is unchanged.
  EXPECT_TRUE(sim->RequestCodes().isEmpty());
  EXPECT_EQ(door->DevNo(), 1);
}

TEST_F(DoorSetup, EachOptionIsWrittenAndReadBackWithItsMessages) {
  struct Case {
    TDoorOption option;
    TOptionValues written;
    QString setSuccess, setError, getError;
  };
  // Each option is written as a pair of values, shown with the hints for a good set and for a
  // failing set and get.
  const Case cases[] = {
      {TDoorOption::KeySensitivity,
       {1, 200},
       "Set key sensitivity success.",
       "Set key sensitivity error.",
       "Get key sensitivity error."},
      {TDoorOption::OpenPassword,
       {1, 0},
       "Set open password info success.",
       "Set open password info error.",
       "Get open password info error."},
      {TDoorOption::SensorDelay,
       {16300, 0},
       "Set overtime delay success.",
       "Set overtime delay error.",
       "Get overtime delay error."},
      {TDoorOption::PasswordLock,
       {20, 255},
       "Set password error lock success.",
       "Set password error lock error.",
       "Get password error lock error."},
      {TDoorOption::AntiPassback,
       {1, 9999},
       "Set anti-pass-back success.",
       "Set anti-pass-back error.",
       "Get anti-pass-back error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setSuccess.toStdString());
    messages.Clear();
    EXPECT_EQ(engine.Update(c.option, 1, c.written), TSetupResult::Done);
    TOptionValues read;
    EXPECT_EQ(engine.Verify(c.option, 1, read), TSetupResult::Done);
    EXPECT_EQ(read.first, c.written.first);
    // For SensorDelay only the first value is compared after the read-back.
    if (c.option != TDoorOption::SensorDelay) {
      EXPECT_EQ(read.second, c.written.second);
    }
    // A successful verify adds no hint, so the set's success message is the only one.
    EXPECT_EQ(messages.hints, QStringList({c.setSuccess}));

    messages.Clear();
    // With the two error answers queued, both the update and the verify that follow fail. The
    // verify leaves the output untouched, and the hints come in order: the set error, then the get
    // error.
    sim->line.AddFault(kv60sim::Fault::Error("F8").Times(2));
    EXPECT_EQ(engine.Update(c.option, 1, c.written), TSetupResult::Failed);
    TOptionValues untouched{-1, -1};
    EXPECT_EQ(engine.Verify(c.option, 1, untouched), TSetupResult::Failed);
    EXPECT_EQ(untouched.first, -1);
    EXPECT_EQ(messages.hints, QStringList({c.setError, c.getError}));
  }
  // The failing rounds changed nothing on the controller, which still holds every value from the
  // successful writes, e.g. OpenPassword {1, 0} stored as needWg1 1 and needWg2 0.
  const kv60sim::DoorOptions stored = door->Options();
  EXPECT_EQ(stored.keyEnabled, 1);
  EXPECT_EQ(stored.keySensitivity, 200);
  EXPECT_EQ(stored.needWg1, 1);
  EXPECT_EQ(stored.needWg2, 0);
  EXPECT_EQ(stored.sensorDelay, 16300);
  EXPECT_EQ(stored.passwordAttempts, 20);
  EXPECT_EQ(stored.passwordLockTime, 255);
  EXPECT_EQ(stored.antiPassbackEnabled, 1);
  EXPECT_EQ(stored.antiPassbackTime, 9999);
}

TEST_F(DoorSetup, APortThatCannotBeOpenedIsReported) {
  CurrentComPort = 5;  // nothing behind COM5
  TOptionValues values;
  EXPECT_EQ(engine.Verify(TDoorOption::SensorDelay, 1, values), TSetupResult::PortNotOpen);
  EXPECT_EQ(messages.hints, QStringList({"The current serial port can not be opened."}));
  // When the port fails to open, the engine reports that no port was opened.
  EXPECT_FALSE(engine.OpenedPort());
}

TEST(DoorRules, NamesAndGroupsOfValidDoorsAndGroups) {
  const QString thirty(30, QLatin1Char('x'));
  const QString sixty(60, QChar(0x95E8));  // 门
  struct DoorCase {
    QString name;
    int group;
    bool valid;
  };
  // Door names of 1 to 30 characters are valid, and so are groups 0 and 7; an empty name, a
  // 31-character name and group -1 are invalid.
  for (const DoorCase& c : std::initializer_list<DoorCase>{{"F", 0, true},
                                                           {thirty, 7, true},
                                                           {thirty + "x", 0, false},
                                                           {"", 0, false},
                                                           {"Front", -1, false}}) {
    TDoor door;
    door.DName = c.name;
    door.DGrpId = c.group;
    EXPECT_EQ(IsValidDoor(door), c.valid) << c.name.toStdString() << " " << c.group;
  }
  // Door-group names of up to 60 characters are valid, counted in characters even for non-Latin
  // text; 61 characters or an empty name are invalid, and apostrophes are allowed.
  EXPECT_TRUE(IsValidDoorGroup(TDoorGrp{1, sixty}));
  EXPECT_FALSE(IsValidDoorGroup(TDoorGrp{1, sixty + "x"}));
  EXPECT_FALSE(IsValidDoorGroup(TDoorGrp{1, ""}));
  EXPECT_TRUE(IsValidDoorGroup(TDoorGrp{1, "O'Brien's"}));
}

}  // namespace
