// The lock of a folder that runs commit into. On POSIX systems: flock on
// the lock file, which belongs to the open file and so also keeps apart two
// threads of one process; the file is made at each lock and removed at
// each unlock, so that a folder holds it only while a run commits there. A
// run that was waiting holds a lock on a file already removed: it looks
// whether the name still leads to the file it locked, and when not, starts
// again. On Windows: LockFileEx on a file deleted when its last handle
// closes.
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <sys/file.h>
#endif

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/system_headers.h"

namespace platform {

namespace {

constexpr std::string_view lock_name = ".ftsdegrade-lock";
// What the tool writes into a lock file it makes: only a file that holds
// it is ever removed.
constexpr std::string_view lock_mark = "ftsdegrade folder lock\n";

#ifndef _WIN32
// Whether the file open as `fd` holds the mark.
bool marked(int fd) {
  char text[64];
  const ssize_t n = ::pread(fd, text, sizeof text, 0);
  return n == static_cast<ssize_t>(lock_mark.size()) && std::memcmp(text, lock_mark.data(), lock_mark.size()) == 0;
}

// Whether `path` names the file open as `fd`.
bool still_named(int fd, const std::string& path) {
  struct stat open_file {}, named {};
  return ::fstat(fd, &open_file) == 0 && ::lstat(path.c_str(), &named) == 0 && open_file.st_dev == named.st_dev &&
         open_file.st_ino == named.st_ino;
}
#endif

}  // namespace

FolderLock::~FolderLock() { unlock(); }

bool FolderLock::lock(std::string_view folder, void (*waiting)(void* context), void* context) {
  unlock();
  path_ = join_path(native_path(folder), lock_name);
#ifdef _WIN32
  // Deleted when its last handle closes, so the folder holds it only while
  // a run commits there. While it is being deleted it cannot be opened: a
  // run that meets that waits for the next one (at most about a minute).
  HANDLE h = INVALID_HANDLE_VALUE;
  bool told = false;
  for (int attempt = 0; attempt < 6000; ++attempt) {
    h = CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) break;
    if (!told && waiting != nullptr) waiting(context);
    told = true;
    Sleep(10);
  }
  if (h == INVALID_HANDLE_VALUE) return false;
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    DWORD wrote = 0;
    WriteFile(h, lock_mark.data(), static_cast<DWORD>(lock_mark.size()), &wrote, nullptr);
  }
  OVERLAPPED whole{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
    if (!told && waiting != nullptr) waiting(context);
    OVERLAPPED again{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &again)) {
      CloseHandle(h);
      return false;
    }
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  held_ = true;
  return true;
#else
  bool told = false;
  for (;;) {
    // The file is made, locked and listed with the temporaries in one step
    // under their lock, so that an interrupt removes it whenever it exists;
    // only a wait for another run lets go of that lock meanwhile.
    std::unique_lock<std::mutex> listing = internal::lock_temporaries();
    bool made = true;
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
      made = false;
      fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0 && errno == ENOENT) continue;  // removed meanwhile
    }
    if (fd < 0) return false;
    if (made) {
      // Written before the lock is taken: a run that finds the file locks it
      // and reads the mark only under the lock.
      const ssize_t n = ::write(fd, lock_mark.data(), lock_mark.size());
      (void)n;
    }
    int r = 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool taken = errno == EWOULDBLOCK;
      listing.unlock();
      if (taken && !told && waiting != nullptr) {
        told = true;
        waiting(context);
      }
      while ((r = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
      }
      listing.lock();
    }
    if (r != 0) {
      ::close(fd);
      return false;
    }
    if (!still_named(fd, path_)) {  // its holder removed it: start again
      ::close(fd);
      continue;
    }
    handle_ = fd;
    held_ = true;
    // An empty file is one whose maker was killed before it wrote the mark.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size == 0) {
      const ssize_t n = ::pwrite(fd, lock_mark.data(), lock_mark.size(), 0);
      (void)n;
    }
    // The tool's own file goes with the temporaries when the run is
    // interrupted.
    if (marked(fd)) {
      internal::add_temporary(path_);
      owned_ = true;
    }
    return true;
  }
#endif
}

void FolderLock::unlock() {
  if (!held_) return;
#ifdef _WIN32
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  OVERLAPPED whole{};
  UnlockFileEx(h, 0, 1, 0, &whole);
  CloseHandle(h);
#else
  const int fd = static_cast<int>(handle_);
  // Removed under the lock, and only the tool's own file.
  if (owned_) {
    const auto lock = internal::lock_temporaries();
    ::unlink(path_.c_str());
    internal::drop_temporary(path_);
  }
  owned_ = false;
  ::close(fd);
#endif
  handle_ = -1;
  held_ = false;
}

}  // namespace platform
