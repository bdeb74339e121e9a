#include "serve/page_server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <system_error>
#include <thread>

#include "serve/api_call.h"
#include "serve/page_files.h"

namespace serve {

namespace {

// Enough workers that a long fit never holds up the page's other requests.
constexpr std::size_t workers = 16;

std::string megabytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

}  // namespace

struct PageServer::State {
  httplib::Server http;
  std::string folder;
  std::size_t max_upload = 0;
  std::atomic<unsigned long> calls{0};
  std::string host;  // where it listens
  int port = -1;
  std::mutex mutex;
  std::condition_variable ended;
  bool finished = false;  // the serving loop has returned
};

PageServer::PageServer(std::string folder, std::size_t max_upload) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.folder = std::move(folder);
  s.max_upload = max_upload;
  s.http.new_task_queue = [] { return new httplib::ThreadPool(workers); };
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

  for (const PageFile& f : page_files()) {
    std::string pattern;  // the address as a pattern that matches it alone
    for (const char c : f.path) {
      if (c == '.') pattern += '\\';
      pattern += c;
    }
    s.http.Get(pattern, [&f](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(f.bytes), std::string(f.content_type).c_str());
      res.set_header("Cache-Control", "no-cache");
      res.set_header("X-Content-Type-Options", "nosniff");
    });
  }

  s.http.Post(R"(/api/(info|reduce|match|quantify|line-shape))", [this](const httplib::Request& req, httplib::Response& res) {
    State& st = *state_;
    ApiCall call;
    call.verb = req.matches[1];
    for (const auto& [name, part] : req.files) {
      if (!part.filename.empty() || name == "reference" || name == "measured" || name == "references")
        call.files.push_back(Upload{name, part.filename, part.content});
      else
        call.fields.emplace_back(name, part.content);
    }
    ApiReply reply;
    const std::filesystem::path own = std::filesystem::path(st.folder) / std::to_string(++st.calls);
    std::error_code error;
    if (!std::filesystem::create_directory(own, error)) {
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
  s.host = host;
  s.port = port == 0 ? s.http.bind_to_any_port(host) : (s.http.bind_to_port(host, port) ? port : -1);
  return s.port;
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

void PageServer::stop() {
  State& s = *state_;
  // A stop that comes before the loop runs, or while it waits for a
  // connection, is not always seen: stop again, and wake it with a
  // connection of its own, until the loop has ended.
  const std::string self = s.host == "0.0.0.0" ? "127.0.0.1" : s.host == "::" ? "::1" : s.host;
  std::unique_lock<std::mutex> lock(s.mutex);
  while (!s.finished) {
    s.http.stop();
    if (s.ended.wait_for(lock, std::chrono::milliseconds(200), [&] { return s.finished; })) break;
    lock.unlock();
    httplib::Client wake(self, s.port);
    wake.set_connection_timeout(1);
    wake.Get("/");
    lock.lock();
  }
}

}  // namespace serve
