// The controller side of the door setup wizard: read a controller's serial number and firmware
// version, give it its device number, and read back ("Verify") or write ("Update") its options
// one by one. Each call opens the serial port CurrentComPort when needed, sends its commands to
// the device number given and shows its message (HintBox); the caller puts the values read into
// its boxes. Nothing here touches the database. The wizard, the tests (and any other caller)
// drive it through IDeviceLoopHost, which is called before each command.
#pragma once

#include <QString>

#include "device/DeviceLoopHost.h"

// The options a controller keeps, each read and written as a pair of numbers.
enum class TDoorOption {
  KeySensitivity,  // first: enabled 0/1, second: sensitivity 10..255
  OpenPassword,    // first: keypad password for reader 1, second: for reader 2 (0/1)
  SensorDelay,     // first: door-sensor overtime alarm in seconds; second unused
  PasswordLock,    // first: attempts allowed, second: freeze minutes
  AntiPassback,    // first: enabled 0/1, second: maximum cards
};

struct TOptionValues {
  int first = 0;
  int second = 0;
};

enum class TSetupResult {
  Done,
  PortNotOpen,   // "The current serial port can not be opened."
  BadDeviceNo,   // the device number is not 1..255 (nothing sent)
  ZeroDeviceNo,  // "Device number can not be zero." (nothing sent)
  BadSerial,     // "Serial must be 9 bit." (nothing sent)
  Failed,        // the controller did not do it; the button's error message was shown
};

class TDoorSetupEngine {
 public:
  explicit TDoorSetupEngine(IDeviceLoopHost& host) : host(host) {}

  // "Get Serial": the serial number, then the version (empty when it cannot be read).
  TSetupResult GetSerial(int deviceId, QString& serial, QString& version);
  // "Set  DeviceNo": the controller with this 9-character serial number takes `deviceId` as
  // its device number at once; then its version is read (empty when it cannot be read).
  TSetupResult SetDeviceNo(int deviceId, const QString& serial, QString& version);
  // "Verify": reads the option into `values` (unchanged unless Done).
  TSetupResult Verify(TDoorOption option, int deviceId, TOptionValues& values);
  // "Update": writes the option.
  TSetupResult Update(TDoorOption option, int deviceId, const TOptionValues& values);

  // True once a call of this engine opened the port (the window closes it when it closes).
  bool OpenedPort() const { return openedPort; }

 private:
  // Range check of the device number, then the port; shows the message of a failure.
  TSetupResult Prepare(int deviceId);

  IDeviceLoopHost& host;
  bool openedPort = false;
};
