#include "device/CardRead.h"

#include <QThread>
#include <stdexcept>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "data/bll_Tool.h"
#include "model/bll_Card.h"

namespace {

constexpr int kCardRecord = 1;
// The pause after a failed read, so that a silent controller is not polled in a tight loop.
constexpr unsigned long kPauseMs = 10;

}  // namespace

bool TCardReadEngine::ReadOneCard(const QString& record) {
  TMjRecord fields;
  const int parsed = MjParseRecord(record, fields);
  // 14: the record's time was unreadable and the current time stands in for it.
  if (parsed != 0 && parsed != 14) {
    QThread::msleep(kPauseMs);
    return false;
  }
  if (fields.RecordType != kCardRecord) return false;
  if (TToolOp().CardIsKnown(fields.CardNo)) return false;
  TCardOperater().AddWaitingCardAt(fields.CardNo, fields.Time);
  sink.CardListed(fields.CardNo, fields.Time);
  return true;
}

TCardReadResult TCardReadEngine::Run(int deviceId) {
  try {
    if (!IsPortOpen(CurrentComPort)) OpenPort(CurrentComPort);
    if (!IsPortOpen(CurrentComPort)) {
      HintBox(PortOpenFailure(CurrentComPort, _("The current serial port (COM") +
                                                  QString::number(CurrentComPort) +
                                                  _(") can not be opened.")));
      return TCardReadResult::PortNotOpen;
    }
    if (MjTestOnline(CurrentComPort, deviceId) != 0) {
      HintBox(_("Off-Line"));
      return TCardReadResult::Offline;
    }
    host.StopRequested();  // a request from before the start does not count
    for (;;) {
      host.ProcessMessages();
      if (host.StopRequested()) return TCardReadResult::Stopped;
      QString record;
      if (MjReadCurrentRecord(CurrentComPort, deviceId, record) != 0)
        QThread::msleep(kPauseMs);
      else
        ReadOneCard(record);
    }
  } catch (const std::exception&) {
    HintBox(_("Issue card error."));
    return TCardReadResult::Error;
  }
}
