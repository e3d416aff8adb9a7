/*
 * Runs the simulated line. Start makes a wake pipe and a pseudo-terminal linked as COMn, then
 * starts a thread in Run that polls the wake pipe, the terminal master, and the optional TCP
 * client and listener. Each complete request frame taken from a per-source buffer goes to Answer.
 * Under FLock, Answer logs the frame, finds the addressed controller, folds the matching faults
 * into a Reply plan through PlanFaults, lets the controller handle the request and builds the
 * bytes with Compose. Send then writes them under FTerminalLock only. Hang-up and reconnect
 * requested from other threads are handed to the answering thread through FAction and the wake
 * pipe.
 */
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ControllerState.h"
#include "Protocol.h"

namespace kv60sim {

using namespace protocol;
using Clock = std::chrono::steady_clock;

namespace {

// The 9600-baud character time as a steady_clock duration, about 1.04 ms; Answer and Send multiply
// it by a character count or index.
const auto kCharacterTime =
    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kCharacterSeconds));

// Closes only a valid descriptor and always resets it to -1, so a second call on the same variable
// does nothing (Start's failure path, then Stop).
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

// ---- faults -----------------------------------------------------------------------------------

namespace {
// Shared builder for the factory functions: devNo 0, empty command and times 1 come from Fault's
// defaults, so a new fault matches any request and spoils one reply.
Fault Make(FaultKind kind, int value = 0, const QString& text = QString()) {
  Fault f;
  f.kind = kind;
  f.value = value;
  f.text = text;
  return f;
}
}  // namespace

Fault Fault::NoAnswer() {
  return Make(FaultKind::NoAnswer);
}
Fault Fault::Late(int ms) {
  return Make(FaultKind::LateAnswer, ms);
}
Fault Fault::NoCarriageReturn() {
  return Make(FaultKind::NoCarriageReturn);
}
Fault Fault::BadChecksum() {
  return Make(FaultKind::BadChecksum);
}
Fault Fault::Noise(const QString& text) {
  return Make(FaultKind::Noise, 0, text);
}
Fault Fault::ZInData(int position) {
  return Make(FaultKind::ZInData, position);
}
Fault Fault::Error(const QString& code) {
  return Make(FaultKind::ErrorReply, 0, code);
}
Fault Fault::Status(int status) {
  return Make(FaultKind::Status, status);
}
Fault Fault::WrongLetter() {
  return Make(FaultKind::WrongLetter);
}
Fault Fault::Data(const QString& data) {
  return Make(FaultKind::ReplyData, 0, data);
}
Fault Fault::StopAfter(int replies) {
  return Make(FaultKind::StopAfter, replies);
}
Fault Fault::HangUp() {
  return Make(FaultKind::HangUp);
}
Fault Fault::Pretend() {
  return Make(FaultKind::Pretend);
}

// For, On and Times change a copy and return it, so they chain, e.g.
// Fault::NoAnswer().On("045").Times(2).
Fault Fault::For(int device) const {
  Fault f = *this;
  f.devNo = device;
  return f;
}
Fault Fault::On(const QString& code) const {
  Fault f = *this;
  f.command = code;
  return f;
}
Fault Fault::Times(int count) const {
  Fault f = *this;
  f.times = count;
  return f;
}

// How one reply goes out, after the faults.
struct Line::Reply {
  // No reply is sent; set by NoAnswer or by a StopAfter whose count has run out.
  bool silent = false;
  bool hangUp = false;
  // Only the last matching LateAnswer counts, because PlanFaults overwrites the value.
  int lateMs = 0;
  bool carriageReturn = true;
  bool badChecksum = false;
  QString noise;
  int zPosition = 0;  // 0: none
  QString errorCode;
  int status = -1;  // -1: the controller's own
  bool wrongLetter = false;
  // Kept apart from data so that an empty replacement can be told from no replacement.
  bool replaceData = false;
  QString data;
  bool pretend = false;
};

// ---- the line ---------------------------------------------------------------------------------

Line::Line() = default;

Line::~Line() {
  Stop();
}

bool Line::Start(const QString& portsFolder, int comNo) {
  // Stopping first means a second Start replaces the earlier thread, pseudo-terminal and link
  // instead of leaving them running.
  Stop();
  {
    std::lock_guard<std::mutex> guard(FLock);
    FError.clear();
    FFolder = QDir(portsFolder).absolutePath();
    FComNo = comNo;
    FLinkPath = QDir(FFolder).filePath(QStringLiteral("COM") + QString::number(comNo));
  }
  if (!QDir().mkpath(FFolder)) {
    std::lock_guard<std::mutex> guard(FLock);
    FError = QStringLiteral("cannot make the folder ") + FFolder;
    return false;
  }
  // Refuses to replace a regular file or folder of the COMn name; only an earlier link is
  // overwritten, by Link's rename.
  const QFileInfo existing(FLinkPath);
  if (existing.exists() && !existing.isSymLink()) {
    std::lock_guard<std::mutex> guard(FLock);
    FError = FLinkPath + QStringLiteral(" exists and is not a link");
    return false;
  }
  // Non-blocking wake pipe: Stop, ServeTcp and PerformAction write one byte to end Run's poll, and
  // Run drains it without blocking.
  if (::pipe2(FWake, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::lock_guard<std::mutex> guard(FLock);
    FError = QStringLiteral("pipe: ") + QString::fromLocal8Bit(strerror(errno));
    return false;
  }
  // OpenTerminal has already set FError, so only the pipe needs undoing here.
  if (!OpenTerminal()) {
    CloseFd(FWake[0]);
    CloseFd(FWake[1]);
    return false;
  }
  // Reset before the thread starts, because an earlier Stop left FStopping true and an earlier
  // hang-up left FHungUp true.
  FStopping = false;
  FHungUp = false;
  FThread = std::thread(&Line::Run, this);
  return true;
}

void Line::Stop() {
  if (FThread.joinable()) {
    // The flag is set before the wake byte, so Run sees it when poll returns; joining before
    // closing the descriptors keeps the thread from using a closed one.
    FStopping = true;
    const char wake = 's';
    (void)!::write(FWake[1], &wake, 1);
    FThread.join();
  }
  CloseTerminal();
  {
    std::lock_guard<std::mutex> terminal(FTerminalLock);
    CloseFd(FClient);
    CloseFd(FListen);
    FTcpPort = 0;
  }
  CloseFd(FWake[0]);
  CloseFd(FWake[1]);
  const QString link = LinkPath();
  // Only a symlink is removed, never a file of that name.
  if (!link.isEmpty() && QFileInfo(link).isSymLink()) QFile::remove(link);
}

bool Line::IsRunning() const {
  return FThread.joinable();
}

QString Line::ErrorString() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FError;
}

int Line::ComNo() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FComNo;
}

QString Line::LinkPath() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FLinkPath;
}

QString Line::DevicePath() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FDevicePath;
}

bool Line::OpenTerminal() {
  // Records errno's text in FError and returns false, for use as "return fail(...)".
  auto fail = [this](const char* what) {
    std::lock_guard<std::mutex> guard(FLock);
    FError =
        QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
    return false;
  };
  std::lock_guard<std::mutex> terminal(FTerminalLock);
  // posix_openpt, grantpt, unlockpt and ptsname_r make a master and put its slave's path into
  // name.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return fail("posix_openpt");
  char name[128] = {};
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
      ::ptsname_r(master, name, sizeof name) != 0) {
    ::close(master);
    return fail("pseudo-terminal");
  }
  // Holding the slave open keeps the master readable while no program has the port open, and
  // sets raw mode before the first program opens it.
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    ::close(master);
    return fail(name);
  }
  // Raw mode at 9600 baud, so the slave passes bytes unchanged: no echo, no line editing and no
  // carriage-return translation.
  termios settings{};
  ::tcgetattr(slave, &settings);
  ::cfmakeraw(&settings);
  ::cfsetspeed(&settings, B9600);
  ::tcsetattr(slave, TCSANOW, &settings);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  FMaster = master;
  FSlaveKeep = slave;
  {
    std::lock_guard<std::mutex> guard(FLock);
    FDevicePath = QString::fromLocal8Bit(name);
  }
  // A reconnect clears the hung-up state here.
  FHungUp = false;
  // The link is made last; if it fails, Start or Reconnect returns false with FError from Link.
  return Link(QString::fromLocal8Bit(name));
}

void Line::CloseTerminal() {
  // Takes FTerminalLock and then FLock; OpenTerminal nests them in the same order, and Answer lets
  // go of FLock before Send takes FTerminalLock, so in this file the two are never taken the other
  // way round.
  std::lock_guard<std::mutex> terminal(FTerminalLock);
  CloseFd(FMaster);
  CloseFd(FSlaveKeep);
  std::lock_guard<std::mutex> guard(FLock);
  FDevicePath.clear();
}

bool Line::Link(const QString& target) {
  const QString link = LinkPath();
  // The link is made under a temporary name and renamed over COMn; rename replaces an existing
  // link in one step, so the name is never missing in between.
  const QByteArray temporary = QFile::encodeName(link + QStringLiteral(".new"));
  ::unlink(temporary.constData());
  if (::symlink(QFile::encodeName(target).constData(), temporary.constData()) != 0 ||
      ::rename(temporary.constData(), QFile::encodeName(link).constData()) != 0) {
    std::lock_guard<std::mutex> guard(FLock);
    FError = QStringLiteral("cannot link ") + link + QStringLiteral(": ") +
             QString::fromLocal8Bit(strerror(errno));
    return false;
  }
  return true;
}

// ---- the TCP port ----------------------------------------------------------------------------

bool Line::ServeTcp(int port) {
  auto fail = [this](const char* what) {
    std::lock_guard<std::mutex> guard(FLock);
    FError =
        QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
    return false;
  };
  // A non-blocking listener, so accept4 in AcceptClient returns at once when no connection is
  // waiting.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener < 0) return fail("socket");
  const int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Loopback only. With port 0 the system picks the port, and getsockname reads back the one
  // chosen.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 4) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // fail runs before close, so errno still describes the failed call.
    const bool result = fail("TCP port");
    ::close(listener);
    return result;
  }
  {
    std::lock_guard<std::mutex> terminal(FTerminalLock);
    // An earlier listener is replaced; its client, if it has one, stays connected.
    CloseFd(FListen);
    FListen = listener;
    FTcpPort = ntohs(address.sin_port);
  }
  const char wake = 't';  // the answering thread polls the new socket from now on
  (void)!::write(FWake[1], &wake, 1);
  return true;
}

int Line::TcpPort() const {
  std::lock_guard<std::mutex> terminal(FTerminalLock);
  return FTcpPort;
}

bool Line::HasTcpClient() const {
  std::lock_guard<std::mutex> terminal(FTerminalLock);
  return FClient >= 0;
}

void Line::AcceptClient() {
  // Runs on the answering thread after POLLIN on the listener; a failed accept is simply ignored.
  const int client = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (client < 0) return;
  std::lock_guard<std::mutex> terminal(FTerminalLock);
  if (FClient >= 0) {
    ::close(client);  // taken: one client at a time
    return;
  }
  // TCP_NODELAY sends paced single characters at once instead of holding them back to coalesce.
  const int yes = 1;
  ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  FClient = client;
}

void Line::DropClient() {
  std::lock_guard<std::mutex> terminal(FTerminalLock);
  CloseFd(FClient);
}

// ---- controllers, faults, inspection -----------------------------------------------------------

Controller& Line::AddController(int devNo, const QString& serial, const QString& version) {
  std::lock_guard<std::mutex> guard(FLock);
  // The controller shares the line's FLock, so its accessors and the Handle calls on the answering
  // thread exclude each other; unique_ptr keeps each controller at one address.
  FControllers.push_back(
      std::unique_ptr<Controller>(new Controller(FLock, devNo, serial, version)));
  return *FControllers.back();
}

Controller* Line::FindController(int devNo) {
  std::lock_guard<std::mutex> guard(FLock);
  // If device numbers repeat, the controller added first is found.
  for (auto& c : FControllers) {
    if (c->FState->devNo == devNo) return c.get();
  }
  return nullptr;
}

std::vector<Controller*> Line::Controllers() {
  std::lock_guard<std::mutex> guard(FLock);
  std::vector<Controller*> all;
  for (auto& c : FControllers) all.push_back(c.get());
  return all;
}

void Line::SetPacing(bool on) {
  std::lock_guard<std::mutex> guard(FLock);
  FPacing = on;
}

bool Line::Pacing() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FPacing;
}

void Line::AddFault(const Fault& fault) {
  std::lock_guard<std::mutex> guard(FLock);
  FFaults.push_back(fault);
}

void Line::ClearFaults() {
  std::lock_guard<std::mutex> guard(FLock);
  FFaults.clear();
}

int Line::FaultCount() const {
  std::lock_guard<std::mutex> guard(FLock);
  return static_cast<int>(FFaults.size());
}

std::vector<QString> Line::Requests() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FRequests;
}

void Line::ClearRequests() {
  std::lock_guard<std::mutex> guard(FLock);
  FRequests.clear();
}

int Line::ReplyCount() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FReplies;
}

// The first controller with that device number is dumped; ToJsonLocked is used because FLock is
// already held here.
QString Line::Dump(int devNo) const {
  std::lock_guard<std::mutex> guard(FLock);
  for (const auto& c : FControllers) {
    if (c->FState->devNo == devNo) {
      return QString::fromUtf8(QJsonDocument(c->ToJsonLocked()).toJson(QJsonDocument::Indented));
    }
  }
  return QString();
}

// Bytes the kernel still holds unread on the terminal master and on the TCP client, from FIONREAD.
// These cover a request that arrives after Run cleared FBusy but before its poll returns.
int Line::PendingInput() const {
  std::lock_guard<std::mutex> terminal(FTerminalLock);
  int total = 0;
  for (const int fd : {FMaster, FClient}) {
    int waiting = 0;
    if (fd >= 0 && ::ioctl(fd, FIONREAD, &waiting) == 0) total += waiting;
  }
  return total;
}

bool Line::WaitIdle(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Polls every millisecond. Bytes that Run has already read but that do not yet form a whole
  // frame count as idle.
  while (FBusy || PendingInput() > 0) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// ---- hang-up ------------------------------------------------------------------------------------

bool Line::PerformAction(Action action) {
  // With no thread running the action runs right here; otherwise the answering thread has to do
  // it, because it polls the descriptors the action changes.
  if (!FThread.joinable()) {
    std::lock_guard<std::mutex> guard(FActionLock);
    FAction = action;
    HandleAction();
    return FActionResult;
  }
  std::unique_lock<std::mutex> lock(FActionLock);
  FAction = action;
  const char wake = 'a';
  (void)!::write(FWake[1], &wake, 1);
  // Waits until HandleAction resets FAction to None; FActionResult is then read under the same
  // lock.
  FActionDone.wait(lock, [this] { return FAction == Action::None; });
  return FActionResult;
}

// Runs on the line's thread (or the caller's when the line is stopped); FActionLock is held.
void Line::HandleAction() {
  const Action action = FAction;
  if (action == Action::None) return;
  if (action == Action::HangUp) {
    FActionResult = HangUpNow();
  } else {
    // Reconnect closes any old terminal and opens a new one behind the same link; the TCP listener
    // and client are left as they are.
    CloseTerminal();
    FActionResult = OpenTerminal();
  }
  FAction = Action::None;
  FActionDone.notify_all();
}

bool Line::HangUpNow() {
  CloseTerminal();
  DropClient();
  // Set before relinking, so Run, checking it after Answer, empties both buffers.
  FHungUp = true;
  // A link to nothing: opening the port fails instead of falling back to /dev/ttyS<n-1>.
  return Link(LinkPath() + QStringLiteral(".hung-up"));
}

void Line::HangUp() {
  PerformAction(Action::HangUp);
}

bool Line::Reconnect() {
  return PerformAction(Action::Reconnect);
}

bool Line::IsHungUp() const {
  return FHungUp;
}

// ---- the answering thread -----------------------------------------------------------------------

void Line::Run() {
  // Partial request bytes are kept per source until TakeRequest can take a whole frame; arrivals
  // holds when the pending frame's first bytes came, for pacing.
  QByteArray buffers[2];  // by Source
  Clock::time_point arrivals[2] = {Clock::now(), Clock::now()};
  while (!FStopping) {
    int master, listener, client;
    {
      std::lock_guard<std::mutex> terminal(FTerminalLock);
      master = FMaster;
      listener = FListen;
      client = FClient;
    }
    // A client that has gone leaves no half frame for the next one.
    if (client < 0) buffers[static_cast<int>(Source::Client)].clear();
    // poll() skips the negative descriptors.
    pollfd fds[4] = {
        {FWake[0], POLLIN, 0}, {master, POLLIN, 0}, {client, POLLIN, 0}, {listener, POLLIN, 0}};
    // FBusy is false only around the blocking poll, which WaitIdle relies on.
    FBusy = false;
    // EINTR just repeats the loop; any other poll error ends the thread.
    if (::poll(fds, 4, -1) < 0 && errno != EINTR) break;
    // The wake pipe goes first. It is drained, a pending action runs, and the terminal buffer is
    // dropped because the terminal may have been replaced. Input on the other descriptors is read
    // in the next round.
    if (fds[0].revents & POLLIN) {
      char drain[64];
      while (::read(FWake[0], drain, sizeof drain) > 0) {
      }
      std::lock_guard<std::mutex> guard(FActionLock);
      HandleAction();
      buffers[static_cast<int>(Source::Terminal)].clear();
      continue;
    }
    for (const Source source : {Source::Terminal, Source::Client}) {
      const pollfd& fd = fds[source == Source::Terminal ? 1 : 2];
      // POLLHUP and POLLERR also lead to a read, so a closed client shows up as a read of zero
      // bytes.
      if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      FBusy = true;
      char chunk[512];
      const ssize_t n = ::read(fd.fd, chunk, sizeof chunk);
      if (n <= 0) {
        // A read of zero, or an error other than EAGAIN, means the client went; on the master it
        // is retried after 1 ms.
        if (n < 0 && errno == EAGAIN) continue;
        if (source == Source::Client) {
          DropClient();  // the client went
          continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // no reader: do not spin
        continue;
      }
      QByteArray& buffer = buffers[static_cast<int>(source)];
      Clock::time_point& arrival = arrivals[static_cast<int>(source)];
      // The arrival is taken only when a new frame starts, so pacing counts from the frame's first
      // byte.
      if (buffer.isEmpty()) arrival = Clock::now();
      buffer.append(chunk, static_cast<int>(n));
      // Every complete frame already buffered is answered in order; after a hang-up the rest is
      // discarded, because the descriptors it came on are closed.
      for (QByteArray request = TakeRequest(buffer); !request.isEmpty() && !FStopping;
           request = TakeRequest(buffer)) {
        Answer(request, arrival, source);
        if (FHungUp) {
          buffers[0].clear();
          buffers[1].clear();
          break;
        }
        // Later frames were already waiting, so their pacing starts after the previous reply.
        arrival = Clock::now();
      }
    }
    // After the client's reads: a client that has just gone frees the line for the next one.
    if (fds[3].revents & POLLIN) AcceptClient();
  }
  FBusy = false;
}

bool Line::WaitInterruptible(int ms) {
  // Waits on the wake pipe without reading it, so Run still finds the byte afterwards. Returns
  // true only when the full time passed with no wake byte and no stop.
  pollfd fd{FWake[0], POLLIN, 0};
  const int ready = ::poll(&fd, 1, ms);
  return ready == 0 && !FStopping;
}

Controller* Line::Addressed(const Request& request) {
  for (auto& c : FControllers) {
    // "062" matches by serial: the payload without its last two characters must equal it, e.g.
    // payload "00000000101" names serial "000000001". Other codes match the frame's device number.
    const bool addressed =
        request.code == QLatin1String("062")
            ? request.payload.size() > 2 &&
                  c->FState->serial == request.payload.left(request.payload.size() - 2)
            : c->FState->devNo == request.devNo;
    if (addressed) return c.get();
  }
  return nullptr;
}

Line::Reply Line::PlanFaults(int devNo, const QString& code) {
  Reply plan;
  // Each matching fault sets its part of the plan, and a later fault overwrites an earlier one of
  // the same kind. Only parsed requests that reach a controller consume faults.
  for (auto f = FFaults.begin(); f != FFaults.end();) {
    if ((f->devNo != 0 && f->devNo != devNo) || (!f->command.isEmpty() && f->command != code)) {
      ++f;
      continue;
    }
    switch (f->kind) {
      case FaultKind::NoAnswer:
        plan.silent = true;
        break;
      case FaultKind::LateAnswer:
        plan.lateMs = f->value;
        break;
      case FaultKind::NoCarriageReturn:
        plan.carriageReturn = false;
        break;
      case FaultKind::BadChecksum:
        plan.badChecksum = true;
        break;
      case FaultKind::Noise:
        plan.noise = f->text;
        break;
      case FaultKind::ZInData:
        plan.zPosition = qMax(1, f->value);
        break;
      case FaultKind::ErrorReply:
        plan.errorCode = f->text;
        break;
      case FaultKind::Status:
        plan.status = f->value;
        break;
      case FaultKind::WrongLetter:
        plan.wrongLetter = true;
        break;
      case FaultKind::ReplyData:
        plan.replaceData = true;
        plan.data = f->text;
        break;
      case FaultKind::HangUp:
        plan.hangUp = true;
        break;
      case FaultKind::Pretend:
        plan.pretend = true;
        break;
      // StopAfter ignores times. With value 2 it lets two replies through (2, 1, then 0), after
      // which every matching request is silent until ClearFaults.
      case FaultKind::StopAfter:
        if (f->value > 0)
          --f->value;
        else
          plan.silent = true;
        ++f;
        continue;  // stays until cleared
    }
    // A fault with times 1 is erased after this use; times 0 never counts down.
    if (f->times > 0 && --f->times == 0)
      f = FFaults.erase(f);
    else
      ++f;
  }
  return plan;
}

QByteArray Line::Compose(const Request& request, const Controller::Answer& answer,
                         const Reply& plan) {
  // WrongLetter swaps A and B; any other request letter becomes A.
  const QChar other = request.letter == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
  QString body = QString(plan.wrongLetter ? other : request.letter) + QStringLiteral("00") +
                 Hex2(answer.devNo);
  // A fault's error code wins over the controller's own error digit. Only its first two characters
  // go into the length field, followed by the code and status 00.
  if (!plan.errorCode.isEmpty()) {
    body += plan.errorCode.left(2) + request.code + QStringLiteral("00");
  } else if (answer.errorDigit) {
    body +=
        QStringLiteral("F") + QLatin1Char(answer.errorDigit) + request.code + QStringLiteral("00");
  } else {
    const QString data = plan.replaceData ? plan.data : answer.data;
    const int status = plan.status >= 0 ? plan.status : answer.status;
    // The length field counts the data plus 14, e.g. 52 for a 38-character record.
    body += Hex2(data.size() + 14) + request.code + Hex2(status) + data;
  }
  int checksum = Checksum(body);
  // Flipping the lowest bit makes the sent checksum differ by exactly one.
  if (plan.badChecksum) checksum ^= 0x01;
  // Data position p is body index 11 + p; the checksum skips a "z" anyway.
  if (plan.zPosition > 0) body.insert(qMin(11 + plan.zPosition, body.size()), QLatin1Char('z'));
  // Noise goes in front of the opening "zzz"; the carriage return goes after "jjj".
  QString text = plan.noise + QStringLiteral("zzz") + body + Hex2(checksum) + QStringLiteral("jjj");
  if (plan.carriageReturn) text += QLatin1Char('\r');
  return text.toLatin1();
}

void Line::Answer(const QByteArray& requestBytes, Clock::time_point arrival, Source source) {
  const QString frame = QString::fromLatin1(requestBytes);
  Reply plan;
  QByteArray bytes;
  bool pacing = false;
  {
    std::lock_guard<std::mutex> guard(FLock);
    // Every frame is logged, even one that fails to parse or addresses no controller; those get no
    // reply.
    FRequests.push_back(frame);
    Request request;
    if (!ParseRequest(frame, request)) return;
    Controller* controller = Addressed(request);
    if (!controller) return;
    plan = PlanFaults(controller->FState->devNo, request.code);
    // A HangUp fault wins over silence.
    if (plan.silent && !plan.hangUp) return;
    if (!plan.hangUp) {
      Controller::Answer answer;
      // Pretend runs Handle on the live state and then restores the copy. The reply keeps Handle's
      // data but has status 0 and no error digit, while the state stays as before.
      if (request.checksumOk && request.lengthOk && plan.pretend) {
        const Controller::State kept = *controller->FState;
        answer = controller->Handle(request.code, request.payload);
        *controller->FState = kept;
        answer.errorDigit = 0;
        answer.status = 0;
      } else if (request.checksumOk && request.lengthOk) {
        answer = controller->Handle(request.code, request.payload);
      } else {
        // A failed checksum or length check gives F2, named with the controller's device number,
        // without Handle seeing the payload.
        answer.errorDigit = '2';
        answer.devNo = controller->FState->devNo;
      }
      bytes = Compose(request, answer, plan);
      // Copied under FLock, so the waits below run without holding it.
      pacing = FPacing;
      ++FReplies;
    }
  }
  if (plan.hangUp) {
    // Runs on this thread, the one that polls the descriptors being closed.
    HangUpNow();
    return;
  }
  Clock::time_point start = Clock::now();
  if (pacing) {
    // The request itself takes its time on the wire before the controller can answer.
    start = arrival + kCharacterTime * requestBytes.size();
    std::this_thread::sleep_until(start);
  }
  if (plan.lateMs > 0) {
    // A stop or a wake byte during the delay drops the reply.
    if (!WaitInterruptible(plan.lateMs)) return;
    start = Clock::now();
  }
  // A default time point tells Send to write everything at once.
  Send(bytes, pacing ? start : Clock::time_point(), source);
}

void Line::Send(const QByteArray& bytes, Clock::time_point pacedFrom, Source source) {
  std::lock_guard<std::mutex> terminal(FTerminalLock);
  // fd refers to the member, so put uses the descriptor as it is under FTerminalLock. The lock is
  // held for the whole paced reply, so TcpPort, HasTcpClient and PendingInput wait until it is
  // out.
  const int& fd = source == Source::Terminal ? FMaster : FClient;
  // A full queue (nobody reading) drops the reply rather than blocking the line; a client
  // that has gone raises no signal.
  auto put = [&fd, source](const char* data, int size) {
    if (fd < 0) return;
    if (source == Source::Terminal)
      (void)!::write(fd, data, size);
    else
      (void)!::send(fd, data, size, MSG_NOSIGNAL);
  };
  if (pacedFrom == Clock::time_point()) {
    put(bytes.constData(), bytes.size());
    return;
  }
  // Character i goes out at pacedFrom plus i+1 character times, so a 20-byte reply takes about
  // 20.8 ms; a stop ends it early.
  for (int i = 0; i < bytes.size() && !FStopping; ++i) {
    std::this_thread::sleep_until(pacedFrom + kCharacterTime * (i + 1));
    put(bytes.constData() + i, 1);
  }
}

}  // namespace kv60sim
