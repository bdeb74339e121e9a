#include "app/files/file_work.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "app/files/spectrum_file.h"
#include "core/errors.h"
#include "core/file_errors.h"
#include "core/text_field.h"
#include "readers/file_spectrum.h"
#include "readers/file_formats.h"
#include "readers/number_text.h"
#include "reduce/ascend.h"
#include "reduce/usable_resolution.h"
#include "reduce/usable_input.h"

namespace app {

namespace {

// A path made absolute and plain, with the links it passes through
// followed as far as they lead: for comparing names of files that do not
// exist (yet).
std::string resolved_path(const std::string& name) {
  namespace fs = std::filesystem;
  try {
    fs::path p = fs::absolute(fs::path(platform::native_path(name))).lexically_normal();
    for (int links = 0; links < 40; ++links) {
      p = fs::weakly_canonical(p.parent_path()) / p.filename();
      std::error_code error;
      if (!fs::is_symlink(fs::symlink_status(p, error))) break;
      const fs::path target = fs::read_symlink(p, error);
      if (error) break;
      p = (target.is_absolute() ? target : p.parent_path() / target).lexically_normal();
    }
    return p.string();
  } catch (...) {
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
  if (error) return static_cast<std::size_t>(std::min<std::uintmax_t>(limit, core::max_points));
  return static_cast<std::size_t>(std::min(bytes / 2 + 1, limit));
}

// Reads the file with the one reader into the workspace's input, keeping
// its warnings. Failures to open or read are reported under the name the
// parameter file gives, as for SPC files.
void read_any_format(const FileTask& task, const std::string& opened, WorkerStorage& storage,
                     FileOutcome& out) {
  readers::FileSpectrum f;
  try {
    f = readers::read_spectrum(task.directory, opened, task.choice);
  } catch (const core::FileError& e) {
    if (e.operation() == core::FileError::Operation::open) {
      throw core::open_error(open_status(e.cause()), opened);
    }
    throw core::FileError(opened, core::FileError::Operation::read, e.number());
  }
  load_input(f, reduction_spacing(f, opened), storage.workspace);
  out.warnings = std::move(f.warnings);
  out.ordinate_units = std::move(f.ordinate_units);
}

}  // namespace

FileKey file_key(const std::string& directory, std::string_view name) {
  const std::string path = platform::join_path(directory, name);
  FileKey key{platform::file_id(path), {}};
  if (!key.id) key.path = resolved_path(path);
  return key;
}

bool same_file(const std::string& directory, std::string_view input, FileKey& input_key, const FileKey& key) {
  if (input_key.id && key.id) return *input_key.id == *key.id;
  if (key.id) return false;  // the input is not there, the other file is
  if (input_key.path.empty()) input_key.path = resolved_path(platform::join_path(directory, input));
  return input_key.path == key.path;
}

bool same_file(const std::string& directory, std::string_view a, std::string_view b) {
  const std::string path_a = platform::join_path(directory, a);
  const std::string path_b = platform::join_path(directory, b);
  const std::optional<platform::FileId> id_a = platform::file_id(path_a);
  if (id_a) {
    if (const std::optional<platform::FileId> id_b = platform::file_id(path_b)) return *id_a == *id_b;
  }
  return resolved_path(path_a) == resolved_path(path_b);
}

void FileOutcome::reset() {
  events.clear();
  read_done = false;
  failure = nullptr;
  failed_writing = false;
  output.discard();
  exports.clear();
  warnings.clear();
  ordinate_units.clear();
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

// Reads the file into the workspace's input, ascending. The
// parameter-file run reads SPC files as it always has; the other formats,
// and SPC files for the verbs, go through the one reader.
void read_input(const FileTask& task, const FileRequest& file, WorkerStorage& storage, FileOutcome& out) {
  core::Spectrum& input = storage.workspace.input();
  if (!task.every_format_checked && readers::format_of_name(file.opened).format == readers::Format::spc) {
    if (storage.workspace.grows()) {
      storage.workspace.make_room_for_input(spc_storage(task, file.opened, storage));
    }
    input.holds_transmittance = false;
    spc::read_spc(task.directory, file.opened, spc::ReadLimits{}, storage.workspace.limit(), storage.block,
                  input);
    spc::require_absorbance(input, file.opened);
  } else {
    read_any_format(task, file.opened, storage, out);
  }
  reduce::ascend(input);
}

}  // namespace

void compute_file(const FileTask& task, const FileRequest& file, WorkerStorage& storage,
                  FileOutcome& out) {
  out.reset();
  bool writing = false;
  try {
    refuse_own_result(task, file);
    read_input(task, file, storage, out);
    core::Spectrum& input = storage.workspace.input();
    out.read_done = true;
    out.input_points = input.npts;
    out.input_first = input.x[0];
    out.input_last = input.x[static_cast<std::size_t>(input.npts - 1)];
    reduce::Settings settings = task.settings;
    if (task.window_from_input) {
      settings.window_low = out.input_first;
      settings.window_high = out.input_last;
    }
    if (task.refuse_unusable_resolution) {
      reduce::require_enough_points(input);
      reduce::require_usable_resolution(settings, input.spacing, storage.workspace.limit());
      reduce::require_usable_scale(settings, input);
    }
    if (task.every_format_checked) {
      for (std::string& w : settings_warnings(settings, input, !task.window_from_input)) {
        out.warnings.push_back(std::move(w));
      }
    }
    const reduce::Reduced r =
        reduce::reduce_spectrum(settings, input, storage.workspace, out.events, file.name);
    if (r.clamped.count > 0) out.warnings.push_back(clamped_warning(r.clamped));
    if (r.floored.count > 0) out.warnings.push_back(floor_warning(r.floored, settings.min_transmittance));
    out.output_points = r.count;
    out.output_first = r.x[0];
    out.output_last = r.x[static_cast<std::size_t>(r.count - 1)];
    const std::string_view output_name = core::view(file.output);
    writing = true;
    spc::write_pending(task.directory, output_name, result_spectrum(storage, r), settings.resolution,
                       platform::local_time(), storage.write_block, out.output);
    if (task.exports.any()) {
      prepare_exports(task.exports, task.directory, core::trim_blanks(output_name),
                      ExportSource{input, r, settings, file.name, out.ordinate_units}, out.exports);
    }
  } catch (const core::Error&) {
    out.failure = std::current_exception();
    out.failed_writing = writing;
  } catch (const std::bad_alloc&) {
    out.failure = std::current_exception();
    out.failed_writing = writing;
  }
  if (out.failure) {
    out.output.discard();
    out.exports.clear();
  }
}

}  // namespace app
