// The library's version and capacity, the status names, the context's
// life, the details of its last failure, and the apodization names.
#include <string_view>

#include "context.h"
#include "core/capacity.h"
#include "ftsdegrade.h"
#include "ftsdegrade_version.h"
#include "transform/apodization.h"

// The header's version is the project's (from CMake's project() call).
static_assert(FTSD_VERSION_MAJOR == FTSDEGRADE_VERSION_MAJOR &&
                  FTSD_VERSION_MINOR == FTSDEGRADE_VERSION_MINOR &&
                  FTSD_VERSION_PATCH == FTSDEGRADE_VERSION_PATCH,
              "include/ftsdegrade.h names the version of project() in CMakeLists.txt");

// A build with a smaller engine (the fuzz targets) refuses more points than
// the header says; the library itself is always built with the full engine.
#ifndef FTSD_ENGINE_MAX_POINTS
static_assert(FTSD_MAX_POINTS == core::max_points, "the header's capacity is the engine's");
#endif

extern "C" {

const char* ftsd_version(void) { return FTSDEGRADE_VERSION; }

int32_t ftsd_max_points(void) { return core::max_points; }

const char* ftsd_status_name(ftsd_status status) {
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
    return new ftsd_context();
  } catch (...) {
    return nullptr;
  }
}

void ftsd_context_free(ftsd_context* ctx) { delete ctx; }

ftsd_status ftsd_last_status(const ftsd_context* ctx) {
  return ctx == nullptr ? FTSD_ARGUMENT : ctx->status;
}

const char* ftsd_error_text(const ftsd_context* ctx) {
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
  return transform::apodization_from_text(name);
}

const char* ftsd_apodization_name(int code) {
  // The names are literals: their data are NUL-terminated.
  const std::string_view name = transform::apodization_name(code);
  return name.empty() ? nullptr : name.data();
}

}  // extern "C"
