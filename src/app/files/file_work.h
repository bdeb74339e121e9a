// The part of one file's processing that needs no console: read, check,
// ascend, reduce and write the result (and its exports) to temporary files.
// It runs on a worker's storage, on a worker thread or inline; what the
// commit needs is kept apart from that storage, so the worker can go on to
// the next file while this one waits its turn.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/files/output_field.h"
#include "app/files/recorded_events.h"
#include "app/files/result_exports.h"
#include "core/text_field.h"
#include "reduce/reduce.h"
#include "reduce/settings.h"
#include "reduce/workspace.h"
#include "platform/platform.h"
#include "readers/file_formats.h"
#include "spc/spc_reader.h"
#include "spc/spc_writer.h"

namespace app {

// The working storage of one worker: made once for the run's default
// capacity (nothing allocated per file), or growing with the files up to a
// capacity raised by --max-points.
struct WorkerStorage {
  explicit WorkerStorage(std::int32_t points)
      : workspace(points == core::max_points ? reduce::Workspace(points)
                                             : reduce::Workspace(reduce::Workspace::GrowTo{points})) {}
  WorkerStorage(transform::FftTwiddles& shared, std::int32_t points)
      : workspace(points == core::max_points ? reduce::Workspace(shared, points)
                                             : reduce::Workspace(reduce::Workspace::GrowTo{points})) {}
  reduce::Workspace workspace;
  // Left unfilled: the reader and the writer write what they use first.
  std::array<unsigned char, spc::read_block_size> block;
  std::array<unsigned char, spc::write_block_size> write_block;
};

// What the commit of one file prints and puts in place.
struct FileOutcome {
  bool read_done = false;  // the input was read: its report block is due
  std::int32_t input_points = 0;
  double input_first = 0.0;  // first and last input wavenumbers
  double input_last = 0.0;
  RecordedEvents events;
  std::exception_ptr failure;  // a core::Error or std::bad_alloc
  bool failed_writing = false;  // the failure arose writing the outputs
  platform::OutFile output;     // the result, complete in its temporary file
  std::int32_t output_points = 0;
  double output_first = 0.0;
  double output_last = 0.0;
  PreparedExports exports;
  // What the reader and the reduction found questionable, one sentence
  // each, in the order found.
  std::vector<std::string> warnings;
  // The input's ordinate units when not absorbance (an absorption
  // coefficient's, as its file states them); empty: absorbance.
  std::string ordinate_units;
  // Back to no outcome: nothing read, no failure, no file pending.
  void reset();
};

// What every file of a run shares.
struct FileTask {
  const reduce::Settings& settings;  // the parameter file's or the command line's
  const std::string& directory;      // names are relative to it; empty: the current folder
  ExportChoice exports;
  std::int32_t max_points;  // points a spectrum and its transforms may hold
  // Each file's output window is its input's own range instead of the
  // settings' window.
  bool window_from_input = false;
  // The verbs: SPC files too through the one reader (readers::read_spectrum), with
  // its unit checks; warnings about the resolution and the window. The
  // parameter-file run reads SPC files as it always has.
  bool every_format_checked = false;
  // A resolution that cannot reduce the file is refused as the caller's
  // mistake before the transforms are sized (the verbs; the parameter
  // file's run reports what the sizing meets).
  bool refuse_unusable_resolution = false;
  // Which spectrum of a file of several is read (the verbs' --block).
  readers::ReadChoice choice{};
};

// One file to compute: the name it is opened under, its field in the
// parameter file (as reported), and its output name.
struct FileRequest {
  std::string opened;
  std::string_view name;
  OutputName output{};
};

// Reads the file with the reader its name calls for (SPC, JCAMP-DX or
// text), reduces it on `storage` and writes the result and its
// exports to their temporary files; the outcome, every failure included,
// goes to `out`. A file that its own outputs would replace is refused
// before anything is read or written.
void compute_file(const FileTask& task, const FileRequest& file, WorkerStorage& storage,
                  FileOutcome& out);

// What tells a name's file apart, taken at one moment: the file's identity
// where it exists, else the name's path made absolute with the links along
// it followed.
struct FileKey {
  std::optional<platform::FileId> id;
  std::string path;  // only without an identity
};
FileKey file_key(const std::string& directory, std::string_view name);

// Whether the name `input`, in `directory`, is the file that `key` was
// taken of, both as they are now: the same identity where both exist,
// else the same path. `input_key` is `input`'s key, its path filled in
// only when a comparison needs it.
bool same_file(const std::string& directory, std::string_view input, FileKey& input_key, const FileKey& key);

// Whether the names `a` and `b`, in `directory`, are one file now.
bool same_file(const std::string& directory, std::string_view a, std::string_view b);

}  // namespace app
