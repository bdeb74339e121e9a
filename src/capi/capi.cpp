// The C interface over the engine: argument checks, the context's storage,
// and every exception turned into a status and a text at the boundary.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <exception>
#include <filesystem>
#include <system_error>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/run_driver.h"
#include "app/spectrum_file.h"
#include "console/console_io.h"
#include "core/capacity.h"
#include "core/errors.h"
#include "core/resolution_range.h"
#include "reduce/usable_resolution.h"
#include "core/file_errors.h"
#include "core/events.h"
#include "core/fixed_format.h"
#include "core/spectrum.h"
#include "core/text_field.h"
#include "exports/csv_text.h"
#include "exports/jcamp_text.h"
#include "exports/result_info.h"
#include "fit/fine_reduction.h"
#include "fit/job_shift.h"
#include "fit/match.h"
#include "fit/quantify.h"
#include "ftsdegrade.h"
#include "ftsdegrade_version.h"
#include "reduce/ascend.h"
#include "reduce/reduce.h"
#include "reduce/workspace.h"
#include "readers/file_spectrum.h"
#include "readers/input_file.h"
#include "readers/ordinate_units.h"
#include "spc/byte_source.h"
#include "spc/spc_reader.h"
#include "spc/spc_writer.h"
#include "transform/apodization.h"
#include "transform/line_shape.h"

// A build with a smaller engine (the fuzz targets) refuses more points than
// the header says; the library itself is always built with the full engine.
// The header's version is the project's (from CMake's project() call).
static_assert(FTSD_VERSION_MAJOR == FTSDEGRADE_VERSION_MAJOR &&
                  FTSD_VERSION_MINOR == FTSDEGRADE_VERSION_MINOR &&
                  FTSD_VERSION_PATCH == FTSDEGRADE_VERSION_PATCH,
              "include/ftsdegrade.h names the version of project() in CMakeLists.txt");

#ifndef FTSD_ENGINE_MAX_POINTS
static_assert(FTSD_MAX_POINTS == core::max_points, "the header's capacity is the engine's");
#endif

// Owns the storage behind the pointers that result structs carry: they are raw data() and c_str()
// pointers into these members, not copies. They end when a later call refills the same member or
// when the context is freed. Calls that use different members leave each other's results alone, so
// the arrays of a match survive a quantification. Nothing here is locked, so two threads must not
// use one context at the same time.
struct ftsd_context {
  ftsd_status status = FTSD_OK;
  std::string error;
  int number = 0;
  // Set for file, format and range errors and empty after other failures; guarded clears it at the
  // start of each call.
  std::string error_file;  // the file a failure names
  // What the two values mean depends on the status: the line for a format error, required and
  // available for a capacity error, value and limit for a range error. Otherwise both are 0.
  double error_values[2] = {0.0, 0.0};

  // Reading.
  std::vector<double> read_x;
  std::vector<double> read_y;
  // Made at the first SPC read and kept for later ones, so contexts that never read SPC data do
  // not pay for it.
  std::unique_ptr<std::array<unsigned char, spc::read_block_size>> block;
  // Reading any format.
  readers::FileSpectrum file;
  // Parallel to file.y, with NaN where a transmittance has no absorbance.
  std::vector<double> file_absorbance;
  // The warnings of the last read or reduction.
  std::vector<std::string> warnings;
  // Reduction.
  std::unique_ptr<reduce::Workspace> workspace;
  // Writing.
  std::vector<double> write_x;
  std::vector<double> write_y;
  std::vector<unsigned char> bytes;
  // Line shape.
  transform::LineShape line_shape;
  // Matching.
  std::unique_ptr<fit::FineReduction> fine;
  std::vector<ftsd_match_window> match_windows;
  // The `failure` pointers of match_windows point into these strings, so the two vectors must be
  // refilled together.
  std::vector<std::string> match_failures;  // the windows' failure texts
  // The last quantification's arrays.
  std::vector<double> quantify_amounts, quantify_errors, quantify_x, quantify_measured,
      quantify_fitted, quantify_residual, quantify_shares;
  // Jobs.
  std::string job_out;
  std::string job_err;
};

namespace {

// A caller's buffer too small for the bytes asked for.
struct BufferTooSmall {};

// Literal messages pick this overload, so a check that passes builds no std::string. The
// ArgumentError it throws reaches the caller as FTSD_ARGUMENT through guarded.
void require(bool condition, const char* text) {
  if (!condition) throw core::ArgumentError(text);
}

// Here the message is already built when the call is made, even if the condition holds, so this
// overload suits checks made once per call rather than once per point.
void require(bool condition, const std::string& text) {
  if (!condition) throw core::ArgumentError(text);
}

std::string number_text(double v) {
  // %g writes six significant digits, so the longest results, such as -1.79769e+308, take 13
  // characters and fit with room to spare.
  char text[40];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// A resolution the tool takes, in the words the command line uses.
void require_resolution(double r) {
  require(core::resolution_in_range(r),
          "resolution must lie in " + core::resolution_range_text() + ", not " + number_text(r));
}

void set_error(ftsd_context* ctx, ftsd_status status, const std::string& text, int number) {
  // Status and number are stored before the text because copying the text may itself run out of
  // memory. In that case the handler only clears the string, which cannot throw, and the caller
  // still gets the status.
  ctx->status = status;
  ctx->number = number;
  try {
    ctx->error = text;
  } catch (...) {
    ctx->error.clear();  // the status still tells what happened
  }
}

// What a failure carries, as ftsd_error_file and ftsd_error_value give it.
struct Details {
  int number = 0;
  std::string file;
  double values[2] = {0.0, 0.0};
};

// The status of a failure, and its details.
ftsd_status status_of(const core::Error& error, Details& d) {
  // Each branch fills just the details its class carries; the others keep the zeros and the empty
  // text of Details. A class derived from core::Error without a branch here is reported as
  // FTSD_INTERNAL, so a new kind of failure needs its own cast and status. The copies of file
  // names may throw, which guarded allows for.
  if (const auto* e = dynamic_cast<const core::FileError*>(&error)) {
    d.number = e->number();
    d.file = e->file();
    return FTSD_IO;
  }
  if (const auto* e = dynamic_cast<const core::MathError*>(&error)) {
    d.number = e->number();
    return FTSD_MATH;
  }
  if (const auto* e = dynamic_cast<const core::FormatError*>(&error)) {
    d.file = e->file();
    d.values[0] = static_cast<double>(e->line());
    return FTSD_FORMAT;
  }
  if (const auto* e = dynamic_cast<const core::CapacityError*>(&error)) {
    d.values[0] = static_cast<double>(e->required());
    d.values[1] = static_cast<double>(e->available());
    return FTSD_CAPACITY;
  }
  if (const auto* e = dynamic_cast<const core::RangeError*>(&error)) {
    d.file = e->file();
    d.values[0] = e->value();
    d.values[1] = e->limit();
    return FTSD_RANGE;
  }
  if (dynamic_cast<const core::ArgumentError*>(&error) != nullptr) return FTSD_ARGUMENT;
  return FTSD_INTERNAL;
}

// Runs `body` with every failure caught and recorded in ctx.
template <class Body>
ftsd_status guarded(ftsd_context* ctx, Body&& body) {
  // Without a context there is nowhere to record a failure, so the status is returned at once and
  // the body never runs.
  if (ctx == nullptr) return FTSD_ARGUMENT;
  // The record of the previous call is wiped first, so the status, text, file and values always
  // describe the latest guarded call. It also ends the life of pointers got earlier from
  // ftsd_error_text and ftsd_error_file.
  ctx->status = FTSD_OK;
  ctx->number = 0;
  ctx->error.clear();
  ctx->error_file.clear();
  ctx->error_values[0] = ctx->error_values[1] = 0.0;
  try {
    body();
    return FTSD_OK;
  } catch (const BufferTooSmall&) {
    // BufferTooSmall has no base class, so it needs a handler of its own; without it the catch-all
    // would report FTSD_INTERNAL.
    set_error(ctx, FTSD_BUFFER, "buffer too small", 0);
  } catch (const core::Error& e) {
    Details d;
    ftsd_status status = FTSD_INTERNAL;
    // An exception thrown inside a handler is not caught by the handlers beside it. This inner try
    // keeps a failed copy of a file name from leaving through the C interface.
    try {
      status = status_of(e, d);
      ctx->error_file = d.file;
    } catch (...) {
      ctx->error_file.clear();  // the status still tells what happened
    }
    ctx->error_values[0] = d.values[0];
    ctx->error_values[1] = d.values[1];
    set_error(ctx, status, e.what(), d.number);
  } catch (const std::bad_alloc&) {
    set_error(ctx, FTSD_MEMORY, "Not enough memory", 0);
  } catch (const std::exception& e) {
    set_error(ctx, FTSD_INTERNAL, e.what(), 0);
  } catch (...) {
    set_error(ctx, FTSD_INTERNAL, "Unexpected failure", 0);
  }
  // Reached only after a handler ran, and each handler has stored its status through set_error.
  return ctx->status;
}

bool is_finite(double v) { return std::isfinite(v); }

// The reduction of a caller's arrays: a point off the transform grid means
// the wavenumbers are not equally spaced, which is the caller's to mend.
reduce::Reduced reduce_evenly_spaced(const reduce::Settings& p, core::Spectrum& input,
                                     reduce::Workspace& ws, core::Events& events) {
  // The resolution is checked against the spacing and the workspace's limit before the reduction
  // starts, so an unusable one is refused with the input still untouched.
  reduce::require_usable_resolution(p, input.spacing, ws.limit());
  try {
    return reduce::reduce_spectrum(p, input, ws, events, "spectrum");
  } catch (const core::RangeError& e) {
    // Only the grid failure is reworded; other range errors go on unchanged, since a bare `throw`
    // keeps their type, file and values. The reworded one is an ArgumentError, so the caller sees
    // FTSD_ARGUMENT instead of FTSD_RANGE, and the wavenumber appears in the text only.
    if (e.what_failed() != core::RangeError::What::grid) throw;
    throw core::ArgumentError(
        "x is not equally spaced: no point within a tenth of a step of " +
        std::string(core::trim_blanks(core::fixed_field(e.limit(), 16, 4))) + " cm-1");
  }
}

bool all_finite(const double* v, std::int32_t n) {
  // Reads v without a null check and returns true when n is 0 or less, so callers test the
  // pointers and the count first.
  for (std::int32_t i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

void fill_spectrum(const core::Spectrum& s, ftsd_spectrum* out) {
  // The pointers refer to the storage that s views, not to s itself, so s may be a local as long
  // as that storage lives in the context.
  out->x = s.x.data();
  out->y = s.y.data();
  out->n = s.npts;
  out->spacing = s.spacing;
  std::memcpy(out->comment, s.comment.data(), s.comment.size());
  // The stored comment has a fixed length and no terminator. The public array therefore has to be
  // at least one character longer than s.comment.
  out->comment[s.comment.size()] = '\0';
  out->spare1 = s.spare1;
  out->spare2 = s.spare2;
  out->xtype = s.xtype;
  out->ytype = s.ytype;
}

// The most points an SPC file of `bytes` bytes can hold (every stored
// ordinate takes at least two bytes), and never fewer than the console
// run's capacity: the library has no fixed size.
std::int32_t spc_capacity(std::uintmax_t bytes) {
  // A file of 1000 bytes gives 501 points, which the clamp raises to core::max_points if that is
  // larger. The upper bound keeps the cast to int32 from overflowing for huge files. An unknown
  // size, passed as 0, gives 1 and so ends at core::max_points.
  const std::uintmax_t points = bytes / 2 + 1;
  return static_cast<std::int32_t>(std::clamp<std::uintmax_t>(
      points, static_cast<std::uintmax_t>(core::max_points), static_cast<std::uintmax_t>(INT32_MAX)));
}

// The size of the file at `path`, 0 when it cannot be told (the read then
// reports why).
std::uintmax_t file_size(const char* path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(platform::native_path(path), error);
  return error ? 0 : size;
}

// Reads with the context's storage, made for `capacity` points.
template <class Read>
void read_into(ftsd_context* ctx, ftsd_spectrum* out, std::int32_t capacity, Read&& read) {
  if (!ctx->block) ctx->block = std::make_unique<std::array<unsigned char, spc::read_block_size>>();
  // The vectors are resized before s takes views of them, because growing them afterwards would
  // leave those views dangling. A later SPC read reuses the same vectors, which ends the arrays
  // given out by the one before.
  ctx->read_x.resize(static_cast<std::size_t>(capacity));
  ctx->read_y.resize(static_cast<std::size_t>(capacity));
  core::Spectrum s;
  s.x = ctx->read_x;
  s.y = ctx->read_y;
  // If the read throws, fill_spectrum is not reached and the caller's struct stays as the entry
  // point zeroed it.
  read(s, std::span<unsigned char, spc::read_block_size>(*ctx->block));
  fill_spectrum(s, out);
}

// The ordinate kind a units name gives, as ftsd_file_spectrum names them.
readers::Ordinate ordinate_of_name(const char* units) {
  require(units != nullptr, "units must not be null");
  for (readers::Ordinate o :
       {readers::Ordinate::absorbance, readers::Ordinate::transmittance,
        readers::Ordinate::transmittance_percent, readers::Ordinate::absorbance_coefficient}) {
    // The match is exact, so "Absorbance" with a capital is refused. Because it uses the names
    // that ftsd_read returns in y_units, that text can be passed straight back.
    if (readers::ordinate_name(o) == units) return o;
  }
  throw core::ArgumentError(
      "units must be absorbance, transmittance, transmittance-percent or absorbance-coefficient");
}

// Converts y[0..n-1] of kind `ordinate` into absorbance at out; a
// transmittance at or below zero, which has none, is refused.
void convert_to_absorbance(readers::Ordinate ordinate, const double* y, std::size_t n, double* out) {
  // Points are checked and converted one at a time, so a refusal at point i leaves out[0] to
  // out[i-1] already written. Each y[i] is read before out[i] is stored, which lets y and out be
  // the same array.
  for (std::size_t i = 0; i < n; ++i) {
    require(std::isfinite(y[i]), "ordinates must be finite");
    require(!readers::is_transmittance(ordinate) || y[i] > 0.0,
            "a transmittance at or below 0 has no absorbance (reduce it as transmittance)");
    out[i] = readers::absorbance_of(ordinate, y[i]);
  }
}

// A file's ordinates as absorbance for showing: NaN where a transmittance
// has none.
void file_absorbance(const readers::FileSpectrum& f, double* out) {
  const bool transmittance = readers::is_transmittance(f.ordinate);
  for (std::size_t i = 0; i < f.y.size(); ++i) {
    // Unlike convert_to_absorbance this does not refuse a point, so one zero in a transmittance
    // file does not stop the file from being shown. The negated comparison sends NaN ordinates the
    // same way as zero and negative ones.
    out[i] = transmittance && !(f.y[i] > 0.0) ? std::numeric_limits<double>::quiet_NaN()
                                               : readers::absorbance_of(f.ordinate, f.y[i]);
  }
}

// The sizes of the settings before the label choice and before the
// transmittance fields were added (the latter padded to its doubles).
constexpr std::size_t settings_size_without_labels = offsetof(ftsd_settings, batch_labels);
// The size field tells which layout the caller was built with, and fields beyond that layout must
// not be read. For this size `transmittance` counts as absent too. A further field added to the
// struct needs another such constant, or callers built with today's layout would be refused.
constexpr std::size_t settings_size_without_transmittance = offsetof(ftsd_settings, min_transmittance);

reduce::Settings engine_settings(const ftsd_settings* s) {
  // The size is tested before the other fields because it decides which of them exist. A struct
  // that never went through ftsd_settings_init is normally stopped here.
  require(s->size == sizeof(ftsd_settings) || s->size == settings_size_without_labels ||
              s->size == settings_size_without_transmittance,
          "settings not filled by ftsd_settings_init");
  const bool has_labels = s->size != settings_size_without_labels;
  require(!has_labels || s->batch_labels == 0 || s->batch_labels == 1,
          "batch_labels must be 0 or 1");
  require_resolution(s->resolution);
  require(s->adjust_resolution == 0 || s->adjust_resolution == 1,
          "adjust_resolution must be 0 or 1");
  require(is_finite(s->shift), "shift must be finite");
  require(is_finite(s->window_low) && is_finite(s->window_high), "window limits must be finite");
  // Equal limits are refused as well. ftsd_settings_init leaves both at 0, so a caller has to set
  // a window before any call that comes through here, including ftsd_reduce_at, which does not
  // pass the window on.
  require(s->window_low < s->window_high, "window must rise from its low to its high end, not " +
                                              number_text(s->window_low) + " to " + number_text(s->window_high));
  require(s->scale == 0 || s->scale == 1, "scale must be 0 or 1");
  require(is_finite(s->scale_factor1) && is_finite(s->scale_factor2), "scale factors must be finite");
  reduce::Settings p;
  p.adjust_resolution = s->adjust_resolution;
  p.resolution = s->resolution;
  p.shift = s->shift;
  // window_for gives null for an unknown code, so the table of windows decides which codes are
  // valid and no range is repeated here.
  require(transform::window_for(s->apodization) != nullptr, "apodization code outside 0..6");
  p.apodization = s->apodization;
  p.window_low = s->window_low;
  p.window_high = s->window_high;
  p.scale = s->scale;
  p.scale_factor1 = s->scale_factor1;
  p.scale_factor2 = s->scale_factor2;
  // Callers whose struct has no batch_labels get values_own, the same as a 0 in that field.
  p.labels = has_labels && s->batch_labels == 1 ? reduce::Labels::batch
                                                : reduce::Labels::values_own;
  // With a shorter struct p.min_transmittance keeps the default of reduce::Settings. An explicit 0
  // is accepted and passed on, while 1 is refused.
  if (s->size == sizeof(ftsd_settings)) {
    require(s->transmittance == 0 || s->transmittance == 1, "transmittance must be 0 or 1");
    require(s->min_transmittance == 0.0 || (s->min_transmittance > 0.0 && s->min_transmittance < 1.0),
            "min_transmittance must be 0 or above 0 and below 1");
    p.min_transmittance = s->min_transmittance;
  }
  return p;
}

// Checks the points and options of a write and lays out the spectrum.
core::Spectrum output_spectrum(ftsd_context* ctx, const double* x, const double* y, std::int32_t n,
                               double resolution, const ftsd_write_options* options,
                               platform::LocalTime& when) {
  require(x != nullptr && y != nullptr, "x and y must not be null");
  require(n >= 1 && n <= core::max_points, "n must lie in 1..FTSD_MAX_POINTS");
  require(is_finite(resolution), "resolution must be finite");
  require(all_finite(x, n), "wavenumbers must be finite");
  // `o` refers either to the caller's options or to these defaults, so the checks below run on
  // both alike. `defaults` has to stay in scope for as long as `o` is used.
  ftsd_write_options defaults;
  ftsd_write_options_init(&defaults);
  const ftsd_write_options& o = options != nullptr ? *options : defaults;
  require(o.size == sizeof(ftsd_write_options),
          "write options not filled by ftsd_write_options_init");
  require(o.comment != nullptr || o.comment_size == 0 || o.comment_size == static_cast<size_t>(-1),
          "comment is null but comment_size is not 0");
  require(is_finite(o.spare1), "spare1 must be finite");
  require(o.xtype >= -128 && o.xtype <= 255 && o.ytype >= -128 && o.ytype <= 255,
          "type codes must fit one byte");
  // A year of 0, which ftsd_write_options_init leaves, asks for the present local time; month,
  // day, hour and minute are then neither checked nor used.
  if (o.year == 0) {
    when = platform::local_time();
  } else {
    require(o.year >= 1 && o.year <= 65535 && o.month >= 1 && o.month <= 12 && o.day >= 1 &&
                o.day <= 31 && o.hour >= 0 && o.hour <= 23 && o.minute >= 0 && o.minute <= 59,
            "date or time out of range");
    when = platform::LocalTime{o.year, o.month, o.day, o.hour, o.minute};
  }
  const std::size_t count = static_cast<std::size_t>(n);
  // A core::Spectrum views writable doubles, so the caller's const arrays are copied into the
  // context. The returned spectrum refers to these copies and holds until the next write or encode
  // on this context.
  ctx->write_x.assign(x, x + count);
  ctx->write_y.assign(y, y + count);
  core::Spectrum s;
  s.x = ctx->write_x;
  s.y = ctx->write_y;
  s.npts = n;
  if (o.comment != nullptr) {
    std::size_t size = o.comment_size;
    // A comment_size of (size_t)-1 means that the comment ends at its NUL. The scan stops at the
    // length of the comment field, so a longer text is not read past that point. Other sizes are
    // taken as given and cut to the field: a non-null comment with size 0 writes no text.
    if (size == static_cast<size_t>(-1)) {
      size = 0;
      while (size < s.comment.size() && o.comment[size] != '\0') ++size;
    }
    std::memcpy(s.comment.data(), o.comment, std::min(size, s.comment.size()));
  }
  s.spare1 = o.spare1;
  s.xtype = o.xtype;
  s.ytype = o.ytype;
  return s;
}

// Writes `text` to the file at `path`, replacing an existing one only once
// every byte is written.
void write_text_file(const char* path, const std::string& text) {
  const std::string name(path);
  platform::OutFile file;
  // create stands outside the try, so discard is called only for a file that was opened. A failing
  // commit is inside it and is discarded like a failing write before the error goes on.
  const platform::OpenStatus status = file.create(name);
  if (status != platform::OpenStatus::ok) throw core::open_error(status, name);
  try {
    core::check_written(file.write(text.data(), text.size()), name);
    core::check_written(file.commit(), name);
  } catch (...) {
    file.discard();
    throw;
  }
}

// Checks the points of a text export.
void require_points(const char* path, const double* x, const double* y, std::int32_t n,
                    std::int32_t minimum) {
  require(path != nullptr && path[0] != '\0', "path must not be null or empty");
  require(x != nullptr && y != nullptr, "x and y must not be null");
  // CSV export asks for at least 1 point and JCAMP export for 2; the two literals keep the message
  // in step with those minimums.
  require(n >= minimum, minimum == 1 ? "n must be at least 1" : "n must be at least 2");
}

}  // namespace

extern "C" {

const char* ftsd_version(void) { return FTSDEGRADE_VERSION; }

int32_t ftsd_max_points(void) { return core::max_points; }

const char* ftsd_status_name(ftsd_status status) {
  // There is no default label, so a compiler can warn when a new status lacks its case. A C caller
  // may pass a number that names no status, and that falls through to the return below.
  switch (status) {
    case FTSD_OK: return "FTSD_OK";
    case FTSD_ARGUMENT: return "FTSD_ARGUMENT";
    case FTSD_FORMAT: return "FTSD_FORMAT";
    case FTSD_IO: return "FTSD_IO";
    case FTSD_MATH: return "FTSD_MATH";
    case FTSD_MEMORY: return "FTSD_MEMORY";
    case FTSD_BUFFER: return "FTSD_BUFFER";
    case FTSD_INTERNAL: return "FTSD_INTERNAL";
    case FTSD_CAPACITY: return "FTSD_CAPACITY";
    case FTSD_RANGE: return "FTSD_RANGE";
    case FTSD_STATUS_LAST_: break;
  }
  return "FTSD_UNKNOWN";
}

ftsd_context* ftsd_context_new(void) {
  try {
    // An exception must not cross into C, and there is no context yet to record it in, so null is
    // the only sign of failure.
    return new ftsd_context();
  } catch (...) {
    return nullptr;
  }
}

// Null is allowed, as delete ignores it. Freeing the context also ends the arrays, texts and
// titles that its calls handed out.
void ftsd_context_free(ftsd_context* ctx) { delete ctx; }

ftsd_status ftsd_last_status(const ftsd_context* ctx) {
  return ctx == nullptr ? FTSD_ARGUMENT : ctx->status;
}

const char* ftsd_error_text(const ftsd_context* ctx) {
  // The text belongs to the context and changes with the next guarded call on it, successful or
  // not, so a caller who wants to keep it must copy it.
  return ctx == nullptr ? "context is null" : ctx->error.c_str();
}

int ftsd_error_number(const ftsd_context* ctx) { return ctx == nullptr ? 0 : ctx->number; }

const char* ftsd_error_file(const ftsd_context* ctx) {
  return ctx == nullptr ? "" : ctx->error_file.c_str();
}

double ftsd_error_value(const ftsd_context* ctx, int which) {
  if (ctx == nullptr || which < 0 || which > 1) return 0.0;
  return ctx->error_values[which];
}

int ftsd_apodization_code(const char* name) {
  if (name == nullptr) return -1;
  // This is the same parser that the verbs use for --apodization, so both take the same spellings.
  return transform::apodization_from_text(name);
}

const char* ftsd_apodization_name(int code) {
  // The names are literals: their data are NUL-terminated.
  const std::string_view name = transform::apodization_name(code);
  return name.empty() ? nullptr : name.data();
}

ftsd_status ftsd_read_spc_file(ftsd_context* ctx, const char* path, ftsd_spectrum* out) {
  return guarded(ctx, [&] {
    // `out` is zeroed as soon as both pointers are known to be non-null, and before the file is
    // touched. A read that fails later therefore leaves empty fields instead of pointers from an
    // earlier call.
    require(path != nullptr && out != nullptr, "path and out must not be null");
    *out = ftsd_spectrum{};
    require(path[0] != '\0', "path must not be empty");
    const std::int32_t capacity = spc_capacity(file_size(path));
    read_into(ctx, out, capacity, [&](core::Spectrum& s, std::span<unsigned char, spc::read_block_size> b) {
      // The size was asked for before the file is opened for reading, so the file may have grown
      // since. Passing the capacity that sized the storage ties the reader to that same number.
      spc::read_spc("", path, spc::ReadLimits{}, capacity, b, s);
      // The check runs inside the read step, before the result is published, so a file it refuses
      // leaves *out zeroed.
      spc::require_absorbance(s, path);
    });
  });
}

ftsd_status ftsd_read_spc_bytes(ftsd_context* ctx, const void* bytes, size_t size,
                                const char* name, ftsd_spectrum* out) {
  return guarded(ctx, [&] {
    require(out != nullptr, "out must not be null");
    *out = ftsd_spectrum{};
    // Null bytes with a size of 0 pass here, and the reader then judges the empty source like
    // other contents.
    require(bytes != nullptr || size == 0, "bytes must not be null");
    spc::MemorySource source(
        std::span<const unsigned char>(static_cast<const unsigned char*>(bytes), size));
    const std::int32_t capacity = spc_capacity(size);
    read_into(ctx, out, capacity, [&](core::Spectrum& s, std::span<unsigned char, spc::read_block_size> b) {
      const char* shown = name != nullptr ? name : "memory";
      spc::read_spc(source, shown, spc::ReadLimits{}, capacity, b, s);
      spc::require_absorbance(s, shown);
    });
  });
}

ftsd_status ftsd_read(ftsd_context* ctx, const char* path, ftsd_file_spectrum* out) {
  return guarded(ctx, [&] {
    // Warnings are dropped before the arguments are checked, so after a failed call none remain
    // from an earlier one.
    ctx->warnings.clear();
    require(path != nullptr && out != nullptr, "path and out must not be null");
    *out = ftsd_file_spectrum{};
    require(path[0] != '\0', "path must not be empty");
    readers::FileSpectrum& f = ctx->file;
    // The previous file is released before the new one is read, so the two are not held in memory
    // together. Arrays and title from an earlier ftsd_read are gone from here on, even if this
    // read fails.
    f = readers::FileSpectrum{};
    ctx->file_absorbance.clear();
    f = app::read_spectrum("", path);
    // The point count is handed out as an int32, so a larger file has to be refused before the
    // cast below.
    require(f.x.size() <= static_cast<std::size_t>(INT32_MAX), "the file holds too many points");
    ctx->file_absorbance.resize(f.y.size());
    file_absorbance(f, ctx->file_absorbance.data());
    // Copied rather than moved, because ctx->warnings is shared with ftsd_reduce, which replaces
    // it while the file's arrays stay valid.
    ctx->warnings = f.warnings;
    out->x = f.x.data();
    out->y = f.y.data();
    out->absorbance = ctx->file_absorbance.data();
    out->n = static_cast<std::int32_t>(f.x.size());
    // A spacing of 0 tells ftsd_reduce to work the step out from x, so this value can be passed on
    // as it is for either kind of file.
    out->spacing = f.format == readers::Format::spc ? f.header_spacing : 0.0;
    out->x_units = "cm-1";
    // The public struct wants C strings, so the unit and format names must be NUL-terminated and
    // outlive the call, as literals do.
    out->y_units = readers::ordinate_name(f.ordinate).data();
    out->format = readers::format_name(f.format).data();
    out->title = f.title.c_str();
  });
}

int32_t ftsd_warning_count(const ftsd_context* ctx) {
  return ctx == nullptr ? 0 : static_cast<int32_t>(ctx->warnings.size());
}

const char* ftsd_warning_text(const ftsd_context* ctx, int32_t index) {
  if (ctx == nullptr || index < 0 || static_cast<std::size_t>(index) >= ctx->warnings.size()) {
    return nullptr;
  }
  // Only ftsd_read and ftsd_reduce replace the warnings, so the pointer holds until the next of
  // those calls on this context.
  return ctx->warnings[static_cast<std::size_t>(index)].c_str();
}

ftsd_status ftsd_to_absorbance(ftsd_context* ctx, const char* units, const double* y, int32_t n,
                               double* out) {
  return guarded(ctx, [&] {
    require(y != nullptr && out != nullptr, "y and out must not be null");
    require(n >= 0, "n must not be negative");
    // The units are resolved before the first point is looked at, so an unknown name is refused
    // even when n is 0.
    convert_to_absorbance(ordinate_of_name(units), y, static_cast<std::size_t>(n), out);
  });
}

void ftsd_settings_init(ftsd_settings* s) {
  if (s == nullptr) return;
  *s = ftsd_settings{};
  // engine_settings recognises the struct by this size, so callers start from this function and
  // then change single fields. The fields not set here stay 0: no shift, no scaling, and a window
  // that is still to be given.
  s->size = sizeof(ftsd_settings);
  s->resolution = 1.0;
  s->apodization = FTSD_NORTON_BEER_WEAK;
  s->scale_factor1 = 1.0;
  s->scale_factor2 = 1.0;
  s->min_transmittance = reduce::default_min_transmittance;
}

ftsd_status ftsd_reduce(ftsd_context* ctx, const double* x, const double* y, int32_t n,
                        double spacing, const ftsd_settings* settings, ftsd_result* out) {
  return guarded(ctx, [&] {
    require(out != nullptr, "out must not be null");
    *out = ftsd_result{};
    ctx->warnings.clear();
    require(x != nullptr && y != nullptr && settings != nullptr,
            "x, y and settings must not be null");
    require(n >= 2, "n must be at least 2");
    const reduce::Settings p = engine_settings(settings);
    // Read only when the struct is the full one: engine_settings has accepted shorter layouts, in
    // which this field does not exist.
    const bool transmittance = settings->size == sizeof(ftsd_settings) && settings->transmittance == 1;
    require(all_finite(x, n) && all_finite(y, n), "x and y must be finite");
    // The sign of the span gives the direction of the data, so descending wavenumbers are accepted
    // and have a negative spacing.
    const double span = x[n - 1] - x[0];
    require(span != 0.0, "the first and last wavenumbers must differ");
    if (spacing == 0.0) {
      spacing = span / static_cast<double>(n - 1);
      // Only the interior points need checking, since the step was derived from the two ends. For
      // 1000, 1001.05, 1002 the step is 1 and the middle point is off by 0.05, within the tenth
      // allowed; 1001.2 would be refused. When the caller gives a spacing, this loop is skipped
      // and uneven points come to light as the grid error that reduce_evenly_spaced rewords.
      for (std::int32_t i = 1; i + 1 < n; ++i) {
        require(std::fabs(x[i] - (x[0] + static_cast<double>(i) * spacing)) <= 0.1 * std::fabs(spacing),
                "wavenumbers must be evenly spaced, in ascending or descending order");
      }
    }
    require(is_finite(spacing) && (spacing > 0.0) == (span > 0.0),
            "spacing must be finite and have the sign of x[n-1] - x[0]");

    // Made at the first reduction and kept, so later ones on this context can reuse its memory.
    if (!ctx->workspace) ctx->workspace = reduce::Workspace::growing();
    reduce::Workspace& ws = *ctx->workspace;
    const std::size_t count = static_cast<std::size_t>(n);
    // Room has to be made before the copies below, which write through the views of `input`
    // without checking their length.
    ws.make_room_for_input(count);
    core::Spectrum& input = ws.input();
    std::copy(x, x + count, input.x.begin());
    std::copy(y, y + count, input.y.begin());
    // The input spectrum is reused from call to call, so these header fields are set again each
    // time; a comment or type left from the last reduction would otherwise linger.
    input.npts = n;
    input.spacing = spacing;
    input.comment = {};
    input.spare1 = input.spare2 = 0.0;
    input.xtype = core::xtype_wavenumber;
    input.ytype = core::ytype_absorbance;
    // ytype says absorbance in either case, so this flag alone tells the reduction that the
    // ordinates are transmittance.
    input.holds_transmittance = transmittance;
    reduce::ascend(input);
    // Assigned before the reduction runs, so the warnings can still be read if it fails. The
    // assignment replaces the list, which is why the warning about floored points is appended
    // afterwards.
    ctx->warnings = app::settings_warnings(p, input, true);
    core::IgnoredEvents events;
    const reduce::Reduced r = reduce_evenly_spaced(p, input, ws, events);
    if (r.floored.count > 0) ctx->warnings.push_back(app::floor_warning(r.floored, p.min_transmittance));
    // r ends with this body while the caller keeps the pointers, so r.x and r.y must view storage
    // in the workspace. The next ftsd_reduce on this context reuses that storage.
    out->x = r.x.data();
    out->y = r.y.data();
    out->n = r.count;
    out->resolution = std::fabs(r.plan.resolution);
    out->output_spacing = r.plan.backward_spacing;
    out->offset = r.offset;
    out->forward_length = r.plan.forward_points;
    out->backward_length = r.plan.backward_points;
  });
}

}  // extern "C"

namespace {

// x, y as ascending, evenly spaced absorbance, with its positive spacing.
struct Ascending {
  // Own copies of equal length, so they can be reversed or scaled without touching the caller's
  // arrays.
  std::vector<double> x, y;
  double spacing = 0.0;
};

Ascending ascending(const double* x, const double* y, int32_t n, double spacing) {
  require(x != nullptr && y != nullptr, "x and y must not be null");
  require(n >= 2, "n must be at least 2");
  require(all_finite(x, n) && all_finite(y, n), "x and y must be finite");
  const double span = x[n - 1] - x[0];
  require(span != 0.0, "the first and last wavenumbers must differ");
  // The mean step is taken without testing the points between the ends, unlike in ftsd_reduce. For
  // x = 3, 2, 1 the span is -2 and the step -1; the copies below are reversed to 1, 2, 3, with y
  // following, and the spacing becomes 1.
  if (spacing == 0.0) spacing = span / static_cast<double>(n - 1);
  require(is_finite(spacing) && (spacing > 0.0) == (span > 0.0),
          "spacing must be finite and have the sign of x[n-1] - x[0]");
  Ascending a;
  a.x.assign(x, x + n);
  a.y.assign(y, y + n);
  if (span < 0.0) {
    std::reverse(a.x.begin(), a.x.end());
    std::reverse(a.y.begin(), a.y.end());
  }
  a.spacing = std::fabs(spacing);
  return a;
}

fit::FineReduction& fine_of(ftsd_context* ctx) {
  // One object serves ftsd_reduce_at and ftsd_match, made when the first of them needs it and kept
  // for the life of the context.
  if (!ctx->fine) ctx->fine = std::make_unique<fit::FineReduction>();
  return *ctx->fine;
}

// The options of a match or quantification, checked, as the fit takes
// them; `options` may be null (the defaults). The measured x and y are
// checked too.
fit::FitOptions checked_fit_options(const ftsd_match_options* options, const double* x,
                                    const double* y, int32_t n) {
  ftsd_match_options defaults;
  ftsd_match_options_init(&defaults);
  const ftsd_match_options& o = options != nullptr ? *options : defaults;
  require(o.size == sizeof(ftsd_match_options), "options not filled by ftsd_match_options_init");
  // The limits need not rise here, unlike in engine_settings: the two zeros left by
  // ftsd_match_options_init pass and go to the fit unchanged.
  require(is_finite(o.window_low) && is_finite(o.window_high), "window limits must be finite");
  require(o.apodization >= -1 && o.apodization <= 6, "apodization must be -1 or 0..6");
  require(is_finite(o.resolution_min) && o.resolution_min >= 0.0 && is_finite(o.resolution_max) &&
              o.resolution_max >= 0.0,
          "resolution limits must be finite and not negative");
  // A limit of 0 skips the range test and is passed on as 0; a limit above 0 must be a resolution
  // the tool takes.
  if (o.resolution_min > 0.0) require_resolution(o.resolution_min);
  if (o.resolution_max > 0.0) require_resolution(o.resolution_max);
  require(is_finite(o.max_shift) && o.max_shift >= 0.0,
          "max_shift must be finite and not negative");
  require((o.fit_shift == 0 || o.fit_shift == 1) && (o.fit_scale == 0 || o.fit_scale == 1) &&
              (o.fit_baseline == 0 || o.fit_baseline == 1),
          "fit_shift, fit_scale and fit_baseline must be 0 or 1");
  require(o.fit_stretch == 0 || o.fit_stretch == 1, "fit_stretch must be 0 or 1");
  // Equal limits are allowed here.
  require(is_finite(o.stretch_min) && is_finite(o.stretch_max) && o.stretch_min <= o.stretch_max,
          "stretch_min and stretch_max must be finite and rise");
  require(o.baseline_degree >= 0 && o.baseline_degree <= fit::largest_baseline_degree,
          "baseline_degree must be 0..3");
  require(o.model == FTSD_MODEL_ABSORBANCE || o.model == FTSD_MODEL_LINEAR,
          "model must be FTSD_MODEL_ABSORBANCE or FTSD_MODEL_LINEAR");
  require(x != nullptr && y != nullptr, "x and y must not be null");
  require(n >= 2, "n must be at least 2");
  require(all_finite(x, n) && all_finite(y, n), "x and y must be finite");
  fit::FitOptions mo;
  mo.window_low = o.window_low;
  mo.window_high = o.window_high;
  mo.apodization = o.apodization;
  mo.resolution_min = o.resolution_min;
  mo.resolution_max = o.resolution_max;
  mo.max_shift = o.max_shift;
  mo.fit_shift = o.fit_shift == 1;
  mo.fit_scale = o.fit_scale == 1;
  mo.fit_stretch = o.fit_stretch == 1;
  mo.stretch_min = o.stretch_min;
  mo.stretch_max = o.stretch_max;
  // The switch and the degree become one number: -1 when the baseline is switched off, whatever
  // baseline_degree says. The degree is still checked above in that case.
  mo.baseline_degree = o.fit_baseline == 1 ? o.baseline_degree : -1;
  mo.model = o.model == FTSD_MODEL_LINEAR ? fit::Model::linear : fit::Model::absorbance;
  return mo;
}

}  // namespace

extern "C" {

ftsd_status ftsd_reduce_at(ftsd_context* ctx, const double* x, const double* y, int32_t n,
                           double spacing, const ftsd_settings* settings, const double* at,
                           int32_t m, double* out) {
  return guarded(ctx, [&] {
    require(settings != nullptr && at != nullptr && out != nullptr,
            "settings, at and out must not be null");
    require(m >= 1, "m must be at least 1");
    // Resolution, apodization, shift and the scale factors are used below. The window is checked
    // but has no further effect, since the wavenumbers in `at` decide where values are computed.
    const reduce::Settings p = engine_settings(settings);
    Ascending a = ascending(x, y, n, spacing);
    require(all_finite(at, m), "at must be finite");
    for (std::int32_t i = 0; i < m; ++i) {
      // `a` runs upwards whatever the order of x, so its front and back are the lowest and highest
      // wavenumbers. Both ends are allowed, and `at` itself may be in any order as far as this
      // check goes.
      require(at[i] >= a.x.front() && at[i] <= a.x.back(),
              "every wavenumber of at must lie inside the spectrum's range");
    }
    if (p.scale == 1) {
      // The factors are multiplied first and applied to the copy before the reduction: 2 and 0.5
      // give 1 and change nothing.
      const double factor = p.scale_factor2 * p.scale_factor1;
      for (double& v : a.y) v *= factor;
    }
    fit::reduce_at(a.x, a.y, a.spacing, p.resolution, p.apodization, p.shift,
                   std::span<const double>(at, static_cast<std::size_t>(m)),
                   std::span<double>(out, static_cast<std::size_t>(m)), fine_of(ctx));
  });
}

void ftsd_match_options_init(ftsd_match_options* o) {
  if (o == nullptr) return;
  *o = ftsd_match_options{};
  // checked_fit_options compares this size exactly and accepts no other layout, unlike
  // engine_settings.
  o->size = sizeof(ftsd_match_options);
  o->apodization = -1;
  o->max_shift = 0.0;
  o->fit_shift = 1;
  o->fit_scale = 1;
  o->fit_baseline = 1;
  o->fit_stretch = 1;
  o->stretch_min = -fit::default_stretch;
  o->stretch_max = fit::default_stretch;
  o->baseline_degree = fit::default_baseline_degree;
  o->model = FTSD_MODEL_ABSORBANCE;
}

ftsd_status ftsd_match(ftsd_context* ctx, const double* ref_x, const double* ref_y, int32_t ref_n,
                       double ref_spacing, const double* x, const double* y, int32_t n,
                       const ftsd_match_options* options, ftsd_match_result* out) {
  return guarded(ctx, [&] {
    require(out != nullptr, "out must not be null");
    *out = ftsd_match_result{};
    // Options and the measured spectrum are checked before the reference, so when both spectra are
    // bad the message concerns the measured one.
    const fit::FitOptions mo = checked_fit_options(options, x, y, n);
    const Ascending ref = ascending(ref_x, ref_y, ref_n, ref_spacing);
    fit::FineReduction& work = fine_of(ctx);
    const auto count = static_cast<std::size_t>(n);
    const fit::MatchResult r =
        fit::match(ref.x, ref.y, ref.spacing, std::span<const double>(x, count),
                   std::span<const double>(y, count), mo, work);
    ctx->match_windows.clear();
    ctx->match_failures.clear();
    // All texts are stored before the first c_str() is taken below. A growing vector moves its
    // strings, and a short string may keep its characters inside the object, so a pointer taken
    // during this loop could dangle.
    for (const fit::WindowFit& w : r.windows) ctx->match_failures.push_back(w.failure);
    for (std::size_t i = 0; i < r.windows.size(); ++i) {
      const fit::WindowFit& w = r.windows[i];
      ftsd_match_window c{};
      c.apodization = w.apodization;
      c.resolution = w.resolution;
      c.shift = w.shift;
      c.scale = w.scale;
      c.baseline = w.baseline;
      c.resolution_error = w.resolution_error;
      c.shift_error = w.shift_error;
      c.scale_error = w.scale_error;
      c.baseline_error = w.baseline_error;
      c.rms = w.rms;
      c.r_squared = w.r_squared;
      c.resolution_at_bound = w.resolution_at_bound ? 1 : 0;
      c.shift_at_bound = w.shift_at_bound ? 1 : 0;
      c.resolution_step = w.resolution_step;
      c.stretch = w.stretch;
      c.stretch_error = w.stretch_error;
      c.stretch_at_bound = w.stretch_at_bound ? 1 : 0;
      // The public arrays hold four entries, enough for a polynomial of degree 3, the largest that
      // checked_fit_options lets through. Entries beyond the fitted degree stay 0.
      for (std::size_t k = 0; k < w.baseline_coefficients.size() && k < 4; ++k) {
        c.baseline_coefficients[k] = w.baseline_coefficients[k];
        c.baseline_errors[k] = w.baseline_errors[k];
      }
      c.failure = w.failed() ? ctx->match_failures[i].c_str() : nullptr;
      ctx->match_windows.push_back(c);
    }
    // Taken only when the vector is complete, since push_back may move its elements.
    out->windows = ctx->match_windows.data();
    out->window_count = static_cast<int32_t>(ctx->match_windows.size());
    // An index into `windows`, like runner_up, not an apodization code.
    out->best = static_cast<int32_t>(r.best);
    out->runner_up = static_cast<int32_t>(r.runner_up);
    out->verdict = r.verdict == fit::Verdict::clear       ? FTSD_MATCH_CLEAR
                   : r.verdict == fit::Verdict::ambiguous ? FTSD_MATCH_AMBIGUOUS
                                                          : FTSD_MATCH_POOR;
    out->evidence = r.evidence;
    out->points = r.points;
    out->window_low = r.window_low;
    out->window_high = r.window_high;
    out->measured_spacing = r.measured_spacing;
    out->resolution_min = r.resolution_min;
    out->resolution_max = r.resolution_max;
    out->max_shift = r.max_shift;
    out->reductions = r.reductions;
    out->job_shift =
        fit::job_shift(r.windows[r.best], r.window_low, r.window_high, ref.spacing, work);
    out->stretch_min = r.stretch_min;
    out->stretch_max = r.stretch_max;
    out->baseline_degree = r.baseline_degree;
    out->independent_points = r.independent_points;
  });
}

ftsd_status ftsd_quantify(ftsd_context* ctx, const ftsd_reference* references, int32_t count,
                          const double* x, const double* y, int32_t n,
                          const ftsd_match_options* options, ftsd_quantify_result* out) {
  return guarded(ctx, [&] {
    require(out != nullptr, "out must not be null");
    *out = ftsd_quantify_result{};
    require(references != nullptr && count >= 1, "at least one reference is needed");
    const fit::FitOptions fo = checked_fit_options(options, x, y, n);
    // refs holds the ascending copies and stays alive until the fit is done, so the spectra built
    // from it can refer to its arrays. One reference that fails its checks refuses the whole call.
    std::vector<Ascending> refs;
    for (int32_t j = 0; j < count; ++j) {
      const ftsd_reference& r = references[j];
      refs.push_back(ascending(r.x, r.y, r.n, r.spacing));
    }
    std::vector<fit::ReferenceSpectrum> spectra;
    for (const Ascending& a : refs) spectra.push_back({a.x, a.y, a.spacing});
    fit::QuantifyWork work;
    const auto points = static_cast<std::size_t>(n);
    const fit::QuantifyResult q =
        fit::quantify(spectra, std::span<const double>(x, points),
                      std::span<const double>(y, points), fo, work);
    const fit::InstrumentFit& f = q.fit;
    // q ends with this body, so what the caller will point at is copied into the context first.
    // Those arrays hold until the next ftsd_quantify that gets this far.
    ctx->quantify_amounts = f.amounts;
    ctx->quantify_errors = f.amount_errors;
    ctx->quantify_x = q.x;
    ctx->quantify_measured = q.measured;
    ctx->quantify_fitted = q.fitted;
    ctx->quantify_residual = q.residual;
    // The shares are laid end to end in the order of the references. With shares of 100 values
    // each, the third reference begins at index 200.
    ctx->quantify_shares.clear();
    for (const auto& share : q.shares)
      ctx->quantify_shares.insert(ctx->quantify_shares.end(), share.begin(), share.end());
    out->reference_count = count;
    out->amounts = ctx->quantify_amounts.data();
    out->amount_errors = ctx->quantify_errors.data();
    out->apodization = f.apodization;
    out->resolution = f.resolution;
    out->resolution_error = f.resolution_error;
    out->shift = f.shift;
    out->shift_error = f.shift_error;
    out->stretch = f.stretch;
    out->stretch_error = f.stretch_error;
    out->resolution_at_bound = f.resolution_at_bound ? 1 : 0;
    out->shift_at_bound = f.shift_at_bound ? 1 : 0;
    out->stretch_at_bound = f.stretch_at_bound ? 1 : 0;
    out->baseline_degree = q.baseline_degree;
    for (std::size_t k = 0; k < f.baseline.size() && k < 4; ++k) {
      out->baseline_coefficients[k] = f.baseline[k];
      out->baseline_errors[k] = f.baseline_errors[k];
    }
    out->rms = f.rms;
    out->r_squared = f.r_squared;
    out->model = q.model == fit::Model::linear ? FTSD_MODEL_LINEAR : FTSD_MODEL_ABSORBANCE;
    out->points = q.points;
    out->window_low = q.window_low;
    out->window_high = q.window_high;
    out->x = ctx->quantify_x.data();
    out->measured = ctx->quantify_measured.data();
    out->fitted = ctx->quantify_fitted.data();
    out->residual = ctx->quantify_residual.data();
    out->shares = ctx->quantify_shares.data();
  });
}

void ftsd_write_options_init(ftsd_write_options* o) {
  if (o == nullptr) return;
  *o = ftsd_write_options{};
  // output_spectrum insists on this size even for a plain write. The zeros around it mean no
  // comment and the present time as the date.
  o->size = sizeof(ftsd_write_options);
  o->xtype = core::xtype_wavenumber;
  o->ytype = core::ytype_absorbance;
}

ftsd_status ftsd_write_spc(ftsd_context* ctx, const char* path, const double* x, const double* y,
                           int32_t n, double resolution, const ftsd_write_options* options) {
  return guarded(ctx, [&] {
    require(path != nullptr && path[0] != '\0', "path must not be null or empty");
    platform::LocalTime when{};
    const core::Spectrum s = output_spectrum(ctx, x, y, n, resolution, options, when);
    // output_spectrum has already bounded n, so the size is worked out from a valid count.
    ctx->bytes.resize(spc::written_size(n));
    spc::write_spc("", path, s, resolution, when, ctx->bytes);
  });
}

ftsd_status ftsd_encode_spc(ftsd_context* ctx, const double* x, const double* y, int32_t n,
                            double resolution, const ftsd_write_options* options, void* buffer,
                            size_t capacity, size_t* size) {
  return guarded(ctx, [&] {
    // `size` is cleared first, so it reads 0 if the points or options are refused.
    require(size != nullptr, "size must not be null");
    *size = 0;
    platform::LocalTime when{};
    const core::Spectrum s = output_spectrum(ctx, x, y, n, resolution, options, when);
    const std::size_t needed = spc::written_size(n);
    *size = needed;
    // Asking with a null buffer and capacity 0 returns only the size; a second call with that much
    // room does the encoding. The size depends on n alone, so it still fits if the time or comment
    // changes in between.
    if (buffer == nullptr) {
      require(capacity == 0, "buffer is null but capacity is not 0");
      return;
    }
    if (capacity < needed) {
      // *size is already set at this point, so a caller who gets FTSD_BUFFER also learns how many
      // bytes to provide.
      throw BufferTooSmall{};
    }
    spc::encode_spc(s, resolution, when,
                    std::span<unsigned char>(static_cast<unsigned char*>(buffer), capacity));
  });
}

ftsd_status ftsd_write_csv(ftsd_context* ctx, const char* path, const double* x, const double* y,
                           int32_t n) {
  return guarded(ctx, [&] {
    require_points(path, x, y, n, 1);
    const std::size_t count = static_cast<std::size_t>(n);
    // The whole text is built before write_text_file opens anything, so running out of memory here
    // leaves an existing file untouched.
    write_text_file(path, exports::csv_text({x, count}, {y, count}));
  });
}

void ftsd_export_info_init(ftsd_export_info* info) {
  if (info == nullptr) return;
  *info = ftsd_export_info{};
  info->size = sizeof(ftsd_export_info);
  info->resolution = 1.0;
  info->apodization = FTSD_NORTON_BEER_WEAK;
}

ftsd_status ftsd_write_jcamp(ftsd_context* ctx, const char* path, const double* x, const double* y,
                             int32_t n, const ftsd_export_info* info) {
  return guarded(ctx, [&] {
    require_points(path, x, y, n, 2);
    ftsd_export_info defaults;
    ftsd_export_info_init(&defaults);
    const ftsd_export_info& i = info != nullptr ? *info : defaults;
    require(i.size == sizeof(ftsd_export_info), "export info not filled by ftsd_export_info_init");
    // This check is what allows the result of apodization_of to be dereferenced further down.
    require(transform::apodization_of(i.apodization) != nullptr, "apodization code outside 0..6");
    // The resolution need only be finite, without the range test of the reductions, because here
    // it is passed on as a description of the data.
    require(is_finite(i.resolution) && is_finite(i.shift) && is_finite(i.window_low) &&
                is_finite(i.window_high),
            "resolution, shift and window limits must be finite");
    const std::size_t count = static_cast<std::size_t>(n);
    require(all_finite(x, n), "wavenumbers must be finite");
    exports::ResultInfo r;
    r.input_name = i.input_name != nullptr ? i.input_name : "";
    r.comment = i.comment != nullptr ? i.comment : "";
    r.resolution = i.resolution;
    r.apodization = std::string(transform::apodization_of(i.apodization)->display_name);
    r.shift = i.shift;
    r.window_low = i.window_low;
    r.window_high = i.window_high;
    write_text_file(path, exports::jcamp_text({x, count}, {y, count}, r));
  });
}

ftsd_status ftsd_line_shape_compute(ftsd_context* ctx, double resolution, int code,
                                    double spacing, ftsd_line_shape* out) {
  return guarded(ctx, [&] {
    require(out != nullptr, "out must not be null");
    *out = ftsd_line_shape{};
    require_resolution(resolution);
    const transform::Window window = transform::window_for(code);
    require(window != nullptr, "apodization code outside 0..6");
    // At the widest spacing allowed, 5 * resolution / spacing is 2, so the shape still has a few
    // points on each side of its centre.
    require(is_finite(spacing) && spacing > 0.0 && spacing <= 2.5 * resolution,
            "spacing must lie in (0, 2.5 * resolution]");
    // The quotient counts the steps on one side of the centre, hence half the maximum. Resolution
    // 1 with spacing 0.001 gives 5000 steps a side, or 10001 points. Testing it as a double avoids
    // converting a huge quotient to an integer.
    require(5.0 * resolution / spacing <= static_cast<double>(transform::max_line_shape_points / 2),
            "spacing too fine: more than 200001 points");
    transform::compute_line_shape(resolution, window, spacing, ctx->line_shape);
    // The arrays belong to the context and are replaced by the next line shape computed on it.
    out->offset = ctx->line_shape.offset.data();
    out->shape = ctx->line_shape.shape.data();
    out->n = static_cast<int32_t>(ctx->line_shape.offset.size());
    out->fwhm = ctx->line_shape.fwhm;
  });
}

ftsd_status ftsd_run_job(ftsd_context* ctx, const char* folder, int* exit_status) {
  return guarded(ctx, [&] {
    // The exit status is preset to 1, so a job that ends in an exception does not read as done.
    require(exit_status != nullptr, "exit_status must not be null");
    *exit_status = 1;
    ctx->job_out.clear();
    ctx->job_err.clear();
    app::RunOptions options;
    options.directory = folder != nullptr ? folder : "";
    console::TranscriptIo io;
    // The job's own result goes to *exit_status only. FTSD_OK from this function means that the
    // job ran to its end, even if it reports failed files, so callers need to look at both.
    const int status = app::run_job(options, io);
    // The transcript is taken over only after a finished run. If run_job throws, both texts stay
    // empty, as they were cleared above.
    ctx->job_out.swap(io.out);
    ctx->job_err.swap(io.err);
    *exit_status = status;
  });
}

const char* ftsd_job_output(const ftsd_context* ctx, int stream, size_t* size) {
  const std::string* text = nullptr;
  // Stream 1 is standard output and 2 standard error. Another number, or a null context, gives an
  // empty text and size 0 instead of a null pointer. The text holds until the next ftsd_run_job on
  // this context.
  if (ctx != nullptr && stream == 1) text = &ctx->job_out;
  if (ctx != nullptr && stream == 2) text = &ctx->job_err;
  if (size != nullptr) *size = text != nullptr ? text->size() : 0;
  return text != nullptr ? text->c_str() : "";
}

}  // extern "C"
