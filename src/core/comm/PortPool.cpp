/*
 * Holds the process-wide port pool and the steps of one exchange. EnsurePool creates the pool
 * under poolMutex with the factory set through SetSerialLineFactory, or CreateProductLine when
 * none is set, and registers FreePortPool as a Qt post routine. The free functions check the COM
 * number and that the pool exists, then call the members, which hold the slot's recursive mutex.
 * Exchange keeps the gap, purges, writes, waits for a carriage return and takes every byte
 * waiting; the frame is extracted and checked outside the lock. It returns 1 for a bad number or
 * no pool, 2 for a short write, 3 when nothing came, 4 when no frame came, and otherwise what
 * CheckReply gives.
 */
#include "comm/PortPool.h"

#include <QCoreApplication>
#include <chrono>
#include <exception>
#include <thread>

#include "base/u_Function.h"
#include "comm/LineAddress.h"
#include "comm/frame.h"
#include "comm/u_MjComm.h"
#include "data/bll_SerialPort.h"

namespace {

constexpr auto kGapBeforeFrame = std::chrono::milliseconds(5);

// ComNo 1..20 maps to FSlots[0..19].
bool InRange(int ComNo) {
  return ComNo >= 1 && ComNo <= TFrm_MjComm::kSlotCount;
}

std::mutex poolMutex;
std::unique_ptr<TFrm_MjComm> pool;
SerialLineFactory lineFactory;

TFrm_MjComm& EnsurePool() {
  std::lock_guard<std::mutex> guard(poolMutex);
  if (!pool) {
    // The factory is read only here, so a later SetSerialLineFactory affects only the next pool.
    pool = std::make_unique<TFrm_MjComm>(lineFactory ? lineFactory : CreateProductLine);
    // The ports close while Qt is still there, not at static destruction.
    static bool cleanupRegistered = false;
    // Without an application instance nothing is registered, and the next pool creation tries
    // again.
    if (!cleanupRegistered && QCoreApplication::instance()) {
      qAddPostRoutine(FreePortPool);
      cleanupRegistered = true;
    }
  }
  return *pool;
}

}  // namespace

TFrm_MjComm::TFrm_MjComm(const SerialLineFactory& factory) {
  for (PortSlot& slot : FSlots) slot.port = factory();
  try {
    LoadCurrentComPort();
  } catch (const std::exception&) {
    // When the setting cannot be read, no port uses the line address.
    CurrentComPort = 0;
  }
}

TFrm_MjComm::~TFrm_MjComm() {
  for (PortSlot& slot : FSlots) {
    std::lock_guard<std::recursive_mutex> guard(slot.lock);
    slot.port->Close();
  }
}

int TFrm_MjComm::OpenPort(int ComNo) {
  if (!InRange(ComNo)) return 1;
  PortSlot& slot = Slot(ComNo);
  std::lock_guard<std::recursive_mutex> guard(slot.lock);
  // Opening an already open port reopens it, and the previous failure reason is cleared first.
  slot.port->Close();
  slot.openError.clear();
  QString name = QStringLiteral("COM") + QString::number(ComNo);
  // The line address stands in for the COM port of the serial port setting.
  if (ComNo == CurrentComPort && !CurrentLineAddress.trimmed().isEmpty()) {
    TLineAddress address;
    // An unreadable line address fails before the port is touched, with the parser's reason.
    if (!ParseLineAddress(CurrentLineAddress, address, &slot.openError)) return 1;
    name = address.Text();
  }
  if (slot.port->Open(name)) return 0;
  slot.openError = slot.port->OpenError();
  return 1;
}

QString TFrm_MjComm::OpenError(int ComNo) {
  if (!InRange(ComNo)) return QString();
  PortSlot& slot = Slot(ComNo);
  std::lock_guard<std::recursive_mutex> guard(slot.lock);
  return slot.openError;
}

bool TFrm_MjComm::IsPortOpen(int ComNo) {
  if (!InRange(ComNo)) return false;
  PortSlot& slot = Slot(ComNo);
  std::lock_guard<std::recursive_mutex> guard(slot.lock);
  return slot.port->IsOpen();
}

int TFrm_MjComm::ClosePort(int ComNo) {
  if (!InRange(ComNo)) return 1;
  PortSlot& slot = Slot(ComNo);
  std::lock_guard<std::recursive_mutex> guard(slot.lock);
  // Closing a port that is already closed counts as success.
  if (!slot.port->IsOpen()) return 0;
  return slot.port->Close() ? 0 : 1;
}

int TFrm_MjComm::Exchange(int ComNo, const QString& frame, QString& reply, int timeout) {
  if (!InRange(ComNo)) return 1;
  PortSlot& slot = Slot(ComNo);
  QString received;
  {
    std::lock_guard<std::recursive_mutex> guard(slot.lock);
    // A minimum gap before every frame, counted from the end of the previous exchange.
    const auto now = std::chrono::steady_clock::now();
    // The first exchange always sleeps the full 5 ms. Later ones sleep only what remains: 3 ms
    // when the last exchange ended 2 ms ago, none after 10 ms.
    if (!slot.exchanged)
      std::this_thread::sleep_for(kGapBeforeFrame);
    else if (now < slot.lastExchangeEnd + kGapBeforeFrame)
      std::this_thread::sleep_until(slot.lastExchangeEnd + kGapBeforeFrame);
    // Whatever is still waiting (a late reply to an earlier request) is not this reply.
    slot.port->Purge();
    const QByteArray bytes = frame.toLatin1();
    if (slot.port->Write(bytes) != bytes.size()) return 2;
    // The result is not used: whatever arrived by the time-out is read anyway, and a missing end
    // shows up when the frame is extracted.
    slot.port->WaitForCharacter('\r', timeout);
    received = QString::fromLatin1(slot.port->ReadWaiting());
    slot.lastExchangeEnd = std::chrono::steady_clock::now();
    slot.exchanged = true;
  }
  QString extracted;
  // 3 means silence and 4 means bytes with no frame in them.
  if (ExtractFrame(received, extracted) == 0) return received.isEmpty() ? 3 : 4;
  reply = extracted;
  // reply is set before the check, so the caller gets the frame even when the check fails.
  return CheckReply(extracted, QLatin1Char('A'));
}

TFrm_MjComm* Frm_MjComm() {
  std::lock_guard<std::mutex> guard(poolMutex);
  return pool.get();
}

void FreePortPool() {
  // The pool is detached under the lock but destroyed outside it, so closing the ports does not
  // hold poolMutex.
  std::unique_ptr<TFrm_MjComm> ending;
  {
    std::lock_guard<std::mutex> guard(poolMutex);
    ending.swap(pool);
  }
}

void SetSerialLineFactory(SerialLineFactory factory) {
  std::lock_guard<std::mutex> guard(poolMutex);
  lineFactory = std::move(factory);
}

int OpenPort(int ComNo) {
  if (!InRange(ComNo)) return 1;
  // Only OpenPort creates the pool; the other functions fail while there is none.
  return EnsurePool().OpenPort(ComNo);
}

bool IsPortOpen(int ComNo) {
  TFrm_MjComm* current = Frm_MjComm();
  return current && current->IsPortOpen(ComNo);
}

bool EnsurePortOpen(int ComNo) {
  // OpenPort's own result is not used; the answer comes from checking the port again.
  if (!IsPortOpen(ComNo)) OpenPort(ComNo);
  return IsPortOpen(ComNo);
}

QString PortOpenFailure(int ComNo, const QString& portText) {
  TFrm_MjComm* current = Frm_MjComm();
  const QString reason = current ? current->OpenError(ComNo) : QString();
  // Falls back to portText when there is no pool or no reason was recorded.
  return reason.isEmpty() ? portText : reason;
}

int ClosePort(int ComNo) {
  TFrm_MjComm* current = Frm_MjComm();
  if (!InRange(ComNo) || !current) return 1;
  return current->ClosePort(ComNo);
}

int Exchange(int ComNo, const QString& frame, QString& reply, int timeout) {
  TFrm_MjComm* current = Frm_MjComm();
  if (!InRange(ComNo) || !current) return 1;
  return current->Exchange(ComNo, frame, reply, timeout);
}
