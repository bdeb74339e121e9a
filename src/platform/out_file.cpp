// Output files written whole through temporary files, whole sets of them
// put in place at once, and the removal of temporary files left behind.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <csignal>
#endif

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/system_headers.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Opens a new file that did not exist, for writing, with the permissions a
// newly created file gets.
std::FILE* create_exclusive(const std::string& path, int& error) {
#ifdef _WIN32
  int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, "wb");
  if (f == nullptr) _close(fd);
#else
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  std::FILE* f = fdopen(fd, "wb");
  if (f == nullptr) ::close(fd);
#endif
  if (f == nullptr) error = errno;
  return f;
}

constexpr std::string_view temporary_mark = ".ftsdegrade";

std::string temporary_name(const std::string& target, int attempt) {
  return internal::temporary_name(target, internal::process_id(), attempt);
}

// The folder part of a path, without its last separator ("" for none).
std::string folder_of(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) return std::string();
  return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

IoStatus write_status(int e) { return e == ENOSPC ? IoStatus::disk_full : IoStatus::refused; }

// Keeps the file at `target`, if any, under a temporary name beside it (a
// second link to it, or where links are not made there, a copy), in
// `aside`. Under the temporaries' lock.
bool keep_aside(const std::string& target, std::string& aside) {
  aside.clear();
  if (!internal::exists_as_entry(target)) return true;
  // From 1: the set's new file of this target most often holds 0.
  for (int attempt = 1; attempt < 1000; ++attempt) {
    const std::string name = temporary_name(target, attempt);
#ifdef _WIN32
    const bool linked = CreateHardLinkA(name.c_str(), target.c_str(), nullptr) != 0;
    const bool taken = !linked && GetLastError() == ERROR_ALREADY_EXISTS;
#else
    const bool linked = ::link(target.c_str(), name.c_str()) == 0;
    const bool taken = !linked && errno == EEXIST;
#endif
    if (taken) continue;
    if (!linked) {
      std::error_code error;
      if (!fs::copy_file(fs::path(target), fs::path(name), fs::copy_options::none, error)) {
        std::remove(name.c_str());
        return false;
      }
    }
    internal::add_temporary(name);
    aside = name;
    return true;
  }
  return false;
}

}  // namespace

std::string internal::temporary_name(const std::string& target, unsigned long owner, int attempt) {
  return target + ".tmp" + std::to_string(owner) + "-" + std::to_string(attempt) + std::string(temporary_mark);
}

unsigned long internal::temporary_owner(std::string_view name, std::string_view* target) {
  if (!name.ends_with(temporary_mark)) return 0;
  name.remove_suffix(temporary_mark.size());
  const std::size_t dash = name.rfind('-');
  const std::size_t tmp = name.rfind(".tmp", dash);
  if (dash == std::string_view::npos || tmp == std::string_view::npos || tmp == 0) return 0;
  const std::string_view pid = name.substr(tmp + 4, dash - tmp - 4);
  const std::string_view n = name.substr(dash + 1);
  if (!all_digits(pid) || !all_digits(n)) return 0;
  if (target != nullptr) *target = name.substr(0, tmp);
  return digits_value(pid);
}

bool internal::sync_file(int fd) {
#ifdef _WIN32
  return _commit(fd) == 0;
#else
  int r = 0;
  while ((r = ::fsync(fd)) != 0 && errno == EINTR) {
  }
  return r == 0;
#endif
}

bool internal::sync_folder(const std::string& folder) {
#ifdef _WIN32
  (void)folder;
  return true;
#else
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = sync_file(fd);
  ::close(fd);
  return synced;
#endif
}

bool internal::process_running(unsigned long id) {
#ifdef _WIN32
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  if (h == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(h, &code) != 0 && code != STILL_ACTIVE;
  CloseHandle(h);
  return !ended;
#else
  if (id > 0x7fffffffUL) return true;
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
#endif
}

void ReplacedFile::reset() {
#ifndef _WIN32
  if (fd_ >= 0) ::close(fd_);
#endif
  fd_ = -1;
}

OutFile::~OutFile() { discard(); }

void OutFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  replaced_.reset();
  if (!temporary_.empty()) {
    const auto lock = internal::lock_temporaries();
    std::remove(temporary_.c_str());
    internal::drop_temporary(temporary_);
  }
  temporary_.clear();
}

OpenStatus OutFile::create(std::string_view name) {
  discard();
  std::string path = native_path(name);
  struct stat info {};
  replacing_ = false;
  if (::stat(path.c_str(), &info) == 0) {
    replacing_ = true;
    if ((info.st_mode & S_IFMT) == S_IFDIR) return OpenStatus::access_denied;
#ifdef _WIN32
    if ((info.st_mode & _S_IWRITE) == 0) return OpenStatus::access_denied;
#else
    if (::access(path.c_str(), W_OK) != 0) return internal::open_status(errno);
#endif
  }
  const auto lock = internal::lock_temporaries();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string candidate = temporary_name(path, attempt);
    int error = 0;
    file_ = create_exclusive(candidate, error);
    if (file_ != nullptr) {
      internal::add_temporary(candidate);
#ifdef __linux__
      if (replacing_) replaced_ = ReplacedFile(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
#endif
      target_ = std::move(path);
      temporary_ = std::move(candidate);
      return OpenStatus::ok;
    }
    if (error != EEXIST) return internal::open_status(error);
  }
  return OpenStatus::access_denied;
}

IoStatus OutFile::write(const void* data, std::size_t n) {
#ifdef FTSD_WRITE_FAULTS
  if (const IoStatus injected = internal::injected_write_fault(target_); injected != IoStatus::ok) {
    return injected;
  }
#endif
  errno = 0;
  if (std::fwrite(data, 1, n, file_) != n) return write_status(errno);
  return IoStatus::ok;
}

IoStatus OutFile::commit() {
  const IoStatus finished = finish();
  return finished == IoStatus::ok ? publish() : finished;
}

IoStatus OutFile::finish() {
  if (file_ == nullptr) return IoStatus::refused;
  errno = 0;
  int flushed = std::fflush(file_);
  int flush_error = errno;
  // On the disk before any move puts it in place (on the thread that wrote
  // it): a power cut after the move finds the whole new file there.
#ifdef _WIN32
  if (flushed == 0 && !internal::sync_file(_fileno(file_))) {
#else
  if (flushed == 0 && !internal::sync_file(fileno(file_))) {
#endif
    flushed = -1;
    flush_error = errno;
  }
  errno = 0;
  const int closed = std::fclose(file_);
  const int close_error = errno;
  file_ = nullptr;
  if (flushed != 0 || closed != 0) {
    discard();
    return write_status(flushed != 0 ? flush_error : close_error);
  }
  return IoStatus::ok;
}

IoStatus OutFile::publish() {
  OutFile* self = this;
  std::size_t failed = 0;
  return publish_set(&self, 1, failed);
}

IoStatus publish_set(OutFile* const* files, std::size_t count, std::size_t& failed) {
  failed = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (files[i]->file_ != nullptr || files[i]->temporary_.empty()) {
      failed = i;
      for (std::size_t j = 0; j < count; ++j) files[j]->discard();
      return IoStatus::refused;
    }
  }
  IoStatus status = IoStatus::refused;
  std::vector<std::string> kept(count);  // each older file, kept aside
  {
    const auto lock = internal::lock_temporaries();
    auto drop_kept = [&] {
      for (const std::string& k : kept) {
        if (k.empty()) continue;
        std::remove(k.c_str());
        internal::drop_temporary(k);
      }
    };
    // Every older file is kept aside before the first move. The last file
    // of a set is never put back: it needs no copy.
    std::size_t i = 0;
    while (i + 1 < count && keep_aside(files[i]->target_, kept[i])) ++i;
    if (i + 1 < count) {
      failed = i;
      drop_kept();
      for (std::size_t j = 0; j < count; ++j) files[j]->discard();
      return IoStatus::refused;
    }
    // A set of several files is moved in place under its record (see
    // commit_record.cpp): a process that ends between two moves leaves the
    // set for the next run in the folder to complete.
    internal::CommitRecord record;
    if (count > 1) {
      std::vector<std::string> temporaries, targets;
      for (std::size_t j = 0; j < count; ++j) {
        temporaries.push_back(files[j]->temporary_);
        targets.push_back(files[j]->target_);
      }
      status = record.write(temporaries, targets, kept);
    } else {
      status = IoStatus::ok;
    }
    // The order of a commit that a power cut cannot break: every new file
    // (synced by finish()) and the record on the disk, and the folder's
    // entries with them, before the first move; the folder synced again
    // after the last.
    const std::string folder = folder_of(files[0]->target_);
    if (status == IoStatus::ok && count > 1 && !internal::sync_folder(folder)) status = IoStatus::refused;
    i = 0;
    if (status == IoStatus::ok) {
      for (; i < count; ++i) {
        OutFile& f = *files[i];
#ifdef FTSD_WRITE_FAULTS
        internal::pause_before_move();
#endif
        if (!internal::move_over(f.temporary_, f.target_)) break;
        internal::drop_temporary(f.temporary_);
        f.temporary_.clear();
      }
      if (i == count) {
        for (std::size_t j = 0; j < count; ++j) {
          const std::string other = folder_of(files[j]->target_);
          if (j == 0 || other != folder) internal::sync_folder(other);
        }
        record.remove();
        drop_kept();
        return IoStatus::ok;
      }
      status = IoStatus::refused;
    }
    failed = i;
    if (i > 0) record.turn_to_undo();
    for (std::size_t j = i; j-- > 0;) {
      const std::string& target = files[j]->target_;
      if (kept[j].empty()) {
        std::remove(target.c_str());
      } else if (internal::move_over(kept[j], target)) {
        internal::drop_temporary(kept[j]);
        kept[j].clear();
      }
    }
    record.remove();
    drop_kept();
  }
  for (std::size_t j = 0; j < count; ++j) files[j]->discard();
  return status;
}

std::vector<LeftFile> remove_abandoned_temporaries(std::string_view directory) {
  const unsigned long self = internal::process_id();
  std::error_code error;
  const std::string folder_name = native_path(directory.empty() ? std::string_view(".") : directory);
  const fs::path folder(folder_name);
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  // Half-done commits first: their new files are temporary files too.
  std::vector<std::string> needed;
  std::vector<unsigned long> owners_kept;
  std::vector<LeftFile> left;
  {
    const auto lock = internal::lock_temporaries();
    for (LeftFile& record : internal::settle_abandoned_commits(folder_name, names, needed, owners_kept)) {
      record.name = join_path(directory, record.name);
      left.push_back(std::move(record));
    }
  }
  for (const std::string& name : names) {
    const unsigned long owner = internal::temporary_owner(name);
    if (owner == 0 || owner == self || internal::process_running(owner)) continue;
    if (std::find(needed.begin(), needed.end(), name) != needed.end()) continue;
    if (std::find(owners_kept.begin(), owners_kept.end(), owner) != owners_kept.end()) continue;
    std::error_code removal;
    if (!fs::remove(folder / name, removal) && removal) left.push_back({join_path(directory, name), false});
  }
  return left;
}

std::optional<FileId> file_id(std::string_view name) {
  const std::string path = native_path(name);
#ifdef _WIN32
  HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool got = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (!got) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
#endif
}

}  // namespace platform
