#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>

#include "tests/support/HangGuard.h"

namespace {

// Port 0 lets the system choose a free port, which getsockname then reads back; on any failure the
// socket is closed, -1 is returned and *port is left as it was.
int BindLoopback(std::uint16_t* port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

LoopbackServer::LoopbackServer(Responder responder, int maxConnections)
    : responder_(std::move(responder)) {
  listener_ = BindLoopback(&port_);
  // A failed listen leaves listener_ at -1, so Ok is false and no thread is started.
  if (listener_ >= 0 && listen(listener_, 8) != 0) {
    close(listener_);
    listener_ = -1;
  }
  // The thread starts only after listener_ and port_ are final, because Run reads listener_
  // without a lock.
  if (listener_ >= 0) thread_ = std::thread([this, maxConnections] { Run(maxConnections); });
}

// Setting stop_ first makes every loop in the worker end within about 100 ms, so the join returns;
// held_ is closed only after the join, when nothing appends to it any more.
LoopbackServer::~LoopbackServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  for (int fd : held_) close(fd);
  if (listener_ >= 0) close(listener_);
}

std::vector<std::string> LoopbackServer::Heads() {
  std::lock_guard<std::mutex> lock(mutex_);
  return heads_;
}

std::uint16_t LoopbackServer::UnusedPort() {
  std::uint16_t port = 0;
  int fd = BindLoopback(&port);
  if (fd >= 0) close(fd);
  return port;
}

void LoopbackServer::Run(int maxConnections) {
  // Only accepted connections count towards the limit; the 20 ms poll lets the loop see stop_ even
  // when no client connects.
  for (int served = 0; served < maxConnections && !stop_;) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++served;
    // A client that stops reading must not block the server for ever (a hang guard: a
    // client on a busy machine may be slow to read).
    timeval sendLimit{15, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);

    std::string head = ReadHead(fd);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      heads_.push_back(head);
    }
    Reply reply = responder_(head);
    if (reply.gate) {
      // The status line first, then the rest once the gate is open.
      const std::size_t line = reply.bytes.find("\r\n");
      // For "HTTP/1.1 200 OK\r\n..." the line break is at 15, so split is 17 and the status line
      // goes first; with no line break split is 0, nothing goes before the gate and no filler is
      // sent.
      const std::size_t split = line == std::string::npos ? 0 : line + 2;
      // The rest is sent when HoldUntilOpen returns true, which it also does when its deadline
      // passes, but not after a failed first send or once stop_ is set.
      if (Send(fd, reply, 0, split) && HoldUntilOpen(fd, reply, split > 0)) Send(fd, reply, split, reply.bytes.size());
    } else {
      Send(fd, reply, 0, reply.bytes.size());
    }
    // A held connection is neither shut down nor closed here; the destructor closes it.
    if (reply.hold) {
      held_.push_back(fd);
    } else {
      shutdown(fd, SHUT_WR);
      close(fd);
    }
  }
}

bool LoopbackServer::Send(int fd, const Reply& reply, std::size_t from, std::size_t to) {
  std::size_t sent = from;
  while (sent < to && !stop_) {
    // When trickling, each send carries one byte, followed by a pause.
    const std::size_t piece = reply.trickleMs > 0 ? 1 : to - sent;
    ssize_t n = send(fd, reply.bytes.data() + sent, piece, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
    if (reply.trickleMs > 0) Pause(reply.trickleMs);
  }
  // Falls short of to only when stop_ cut the loop, since a failed send already returned false.
  return sent == to;
}

bool LoopbackServer::HoldUntilOpen(int fd, const Reply& reply, bool fill) {
  // A hang guard: a test that never opens its gate gets its reply after 30 s.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30 * testenv::kHangGuardScale);
  static const char kFiller[] = "X-Held: 1\r\n";
  // WaitFor's 100 ms timeout sets the filler cadence; passing the deadline breaks out and returns
  // true, so the reply is sent anyway.
  while (!stop_ && !reply.gate->WaitFor(100)) {
    if (std::chrono::steady_clock::now() > deadline) break;
    if (fill && send(fd, kFiller, sizeof kFiller - 1, MSG_NOSIGNAL) <= 0) return false;
  }
  return !stop_;
}

void LoopbackServer::Pause(int milliseconds) {
  // Sleeps in 10 ms steps, so a 25 ms pause lasts 30 ms unless stop_ is set.
  for (int waited = 0; waited < milliseconds && !stop_; waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string LoopbackServer::ReadHead(int fd) {
  std::string head;
  // A hang guard: a client on a busy machine may be slow to send its head.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15 * testenv::kHangGuardScale);
  // Ends at the blank line, on stop_, at the deadline or when the peer closes or errors, so a
  // partial head can be returned; bytes received after the blank line in the same recv stay in
  // head.
  while (head.find("\r\n\r\n") == std::string::npos && !stop_ &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char buffer[1024];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  return head;
}

ReplyGate::ReplyGate() : state_(std::make_shared<State>()) {}

void ReplyGate::Open() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->open = true;
  }
  state_->opened.notify_all();
}

bool ReplyGate::WaitFor(int milliseconds) const {
  std::unique_lock<std::mutex> lock(state_->mutex);
  // The predicate returns true at once if the gate is already open and guards against spurious
  // wake-ups.
  return state_->opened.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return state_->open; });
}
