// Fault injection, in the test build only (FTSD_WRITE_FAULTS): the
// environment variable FTSD_FAIL_WRITES set to "disk_full" makes every
// write of an output file fail as on a full disk; "disk_full:END" only the
// writes to targets whose name ends with END (".csv", "b.bpd").
// FTSD_PAUSE_RENAMES=MS pauses MS milliseconds before each move of a set's
// file into place.
#ifdef FTSD_WRITE_FAULTS

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "platform/platform_internal.h"

namespace platform {

IoStatus internal::injected_write_fault(const std::string& target) {
  const char* v = std::getenv("FTSD_FAIL_WRITES");
  if (v == nullptr) return IoStatus::ok;
  const std::string_view request(v);
  constexpr std::string_view full = "disk_full";
  if (request == full) return IoStatus::disk_full;
  if (request.size() > full.size() + 1 && request.substr(0, full.size() + 1) == "disk_full:" &&
      target.ends_with(request.substr(full.size() + 1))) {
    return IoStatus::disk_full;
  }
  return IoStatus::ok;
}

void internal::pause_before_move() {
  const char* v = std::getenv("FTSD_PAUSE_RENAMES");
  if (v == nullptr) return;
  const long ms = std::strtol(v, nullptr, 10);
  if (ms > 0 && ms < 60000) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace platform

#endif
