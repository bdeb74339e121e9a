/*
 * Turns whatever a call of the C interface throws into the context's status, number, text, file
 * name and two values. record_current_failure rethrows the exception being handled and chooses the
 * status by its type; an engine error goes on to status_of, which also gathers its details.
 * clear_failure has to run before a call's body, as guarded makes it: the handlers for other
 * exceptions set only status, number and text, and would leave an earlier failure's file and
 * values standing.
 */
#include "guarded_call.h"

#include <exception>
#include <new>

#include "core/formatted.h"

namespace capi {
namespace {

void set_error(ftsd_context& ctx, ftsd_status status, const char* text, int number) {
  ctx.status = status;
  ctx.number = number;
  // Copying the text can itself run out of memory, and an exception that left
  // record_current_failure, which is noexcept, would end the program.
  try {
    ctx.error = text;
  } catch (...) {
    ctx.error.clear();  // the status still tells what happened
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
    // The line number travels in the first of the two double values; the second stays 0.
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

void record_engine_failure(ftsd_context& ctx, const core::Error& e) {
  Details d;
  ftsd_status status = FTSD_INTERNAL;
  try {
    status = status_of(e, d);
    ctx.error_file = d.file;
  } catch (...) {
    ctx.error_file.clear();  // the status still tells what happened
  }
  ctx.error_values[0] = d.values[0];
  ctx.error_values[1] = d.values[1];
  set_error(ctx, status, e.what(), d.number);
}

}  // namespace

std::string number_text(double v) { return core::formatted("%g", v); }

void clear_failure(ftsd_context& ctx) {
  ctx.status = FTSD_OK;
  ctx.number = 0;
  ctx.error.clear();
  ctx.error_file.clear();
  ctx.error_values[0] = ctx.error_values[1] = 0.0;
}

ftsd_status record_current_failure(ftsd_context& ctx) noexcept {
  try {
    // Rethrows the exception in flight so that the handlers below can sort it by type; with none
    // in flight this would end the program.
    throw;
  } catch (const BufferTooSmall&) {
    set_error(ctx, FTSD_BUFFER, "buffer too small", 0);
  } catch (const core::Error& e) {
    record_engine_failure(ctx, e);
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, which would otherwise report it as
    // FTSD_INTERNAL.
    set_error(ctx, FTSD_MEMORY, "Not enough memory", 0);
  } catch (const std::exception& e) {
    set_error(ctx, FTSD_INTERNAL, e.what(), 0);
  } catch (...) {
    set_error(ctx, FTSD_INTERNAL, "Unexpected failure", 0);
  }
  return ctx.status;
}

}  // namespace capi
