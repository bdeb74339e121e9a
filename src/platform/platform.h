// The operating-system layer: everything that differs between Windows and
// POSIX systems goes through here (console streams, terminal detection, file
// opening, path separators, local time, the command interpreter, the
// floating-point status flags).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace platform {

// Puts the standard streams into binary mode, so that the CR LF line ends
// written by the console layer reach the console unchanged.
void init_console();

bool stdin_is_terminal();
bool stdout_is_terminal();
bool stderr_is_terminal();

// Writes bytes to standard output or standard error at once (no buffering
// is held back). Returns false when the write failed.
bool write_stdout(std::string_view bytes);
bool write_stderr(std::string_view bytes);

enum class LineRead { ok, end_of_file, error };
// Reads one line from standard input without its line end (LF, or CR LF).
// At most max_chars characters are kept; the rest of the line is consumed.
// `too_long` is set when the line held more than max_chars characters.
LineRead read_stdin_line(std::string& line, std::size_t max_chars, bool& too_long);

// Turns a name as written (backslashes as directory separators) into the
// name handed to the operating system.
std::string native_path(std::string_view name);

// The folder of the user's caches for this program, made by whoever writes
// there: FTSD_CACHE_DIR when set (empty: no cache), else
// $XDG_CACHE_HOME/ftsdegrade or ~/.cache/ftsdegrade (Windows:
// %LOCALAPPDATA%\ftsdegrade\cache); empty when none can be named.
std::string user_cache_folder();

// This process's identifier, for names that two processes must not share.
unsigned long process_id();

// `name` taken relative to `directory` (empty: the current directory); an
// absolute name (a leading separator, or a drive letter on Windows) stays.
std::string join_path(std::string_view directory, std::string_view name);

enum class OpenStatus { ok, not_found, access_denied, too_many_open };
enum class IoStatus { ok, end_of_file, error, disk_full, refused };

// A file opened for reading as a byte stream.
class InFile {
 public:
  InFile() = default;
  ~InFile();
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;
  InFile(InFile&& other) noexcept;
  InFile& operator=(InFile&& other) noexcept;

  OpenStatus open(std::string_view name);
  // Reads exactly n bytes; end_of_file when the file ends before all n were
  // read (`got` tells how many arrived).
  IoStatus read(void* buffer, std::size_t n, std::size_t& got);
  // Reads the whole rest of the file into `out`.
  IoStatus read_all(std::string& out);
  void close();
  bool is_open() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
};

// A file written whole or not at all: the bytes go to a new temporary file
// in the target's directory, named TARGET.tmpPID-N.ftsdegrade after the
// process that made it, which commit() closes and renames over the target (or finish()
// closes and, later, publish() or publish_set() renames). Until then an
// existing file of that name stays as it was; a file destroyed without a
// successful commit removes its temporary file.
//
// Replacing a file on some file systems (ext4) makes the new file's data go
// to the disk when it is moved into place, and freeing the replaced file's
// storage can wait for the disk too. So finish() starts the write-out, and
// an OutFile keeps a reference to the file it replaces (opened for no
// access) past publish(): the move then frees nothing, and the storage goes
// when the reference is let go of, at the OutFile's next discard() or
// create(), or wherever take_replaced() hands it.
//
// That reference, where the platform keeps one: letting go of it may free
// the replaced file's storage.
class ReplacedFile {
 public:
  ReplacedFile() = default;
  ReplacedFile(ReplacedFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  ReplacedFile& operator=(ReplacedFile&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;
  ~ReplacedFile() { reset(); }
  // Lets go of the file, if held.
  void reset();
  bool held() const { return fd_ >= 0; }

 private:
  friend class OutFile;
  explicit ReplacedFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

class OutFile {
 public:
  OutFile() = default;
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  // Refuses, as opening the target itself for writing would, a target that
  // is a directory or a file that may not be written.
  OpenStatus create(std::string_view name);
  IoStatus write(const void* data, std::size_t n);
  // Closes the temporary file and moves it over the target.
  IoStatus commit();
  // The two halves of commit(): the temporary file complete and closed,
  // then moved over the target.
  IoStatus finish();
  IoStatus publish();
  // Closes and removes the temporary file, if any, and lets go of the
  // replaced file.
  void discard();
  // The reference to the file that publish() replaced, for letting go of
  // elsewhere (another thread); none before publish() or where not kept.
  ReplacedFile take_replaced() { return std::move(replaced_); }
  bool is_open() const { return file_ != nullptr; }
  // The target's name as handed to the operating system.
  const std::string& target() const { return target_; }

 private:
  friend IoStatus publish_set(OutFile* const* files, std::size_t count, std::size_t& failed);
  std::FILE* file_ = nullptr;
  std::string target_;
  std::string temporary_;
  bool replacing_ = false;  // the target existed when the file was created
  ReplacedFile replaced_;   // a reference to it
};

// Puts `count` finished files in place, in order, all or none: every
// older file is kept aside (as a second link, under a temporary name) and,
// for a set of several files, a commit record written beside the first
// one, before the first move; a file that a later one's move fails to
// replace is restored from its older file, and where there was no older
// file the new one is removed. Every temporary file of the set and its
// record are gone afterwards. A process that ends between two moves leaves
// the record, and remove_abandoned_temporaries completes the set. On
// failure `failed` is the index of the file whose move failed.
IoStatus publish_set(OutFile* const* files, std::size_t count, std::size_t& failed);

// What remove_abandoned_temporaries left where it was.
struct LeftFile {
  std::string name;
  // A file named like a commit record that is none (another's file, or a
  // record torn or changed), left alone with every temporary file of its
  // process; else a record or temporary file that could not be settled or
  // removed.
  bool not_a_record = false;
  bool operator==(const LeftFile&) const = default;
};

// Completes the commits of sets that processes which have ended left half
// done in `directory` (or undoes those that were being undone), then
// removes the temporary files (the pattern above) made by such processes.
// Only a record that passes its check (the tool's mark, its checksum, its
// end line, and names of its own set's files in its folder) is followed.
// Returns the names of the records and files it could not settle or remove.
std::vector<LeftFile> remove_abandoned_temporaries(std::string_view directory);

// The lock of a folder that runs commit into, one writer at a time across
// processes: an advisory lock on the tool's own file `.ftsdegrade-lock` in
// the folder, which the system lets go of when the process ends, however it
// ends. Threads of one process that each hold a FolderLock of one folder
// wait for each other too.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock of `folder` (empty: the current one), once it is free;
  // `waiting`, when given, is called once first if another holds it. A
  // folder where the lock file cannot be made (one that may not be written)
  // is not locked: returns false, and writing there fails as it would.
  bool lock(std::string_view folder, void (*waiting)(void* context) = nullptr, void* context = nullptr);
  // Lets go of the lock; the lock file, if the tool's own, is removed (not
  // on Windows). An interrupt (see remove_temporaries_on_interrupt) removes
  // it as it removes temporaries.
  void unlock();
  bool held() const { return held_; }

 private:
  std::string path_;
  std::intptr_t handle_ = -1;  // a file descriptor, or a Windows handle
  bool held_ = false;
  bool owned_ = false;         // the lock file is the tool's own, to be removed
};

// From here on, an interrupt or termination request (SIGINT, SIGTERM; on
// Windows a console control event) first removes every temporary file of
// this process, then ends it as the request would have. Called once, before
// any other thread starts.
void remove_temporaries_on_interrupt();

// For a program that runs until it is told to stop (a server): holds back
// interrupt and termination requests (SIGINT, SIGTERM; on Windows console
// control events) in the calling thread and every thread it starts later,
// so that they reach wait_for_stop_request() alone. Called once, before any
// other thread starts, instead of remove_temporaries_on_interrupt().
void hold_stop_requests();
// Waits for such a request; returns the signal's number (on Windows 2,
// the interrupt's).
int wait_for_stop_request();

// Makes a new folder that only this user may enter, in the system's folder
// for temporary files, named `prefix`, this process's id, '-' and a part of
// its own; its full name, or nothing when it could not be made.
std::optional<std::string> make_private_folder(std::string_view prefix);
// Removes, with all they hold, the folders that make_private_folder(prefix)
// made for processes that have ended (killed before they could remove them);
// how many.
int remove_abandoned_private_folders(std::string_view prefix);

// A file's identity: the same for every path or link that names it.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  bool operator==(const FileId&) const = default;
};
// The identity of the file `name` names (links followed); none when no
// file is found there.
std::optional<FileId> file_id(std::string_view name);

// Runs the tool's program `name` (".exe" added on Windows) from the folder
// of the running program's file, with `args`: in place of this process where
// the system can (it does not return then), else waiting for it and giving
// its exit status. -1 when it could not be started.
int run_program_beside(std::string_view name, std::span<const std::string_view> args);

// The number of processors this process may run on (at least 1).
int usable_cores();

// How long a job runs before its progress line shows, milliseconds: 1000;
// in the test build (FTSD_WRITE_FAULTS) FTSD_PROGRESS_AFTER_MS sets another
// (0 up to 60000), so that a test need not wait for a slow job.
int progress_delay_ms();

struct LocalTime {
  int year, month, day, hour, minute;
};
LocalTime local_time();

// Runs `command` through the command interpreter named by COMSPEC with the
// option "/c"; when COMSPEC is unset or cannot be started, through the
// platform's standard interpreter. Waits for it and ignores its result.
void run_command_line(const std::string& command);

// Floating-point status flags of the current thread.
struct FpFlags {
  bool invalid = false;
  bool divide_by_zero = false;
  bool overflow = false;
  bool any() const { return invalid || divide_by_zero || overflow; }
};
void fp_clear();
FpFlags fp_test();

}  // namespace platform
