// The HTTP server of `ftsdegrade serve`: the page's files at their addresses
// and the API (see api_call.h) under /api/, each call in a private folder
// of its own inside `folder`, removed once the call is answered.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace serve {

class PageServer {
 public:
  PageServer(std::string folder, std::size_t max_upload);
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // Binds to host:port (0: any free port); the port bound, or -1.
  int bind(const std::string& host, int port);
  // Serves until stop() is called from another thread.
  void run();
  void stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace serve
