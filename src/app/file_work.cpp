/*
 * Computes one spectrum file from input to pending output. `compute_file` drives the rest: it
 * refuses a result that would replace the input, loads the input either with the SPC reader or
 * through `read_other_format`, puts it in ascending order, reduces it in the workspace and writes
 * the result and exports as pending files. The steps share the workspace in `storage`, so each
 * relies on the one before having filled it. What outlives the call goes into `out`, with failures
 * kept there as stored exceptions.
 */
#include "app/file_work.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "core/errors.h"
#include "core/file_errors.h"
#include "core/text_field.h"
#include "readers/file_spectrum.h"
#include "readers/input_file.h"
#include "reduce/ascend.h"
#include "reduce/usable_resolution.h"

namespace app {

namespace {

// A path made absolute and plain, with the links it passes through
// followed as far as they lead: for comparing names of files that do not
// exist (yet).
std::string resolved_path(const std::string& name) {
  namespace fs = std::filesystem;
  try {
    fs::path p = fs::absolute(fs::path(platform::native_path(name))).lexically_normal();
    // The bound ends the walk on links that form a cycle.
    for (int links = 0; links < 40; ++links) {
      // `weakly_canonical` leaves a link whose target does not exist as it stands, so the last
      // component is kept apart and followed by hand below.
      p = fs::weakly_canonical(p.parent_path()) / p.filename();
      std::error_code error;
      if (!fs::is_symlink(fs::symlink_status(p, error))) break;
      const fs::path target = fs::read_symlink(p, error);
      if (error) break;
      // A relative target counts from the link's own folder: `/d/r.spc` pointing to `../e/s.spc`
      // becomes `/e/s.spc`.
      p = (target.is_absolute() ? target : p.parent_path() / target).lexically_normal();
    }
    return p.string();
  } catch (...) {
    // Where resolving fails, the name is compared as it was given.
    return name;
  }
}

}  // namespace

namespace {

// The reduced spectrum in the workspace as the writer takes it.
core::Spectrum result_spectrum(WorkerStorage& storage, const reduce::Reduced& reduced) {
  const core::Spectrum& input = storage.workspace.input();
  core::Spectrum result;
  result.x = storage.workspace.xout();
  result.y = storage.workspace.yout();
  result.npts = reduced.count;
  result.comment = input.comment;
  result.spare1 = input.spare1;
  result.xtype = core::xtype_wavenumber;
  result.ytype = core::ytype_absorbance;
  return result;
}

platform::OpenStatus open_status(core::FileError::Cause cause) {
  switch (cause) {
    case core::FileError::Cause::not_found: return platform::OpenStatus::not_found;
    case core::FileError::Cause::too_many_open: return platform::OpenStatus::too_many_open;
    default: break;
  }
  return platform::OpenStatus::access_denied;
}

// The input storage an SPC file needs in a growing worker's storage: the
// points the file can hold (every stored ordinate takes at least two
// bytes), at most the storage's capacity.
std::size_t spc_storage(const FileTask& task, const std::string& opened, const WorkerStorage& storage) {
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(
      platform::native_path(platform::join_path(task.directory, opened)), error);
  const auto limit = static_cast<std::uintmax_t>(storage.workspace.limit());
  // With the size unknown, room is made for the default capacity at most, and the read that
  // follows meets the file itself.
  if (error) return static_cast<std::size_t>(std::min<std::uintmax_t>(limit, core::max_points));
  // A file of 1000 bytes asks for 501 points, or for 400 when that is the limit.
  return static_cast<std::size_t>(std::min(bytes / 2 + 1, limit));
}

// Reads a JCAMP-DX or text file into the workspace's input as absorbance
// with an even spacing, as the SPC reader leaves an SPC file.
void read_other_format(const FileTask& task, const std::string& opened, WorkerStorage& storage) {
  readers::FileSpectrum f;
  try {
    f = readers::read_file(task.directory, opened);
  } catch (const core::FileError& e) {
    // Reported under the name the parameter file gives, as for SPC files.
    if (e.operation() == core::FileError::Operation::open) {
      throw core::open_error(open_status(e.cause()), opened);
    }
    throw core::FileError(opened, core::FileError::Operation::read, e.number());
  }
  const std::size_t n = f.x.size();
  const std::int32_t capacity = storage.workspace.limit();
  if (n > static_cast<std::size_t>(capacity)) {
    // The count is capped so that it fits the error's 32-bit field.
    const std::int32_t required =
        static_cast<std::int32_t>(std::min<std::size_t>(n, static_cast<std::size_t>(INT32_MAX)));
    throw core::CapacityError(core::CapacityError::Stage::read, required, capacity);
  }
  // The reduction lays the points on an even grid: every point must lie
  // within a tenth of the spacing from its place on it.
  const double spacing = (f.x[n - 1] - f.x[0]) / static_cast<double>(n - 1);
  // The two end points define the grid and need no check. For 400, 402, 404.3, 406 the spacing is
  // 2, so the third point should be 404; it is off by 0.3, more than the allowed 0.2, and is
  // reported as point 3.
  for (std::size_t i = 1; i + 1 < n; ++i) {
    // Written as a negated `<=` so that a NaN, for which every comparison is false, is refused
    // too.
    if (!(std::fabs(f.x[i] - (f.x[0] + static_cast<double>(i) * spacing)) <=
          0.1 * std::fabs(spacing))) {
      throw core::FormatError(
          opened,
          "the wavenumbers are not evenly spaced (point " + std::to_string(i + 1) +
              "); the reduction takes evenly spaced points in ascending or descending order");
    }
  }
  // Must come before the copies: they write `n` elements into `input.x` and `input.y` without
  // growing them.
  storage.workspace.make_room_for_input(n);
  core::Spectrum& input = storage.workspace.input();
  std::copy(f.x.begin(), f.x.end(), input.x.begin());
  for (std::size_t i = 0; i < n; ++i) input.y[i] = readers::absorbance_of(f.ordinate, f.y[i]);
  input.npts = static_cast<std::int32_t>(n);
  input.spacing = spacing;
  input.comment = {};
  // The comment was reset just before, so a short title leaves nothing of an earlier file's; a
  // long one is cut to the field.
  std::memcpy(input.comment.data(), f.title.data(), std::min(f.title.size(), input.comment.size()));
  input.spare1 = input.spare2 = 0.0;
  input.xtype = core::xtype_wavenumber;
  input.ytype = core::ytype_absorbance;
}

}  // namespace

// Identities decide only when both names have one. Otherwise, as for a result not written yet, the
// resolved paths are compared.
bool same_file(const std::string& directory, std::string_view a, std::string_view b) {
  const std::string path_a = platform::join_path(directory, a);
  const std::string path_b = platform::join_path(directory, b);
  const std::optional<platform::FileId> id_a = platform::file_id(path_a);
  if (id_a) {
    if (const std::optional<platform::FileId> id_b = platform::file_id(path_b)) return *id_a == *id_b;
  }
  return resolved_path(path_a) == resolved_path(path_b);
}

// The point counts and ranges are not reset: the `input_` values belong to the current file only
// once `read_done` is true, the `output_` values only after a successful reduction.
void FileOutcome::reset() {
  events.clear();
  read_done = false;
  failure = nullptr;
  failed_writing = false;
  output.discard();
  exports.clear();
}

namespace {

// Refuses the file when one of the files its commit writes is the input.
void refuse_own_result(const FileTask& task, const FileRequest& file) {
  const std::string output(core::trim_blanks(core::view(file.output)));
  for (const std::string& written : result_files(task.exports, output)) {
    if (same_file(task.directory, file.opened, written)) {
      throw core::ArgumentError("File " + std::string(core::trim_blanks(file.opened)) +
                                " would be replaced by its own result " + written + ": nothing written");
    }
  }
}

}  // namespace

void compute_file(const FileTask& task, const FileRequest& file, WorkerStorage& storage,
                  FileOutcome& out) {
  const RunParameters& p = task.params;
  out.reset();
  // Turns true just before the first output is written, so `failed_writing` tells output failures
  // from those of reading and reducing.
  bool writing = false;
  try {
    // Has to precede the reading and writing, since committing such a result would destroy the
    // input.
    refuse_own_result(task, file);
    core::Spectrum& input = storage.workspace.input();
    if (readers::format_of_name(file.opened) == readers::Format::spc) {
      if (storage.workspace.grows()) {
        storage.workspace.make_room_for_input(spc_storage(task, file.opened, storage));
      }
      spc::read_spc(task.directory, file.opened, spc::ReadLimits{}, storage.workspace.limit(), storage.block,
                    input);
      spc::require_absorbance(input, file.opened);
    } else {
      read_other_format(task, file.opened, storage);
    }
    // From here on `x[0]` is the lowest wavenumber and the last point the highest, which the
    // window taken from the input below relies on.
    reduce::ascend(input);
    out.read_done = true;
    out.input_points = input.npts;
    out.input_first = input.x[0];
    out.input_last = input.x[static_cast<std::size_t>(input.npts - 1)];
    // A copy, because the window may be changed for this file while the run's parameters serve the
    // others.
    reduce::Settings settings = p.settings;
    if (task.window_from_input) {
      settings.window_low = out.input_first;
      settings.window_high = out.input_last;
    }
    if (task.refuse_unusable_resolution) {
      reduce::require_usable_resolution(settings, input.spacing, storage.workspace.limit());
    }
    const reduce::Reduced r =
        reduce::reduce_spectrum(settings, input, storage.workspace, out.events, file.name);
    out.output_points = r.count;
    out.output_first = r.x[0];
    out.output_last = r.x[static_cast<std::size_t>(r.count - 1)];
    const std::string_view output_name = core::view(file.output);
    writing = true;
    spc::write_pending(task.directory, output_name, result_spectrum(storage, r), settings.resolution,
                       platform::local_time(), storage.write_block, out.output);
    if (task.exports.any()) {
      prepare_exports(task.exports, task.directory, core::trim_blanks(output_name),
                      ExportSource{input, r, settings, file.name}, out.exports);
    }
  } catch (const core::Error&) {
    out.failure = std::current_exception();
    out.failed_writing = writing;
  } catch (const std::bad_alloc&) {
    out.failure = std::current_exception();
    out.failed_writing = writing;
  }
  // A failure in the exports also drops a result already written, so a commit never finds part of
  // a set. The recorded events and `read_done` stay, so what happened before the failure can still
  // be reported.
  if (out.failure) {
    out.output.discard();
    out.exports.clear();
  }
}

}  // namespace app
