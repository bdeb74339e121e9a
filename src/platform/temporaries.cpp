// The temporary files of this process, listed while they exist, and their
// removal when the process is interrupted. The list is process-wide by
// nature: an interrupt ends the whole process, whoever made the files.
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#ifndef _WIN32
#include <pthread.h>

#include <csignal>
#include <cstdlib>
#endif

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/system_headers.h"

namespace platform {

namespace {

struct Temporaries {
  std::mutex mutex;
  std::set<std::string> paths;
};

Temporaries& temporaries() {
  static Temporaries list;
  return list;
}

// Removes every temporary file of this process and keeps the lock, so that
// no thread makes or moves another before the process ends.
void remove_all_for_good() {
  Temporaries& t = temporaries();
  t.mutex.lock();
  for (const std::string& path : t.paths) std::remove(path.c_str());
  t.paths.clear();
}

#ifdef _WIN32
BOOL WINAPI on_console_event(DWORD) {
  remove_all_for_good();
  return FALSE;  // the default handler ends the process
}
#endif

}  // namespace

unsigned long internal::process_id() {
#ifdef _WIN32
  return static_cast<unsigned long>(_getpid());
#else
  return static_cast<unsigned long>(getpid());
#endif
}

std::unique_lock<std::mutex> internal::lock_temporaries() {
  return std::unique_lock<std::mutex>(temporaries().mutex);
}

void internal::add_temporary(const std::string& path) { temporaries().paths.insert(path); }

void internal::drop_temporary(const std::string& path) { temporaries().paths.erase(path); }

void remove_temporaries_on_interrupt() {
#ifdef _WIN32
  SetConsoleCtrlHandler(on_console_event, TRUE);
#else
  // The signals are held back in every thread and taken by one that waits
  // for them; one that is ignored (a background start) stays ignored.
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM}) {
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) sigaddset(&set, sig);
  }
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
  try {
    std::thread([set] {
      int sig = 0;
      while (sigwait(&set, &sig) != 0) {
      }
      remove_all_for_good();
      std::signal(sig, SIG_DFL);
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, sig);
      pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
      raise(sig);
      std::_Exit(128 + sig);
    }).detach();
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);  // no thread: as before
  }
#endif
}

}  // namespace platform
