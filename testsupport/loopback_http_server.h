// For tests: a small HTTP server on 127.0.0.1, on a port the system picks. One thread
// serves one connection at a time: it reads a request (head and Content-Length body),
// records it and sends back what the test's handler gives, then closes the connection.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qinghe {

class LoopbackHttpServer {
 public:
  // What the server sends for a request: the bytes, then it closes the connection; with
  // keep_open it keeps the connection open after the bytes, until the client gives up or
  // the server stops. With a drip the bytes go one at a time, `drip` apart, until the
  // client gives up.
  struct Reply {
    Reply(std::string reply_bytes, bool reply_keep_open = false)  // NOLINT: implicit
        : bytes(std::move(reply_bytes)), keep_open(reply_keep_open) {}
    std::string bytes;
    bool keep_open;
    std::chrono::milliseconds drip{0};
  };
  // A reply that never comes.
  static Reply Silence() { return Reply("", true); }
  using Handler = std::function<Reply(const std::string& request)>;

  explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        pipe2(stop_pipe_, O_CLOEXEC) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }

  ~LoopbackHttpServer() {
    const char byte = 0;
    if (write(stop_pipe_[1], &byte, 1) != 1) std::abort();
    thread_.join();
    close(listener_);
    close(stop_pipe_[0]);
    close(stop_pipe_[1]);
  }

  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  // "127.0.0.1:port", for URLs and proxy addresses.
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  // Every request received so far, head and body, byte for byte.
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // A complete response with the given status, body and type and a Content-Length line.
  static std::string Response(std::string_view body, std::string_view status = "200 OK",
                              std::string_view type = "text/plain") {
    std::string out = "HTTP/1.1 ";
    out.append(status);
    out += "\r\nContent-Type: ";
    out.append(type);
    out += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    out.append(body);
    return out;
  }

 private:
  // Waits until `fd` is readable; false when the server is stopping.
  bool WaitReadable(int fd) const {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    while (poll(fds, 2, -1) < 0) {
    }
    return (fds[1].revents & POLLIN) == 0;
  }

  // Reads one request; nothing when the client closed first or the server is stopping.
  std::optional<std::string> ReadRequest(int connection) const {
    std::string request;
    std::size_t needed = std::string::npos;
    while (request.size() < needed) {
      if (!WaitReadable(connection)) return std::nullopt;
      char buffer[4096];
      const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) return std::nullopt;
      request.append(buffer, static_cast<std::size_t>(n));
      const std::size_t head_end = request.find("\r\n\r\n");
      if (needed == std::string::npos && head_end != std::string::npos) {
        needed = head_end + 4 + ContentLength(std::string_view(request).substr(0, head_end));
      }
    }
    return request;
  }

  static std::size_t ContentLength(std::string_view head) {
    std::string lower(head);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    const std::size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return std::strtoul(lower.c_str() + at + 17, nullptr, 10);
  }

  void Serve() {
    while (WaitReadable(listener_)) {
      const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      if (const std::optional<std::string> request = ReadRequest(connection)) {
        {
          std::lock_guard lock(mutex_);
          requests_.push_back(*request);
        }
        const Reply reply = handler_(*request);
        if (reply.drip.count() > 0) {
          Drip(connection, reply.bytes, reply.drip);
        } else {
          SendAll(connection, reply.bytes);
        }
        if (reply.keep_open) {
          char byte;
          while (WaitReadable(connection) && recv(connection, &byte, 1, 0) > 0) {
          }
        } else {
          shutdown(connection, SHUT_WR);
        }
      }
      close(connection);
    }
  }

  // Sends one byte every `pause` until all are sent, the client has gone or the server
  // stops.
  void Drip(int connection, std::string_view bytes, std::chrono::milliseconds pause) const {
    for (const char byte : bytes) {
      if (send(connection, &byte, 1, MSG_NOSIGNAL) != 1) return;
      pollfd stop = {stop_pipe_[0], POLLIN, 0};
      if (poll(&stop, 1, static_cast<int>(pause.count())) != 0) return;
    }
  }

  static void SendAll(int connection, std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  Handler handler_;
  int listener_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A port on 127.0.0.1 that is bound but not listening, for as long as this lives:
// connecting to it is refused.
class ClosedLoopbackPort {
 public:
  ClosedLoopbackPort() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      throw std::runtime_error("cannot bind on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
  }
  ~ClosedLoopbackPort() { close(fd_); }
  ClosedLoopbackPort(const ClosedLoopbackPort&) = delete;
  ClosedLoopbackPort& operator=(const ClosedLoopbackPort&) = delete;

  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace qinghe
