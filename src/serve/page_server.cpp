#include "serve/page_server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/platform.h"
#include "readers/file_formats.h"
#include "serve/api_call.h"
#include "serve/call_queue.h"
#include "serve/connections.h"
#include "serve/host_check.h"
#include "serve/page_files.h"
#include "serve/socket_io.h"

namespace serve {

namespace {

// Room for the connections that arrive while the server is busy.
constexpr int listen_backlog = 128;

// How long calls being answered when the server is asked to stop may take
// to finish.
constexpr std::chrono::milliseconds stop_grace{2000};

std::string megabytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// A page file with "{{suffixes}}" (the file choosers' accept lists) made
// the file-name suffixes of the formats the readers take.
std::string with_suffixes(std::string_view bytes) {
  constexpr std::string_view mark = "{{suffixes}}";
  const std::string suffixes = readers::suffix_list();
  std::string out;
  for (std::size_t at = bytes.find(mark); at != std::string_view::npos; at = bytes.find(mark)) {
    out += bytes.substr(0, at);
    out += suffixes;
    bytes.remove_prefix(at + mark.size());
  }
  return out += bytes;
}

// A connection's socket read and written within its deadlines.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(Connections& connections, Connections::Connection* c) : connections_(connections), c_(c) {}

  bool is_readable() const override { return true; }
  bool is_writable() const override {
    return wait_ready(c_->socket, true, connections_.limits().pause) == Ready::yes;
  }

  ssize_t read(char* ptr, size_t size) override {
    const Clock::time_point deadline = connections_.deadline(c_);
    while (true) {
      const Clock::time_point now = Clock::now();
      if (now >= deadline) return -1;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
      const std::chrono::milliseconds wait = std::min(left, connections_.limits().pause);
      const Ready r = wait_ready(c_->socket, false, wait + std::chrono::milliseconds(1));
      if (r == Ready::yes) return receive_some(c_->socket, ptr, size);
      if (r == Ready::failed || wait < left) return -1;  // a pause too long, or a failure
    }
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (wait_ready(c_->socket, true, connections_.limits().pause) != Ready::yes) return -1;
    return send_some(c_->socket, ptr, size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    socket_address(c_->socket, true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    socket_address(c_->socket, false, ip, port);
  }
  socket_t socket() const override { return static_cast<socket_t>(c_->socket); }

 private:
  Connections& connections_;
  Connections::Connection* c_;
};

// Each connection on a thread of its own (see connections.h): none waits
// for another's.
class ThreadPerConnection final : public httplib::TaskQueue {
 public:
  explicit ThreadPerConnection(Connections& connections) : connections_(connections) {}
  void enqueue(std::function<void()> fn) override {
    connections_.expect();
    try {
      std::thread(fn).detach();
    } catch (const std::system_error&) {
      fn();  // no thread to be had: served here, holding up the next accept
    }
  }
  // The connections' threads are waited for by Connections::stop().
  void shutdown() override {}

 private:
  Connections& connections_;
};

// httplib's server with the connections served as connections.h says.
class Server final : public httplib::Server {
 public:
  explicit Server(Limits limits) : connections(limits) {
    new_task_queue = [this] { return new ThreadPerConnection(connections); };
  }
  Connections connections;

  socket_t listening() const { return svr_sock_; }

 private:
  bool process_and_close_socket(socket_t sock) override {
    Connections::Connection* c = connections.open(static_cast<SocketHandle>(sock));
    bool served = false;
    if (c != nullptr) {
      DeadlineStream stream(connections, c);
      bool closed = true;
      served = process_request(stream, true, closed, [&](httplib::Request& req) {
        std::size_t length = 0;
        const std::string given = req.get_header_value("Content-Length");
        if (!given.empty() && given.size() < 19 && given.find_first_not_of("0123456789") == std::string::npos)
          length = std::stoull(given);
        connections.headers_read(c, length);
      });
      // What the client sent beyond what was read (the body of a refused
      // request) is read and let go of, for a moment, after the answer:
      // closed with it unread, the socket would be reset, and the client
      // might lose the answer.
      finish_sending(static_cast<SocketHandle>(sock));
      const Clock::time_point until = Clock::now() + std::chrono::seconds(2);
      char ignored[16384];
      while (Clock::now() < until &&
             wait_ready(c->socket, false, std::chrono::milliseconds(100)) == Ready::yes &&
             receive_some(c->socket, ignored, sizeof ignored) > 0) {
      }
      connections.close(c);
    }
    shut_down(static_cast<SocketHandle>(sock));
    httplib::detail::close_socket(sock);
    return served;
  }
};

}  // namespace

struct PageServer::State {
  explicit State(std::size_t fit_slots) : calls_queue(fit_slots) {}
  Server http{Limits{}};
  CallQueue calls_queue;
  std::string folder;
  std::size_t max_upload = 0;
  std::vector<LibraryFolder> libraries;
  std::atomic<unsigned long> calls{0};
  HostRule rule;
  std::mutex mutex;
  std::condition_variable ended;
  bool finished = false;  // the serving loop has returned
};

PageServer::PageServer(std::string folder, std::size_t max_upload, std::vector<std::string> allowed_hosts,
                       std::vector<LibraryFolder> libraries)
    : state_(std::make_unique<State>(static_cast<std::size_t>(platform::usable_cores()))) {
  State& s = *state_;
  s.folder = std::move(folder);
  s.libraries = std::move(libraries);
  s.max_upload = max_upload;
  s.rule.allowed = std::move(allowed_hosts);
  s.http.set_payload_max_length(max_upload);
  // The port is this server's alone: a second server asking for it is
  // refused rather than given a share of the connections (SO_REUSEPORT).
  s.http.set_socket_options([](socket_t sock) {
    int yes = 1;
#ifdef _WIN32
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<char*>(&yes), sizeof yes);
#else
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
  });

  // Before anything else, and before a body is read: the request must be
  // addressed to this server by its own page.
  s.http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    const State& st = *state_;
    const std::string host = req.get_header_value("Host");
    const std::string origin_header = req.get_header_value("Origin");
    std::optional<std::string_view> origin;
    if (req.has_header("Origin")) origin = origin_header;
    if (const auto refused = host_refusal(st.rule, host, origin)) {
      res.status = 403;
      res.set_content(error_json(*refused), "application/json");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.has_header("Content-Length")) {
      const std::string length = req.get_header_value("Content-Length");
      if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos) {
        res.status = 400;
        res.set_content(error_json("the request's Content-Length is not a number of bytes"), "application/json");
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  for (const PageFile& f : page_files()) {
    std::string pattern;  // the address as a pattern that matches it alone
    for (const char c : f.path) {
      if (c == '.') pattern += '\\';
      pattern += c;
    }
    s.http.Get(pattern, [this, &f, body = with_suffixes(f.bytes)](const httplib::Request&, httplib::Response& res) {
      state_->http.connections.answering();
      res.set_content(body, std::string(f.content_type).c_str());
      res.set_header("Cache-Control", "no-cache");
      res.set_header("X-Content-Type-Options", "nosniff");
    });
  }

  s.http.Get("/api/libraries", [this](const httplib::Request&, httplib::Response& res) {
    state_->http.connections.answering();
    res.set_content(libraries_json(state_->libraries), "application/json");
    res.set_header("Cache-Control", "no-cache");
  });

  s.http.Post(R"(/api/(info|reduce|match|quantify|identify|line-shape))", [this](const httplib::Request& req, httplib::Response& res) {
    State& st = *state_;
    st.http.connections.answering();
    ApiCall call;
    call.verb = req.matches[1];
    call.libraries = st.libraries;
    for (const auto& [name, part] : req.files) {
      if (!part.filename.empty() || name == "reference" || name == "measured" || name == "references")
        call.files.push_back(Upload{name, part.filename, part.content});
      else
        call.fields.emplace_back(name, part.content);
    }
    ApiReply reply;
    const CallQueue::Turn turn = st.calls_queue.wait();
    const std::filesystem::path own = std::filesystem::path(st.folder) / std::to_string(++st.calls);
    std::error_code error;
    if (!turn) {
      reply.status = 503;
      reply.body = error_json("the server is stopping");
    } else if (!std::filesystem::create_directory(own, error)) {
      reply.status = 500;
      reply.body = error_json("no room for the upload: " + error.message());
    } else {
      reply = answer(call, own.string());
    }
    std::filesystem::remove_all(own, error);
    res.status = reply.status;
    res.set_content(reply.body, reply.content_type.c_str());
    if (!reply.download_name.empty())
      res.set_header("Content-Disposition", "attachment; filename=\"" + reply.download_name + "\"");
  });

  s.http.set_error_handler(httplib::Server::Handler([this](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    std::string message = "not found";
    if (res.status == 413) {
      message = "the upload is larger than the limit of " + megabytes(state_->max_upload) +
                " (ftsdegrade serve --max-upload)";
    } else if (res.status != 404) {
      message = "the request could not be answered (HTTP " + std::to_string(res.status) + ")";
    }
    res.set_content(error_json(message), "application/json");
  }));
  s.http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(error_json("internal error"), "application/json");
  });
}

PageServer::~PageServer() = default;

int PageServer::bind(const std::string& host, int port) {
  State& s = *state_;
  s.rule.address = host;
  const int bound = port == 0 ? s.http.bind_to_any_port(host) : (s.http.bind_to_port(host, port) ? port : -1);
  s.rule.port = bound;
  if (bound >= 0) set_backlog(static_cast<SocketHandle>(s.http.listening()), listen_backlog);
  return bound;
}

void PageServer::run() {
  State& s = *state_;
  s.http.listen_after_bind();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.finished = true;
  }
  s.ended.notify_all();
}

bool PageServer::stop() {
  State& s = *state_;
  // A stop that comes before the loop runs, or while it waits for a
  // connection, is not always seen: stop again, and wake it with a
  // connection of its own, until the loop has ended.
  const std::string& h = s.rule.address;
  const std::string self = h == "0.0.0.0" ? "127.0.0.1" : h == "::" ? "::1" : h;
  {
    std::unique_lock<std::mutex> lock(s.mutex);
    while (!s.finished) {
      s.http.stop();
      if (s.ended.wait_for(lock, std::chrono::milliseconds(200), [&] { return s.finished; })) break;
      lock.unlock();
      httplib::Client wake(self, s.rule.port);
      wake.set_connection_timeout(1);
      wake.Get("/");
      lock.lock();
    }
  }
  s.calls_queue.stop();
  return s.http.connections.stop(stop_grace);
}

}  // namespace serve
