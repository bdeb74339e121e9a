// Interrupt and termination requests taken by a waiting thread, for a
// program that stops cleanly when asked.
#ifdef _WIN32
#include <condition_variable>
#include <mutex>
#else
#include <pthread.h>

#include <csignal>
#endif

#include "platform/platform.h"
#include "platform/system_headers.h"

namespace platform {

#ifdef _WIN32
namespace {

struct StopRequest {
  std::mutex mutex;
  std::condition_variable arrived;
  bool requested = false;
};

StopRequest& stop_request() {
  static StopRequest request;
  return request;
}

BOOL WINAPI on_console_event(DWORD) {
  StopRequest& r = stop_request();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    r.requested = true;
  }
  r.arrived.notify_all();
  return TRUE;  // handled: the waiting thread ends the program
}

}  // namespace

void hold_stop_requests() { SetConsoleCtrlHandler(on_console_event, TRUE); }

int wait_for_stop_request() {
  StopRequest& r = stop_request();
  std::unique_lock<std::mutex> lock(r.mutex);
  r.arrived.wait(lock, [&] { return r.requested; });
  return 2;
}

#else
namespace {

sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void hold_stop_requests() {
  const sigset_t set = stop_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int wait_for_stop_request() {
  const sigset_t set = stop_signals();
  int sig = 0;
  while (sigwait(&set, &sig) != 0) {
  }
  return sig;
}
#endif

}  // namespace platform
