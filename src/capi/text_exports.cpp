// The CSV and JCAMP-DX exports of a spectrum, as the tool writes them
// beside a result.
#include <cmath>
#include <string>

#include "checked_settings.h"
#include "checked_spectrum.h"
#include "context.h"
#include "core/file_errors.h"
#include "exports/csv_text.h"
#include "exports/jcamp_text.h"
#include "exports/result_info.h"
#include "guarded_call.h"
#include "platform/platform.h"
#include "transform/apodization.h"

namespace {

using capi::require;

// Writes `text` to the file at `path`, replacing an existing one only once
// every byte is written.
void write_text_file(const char* path, const std::string& text) {
  const std::string name(path);
  platform::OutFile file;
  const platform::OpenStatus status = file.create(name);
  // The failed status becomes an exception before the try block, so discard is only called for a
  // file that was really created.
  if (status != platform::OpenStatus::ok) throw core::open_error(status, name);
  try {
    core::check_written(file.write(text.data(), text.size()), name);
    core::check_written(file.commit(), name);
  } catch (...) {
    // A failed write and a failed commit both land here. The unfinished output is dropped first,
    // then the same exception goes on, so the caller still gets the error that names the file.
    file.discard();
    throw;
  }
}

// Checks the points of a text export.
void require_points(const char* path, const double* x, const double* y, std::int32_t n,
                    std::int32_t minimum) {
  require(path != nullptr && path[0] != '\0', "path must not be null or empty");
  require(x != nullptr && y != nullptr, "x and y must not be null");
  // The callers pass 1 (CSV) or 2 (JCAMP-DX), so two wordings are enough; another minimum would
  // need its own text. Because n is signed, this also stops a negative n before the callers cast
  // it to size_t, where -1 would become a huge count.
  require(n >= minimum, minimum == 1 ? "n must be at least 1" : "n must be at least 2");
}

}  // namespace

extern "C" {

ftsd_status ftsd_write_csv(ftsd_context* ctx, const char* path, const double* x, const double* y,
                           int32_t n) {
  return capi::guarded(ctx, [&] {
    require_points(path, x, y, n, 1);
    const std::size_t count = static_cast<std::size_t>(n);
    // The whole text is built before write_text_file runs, so an exception from csv_text leaves
    // the file at path untouched.
    write_text_file(path, exports::csv_text({x, count}, {y, count}));
  });
}

void ftsd_export_info_init(ftsd_export_info* info) {
  if (info == nullptr) return;
  *info = ftsd_export_info{};
  // ftsd_write_jcamp compares this with its own sizeof, so a caller must start from this function
  // and then change single fields.
  info->size = sizeof(ftsd_export_info);
  info->resolution = 1.0;
  info->apodization = static_cast<int32_t>(transform::default_apodization);
}

ftsd_status ftsd_write_jcamp(ftsd_context* ctx, const char* path, const double* x, const double* y,
                             int32_t n, const ftsd_export_info* info) {
  return capi::guarded(ctx, [&] {
    require_points(path, x, y, n, 2);
    ftsd_export_info defaults;
    ftsd_export_info_init(&defaults);
    // A null info selects the defaults, which then pass through the same checks as a caller's own
    // struct.
    const ftsd_export_info& i = info != nullptr ? *info : defaults;
    require(i.size == sizeof(ftsd_export_info), "export info not filled by ftsd_export_info_init");
    // This must stay ahead of the apodization_of call below, whose result is dereferenced without
    // a test.
    capi::require_apodization(i.apodization);
    require(std::isfinite(i.resolution) && std::isfinite(i.shift) && std::isfinite(i.window_low) &&
                std::isfinite(i.window_high),
            "resolution, shift and window limits must be finite");
    const std::size_t count = static_cast<std::size_t>(n);
    require(capi::all_finite(x, n), "wavenumbers must be finite");
    exports::ResultInfo r;
    // A std::string cannot be built from a null pointer, so a missing name or comment becomes an
    // empty string.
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

}  // extern "C"
