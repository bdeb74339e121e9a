// Another program of the tool, installed beside the running one, run in
// its place.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

#include "platform/platform.h"
#include "platform/system_headers.h"

namespace platform {

namespace {

// The folder of the running program's file; empty when the system does not
// say.
std::filesystem::path own_folder() {
#ifdef _WIN32
  std::wstring name(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
  if (n == 0 || n >= name.size()) return {};
  name.resize(n);
  return std::filesystem::path(name).parent_path();
#elif defined(__APPLE__)
  char name[PATH_MAX];
  uint32_t size = sizeof name;
  if (_NSGetExecutablePath(name, &size) != 0) return {};
  std::error_code error;
  return std::filesystem::canonical(name, error).parent_path();
#else
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
#endif
}

#ifdef _WIN32
BOOL WINAPI ignore_console_event(DWORD) { return TRUE; }
#endif

}  // namespace

int run_program_beside(std::string_view name, std::span<const std::string_view> args) {
  std::fflush(nullptr);
  const std::filesystem::path folder = own_folder();
#ifdef _WIN32
  std::filesystem::path program = folder / (std::string(name) + ".exe");
  // The spawn functions join the arguments with blanks: each is quoted.
  std::vector<std::wstring> quoted;
  quoted.push_back(L"\"" + program.wstring() + L"\"");
  for (const std::string_view a : args) {
    std::wstring w;
    for (const char c : a) w += static_cast<wchar_t>(static_cast<unsigned char>(c));
    quoted.push_back(L"\"" + w + L"\"");
  }
  std::vector<const wchar_t*> argv;
  for (const std::wstring& q : quoted) argv.push_back(q.c_str());
  argv.push_back(nullptr);
  // The console's interrupts reach the program, which stops on them; this
  // process only waits for it.
  SetConsoleCtrlHandler(ignore_console_event, TRUE);
  const intptr_t status = _wspawnv(_P_WAIT, program.c_str(), argv.data());
  return status < 0 ? -1 : static_cast<int>(status);
#else
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.emplace_back(name);
  for (const std::string_view a : args) words.emplace_back(a);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  if (!folder.empty()) {
    std::string program = (folder / std::string(name)).string();
    argv[0] = program.data();
    execv(program.c_str(), argv.data());
    return -1;
  }
  // Where the system does not name the running program's file: found in
  // the PATH, as the running program presumably was.
  execvp(words[0].c_str(), argv.data());
  return -1;
#endif
}

}  // namespace platform
