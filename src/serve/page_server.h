// The HTTP server of `ftsdegrade serve`: the page's files at their addresses
// and the API (see api_call.h) under /api/, each call in a private folder
// of its own inside `folder`, removed once the call is answered.
//
// It answers only requests addressed to itself (host_check.h), each
// connection on a thread of its own with deadlines (connections.h); the
// API's calls take turns, as many at once as there are processors
// (call_queue.h), while the page's files are answered at once.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "serve/library_folders.h"

namespace serve {

class PageServer {
 public:
  // `allowed_hosts`: host names the requests may be addressed to besides
  // the listening address and localhost; `libraries`: the folders the
  // page may search (GET /api/libraries lists them).
  PageServer(std::string folder, std::size_t max_upload, std::vector<std::string> allowed_hosts,
             std::vector<LibraryFolder> libraries);
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // Binds to host:port (0: any free port); the port bound, or -1.
  int bind(const std::string& host, int port);
  // Serves until stop() is called from another thread.
  void run();
  // Stops listening, drops the requests not yet being answered, and gives
  // those being answered two seconds to finish before dropping them too.
  // False when a call's thread is still at work after that (a long fit):
  // the server may then not be destroyed, and the process should end.
  bool stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace serve
