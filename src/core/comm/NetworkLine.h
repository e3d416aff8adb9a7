// Lines through a serial device server on the network. The server stands beside the
// controllers and passes bytes between its serial port and one TCP connection; frames, gaps
// and retries stay the port pool's. What differs from a COM port:
// - opening connects, within a few seconds, and names what went wrong (refused, no answer,
//   unknown host, a server taken by another client);
// - every reply wait is given the connection's latency on top, measured when connecting;
// - a dropped connection reads as a closed line, as a hung-up serial port does.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <memory>

#include "comm/LineAddress.h"
#include "comm/SerialLine.h"

class TNetworkLine : public ISerialLine {
 public:
  static constexpr int kConnectTimeoutMs = 5000;

  // `name` is a line address ("tcp://HOST:PORT", "rfc2217://HOST:PORT").
  bool Open(const QString& name) override;
  bool IsOpen() const override;
  bool Close() override;
  void Purge() override;
  qint64 Write(const QByteArray& data) override;
  bool WaitForCharacter(char character, int timeoutMs) override;
  QByteArray ReadWaiting() override;
  QString OpenError() const override { return FOpenError; }

  // What each reply wait gets on top of its time-out.
  int LatencyAllowanceMs() const { return FAllowanceMs; }

 protected:
  // The transport. Connect fills `error` with the reason (translated) when it fails.
  virtual bool Connect(const TLineAddress& address, int timeoutMs, QString& error) = 0;
  // Sets the server's line up once connected; false (with `error`) when the server is gone.
  virtual bool SetUpLine(QString& error) {
    (void)error;
    return true;
  }
  virtual void Disconnect() = 0;
  virtual bool Connected() const = 0;
  // Appends what arrives within `waitMs` (0: only what is there) to `into`; returns when
  // anything came. False when the connection is lost.
  virtual bool Receive(QByteArray& into, int waitMs) = 0;
  // The number of bytes handed to the connection; 0 when it failed.
  virtual qint64 Send(const QByteArray& data) = 0;

 private:
  // A connection the server closes at once is one it cannot serve: it is taken.
  bool ServerKeepsConnection(QString& error);
  void Lost();

  TLineAddress FAddress;
  QByteArray FPending;
  QString FOpenError;
  int FAllowanceMs = 0;
  bool FOpen = false;
};

std::unique_ptr<ISerialLine> CreateRawTcpLine();
std::unique_ptr<ISerialLine> CreateRfc2217Line();

// The translated reasons shared by the transports.
QString ConnectionRefusedText(const TLineAddress& address);
QString NoAnswerText(const TLineAddress& address, int timeoutMs);
QString UnknownHostText(const TLineAddress& address);
QString ConnectFailedText(const TLineAddress& address, const QString& reason);
// A server that closes a new connection at once is taken; `said` is what it sent before.
QString TakenText(const TLineAddress& address, const QByteArray& said = QByteArray());
