// The commit record of a set of output files, and the completion of the
// commits that ended processes left half done.
//
// The rule of a set's commit (publish_set): every new file is complete in
// its temporary file and every older file of the set is kept aside (a
// second link under a temporary name) before the record is written; the
// record, complete, decides the commit. From then on the set is whole old
// (no record, or a record not ended by its last line) or becomes whole new:
// a process that ends part-way leaves the record, and the next run writing
// into that folder moves the rest of the new files in place before it
// removes any temporary file. A move that fails in the running process
// turns the record into an undo record (one rename) before the first older
// file goes back; the next run finishes an undo record's work the same way.
// A kept-aside older file is removed only with its record or before one
// was written, never while it is the only copy of its set's older state.
//
// The record, NAME.commitPID-N beside the set's first file NAME (an undo
// record: NAME.undoPID-N), starts with the line "ftsdegrade commit record"
// and holds one line per file of the set, in order:
//   KIND LEN:TEMPORARY LEN:TARGET LEN:KEPT
// with the names taken in the set's folder, each preceded by its length in
// bytes; KIND is k (older file kept aside), n (no older file) or l (the
// last file, whose older file needs no copy). Its last line is "end CRC",
// CRC the CRC-32 of all before it in eight hex digits. Each temporary and
// kept name is one of the record's process for that line's target, and the
// first target is the one the record is named after. A record is written
// whole to a temporary file, synced, and renamed into place; one that fails
// any of these checks was not written by the tool as it stands, and is
// never followed.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/system_headers.h"

namespace platform::internal {

bool move_over(const std::string& from, const std::string& to) {
#ifdef _WIN32
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

bool exists_as_entry(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(std::filesystem::path(path), error));
}

namespace {

namespace fs = std::filesystem;

constexpr std::string_view commit_mark = ".commit";
constexpr std::string_view undo_mark = ".undo";
constexpr std::string_view first_line = "ftsdegrade commit record\n";

// The CRC-32 of zip and PNG (reflected, polynomial 0xEDB88320).
std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char ch : bytes) {
    c ^= static_cast<unsigned char>(ch);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

std::string end_line(std::string_view before) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(crc32(before)));
  return "end " + std::string(hex) + "\n";
}

std::size_t name_start(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? 0 : cut + 1;
}

std::string folder_of(const std::string& path) { return path.substr(0, name_start(path)); }

// Whether two folder names (as folder_of gives them) name one folder.
bool same_folder(const std::string& a, const std::string& b) {
  auto plain = [](const std::string& folder) {
    return (fs::path(".") / fs::path(folder)).lexically_normal().generic_string();
  };
  return a == b || plain(a) == plain(b);
}
std::string name_of(const std::string& path) { return path.substr(name_start(path)); }

void put_name(std::string& line, const std::string& name) {
  line += ' ';
  line += std::to_string(name.size());
  line += ':';
  line += name;
}

// Writes `text` as the new file `path`, synced; false when it exists or
// cannot be written whole.
bool write_new(const std::string& path, const std::string& text, int& error) {
#ifdef _WIN32
  const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
  if (fd < 0) {
    error = errno;
    return false;
  }
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
#ifdef _WIN32
    const int n = _write(fd, text.data() + done, static_cast<unsigned>(text.size() - done));
#else
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
#endif
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      error = n < 0 ? errno : ENOSPC;
      ok = false;
    }
  }
  if (ok && !sync_file(fd)) {
    error = errno;
    ok = false;
  }
#ifdef _WIN32
  if (_close(fd) != 0 && ok) {
#else
  if (::close(fd) != 0 && ok) {
#endif
    error = errno;
    ok = false;
  }
  if (!ok) std::remove(path.c_str());
  return ok;
}

// A record's lines, read back; false when the record is not whole.
struct Entry {
  char kind = 0;
  std::string temporary, target, kept;
};

bool take_name(std::string_view& line, std::string& name) {
  if (line.empty() || line.front() != ' ') return false;
  line.remove_prefix(1);
  std::size_t length = 0;
  std::size_t digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
    if (digits == 9) return false;
    length = length * 10 + static_cast<std::size_t>(line[digits] - '0');
    ++digits;
  }
  if (digits == 0 || digits >= line.size() || line[digits] != ':') return false;
  line.remove_prefix(digits + 1);
  if (length > line.size()) return false;
  name.assign(line.substr(0, length));
  line.remove_prefix(length);
  // A name is a plain name in the record's folder, never a path.
  return name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

// The record's lines, when it passes every check for the record
// `record_name` of process `owner`.
bool parse_record(std::string_view text, std::string_view record_name, unsigned long owner,
                  std::vector<Entry>& entries) {
  entries.clear();
  const std::string_view whole = text;
  if (!text.starts_with(first_line)) return false;
  text.remove_prefix(first_line.size());
  auto own = [&](const std::string& name, const std::string& target) {
    std::string_view named;
    return temporary_owner(name, &named) == owner && named == target;
  };
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;
    std::string_view line = text.substr(0, end);
    if (line.starts_with("end ")) {
      const std::string_view before = whole.substr(0, whole.size() - text.size());
      if (end + 1 != text.size() || text != end_line(before) || entries.empty()) return false;
      // Named after its first file; every other name one of its own set.
      const std::string& first = entries.front().target;
      const std::string number = std::to_string(owner) + "-";
      if (!record_name.starts_with(first)) return false;
      std::string_view rest = record_name.substr(first.size());
      if (!rest.starts_with(commit_mark) && !rest.starts_with(undo_mark)) return false;
      rest.remove_prefix(rest.starts_with(commit_mark) ? commit_mark.size() : undo_mark.size());
      if (!rest.starts_with(number) || !all_digits(rest.substr(number.size()))) return false;
      for (const Entry& e : entries) {
        if (!own(e.temporary, e.target) || (!e.kept.empty() && !own(e.kept, e.target))) return false;
      }
      return true;
    }
    text.remove_prefix(end + 1);
    Entry e;
    if (line.empty() || (line[0] != 'k' && line[0] != 'n' && line[0] != 'l')) return false;
    e.kind = line[0];
    line.remove_prefix(1);
    if (!take_name(line, e.temporary) || !take_name(line, e.target) || !take_name(line, e.kept)) return false;
    if (!line.empty() || e.temporary.empty() || e.target.empty() || (e.kind == 'k') == e.kept.empty()) return false;
    entries.push_back(std::move(e));
  }
  return false;
}

bool read_small_file(const std::string& path, std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  text.clear();
  char chunk[4096];
  std::size_t got = 0;
  // A record of a few files is small; anything far larger is no record.
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && text.size() < (1u << 20)) text.append(chunk, got);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

}  // namespace

std::string CommitRecord::path_for(const std::string& first_target, std::string_view mark, int attempt) {
  return first_target + std::string(mark) + std::to_string(process_id()) + "-" + std::to_string(attempt);
}

IoStatus CommitRecord::write(const std::vector<std::string>& temporaries, const std::vector<std::string>& targets,
                             const std::vector<std::string>& kept) {
  path_.clear();
  const std::string folder = folder_of(targets.front());
  std::string text(first_line);
  for (std::size_t i = 0; i < targets.size(); ++i) {
    // A set spread over several folders has no record.
    if (!same_folder(folder_of(targets[i]), folder) || !same_folder(folder_of(temporaries[i]), folder)) {
      return IoStatus::ok;
    }
    text += i + 1 == targets.size() ? 'l' : kept[i].empty() ? 'n' : 'k';
    put_name(text, name_of(temporaries[i]));
    put_name(text, name_of(targets[i]));
    put_name(text, kept[i].empty() ? std::string() : name_of(kept[i]));
    text += '\n';
  }
  text += end_line(text);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string path = path_for(targets.front(), commit_mark, attempt);
    if (exists_as_entry(path)) continue;
    const IoStatus status = write_whole(path, text);
    if (status == IoStatus::ok) {
      path_ = path;
      undo_path_ = path_for(targets.front(), undo_mark, attempt);
    }
    return status;
  }
  return IoStatus::refused;
}

// The record complete and synced in a temporary file first, then renamed
// into place: a run killed while it writes leaves no torn record, only a
// temporary file.
IoStatus CommitRecord::write_whole(const std::string& path, const std::string& text) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string temporary = temporary_name(path, process_id(), attempt);
    int error = 0;
    if (write_new(temporary, text, error)) {
      add_temporary(temporary);
      const bool moved = move_over(temporary, path);
      if (!moved) std::remove(temporary.c_str());
      drop_temporary(temporary);
      return moved ? IoStatus::ok : IoStatus::refused;
    }
    if (error != EEXIST) return error == ENOSPC ? IoStatus::disk_full : IoStatus::refused;
  }
  return IoStatus::refused;
}

void CommitRecord::turn_to_undo() {
  if (path_.empty()) return;
  if (move_over(path_, undo_path_)) path_ = undo_path_;
}

void CommitRecord::remove() {
  if (!path_.empty()) std::remove(path_.c_str());
  path_.clear();
}

namespace {

// Whether `name` is named like a commit or undo record (NAME.commitPID-N,
// NAME.undoPID-N); its process id in `owner`.
bool record_name(std::string_view name, bool& undo, unsigned long& owner) {
  const std::size_t dash = name.rfind('-');
  if (dash == std::string_view::npos) return false;
  for (const std::string_view mark : {commit_mark, undo_mark}) {
    const std::size_t at = name.rfind(mark, dash);
    if (at == std::string_view::npos || at == 0) continue;
    const std::string_view pid = name.substr(at + mark.size(), dash - at - mark.size());
    const std::string_view n = name.substr(dash + 1);
    if (!all_digits(pid) || !all_digits(n)) continue;
    owner = digits_value(pid);
    undo = mark == undo_mark;
    return owner != 0;
  }
  return false;
}

// Completes (or, for an undo record, undoes) the set of one record; true
// when the set is whole and the record and its kept files are gone.
bool settle(const std::string& folder, const std::string& record, bool undo, const std::vector<Entry>& entries) {
  bool whole = true;
  for (const Entry& e : entries) {
    const std::string temporary = join_path(folder, e.temporary);
    const std::string target = join_path(folder, e.target);
    const std::string kept = e.kept.empty() ? std::string() : join_path(folder, e.kept);
    const bool moved = !exists_as_entry(temporary);  // its new file is in place
    if (!undo) {
      if (!moved && !move_over(temporary, target)) whole = false;
    } else if (!moved) {
      std::remove(temporary.c_str());
    } else if (e.kind == 'k') {
      // Put back unless it already was.
      if (exists_as_entry(kept) && !move_over(kept, target)) whole = false;
    } else if (e.kind == 'n') {
      std::remove(target.c_str());
    }
  }
  if (!whole) return false;
  for (const Entry& e : entries) {
    if (!e.kept.empty()) std::remove(join_path(folder, e.kept).c_str());
  }
  return std::remove(join_path(folder, record).c_str()) == 0;
}

}  // namespace

bool all_digits(std::string_view s) {
  if (s.empty() || s.size() > 10) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

unsigned long digits_value(std::string_view s) {
  unsigned long v = 0;
  for (char c : s) v = v * 10 + static_cast<unsigned long>(c - '0');
  return v;
}

std::vector<LeftFile> settle_abandoned_commits(const std::string& folder, const std::vector<std::string>& names,
                                               std::vector<std::string>& kept_for_record,
                                               std::vector<unsigned long>& owners_kept) {
  std::vector<LeftFile> left;
  for (const std::string& name : names) {
    bool undo = false;
    unsigned long owner = 0;
    if (!record_name(name, undo, owner) || owner == process_id() || process_running(owner)) continue;
    std::string text;
    std::vector<Entry> entries;
    if (!read_small_file(join_path(folder, name), text) || !parse_record(text, name, owner, entries)) {
      // Not the tool's record: neither it nor its process's files are touched.
      left.push_back({name, true});
      owners_kept.push_back(owner);
      continue;
    }
    if (settle(folder, name, undo, entries)) continue;
    left.push_back({name, false});
    // What an unsettled record names stays for the next attempt.
    for (const Entry& e : entries) {
      kept_for_record.push_back(e.temporary);
      if (!e.kept.empty()) kept_for_record.push_back(e.kept);
    }
  }
  return left;
}

}  // namespace platform::internal
