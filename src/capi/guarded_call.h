// The boundary every call of the C interface passes: argument checks that
// throw, and the one place where whatever a call throws becomes the
// context's status, text and details.
#pragma once

#include <string>

#include "context.h"
#include "core/errors.h"
#include "ftsdegrade.h"

namespace capi {

// A caller's buffer too small for the bytes asked for (FTSD_BUFFER).
struct BufferTooSmall {};

// Refuses the call (core::ArgumentError, FTSD_ARGUMENT) unless `condition`.
inline void require(bool condition, const char* text) {
  if (!condition) throw core::ArgumentError(text);
}
inline void require(bool condition, const std::string& text) {
  if (!condition) throw core::ArgumentError(text);
}

// A number as a failure text shows it ("%g").
std::string number_text(double v);

// Clears ctx's last failure before a call.
void clear_failure(ftsd_context& ctx);

// Records in ctx the failure the exception being handled stands for, and
// returns its status. Called only from inside a catch block.
ftsd_status record_current_failure(ftsd_context& ctx) noexcept;

// Runs `body` with every failure caught and recorded in ctx; a null ctx is
// FTSD_ARGUMENT with nothing run.
template <class Body>
ftsd_status guarded(ftsd_context* ctx, Body&& body) {
  if (ctx == nullptr) return FTSD_ARGUMENT;
  clear_failure(*ctx);
  try {
    body();
    return FTSD_OK;
  } catch (...) {
    return record_current_failure(*ctx);
  }
}

}  // namespace capi
