/*
 * Validates the device number, opens the serial port when needed, then sends a single controller
 * command per call and reports its outcome through HintBox and a TSetupResult. Prepare runs before
 * every command and records whether this engine was the one to open the port. Each option is
 * mapped through a switch to its own pair of get or set commands and its own message keys. Between
 * steps the host gets a chance to process window messages.
 */
#include "device/DoorSetup.h"

#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"

namespace {

// The serial is measured after trimming, so this is its length without surrounding spaces.
constexpr int kSerialLength = 9;

// The messages of one option's Verify and Update buttons (catalogue keys).
struct TOptionMessages {
  QString getError;
  QString setSuccess;
  QString setError;
};

// AntiPassback, and any other value not listed, falls through to the anti-pass-back messages. The
// strings are catalogue keys that are only translated at the call, through _().
TOptionMessages Messages(TDoorOption option) {
  switch (option) {
    case TDoorOption::KeySensitivity:
      return {N_("Get key sensitivity error."), N_("Set key sensitivity success."),
              N_("Set key sensitivity error.")};
    case TDoorOption::OpenPassword:
      return {N_("Get open password info error."), N_("Set open password info success."),
              N_("Set open password info error.")};
    case TDoorOption::SensorDelay:
      return {N_("Get overtime delay error."), N_("Set overtime delay success."),
              N_("Set overtime delay error.")};
    case TDoorOption::PasswordLock:
      return {N_("Get password error lock error."), N_("Set password error lock success."),
              N_("Set password error lock error.")};
    case TDoorOption::AntiPassback:
      break;
  }
  return {N_("Get anti-pass-back error."), N_("Set anti-pass-back success."),
          N_("Set anti-pass-back error.")};
}

// A nonzero status means failure. For SensorDelay only `first` is filled, so `second` keeps its
// default of 0.
int ReadOption(TDoorOption option, int deviceId, TOptionValues& values) {
  const int com = CurrentComPort;
  switch (option) {
    case TDoorOption::KeySensitivity:
      return MjGetKeySensitivity(com, deviceId, values.first, values.second);
    case TDoorOption::OpenPassword:
      return MjGetOpenPassword(com, deviceId, values.first, values.second);
    case TDoorOption::SensorDelay:
      return MjGetSensorDelay(com, deviceId, values.first);
    case TDoorOption::PasswordLock:
      return MjGetPasswordLock(com, deviceId, values.first, values.second);
    case TDoorOption::AntiPassback:
      break;
  }
  return MjGetAntiPassback(com, deviceId, values.first, values.second);
}

// For SensorDelay only `first` is sent, and `second` is ignored.
int WriteOption(TDoorOption option, int deviceId, const TOptionValues& values) {
  const int com = CurrentComPort;
  switch (option) {
    case TDoorOption::KeySensitivity:
      return MjSetKeySensitivity(com, deviceId, values.first, values.second);
    case TDoorOption::OpenPassword:
      return MjSetOpenPassword(com, deviceId, values.first, values.second);
    case TDoorOption::SensorDelay:
      return MjSetSensorDelay(com, deviceId, values.first);
    case TDoorOption::PasswordLock:
      return MjSetPasswordLock(com, deviceId, values.first, values.second);
    case TDoorOption::AntiPassback:
      break;
  }
  return MjSetAntiPassback(com, deviceId, values.first, values.second);
}

// A failed read gives an empty version rather than an error, so the call that asked for it still
// returns Done.
QString ReadVersion(int deviceId) {
  QString version;
  if (MjGetVersion(CurrentComPort, deviceId, version) != 0) version.clear();
  return version;
}

}  // namespace

TSetupResult TDoorSetupEngine::Prepare(int deviceId) {
  // A number beyond one byte would not fit the frame; the controller could never answer.
  if (deviceId < 1 || deviceId > 255) {
    HintBox(_("The range of device number is 1-255."));
    return TSetupResult::BadDeviceNo;
  }
  // This is checked before EnsurePortOpen so that openedPort is set only when this engine did the
  // opening; a port that was already open stays the caller's to close.
  const bool wasOpen = IsPortOpen(CurrentComPort);
  if (!EnsurePortOpen(CurrentComPort)) {
    HintBox(PortOpenFailure(CurrentComPort, _("The current serial port can not be opened.")));
    return TSetupResult::PortNotOpen;
  }
  if (!wasOpen) openedPort = true;
  host.ProcessMessages();
  return TSetupResult::Done;
}

TSetupResult TDoorSetupEngine::GetSerial(int deviceId, QString& serial, QString& version) {
  const TSetupResult prepared = Prepare(deviceId);
  if (prepared != TSetupResult::Done) return prepared;
  QString read;
  if (MjGetSerial(CurrentComPort, deviceId, read) != 0) {
    serial.clear();
    HintBox(_("Get serial error."));
    return TSetupResult::Failed;
  }
  serial = read;
  host.ProcessMessages();
  version = ReadVersion(deviceId);
  return TSetupResult::Done;
}

TSetupResult TDoorSetupEngine::SetDeviceNo(int deviceId, const QString& serial, QString& version) {
  // This runs before Prepare, so 0 gets ZeroDeviceNo instead of BadDeviceNo. A value such as 300
  // passes here and is refused by Prepare as BadDeviceNo.
  if (deviceId == 0) {
    HintBox(_("Device number can not be zero."));
    return TSetupResult::ZeroDeviceNo;
  }
  // For example " 123456789 " becomes 9 characters and is accepted; the trimmed text is what gets
  // sent.
  const QString trimmed = serial.trimmed();
  if (trimmed.size() != kSerialLength) {
    HintBox(_("Serial must be 9 bit."));
    return TSetupResult::BadSerial;
  }
  const TSetupResult prepared = Prepare(deviceId);
  if (prepared != TSetupResult::Done) return prepared;
  // The same device number is passed in both number positions of the command, together with the
  // serial.
  if (MjSetDeviceNo(CurrentComPort, deviceId, deviceId, trimmed) != 0) {
    HintBox(_("Set Device No. fail."));
    return TSetupResult::Failed;
  }
  host.ProcessMessages();
  version = ReadVersion(deviceId);
  HintBox(_("Set device number successful."));
  return TSetupResult::Done;
}

TSetupResult TDoorSetupEngine::Verify(TDoorOption option, int deviceId, TOptionValues& values) {
  const TSetupResult prepared = Prepare(deviceId);
  if (prepared != TSetupResult::Done) return prepared;
  // Reading into a local keeps the caller's `values` untouched when the command fails.
  TOptionValues read;
  if (ReadOption(option, deviceId, read) != 0) {
    HintBox(_(Messages(option).getError));
    return TSetupResult::Failed;
  }
  values = read;
  return TSetupResult::Done;
}

TSetupResult TDoorSetupEngine::Update(TDoorOption option, int deviceId,
                                      const TOptionValues& values) {
  const TSetupResult prepared = Prepare(deviceId);
  if (prepared != TSetupResult::Done) return prepared;
  if (WriteOption(option, deviceId, values) != 0) {
    HintBox(_(Messages(option).setError));
    return TSetupResult::Failed;
  }
  // The success message is shown only when the write returned status 0.
  HintBox(_(Messages(option).setSuccess));
  return TSetupResult::Done;
}
