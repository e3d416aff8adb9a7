// A device server in raw TCP mode: the connection carries the line's bytes as they are; the
// line settings are the server's own.
#include <QTcpSocket>

#include "comm/NetworkLine.h"

namespace {

constexpr int kWriteTimeoutMs = 1000;

class TTcpLine : public TNetworkLine {
 protected:
  bool Connect(const TLineAddress& address, int timeoutMs, QString& error) override {
    FSocket.connectToHost(address.host, static_cast<quint16>(address.port));
    if (FSocket.waitForConnected(timeoutMs)) {
      // Frames are short: each goes out at once rather than waiting to be joined.
      FSocket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
      return true;
    }
    switch (FSocket.error()) {
      case QAbstractSocket::ConnectionRefusedError:
        error = ConnectionRefusedText(address);
        break;
      case QAbstractSocket::HostNotFoundError:
        error = UnknownHostText(address);
        break;
      case QAbstractSocket::SocketTimeoutError:
        error = NoAnswerText(address, timeoutMs);
        break;
      default:
        error = ConnectFailedText(address, FSocket.errorString());
    }
    return false;
  }

  void Disconnect() override { FSocket.abort(); }

  bool Connected() const override { return FSocket.state() == QAbstractSocket::ConnectedState; }

  bool Receive(QByteArray& into, int waitMs) override {
    if (FSocket.bytesAvailable() == 0) FSocket.waitForReadyRead(waitMs);
    into += FSocket.readAll();
    return Connected();
  }

  qint64 Send(const QByteArray& data) override {
    const qint64 accepted = FSocket.write(data);
    if (accepted < 0) return 0;
    if (!FSocket.waitForBytesWritten(kWriteTimeoutMs) && !Connected()) return 0;
    return accepted - FSocket.bytesToWrite();
  }

 private:
  QTcpSocket FSocket;
};

}  // namespace

std::unique_ptr<ISerialLine> CreateRawTcpLine() {
  return std::make_unique<TTcpLine>();
}
