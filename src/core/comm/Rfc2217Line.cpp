// A device server speaking RFC 2217 (TELNET with the COM port option), through gensio: the
// program sets the server's port to the controllers' 9600 baud, 8 data bits, no parity, 1
// stop bit and no handshake, and purges it. Some servers never acknowledge these settings (a
// ser2net in front of a pseudo-terminal, simple bridges); the line is used all the same.
#include <gensio/gensio.h>
#include <gensio/gensio_err.h>
#include <gensio/gensio_os_funcs_public.h>
#include <gensio/sergensio.h>

#include <QElapsedTimer>
#include <csignal>
#include <functional>

#include "comm/NetworkLine.h"

namespace {

// How long the server has to acknowledge the line settings.
constexpr int kSettingsWaitMs = 1000;
constexpr int kWriteTimeoutMs = 1000;

// One set of operating-system functions for the process, driven only by the thread that is
// waiting on a line.
gensio_os_funcs* GensioOs() {
  static gensio_os_funcs* const os = [] {
#ifdef SIGPIPE
    // gensio writes to its sockets without MSG_NOSIGNAL: a server that closed the connection
    // must end the write with an error, not the program.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    gensio_os_funcs* made = nullptr;
    return gensio_default_os_hnd(0, &made) == 0 ? made : nullptr;
  }();
  return os;
}

gensio_time Within(qint64 ms) {
  gensio_time t;
  t.secs = ms / 1000;
  t.nsecs = static_cast<int32_t>((ms % 1000) * 1000000);
  return t;
}

class TRfc2217Line : public TNetworkLine {
 public:
  ~TRfc2217Line() override {
    Disconnect();
    if (FWaiter) gensio_os_funcs_free_waiter(FOs, FWaiter);
  }

 protected:
  bool Connect(const TLineAddress& address, int timeoutMs, QString& error) override {
    FOs = GensioOs();
    if (FOs && !FWaiter) FWaiter = gensio_os_funcs_alloc_waiter(FOs);
    if (!FOs || !FWaiter) {
      error = ConnectFailedText(address, QStringLiteral("gensio cannot start"));
      return false;
    }
    const QByteArray gensioChain = QStringLiteral("telnet(rfc2217),tcp(nodelay),%1,%2")
                                       .arg(address.host)
                                       .arg(address.port)
                                       .toUtf8();
    FLost = false;
    FOpened = false;
    FOpenResult = 0;
    int err = str_to_gensio(gensioChain.constData(), FOs, &TRfc2217Line::Event, this, &FIo);
    if (err == 0) err = gensio_open(FIo, &TRfc2217Line::OpenDone, this);
    if (err == 0 && !WaitUntil([this] { return FOpened; }, timeoutMs)) {
      error = NoAnswerText(address, timeoutMs);
      return false;
    }
    if (err == 0) err = FOpenResult;
    switch (err) {
      case 0:
        gensio_set_read_callback_enable(FIo, true);
        return true;
      case GE_CONNREFUSE:
        error = ConnectionRefusedText(address);
        break;
      case GE_TIMEDOUT:
        error = NoAnswerText(address, timeoutMs);
        break;
      case GE_REMCLOSE:  // closed while the options were negotiated
        error = TakenText(address);
        break;
      case GE_NOTFOUND:
        error = UnknownHostText(address);
        break;
      default:
        error = ConnectFailedText(address, QString::fromUtf8(gensio_err_to_str(err)));
    }
    return false;
  }

  bool SetUpLine(QString& error) override {
    (void)error;
    sergensio* port = gensio_to_sergensio(FIo);
    if (!port) return true;
    FSettingsPending = 0;
    auto ask = [this](int err) {
      if (err == 0) ++FSettingsPending;
    };
    ask(sergensio_baud(port, 9600, &TRfc2217Line::SettingDone, this));
    ask(sergensio_datasize(port, 8, &TRfc2217Line::SettingDone, this));
    ask(sergensio_parity(port, SERGENSIO_PARITY_NONE, &TRfc2217Line::SettingDone, this));
    ask(sergensio_stopbits(port, 1, &TRfc2217Line::SettingDone, this));
    ask(sergensio_flowcontrol(port, SERGENSIO_FLOWCONTROL_NONE, &TRfc2217Line::SettingDone, this));
    // Unacknowledged settings are no reason to give the line up: the server keeps its own.
    WaitUntil([this] { return FSettingsPending <= 0 || FLost; }, kSettingsWaitMs);
    sergensio_flush(port, SERGENSIO_FLUSH_RCV_XMIT_BUFFERS);
    return true;  // a server that hung up is found by the check after this
  }

  void Disconnect() override {
    if (FIo) gensio_free(FIo);  // closes at once, without further callbacks
    FIo = nullptr;
    FIncoming.clear();
  }

  bool Connected() const override { return FIo && !FLost; }

  bool Receive(QByteArray& into, int waitMs) override {
    if (!FIo) return false;
    if (FIncoming.isEmpty() && !FLost) {
      if (waitMs > 0) {
        WaitUntil([this] { return !FIncoming.isEmpty() || FLost; }, waitMs);
      } else {
        gensio_time none = Within(0);
        gensio_os_funcs_service(FOs, &none);
      }
    }
    into += FIncoming;
    FIncoming.clear();
    return !FLost;
  }

  qint64 Send(const QByteArray& data) override {
    if (!Connected()) return 0;
    gensiods done = 0;
    QElapsedTimer timer;
    timer.start();
    while (static_cast<qint64>(done) < data.size()) {
      gensiods count = 0;
      if (gensio_write(FIo, &count, data.constData() + done, data.size() - done, nullptr) != 0) {
        FLost = true;
        break;
      }
      done += count;
      if (static_cast<qint64>(done) >= data.size() || timer.elapsed() > kWriteTimeoutMs) break;
      gensio_time pause = Within(1);
      gensio_os_funcs_service(FOs, &pause);
    }
    return static_cast<qint64>(done);
  }

 private:
  // Runs gensio's events until `done` holds or `ms` pass; true when it holds.
  bool WaitUntil(const std::function<bool()>& done, qint64 ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
      const qint64 left = ms - timer.elapsed();
      if (left <= 0) return false;
      gensio_time wait = Within(left);
      gensio_os_funcs_wait(FOs, FWaiter, 1, &wait);
    }
    return true;
  }

  void Wake() { gensio_os_funcs_wake(FOs, FWaiter); }

  static int Event(gensio* /*io*/, void* user, int event, int err, unsigned char* buf,
                   gensiods* length, const char* const* /*aux*/) {
    auto* self = static_cast<TRfc2217Line*>(user);
    if (event != GENSIO_EVENT_READ) return GE_NOTSUP;
    if (err)
      self->FLost = true;
    else if (buf && length)
      self->FIncoming.append(reinterpret_cast<const char*>(buf), static_cast<int>(*length));
    self->Wake();
    return 0;
  }

  static void OpenDone(gensio* /*io*/, int err, void* user) {
    auto* self = static_cast<TRfc2217Line*>(user);
    self->FOpened = true;
    self->FOpenResult = err;
    self->Wake();
  }

  static void SettingDone(sergensio* /*port*/, int /*err*/, unsigned int /*value*/, void* user) {
    auto* self = static_cast<TRfc2217Line*>(user);
    --self->FSettingsPending;
    self->Wake();
  }

  gensio_os_funcs* FOs = nullptr;
  gensio_waiter* FWaiter = nullptr;
  gensio* FIo = nullptr;
  QByteArray FIncoming;
  bool FLost = false;
  bool FOpened = false;
  int FOpenResult = 0;
  int FSettingsPending = 0;
};

}  // namespace

std::unique_ptr<ISerialLine> CreateRfc2217Line() {
  return std::make_unique<TRfc2217Line>();
}
