/*
 * Makes a TCP connection to a device server behave as a serial line. Open parses the address,
 * connects, sets the latency allowance from the time connecting took, lets the transport set up
 * the line, and then watches whether the server drops the new connection at once. Received bytes
 * collect in FPending: WaitForCharacter fills it until the wanted character is there, ReadWaiting
 * hands it out and empties it, and Purge and Close discard it. A failed receive, or a failed send
 * on a connection that is gone, calls Lost, and from then on the line reads as closed.
 * TProductLine chooses a serial port or one of the two network transports from the name passed to
 * Open and forwards every call to that line.
 */
#include "comm/NetworkLine.h"

#include <algorithm>

#include "base/Translation.h"

namespace {

// How long a server has to close a connection it cannot serve, on top of the latency.
constexpr int kSettleMs = 100;
// The latency allowance is capped: a connection slower than this is no usable line.
constexpr int kMaxAllowanceMs = 2000;

}  // namespace

QString ConnectionRefusedText(const TLineAddress& address) {
  return _("The device server %1 refused the connection. Check the address and that the "
           "server's port is set to this mode.")
      .arg(address.Text());
}

// Integer division: 5000 ms reads as 5 seconds, 1500 ms as 1.
QString NoAnswerText(const TLineAddress& address, int timeoutMs) {
  return _("The device server %1 does not answer (no connection within %2 seconds).")
      .arg(address.Text())
      .arg(timeoutMs / 1000);
}

QString UnknownHostText(const TLineAddress& address) {
  return _("The device server %1 cannot be found: the host name is not known.").arg(address.Text());
}

QString ConnectFailedText(const TLineAddress& address, const QString& reason) {
  return _("The device server %1 cannot be reached: %2").arg(address.Text(), reason);
}

QString TakenText(const TLineAddress& address, const QByteArray& said) {
  QString text = _("The device server %1 closed the connection at once: it serves one client at "
                   "a time and another one has it.")
                     .arg(address.Text());
  const QString words = QString::fromLatin1(said).simplified();
  if (!words.isEmpty()) text += QStringLiteral(" (") + words + QLatin1Char(')');
  return text;
}

bool TNetworkLine::Open(const QString& name) {
  Close();
  FOpenError.clear();
  // When the name parses but is not a network address, no reason is set here.
  if (!ParseLineAddress(name, FAddress, &FOpenError) || !FAddress.IsNetwork()) return false;
  QElapsedTimer connecting;
  connecting.start();
  QString error;
  if (!Connect(FAddress, kConnectTimeoutMs, error)) {
    Disconnect();
    FOpenError = error;
    return false;
  }
  // A request and its reply cross the network once each; connecting took at least one round
  // trip, so twice its time covers both with room for the server's own delay.
  FAllowanceMs = static_cast<int>(std::min<qint64>(2 * connecting.elapsed(), kMaxAllowanceMs));
  // The check for a taken server runs after the setup, so a server that hangs up during setup is
  // reported as taken.
  if (!SetUpLine(error) || !ServerKeepsConnection(error)) {
    Disconnect();
    FOpenError = error;
    return false;
  }
  FOpen = true;
  return true;
}

bool TNetworkLine::ServerKeepsConnection(QString& error) {
  QByteArray said;
  QElapsedTimer settling;
  settling.start();
  const int settleMs = kSettleMs + FAllowanceMs;
  // With a 600 ms allowance the window is 700 ms, and each pass waits only for what is left of it.
  // A Receive that returns false means the server closed the connection, and whatever it sent
  // before closing goes into the message.
  for (qint64 left = settleMs; left > 0; left = settleMs - settling.elapsed()) {
    if (Receive(said, static_cast<int>(left))) continue;
    error = TakenText(FAddress, said);
    return false;
  }
  return true;  // anything said meanwhile is no reply: it goes
}

bool TNetworkLine::IsOpen() const {
  return FOpen;
}

bool TNetworkLine::Close() {
  FPending.clear();
  // Close succeeds even on a line that was never opened.
  if (FOpen) Disconnect();
  FOpen = false;
  return true;
}

void TNetworkLine::Lost() {
  Disconnect();
  FOpen = false;
}

void TNetworkLine::Purge() {
  FPending.clear();
  if (!FOpen) return;
  QByteArray stale;
  // Anything already there is read into a buffer that is then dropped; only a lost connection
  // changes the line's state.
  if (!Receive(stale, 0)) Lost();
}

qint64 TNetworkLine::Write(const QByteArray& data) {
  if (!FOpen) return 0;
  const qint64 written = Send(data);
  // Only a failed send on a connection that is gone closes the line; a short write on a live
  // connection just returns its count, and a negative result is clamped to 0.
  if (written <= 0 && !Connected()) Lost();
  return std::max<qint64>(written, 0);
}

bool TNetworkLine::WaitForCharacter(char character, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  // Example: a 1000 ms time-out with a 600 ms allowance waits up to 1600 ms in all.
  const int allowed = timeoutMs + FAllowanceMs;
  for (;;) {
    // Bytes left over from an earlier Receive count, so the character may already be there before
    // any wait.
    if (FPending.contains(character)) return true;
    const qint64 left = allowed - timer.elapsed();
    if (left <= 0 || !FOpen) return false;
    if (!Receive(FPending, static_cast<int>(left))) {
      // Bytes that arrived before the drop stay in FPending and may still hold the character.
      Lost();
      return FPending.contains(character);
    }
  }
}

QByteArray TNetworkLine::ReadWaiting() {
  // Bytes taken in this last poll are returned even when the poll finds the connection lost.
  if (FOpen && !Receive(FPending, 0)) Lost();
  QByteArray received;
  received.swap(FPending);
  return received;
}

namespace {

// The pool's line: a serial port or a device server, chosen by the name it opens.
class TProductLine : public ISerialLine {
 public:
  bool Open(const QString& name) override {
    Close();
    // Any name with a scheme is a network line; every kind other than Rfc2217 gets the raw TCP
    // line.
    if (name.contains(QLatin1String("://"))) {
      TLineAddress address;
      ParseLineAddress(name, address);
      FLine =
          address.kind == TLineAddress::Kind::Rfc2217 ? CreateRfc2217Line() : CreateRawTcpLine();
    } else {
      FLine = CreateQtSerialLine();
    }
    return FLine->Open(name);
  }
  // Before the first Open the line reads as closed, Close succeeds, and writes, reads and errors
  // are empty.
  bool IsOpen() const override { return FLine && FLine->IsOpen(); }
  bool Close() override { return !FLine || FLine->Close(); }
  void Purge() override {
    if (FLine) FLine->Purge();
  }
  qint64 Write(const QByteArray& data) override { return FLine ? FLine->Write(data) : 0; }
  bool WaitForCharacter(char character, int timeoutMs) override {
    return FLine && FLine->WaitForCharacter(character, timeoutMs);
  }
  QByteArray ReadWaiting() override { return FLine ? FLine->ReadWaiting() : QByteArray(); }
  QString OpenError() const override { return FLine ? FLine->OpenError() : QString(); }

 private:
  std::unique_ptr<ISerialLine> FLine;
};

}  // namespace

std::unique_ptr<ISerialLine> CreateProductLine() {
  return std::make_unique<TProductLine>();
}
