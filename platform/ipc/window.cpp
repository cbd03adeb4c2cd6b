/*
 * Gives each window a nonblocking Unix datagram socket bound under the runtime folder's windows
 * directory, beside a record file naming its owner, class and title. Other processes find windows
 * by scanning those records and reach them by sending fixed 32-byte datagrams to the socket. One
 * Session singleton, guarded by its mutex, holds every piece of this process's state: registered
 * classes, local windows, timers, self-posted messages and a pending quit. PeekMessageW takes
 * incoming traffic: it drains every window socket and answers sends at once, then hands out posted
 * messages, then the quit, then an elapsed timer. GetMessageW and outside loops wait on the
 * Session's epoll descriptor.
 */
#include "platform/ipc/window.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "base/last_error.h"
#include "base/le.h"
#include "base/utf16.h"
#include "platform/ipc/process.h"
#include "platform/ipc/runtime_dir.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using marvo::EqualsNoCase;
using marvo::Utf16ToUtf8;
using marvo::Utf8ToUtf16;
using marvo::platform::WindowFromNumber;
using marvo::platform::WindowNumber;

// One message between processes: a fixed 32-byte datagram.
constexpr uint32_t kMagic = 0x4D57534D;
// Little-endian layout: magic at 0, kind at 4, message at 8 (4 bytes, then 4 unused), and wParam
// at 16 and lParam at 24, each as low then high 32-bit halves.
constexpr size_t kDatagramSize = 32;
constexpr size_t kKindAt = 4, kMessageAt = 8, kWParamAt = 16, kLParamAt = 24;
static_assert(kLParamAt + 8 == kDatagramSize);
// kPost joins the receiver's queue; kSend is answered at once through a descriptor carried with
// the datagram.
enum Kind : uint32_t { kPost = 1, kSend = 2 };
// How long SendMessageW waits for another process's answer before giving ERROR_TIMEOUT.
constexpr auto kSendTimeout = std::chrono::milliseconds(5000);

// A window this process owns: its bound socket, the procedure for its messages, and the two files
// Forget removes.
struct LocalWindow {
  int fd = -1;
  WNDPROC proc = nullptr;
  fs::path socket, record;
};

// Keyed by window and id. After each handed-out WM_TIMER, due becomes now plus interval, so ticks
// missed while the loop was busy come as one.
struct Timer {
  HWND window;
  UINT_PTR id;
  std::chrono::milliseconds interval;
  Clock::time_point due;
};

// This process's windows, classes, timers and the messages it posted to itself, and the one
// descriptor that is readable whenever any of them has something for the message loop: an epoll set
// of the windows' sockets, an event that posts and quit requests raise, and a timer descriptor set
// to the earliest timer.
struct Session {
  std::mutex mutex;
  // Class names with their procedures, matched without regard to case.
  std::vector<std::pair<std::u16string, WNDPROC>> classes;
  // Keyed by window number, which is also the HWND's value.
  std::map<uint64_t, LocalWindow> windows;
  std::vector<Timer> timers;
  std::deque<MSG> posted;
  // Exit code of a pending PostQuitMessage; a later call replaces it.
  std::optional<int> quit;
  int ready = ::epoll_create1(EPOLL_CLOEXEC);
  int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  int timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  // Ids for timers that have no window, which SetTimer numbers itself.
  UINT_PTR nextTimerId = 1;

  // The wake event and timer descriptor are watched from the start; window sockets join as windows
  // are created.
  Session() {
    Watch(wake);
    Watch(timerFd);
  }
  // Windows still open when the session is destroyed take their socket and record files with them.
  ~Session() {
    for (auto& [number, w] : windows) Forget(w);
  }
  void Watch(int fd) const {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    ::epoll_ctl(ready, EPOLL_CTL_ADD, fd, &event);
  }
  // Used both for live windows and for a new window whose record could not be written.
  static void Forget(LocalWindow& w) {
    ::close(w.fd);  // closing also takes it out of the epoll set
    ::unlink(w.socket.c_str());
    ::unlink(w.record.c_str());
  }
  // Raises the eventfd counter so the epoll descriptor turns readable; PeekMessageW reads it back
  // to zero. A counter already raised is enough, so the write's result is ignored.
  void Wake() const {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
  }
  // Sets the timer descriptor to the earliest timer's due time, or disarms it when there is none.
  // Called with the mutex held whenever the timers change.
  void ArmTimer() const {
    // A zeroed itimerspec disarms the descriptor, which is what remains when there are no timers.
    itimerspec when{};
    const auto next =
        std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (next != timers.end()) {
      // steady_clock is CLOCK_MONOTONIC; a due time of zero would disarm, so it is at least 1 ns.
      const auto ns = std::max<int64_t>(1, std::chrono::nanoseconds(next->due.time_since_epoch()).count());
      // For example, a due time 2.5 s after the clock's epoch gives {2, 500000000}.
      when.it_value = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    }
    ::timerfd_settime(timerFd, TFD_TIMER_ABSTIME, &when, nullptr);
  }
  // The caller holds the mutex; null when the window is not this process's.
  WNDPROC ProcOf(HWND window) {
    const auto it = windows.find(WindowNumber(window));
    return it == windows.end() ? nullptr : it->second.proc;
  }
};

// Built on first use, so its descriptors are created by the first call into this file.
Session& S() {
  static Session session;
  return session;
}

// Creates the directory and limits it to its owner on each call; errors from both steps are
// ignored, so a later bind or write reports the failure.
std::optional<fs::path> WindowsDir() {
  const auto base = marvo::platform::RuntimeDir();
  if (!base) return std::nullopt;
  fs::path dir = *base / "windows";
  std::error_code ec;
  fs::create_directory(dir, ec);
  fs::permissions(dir, fs::perms::owner_all, ec);
  return dir;
}

fs::path SocketPath(const fs::path& dir, uint64_t number) { return dir / (std::to_string(number) + ".sock"); }
fs::path RecordPath(const fs::path& dir, uint64_t number) { return dir / (std::to_string(number) + ".window"); }

// Refuses a path that would not fit in sun_path with a terminating zero; the address was zeroed
// first, so the copied path stays terminated.
bool FillAddress(const fs::path& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof address.sun_path) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.native().size());
  return true;
}

// A window's record: who owns it (process id and start time, to tell a dead owner), class, title.
struct Record {
  pid_t pid = 0;
  uint64_t started = 0;
  std::u16string className, title;
};

// Writes a temporary file and renames it over the record, so a reader sees either the old record
// or the whole new one.
bool WriteRecord(const fs::path& path, const Record& r) {
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << r.pid << ' ' << r.started << '\n' << Utf16ToUtf8(r.className) << '\n' << Utf16ToUtf8(r.title) << '\n';
    if (!out.flush()) return false;
  }
  return ::rename(temp.c_str(), path.c_str()) == 0;
}

std::optional<Record> ReadRecord(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  Record r;
  std::string className, title;
  // Pid and start time on the first line, then class and title each on a line of their own;
  // ignore(1) skips the newline after the start time.
  if (!(in >> r.pid >> r.started) || !in.ignore(1) || !std::getline(in, className) || !std::getline(in, title))
    return std::nullopt;
  r.className = Utf8ToUtf16(className);
  r.title = Utf8ToUtf16(title);
  return r;
}

// A pid can be reused by a new process, so the owner counts as alive only while that pid's start
// time still matches the recorded one; this process's own records are alive without asking.
bool OwnerAlive(const Record& r) {
  if (r.pid == ::getpid()) return true;
  const auto started = marvo::platform::ProcessStartTime(r.pid);
  return started && *started == r.started;
}

// lParam goes through uint64_t so a negative value keeps its bits: -1 becomes two 0xFFFFFFFF
// halves.
std::array<uint8_t, kDatagramSize> Encode(Kind kind, UINT message, WPARAM wParam, LPARAM lParam) {
  std::array<uint8_t, kDatagramSize> d{};
  marvo::le::PutU32(d, 0, kMagic);
  marvo::le::PutU32(d, kKindAt, kind);
  marvo::le::PutU32(d, kMessageAt, message);
  marvo::le::PutU32(d, kWParamAt, static_cast<uint32_t>(wParam));
  marvo::le::PutU32(d, kWParamAt + 4, static_cast<uint32_t>(wParam >> 32));
  marvo::le::PutU32(d, kLParamAt, static_cast<uint32_t>(lParam));
  marvo::le::PutU32(d, kLParamAt + 4, static_cast<uint32_t>(static_cast<uint64_t>(lParam) >> 32));
  return d;
}

// Joins the two halves Encode wrote, low word first.
uint64_t U64(std::span<const uint8_t> d, size_t at) {
  return marvo::le::U32(d, at) | (static_cast<uint64_t>(marvo::le::U32(d, at + 4)) << 32);
}

// Sends one datagram to another process's window, with a descriptor to answer on when given.
bool SendDatagram(HWND window, const std::array<uint8_t, kDatagramSize>& d, int answerFd) {
  const auto dir = WindowsDir();
  sockaddr_un address;
  if (!dir || !FillAddress(SocketPath(*dir, WindowNumber(window)), address)) return false;
  // A fresh unbound socket per datagram; the destination is named in the message itself.
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  iovec iov{const_cast<uint8_t*>(d.data()), d.size()};
  msghdr msg{};
  msg.msg_name = &address;
  msg.msg_namelen = sizeof address;
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  // Room for one SCM_RIGHTS descriptor, attached only when sending so the receiver can answer on
  // it.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
  if (answerFd >= 0) {
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &answerFd, sizeof(int));
  }
  // MSG_DONTWAIT makes a full receiver queue fail at once instead of blocking; MSG_NOSIGNAL keeps
  // a failure from raising SIGPIPE.
  const ssize_t sent = ::sendmsg(fd, &msg, MSG_DONTWAIT | MSG_NOSIGNAL);
  const int error = errno;
  ::close(fd);
  if (sent == static_cast<ssize_t>(d.size())) return true;
  // A full queue becomes ERROR_NOT_ENOUGH_QUOTA; any other failure, such as no socket at that
  // path, is reported as a missing window.
  SetLastError(error == EAGAIN || error == ENOBUFS ? ERROR_NOT_ENOUGH_QUOTA : ERROR_INVALID_WINDOW_HANDLE);
  return false;
}

// Answers a sent message: runs the window procedure and writes its result to the sender's descriptor.
void Answer(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int answerFd) {
  WNDPROC proc;
  {
    std::lock_guard lock(S().mutex);
    proc = S().ProcOf(window);
  }
  // The procedure runs outside the mutex, so it may post, send or create windows itself; a window
  // destroyed meanwhile is answered with 0.
  const LRESULT result = proc ? proc(window, message, wParam, lParam) : 0;
  std::array<uint8_t, 8> bytes{};
  marvo::le::PutU32(bytes, 0, static_cast<uint32_t>(result));
  marvo::le::PutU32(bytes, 4, static_cast<uint32_t>(static_cast<uint64_t>(result) >> 32));
  // Eight bytes, low half first, as SendMessageW reads them; if the sender has already closed its
  // end, the answer is lost.
  [[maybe_unused]] const ssize_t n = ::send(answerFd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::close(answerFd);
}

// Takes every datagram waiting on one window's socket: posts join the queue, sends are answered.
void Drain(uint64_t number, int fd) {
  // Reads until recvmsg fails, which with MSG_DONTWAIT includes an empty queue.
  for (;;) {
    std::array<uint8_t, kDatagramSize> d{};
    iovec iov{d.data(), d.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(fd, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (got < 0) return;
    int answerFd = -1;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) std::memcpy(&answerFd, CMSG_DATA(c), sizeof(int));
    const HWND window = WindowFromNumber(number);
    // Only an exact 32-byte datagram starting with the magic is used; anything else is dropped,
    // but a descriptor it carried is still closed.
    const bool valid = got == static_cast<ssize_t>(kDatagramSize) && marvo::le::U32(d, 0) == kMagic;
    const uint32_t kind = marvo::le::U32(d, kKindAt);
    const UINT message = marvo::le::U32(d, kMessageAt);
    const WPARAM wParam = U64(d, kWParamAt);
    const LPARAM lParam = static_cast<LPARAM>(U64(d, kLParamAt));
    if (valid && kind == kSend && answerFd >= 0) {
      Answer(window, message, wParam, lParam, answerFd);
      continue;
    }
    // A send without a descriptor, or a post carrying one, ends up here: the descriptor is closed
    // and only a valid post is queued.
    if (answerFd >= 0) ::close(answerFd);
    if (valid && kind == kPost) {
      std::lock_guard lock(S().mutex);
      S().posted.push_back(MSG{window, message, wParam, lParam});
    }
  }
}

}  // namespace

// Class names are unique in any case: registering "Main" after "MAIN" fails with
// ERROR_CLASS_ALREADY_EXISTS.
bool RegisterClassW(const WNDCLASSW* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::lock_guard lock(S().mutex);
  for (const auto& [name, proc] : S().classes) {
    if (EqualsNoCase(name, windowClass->lpszClassName)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return false;
    }
  }
  S().classes.emplace_back(windowClass->lpszClassName, windowClass->lpfnWndProc);
  return true;
}

// Finds the class, binds a socket under a random number, writes the record, adds the window to the
// session, then sends WM_CREATE; each failure undoes the steps before it.
HWND CreateWindowExW(uint32_t, const char16_t* className, const char16_t* title, uint32_t, int, int, int, int, HWND,
                     void*, void*, void* param) {
  WNDPROC proc = nullptr;
  {
    std::lock_guard lock(S().mutex);
    for (const auto& [name, p] : S().classes)
      if (className && EqualsNoCase(name, className)) proc = p;
  }
  if (!proc) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  const auto dir = WindowsDir();
  if (!dir) return nullptr;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // A free number: the first one whose socket name is not taken.
  std::mt19937 random(std::random_device{}());
  // Never 0, which marks "no number yet" below and would be a null handle.
  std::uniform_int_distribution<uint32_t> pick(1, 0x7FFFFFFF);
  uint64_t number = 0;
  // bind itself claims the name: EADDRINUSE means the number is taken and another is tried, up to
  // 64 times; any other error stops at once.
  for (int attempt = 0; attempt < 64 && number == 0; ++attempt) {
    const uint64_t candidate = pick(random);
    sockaddr_un address;
    if (!FillAddress(SocketPath(*dir, candidate), address)) break;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) number = candidate;
    else if (errno != EADDRINUSE) break;
  }
  if (number == 0) {
    ::close(fd);
    // A path too long keeps its own error; every other failure, including 64 taken numbers,
    // becomes ERROR_ACCESS_DENIED.
    if (GetLastError() != ERROR_FILENAME_EXCED_RANGE) SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  LocalWindow w{fd, proc, SocketPath(*dir, number), RecordPath(*dir, number)};
  // The start time lets others tell this record from one left by an earlier process with the same
  // pid; 0 when it cannot be read.
  const Record record{::getpid(), marvo::platform::ProcessStartTime(::getpid()).value_or(0),
                      className, title ? title : u""};
  if (!WriteRecord(w.record, record)) {
    Session::Forget(w);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  {
    std::lock_guard lock(S().mutex);
    S().windows.emplace(number, w);
    // Watching the socket lets datagrams arriving for the window wake the message loop.
    S().Watch(fd);
  }
  const HWND window = WindowFromNumber(number);
  // WM_CREATE runs with the window already in the session, so the procedure can post to it or set
  // its timers; -1 destroys it again, which also sends WM_DESTROY.
  if (proc(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
    DestroyWindow(window);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return window;
}

bool DestroyWindow(HWND window) {
  WNDPROC proc;
  {
    std::lock_guard lock(S().mutex);
    proc = S().ProcOf(window);
  }
  if (!proc) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // Delivered outside the mutex while the window still exists, so the procedure can still use it.
  proc(window, WM_DESTROY, 0, 0);
  std::lock_guard lock(S().mutex);
  auto& s = S();
  // Looked up again under the lock, since the window may have been removed while the procedure
  // ran.
  if (auto it = s.windows.find(WindowNumber(window)); it != s.windows.end()) {
    Session::Forget(it->second);
    s.windows.erase(it);
  }
  // Its timers and queued posts go with it, so no later message names the destroyed window.
  std::erase_if(s.timers, [&](const Timer& t) { return t.window == window; });
  std::erase_if(s.posted, [&](const MSG& m) { return m.hwnd == window; });
  s.ArmTimer();
  return true;
}

HWND FindWindowW(const char16_t* className, const char16_t* title) {
  const auto dir = WindowsDir();
  if (!dir) return nullptr;
  std::error_code ec;
  // Directory order decides which of several matching windows is returned.
  for (const auto& entry : fs::directory_iterator(*dir, ec)) {
    if (entry.path().extension() != ".window") continue;
    const auto record = ReadRecord(entry.path());
    if (!record) continue;
    // The number comes from the file name: "123.window" gives 123.
    const uint64_t number = std::strtoull(entry.path().stem().c_str(), nullptr, 10);
    if (!OwnerAlive(*record)) {  // left behind by a process that ended without cleaning up
      std::error_code ignored;
      // Removing the dead owner's socket also frees its number for a later bind.
      fs::remove(entry.path(), ignored);
      fs::remove(SocketPath(*dir, number), ignored);
      continue;
    }
    if (className && !EqualsNoCase(record->className, className)) continue;
    if (title && !EqualsNoCase(record->title, title)) continue;
    return WindowFromNumber(number);
  }
  return nullptr;
}

HWND FindWindowA(const char* className, const char* title) {
  // Null arguments stay null and match anything, instead of becoming empty strings that match only
  // empty names.
  const std::u16string c = className ? Utf8ToUtf16(className) : u"";
  const std::u16string t = title ? Utf8ToUtf16(title) : u"";
  return FindWindowW(className ? c.c_str() : nullptr, title ? t.c_str() : nullptr);
}

bool IsWindow(HWND window) {
  if (!window) return false;
  {
    std::lock_guard lock(S().mutex);
    // This process's windows answer from memory; others need a record whose owner is still alive.
    if (S().windows.count(WindowNumber(window))) return true;
  }
  const auto dir = WindowsDir();
  if (!dir) return false;
  const auto record = ReadRecord(RecordPath(*dir, WindowNumber(window)));
  return record && OwnerAlive(*record);
}

HWND GetActiveWindow() { return nullptr; }
HWND GetForegroundWindow() { return nullptr; }
HWND GetParent(HWND) { return nullptr; }

namespace {

// The field picks which text of the record is copied; the record is read from disk even for this
// process's own windows.
int CopyWindowText(HWND window, std::u16string Record::*field, char16_t* buffer, int size) {
  const auto dir = WindowsDir();
  const auto record = window && dir ? ReadRecord(RecordPath(*dir, WindowNumber(window))) : std::nullopt;
  if (!record || !OwnerAlive(*record)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // An existing window with no room to copy into gives 0 without setting an error.
  if (!buffer || size <= 0) return 0;
  const std::u16string& text = (*record).*field;
  // One character is kept for the terminator: a 10-character title in a buffer of size 5 copies 4
  // and returns 4.
  const int n = static_cast<int>(std::min<size_t>(text.size(), static_cast<size_t>(size - 1)));
  std::copy_n(text.data(), n, buffer);
  buffer[n] = 0;
  return n;
}

}  // namespace

int GetClassNameW(HWND window, char16_t* buffer, int size) {
  return CopyWindowText(window, &Record::className, buffer, size);
}
int GetWindowTextW(HWND window, char16_t* buffer, int size) {
  return CopyWindowText(window, &Record::title, buffer, size);
}

bool PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  {
    std::lock_guard lock(S().mutex);
    // Posts to this process's windows go straight onto the queue, with a wake so a waiting loop
    // notices; others go out as a datagram.
    if (S().windows.count(WindowNumber(window))) {
      S().posted.push_back(MSG{window, message, wParam, lParam});
      S().Wake();
      return true;
    }
  }
  return SendDatagram(window, Encode(kPost, message, wParam, lParam), -1);
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  WNDPROC local;
  {
    std::lock_guard lock(S().mutex);
    local = S().ProcOf(window);
  }
  // A window of this process is called directly on the caller's thread, bypassing the queue.
  if (local) return local(window, message, wParam, lParam);

  int pair[2];
  // A new connected pair per call: the far end travels with the datagram, and the answer comes
  // back on pair[0] as one 8-byte packet.
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  const bool sent = SendDatagram(window, Encode(kSend, message, wParam, lParam), pair[1]);
  ::close(pair[1]);
  if (!sent) {
    ::close(pair[0]);
    return 0;
  }
  pollfd p{pair[0], POLLIN, 0};
  int ready;
  do {
    // Retries on EINTR, each time with the full 5 seconds again.
    ready = ::poll(&p, 1, static_cast<int>(kSendTimeout.count()));
  } while (ready < 0 && errno == EINTR);
  std::array<uint8_t, 8> bytes{};
  const ssize_t got = ready > 0 ? ::recv(pair[0], bytes.data(), bytes.size(), 0) : -1;
  ::close(pair[0]);
  if (got != static_cast<ssize_t>(bytes.size())) {
    // A short answer or end of file means the window went away; nothing in time is ERROR_TIMEOUT.
    SetLastError(ready > 0 ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TIMEOUT);
    return 0;
  }
  return static_cast<LRESULT>(U64(bytes, 0));
}

int MessageLoopFd() { return S().ready; }

// Both counters are read first so the descriptor goes quiet; anything still queued afterwards
// raises the wake event again below.
bool PeekMessageW(MSG* msg, HWND, UINT, UINT, UINT removeFlags) {
  if (!msg) return false;
  auto& s = S();
  uint64_t count;
  [[maybe_unused]] ssize_t n = ::read(s.wake, &count, sizeof count);
  n = ::read(s.timerFd, &count, sizeof count);
  // The sockets are copied under the mutex and drained without it, because answering a send runs a
  // window procedure that may take the mutex.
  std::vector<std::pair<uint64_t, int>> sockets;
  {
    std::lock_guard lock(s.mutex);
    for (const auto& [number, w] : s.windows) sockets.emplace_back(number, w.fd);
  }
  for (const auto& [number, fd] : sockets) Drain(number, fd);

  const bool remove = (removeFlags & PM_REMOVE) != 0;
  std::lock_guard lock(s.mutex);
  bool found = false;
  // Posted messages come first, then a pending quit, then the earliest elapsed timer, so WM_QUIT
  // waits until every posted message is taken.
  if (!s.posted.empty()) {
    *msg = s.posted.front();
    if (remove) s.posted.pop_front();
    found = true;
  } else if (s.quit) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(*s.quit), 0};
    if (remove) s.quit.reset();
    found = true;
  } else {
    const auto now = Clock::now();
    const auto next = std::min_element(s.timers.begin(), s.timers.end(),
                                       [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (next != s.timers.end() && next->due <= now) {
      *msg = MSG{next->window, WM_TIMER, next->id, 0};
      // With PM_NOREMOVE the timer stays due, and the same WM_TIMER comes again on the next call.
      if (remove) next->due = now + next->interval;
      found = true;
    }
  }
  s.ArmTimer();
  // What is still queued keeps the descriptor readable, for a loop that takes one message per wake.
  if (!s.posted.empty() || s.quit) s.Wake();
  return found;
}

bool GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
  for (;;) {
    // WM_QUIT is still placed in *msg but answers false, which ends the caller's loop.
    if (PeekMessageW(msg, window, filterMin, filterMax, PM_REMOVE)) return msg->message != WM_QUIT;
    // Sleeps with no timeout until the descriptor turns readable, then peeks again.
    pollfd p{MessageLoopFd(), POLLIN, 0};
    ::poll(&p, 1, -1);
  }
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  WNDPROC proc;
  {
    std::lock_guard lock(S().mutex);
    proc = S().ProcOf(msg->hwnd);
  }
  // Messages for windows destroyed since they were queued are answered with 0.
  return proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

void PostQuitMessage(int exitCode) {
  std::lock_guard lock(S().mutex);
  // Only recorded here; PeekMessageW hands out the WM_QUIT once the posted queue is empty.
  S().quit = exitCode;
  S().Wake();
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) DestroyWindow(window);
  return 0;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, void* timerProc) {
  // Timers exist only as WM_TIMER through the loop; a callback is refused.
  if (timerProc) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  std::lock_guard lock(S().mutex);
  auto& s = S();
  // Only this process's windows can have timers.
  if (window && !s.windows.count(WindowNumber(window))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Without a window, a new id replaces the argument and is returned; with a window, the caller's
  // id is kept, and setting it again restarts that timer.
  if (!window) id = s.nextTimerId++;
  // Intervals under 10 ms are raised to 10: an elapse of 0 ticks every 10 ms.
  const auto interval = std::chrono::milliseconds(std::max<UINT>(elapseMs, 10));
  std::erase_if(s.timers, [&](const Timer& t) { return t.window == window && t.id == id; });
  s.timers.push_back({window, id, interval, Clock::now() + interval});
  s.ArmTimer();
  return id == 0 ? 1 : id;
}

bool KillTimer(HWND window, UINT_PTR id) {
  std::lock_guard lock(S().mutex);
  // ERROR_INVALID_PARAMETER when that window has no timer with that id.
  const size_t removed = std::erase_if(S().timers, [&](const Timer& t) { return t.window == window && t.id == id; });
  if (removed == 0) SetLastError(ERROR_INVALID_PARAMETER);
  S().ArmTimer();
  return removed != 0;
}
