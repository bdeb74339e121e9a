// What the platform library's files share among themselves.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform::internal {

// The open status for the system's error number.
OpenStatus open_status(int error);

unsigned long process_id();

// Temporary files of this process are made, put in place and removed under
// this lock, and listed while they exist, so that an interrupt can remove
// them all (see remove_temporaries_on_interrupt).
std::unique_lock<std::mutex> lock_temporaries();
void add_temporary(const std::string& path);   // under the lock
void drop_temporary(const std::string& path);  // under the lock

// Whether the process `id` may still be running (when unsure: yes).
bool process_running(unsigned long id);

// `to` replaced by `from` in one step (on Windows written through to disk).
bool move_over(const std::string& from, const std::string& to);

// Whether a directory entry of that name exists (a link counts, whatever
// it points to).
bool exists_as_entry(const std::string& path);

// The name of a temporary file of process `owner` for `target`, attempt
// `attempt`: TARGET.tmpPID-N.ftsdegrade, the tool's name its mark.
std::string temporary_name(const std::string& target, unsigned long owner, int attempt);
// For a name of that pattern: the process id (else 0), and the target's
// name in `target`.
unsigned long temporary_owner(std::string_view name, std::string_view* target = nullptr);

// Makes sure that what was written to the open file `fd` and the entries
// of `folder` (empty: the current one) are on the disk (on Windows the
// folder's moves are written through already).
bool sync_file(int fd);
bool sync_folder(const std::string& folder);

// A name part of 1 to 10 decimal digits, and its value.
bool all_digits(std::string_view s);
unsigned long digits_value(std::string_view s);

// The record that decides the commit of a set of files (see
// commit_record.cpp for the rule it keeps). Under the temporaries' lock.
class CommitRecord {
 public:
  // Writes the record of the set: each file's temporary, target and kept
  // older file (empty: none), all in one folder; a set spread over several
  // folders gets none.
  IoStatus write(const std::vector<std::string>& temporaries, const std::vector<std::string>& targets,
                 const std::vector<std::string>& kept);
  // The set is being put back: the record says so from here on.
  void turn_to_undo();
  void remove();

 private:
  static std::string path_for(const std::string& first_target, std::string_view mark, int attempt);
  IoStatus write_whole(const std::string& path, const std::string& text);
  std::string path_;
  std::string undo_path_;
};

// Completes or undoes the set of each record among `names` (the entries of
// `folder`) that an ended process left. Returns the records it could not
// settle (the files such a record names are added to `kept_for_record`)
// and those that fail their check (every temporary file of their process
// is added to `owners_kept`), for the removal of temporary files to leave.
std::vector<LeftFile> settle_abandoned_commits(const std::string& folder, const std::vector<std::string>& names,
                                               std::vector<std::string>& kept_for_record,
                                               std::vector<unsigned long>& owners_kept);

#ifdef FTSD_WRITE_FAULTS
// The pause before each move of a set into place that the test build's
// FTSD_PAUSE_RENAMES asks for (milliseconds), so that a test can stop the
// process between two moves.
void pause_before_move();
#endif

#ifdef FTSD_WRITE_FAULTS
// The status every write to `target` gets from the fault injection of the
// test build (FTSD_FAIL_WRITES); ok when none is asked for.
IoStatus injected_write_fault(const std::string& target);
#endif

}  // namespace platform::internal
