#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace platform {

namespace {

std::string from_environment(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

}  // namespace

std::string user_cache_folder() {
  if (const char* given = std::getenv("FTSD_CACHE_DIR")) return given;
#ifdef _WIN32
  const std::string local = from_environment("LOCALAPPDATA");
  return local.empty() ? std::string() : local + "\\ftsdegrade\\cache";
#else
  const std::string xdg = from_environment("XDG_CACHE_HOME");
  if (!xdg.empty() && xdg[0] == '/') return xdg + "/ftsdegrade";
  const std::string home = from_environment("HOME");
  return home.empty() ? std::string() : home + "/.cache/ftsdegrade";
#endif
}

unsigned long process_id() { return internal::process_id(); }

}  // namespace platform
