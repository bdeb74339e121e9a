/*
 * Gives the program its standard streams, path names, file reading, processor count, clock,
 * command running and floating-point flags on both Windows and POSIX systems. Some calls change
 * state of the whole process: init_console() sets the stream modes or signal handling that later
 * reads and writes rely on. fp_clear() and fp_test() work as a pair around a calculation. InFile
 * owns one stdio stream from open() to close(), and its open() passes the name through
 * native_path() and a failure through internal::open_status(), as OutFile does.
 */
#include "platform/platform.h"
#include "platform/platform_internal.h"

#include <cerrno>
#include <cfenv>
#include <cstdlib>
#include <ctime>

#ifndef _WIN32
#include <csignal>
#ifdef __linux__
#include <sched.h>
#endif
#include <sys/wait.h>
#endif

#include "platform/system_headers.h"

namespace platform {

void init_console() {
#ifdef _WIN32
  // A batch run must not stop at a system dialog (a drive not ready, a file
  // that cannot be opened): the failure goes to the caller instead.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // In text mode the C runtime would turn LF into CR LF on output and drop the CR on input; in
  // binary mode the CR stays, and read_stdin_line() takes it off.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#else
  // A closed output pipe is reported as a failed write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

#ifdef _WIN32
// _isatty is true for every character device, the NUL device included; only
// a console handle answers GetConsoleMode.
static bool is_console(DWORD which) {
  HANDLE h = GetStdHandle(which);
  DWORD mode = 0;
  // A process without standard handles gets null here, and a failed call gives
  // INVALID_HANDLE_VALUE, so both are ruled out before the handle is used.
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}
#endif

bool stdin_is_terminal() {
#ifdef _WIN32
  return is_console(STD_INPUT_HANDLE);
#else
  return isatty(STDIN_FILENO) != 0;
#endif
}

bool stdout_is_terminal() {
#ifdef _WIN32
  return is_console(STD_OUTPUT_HANDLE);
#else
  return isatty(STDOUT_FILENO) != 0;
#endif
}

bool stderr_is_terminal() {
#ifdef _WIN32
  return is_console(STD_ERROR_HANDLE);
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

// Flushes even after a short write, so whatever was buffered still goes out; the result is true
// only when both steps succeed. Empty input returns early, without a flush.
static bool write_stream(std::FILE* f, std::string_view bytes) {
  if (bytes.empty()) return true;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fflush(f) == 0 && ok;
}

bool write_stdout(std::string_view bytes) { return write_stream(stdout, bytes); }
bool write_stderr(std::string_view bytes) { return write_stream(stderr, bytes); }

// A last line without LF still counts as a line: "ab" then end of file gives ok with "ab", and
// only the next call gives end_of_file. With max_chars 3, "abcde" gives "abc" and sets too_long,
// and the next call starts on the following line.
LineRead read_stdin_line(std::string& line, std::size_t max_chars, bool& too_long) {
  line.clear();
  too_long = false;
  bool any = false;
  for (;;) {
    int c = std::getc(stdin);
    if (c == EOF) {
      if (std::ferror(stdin)) return LineRead::error;
      if (!any) return LineRead::end_of_file;
      break;
    }
    any = true;
    if (c == '\n') break;
    if (line.size() < max_chars) {
      line.push_back(static_cast<char>(c));
    } else {
      too_long = true;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return LineRead::ok;
}

std::string native_path(std::string_view name) {
  std::string path(name);
#ifndef _WIN32
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
#endif
  return path;
}

std::string join_path(std::string_view directory, std::string_view name) {
  // The drive-letter test runs on every platform, and "C:a.txt" counts as absolute too. Otherwise
  // "out" and "a.txt" give "out/a.txt", while a directory that already ends in either separator
  // gets no second one.
  const bool absolute =
      (!name.empty() && (name[0] == '/' || name[0] == '\\')) ||
      (name.size() >= 2 && name[1] == ':' &&
       ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')));
  if (directory.empty() || absolute) return std::string(name);
  std::string path(directory);
  if (path.back() != '/' && path.back() != '\\') path += '/';
  path += name;
  return path;
}

OpenStatus internal::open_status(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return OpenStatus::not_found;
    case EMFILE:
    case ENFILE:
      return OpenStatus::too_many_open;
    // Every other value lands here, 0 included, so a failure that left errno unset is still
    // reported as a failure.
    default:
      return OpenStatus::access_denied;
  }
}

InFile::~InFile() { close(); }

// The source must give up its pointer, or both destructors would close the same stream.
InFile::InFile(InFile&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }

InFile& InFile::operator=(InFile&& other) noexcept {
  if (this != &other) {
    close();
    file_ = other.file_;
    other.file_ = nullptr;
  }
  return *this;
}

OpenStatus InFile::open(std::string_view name) {
  close();
  std::string path = native_path(name);
  errno = 0;
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return internal::open_status(errno);
  return OpenStatus::ok;
}

IoStatus InFile::read(void* buffer, std::size_t n, std::size_t& got) {
  // Without an open file nothing arrives, so a read of one byte or more gives end_of_file, not
  // error. Asking for 0 bytes gives ok.
  got = file_ ? std::fread(buffer, 1, n, file_) : 0;
  if (got == n) return IoStatus::ok;
  if (file_ && std::ferror(file_)) return IoStatus::error;
  return IoStatus::end_of_file;
}

IoStatus InFile::read_all(std::string& out) {
  out.clear();
  char chunk[4096];
  for (;;) {
    std::size_t got = 0;
    IoStatus s = read(chunk, sizeof chunk, got);
    // Appended before the status is looked at, since the last chunk is usually short: a file of
    // 5000 bytes comes as 4096 with ok, then 904 with end_of_file. After an error, `out` keeps
    // what was read so far.
    out.append(chunk, got);
    if (s == IoStatus::error) return s;
    if (s == IoStatus::end_of_file) return IoStatus::ok;
  }
}

void InFile::close() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

int progress_delay_ms() {
  constexpr int delay = 1000;
#ifdef FTSD_WRITE_FAULTS
  if (const char* v = std::getenv("FTSD_PROGRESS_AFTER_MS")) {
    char* end = nullptr;
    const long ms = std::strtol(v, &end, 10);
    // The whole value must be a number in range: "250" gives 250, while "250ms", an empty value or
    // 70000 leaves the default.
    if (end != v && *end == '\0' && ms >= 0 && ms <= 60000) return static_cast<int>(ms);
  }
#endif
  return delay;
}

int usable_cores() {
#ifdef _WIN32
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) && process_mask != 0) {
    int n = 0;
    // Each step clears the lowest set bit, so the loop runs once per processor: 1011 goes to 1010,
    // 1000, then 0, and n is 3.
    for (DWORD_PTR m = process_mask; m != 0; m &= m - 1) ++n;
    return n;
  }
  return 1;
#elif defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  // Reached when the affinity call fails, as it does where the kernel's processor mask is larger
  // than cpu_set_t. This count ignores any limit set on the process.
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
#else
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
#endif
}

LocalTime local_time() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
#ifdef _WIN32
  localtime_s(&parts, &now);
#else
  localtime_r(&now, &parts);
#endif
  // The C library counts years from 1900 and months from 0: tm_year 125 and tm_mon 0 give year
  // 2025, month 1.
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min};
}

#ifdef _WIN32
void run_command_line(const std::string& command) {
  std::fflush(nullptr);
  // The spawn functions join their arguments with blanks and quote nothing:
  // the reply reaches the interpreter exactly as typed after "/c", and the
  // interpreter's own name is quoted here in case it holds blanks.
  const char* comspec = std::getenv("COMSPEC");
  if (comspec != nullptr && *comspec != '\0') {
    const std::string name = std::string("\"") + comspec + '"';
    if (_spawnl(_P_WAIT, comspec, name.c_str(), "/c", command.c_str(), nullptr) != -1) return;
  }
  _spawnlp(_P_WAIT, "cmd.exe", "cmd.exe", "/c", command.c_str(), nullptr);
}
#else
// False means that the command did not run, as far as can be told, and lets run_command_line()
// turn to /bin/sh.
static bool spawn_and_wait(const char* program, const char* option, const std::string& command) {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // The tool may hold back interrupts for its own handling; the command
    // gets them as usual.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execl(program, program, option, command.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent, which would otherwise run or be written twice.
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal handled by the parent can break off the wait while the child still runs, so EINTR
    // waits again.
    if (errno != EINTR) return false;
  }
  // 127 from the child means the interpreter could not be started.
  return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
}

void run_command_line(const std::string& command) {
  // Sends out the tool's own buffered output first, so that it appears ahead of what the command
  // prints.
  std::fflush(nullptr);
  const char* comspec = std::getenv("COMSPEC");
  if (comspec != nullptr && *comspec != '\0' && access(comspec, X_OK) == 0) {
    if (spawn_and_wait(comspec, "/c", command)) return;
  }
  spawn_and_wait("/bin/sh", "-c", command);
}
#endif

void fp_clear() { std::feclearexcept(FE_ALL_EXCEPT); }

// Reads the flags without clearing them. They stay raised until fp_clear(), so a calculation needs
// that call before it, or older flags count as its own. Underflow and inexact results are cleared
// there but not reported here.
FpFlags fp_test() {
  int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  FpFlags f;
  f.invalid = (raised & FE_INVALID) != 0;
  f.divide_by_zero = (raised & FE_DIVBYZERO) != 0;
  f.overflow = (raised & FE_OVERFLOW) != 0;
  return f;
}

}  // namespace platform
