#include "core/errors.h"

#include "core/file_errors.h"

#include <charconv>
#include <string>

#include "core/fixed_format.h"
#include "core/report_numbers.h"
#include "core/shown_text.h"
#include "core/text_field.h"

namespace core {

namespace {

std::string format_message(const std::string& file, const std::string& reason, long line) {
  std::string m = file + ": " + reason;
  if (line > 0) m += " (line " + std::to_string(line) + ")";
  return m;
}

std::string capacity_message(CapacityError::Stage stage, std::int64_t required,
                             std::int64_t available) {
  const char* what = stage == CapacityError::Stage::read ? "the window holds "
                                                         : "the transform needs ";
  return std::string(what) + std::to_string(required) + " points, more than the " +
         std::to_string(available) + " the storage holds";
}

// A wavenumber as the messages show it.
std::string wavenumber(double v) { return std::string(trim_blanks(fixed_field(v, 16, 4))); }

// A shift as given: the shortest text that reads back as the same number, so
// that one too large for a fixed field still shows.
std::string shift_text(double v) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

std::string range_message(RangeError::What what, double value, double limit,
                          const std::string& file) {
  const std::string in = file.empty() ? std::string() : " in " + file;
  switch (what) {
    case RangeError::What::input_points: {
      const auto held = static_cast<long long>(value);
      return "the spectrum holds " + std::to_string(held) + (held == 1 ? " point" : " points") +
             ", fewer than " + std::to_string(static_cast<long long>(limit)) +
             " points, the fewest it takes" + (in.empty() ? in : "," + in);
    }
    case RangeError::What::output_points:
      return "fewer than " + std::to_string(static_cast<long long>(limit)) +
             " output points" + in;
    case RangeError::What::transmittance:
      return "transmittance is zero or negative at " + wavenumber(value) + " cm-1" + in;
    case RangeError::What::grid:
      return "input wavenumber " + wavenumber(value) + " cm-1 is off the transform grid point " +
             wavenumber(limit) + " cm-1" + in;
    case RangeError::What::window:
      return "the window lies outside the data" + in;
    case RangeError::What::shift:
      return "the shift " + shift_text(value) + " cm-1 exceeds the largest allowed, " +
             wavenumber(limit) + " cm-1" + in;
  }
  return "value out of range";
}

FileError::Cause cause_of(int number) {
  switch (number) {
    case report::file_not_found: return FileError::Cause::not_found;
    case report::access_denied: return FileError::Cause::access_denied;
    case report::too_many_open: return FileError::Cause::too_many_open;
    case report::end_of_file: return FileError::Cause::end_of_file;
    case report::read_error: return FileError::Cause::read_failed;
    case report::write_refused: return FileError::Cause::write_refused;
    case report::disk_full: return FileError::Cause::disk_full;
    case report::console_line_too_long: return FileError::Cause::line_too_long;
    default: return FileError::Cause::bad_value;
  }
}

int number_of(FileError::Cause cause) {
  switch (cause) {
    case FileError::Cause::not_found: return report::file_not_found;
    case FileError::Cause::access_denied: return report::access_denied;
    case FileError::Cause::too_many_open: return report::too_many_open;
    case FileError::Cause::end_of_file: return report::end_of_file;
    case FileError::Cause::read_failed: return report::read_error;
    case FileError::Cause::write_refused: return report::write_refused;
    case FileError::Cause::disk_full: return report::disk_full;
    case FileError::Cause::line_too_long: return report::console_line_too_long;
    case FileError::Cause::bad_value: break;
  }
  return report::read_error;
}

std::string file_message(const std::string& file, FileError::Operation op, int number) {
  static constexpr const char* verbs[] = {"cannot open ", "cannot read ", "cannot write "};
  return verbs[static_cast<int>(op)] + file + ": " + std::string(report_message('F', number));
}

std::string math_message(int number, const std::string& function) {
  if (function.empty()) return std::string(report_message('M', number));
  const char* kind = "MATH";
  switch (number) {
    case report::pow_domain: kind = "DOMAIN"; break;
    case report::pow_sing: kind = "SING"; break;
    case report::pow_overflow: kind = "OVERFLOW"; break;
    case report::pow_tloss: kind = "TLOSS"; break;
    default: break;
  }
  return function + ": " + kind + " error";
}

}  // namespace

Error::Error(std::string_view message) : message_(shown_text(message)) {}

FormatError::FormatError(std::string file, std::string reason, long line)
    : Error(format_message(file, reason, line)),
      refusal_(Refusal::unreadable),
      file_(std::move(file)),
      reason_(shown_text(reason)),
      line_(line) {}

FormatError::FormatError(Refusal refusal, std::string file, std::string reason)
    : Error(format_message(file, reason, 0)),
      refusal_(refusal),
      file_(std::move(file)),
      reason_(shown_text(reason)),
      line_(0) {}

CapacityError::CapacityError(Stage stage, std::int64_t required, std::int64_t available)
    : Error(capacity_message(stage, required, available)),
      stage_(stage),
      required_(required),
      available_(available) {}

RangeError::RangeError(What what, double value, double limit, std::string file)
    : Error(range_message(what, value, limit, file)),
      what_(what),
      value_(value),
      limit_(limit),
      file_(std::move(file)) {}

RangeError::RangeError(GridPoint point, double grid_x, double input_x, std::string file)
    : RangeError(What::grid, input_x, grid_x, std::move(file)) {
  point_ = point;
}

MathError::MathError(int number, std::string function, std::string step)
    : Error(step.empty() ? math_message(number, function)
                         : math_message(number, function) + " in " + step),
      number_(number),
      function_(std::move(function)),
      step_(std::move(step)) {}

std::string MathError::message() const { return math_message(number_, function_); }

FileError::FileError(std::string file, Operation operation, Cause cause)
    : Error(file_message(file, operation, number_of(cause))),
      file_(std::move(file)),
      operation_(operation),
      cause_(cause),
      number_(number_of(cause)) {}

FileError::FileError(std::string file, Operation operation, int number)
    : Error(file_message(file, operation, number)),
      file_(std::move(file)),
      operation_(operation),
      cause_(cause_of(number)),
      number_(number) {}

std::string_view FileError::cause_text() const { return report_message('F', number_); }

std::string_view operation_name(FileError::Operation operation) {
  switch (operation) {
    case FileError::Operation::open: return "OPEN";
    case FileError::Operation::read: return "READ";
    case FileError::Operation::write: return "WRITE";
  }
  return "";
}

FileError open_error(platform::OpenStatus status, std::string file) {
  switch (status) {
    case platform::OpenStatus::not_found:
      return FileError(std::move(file), FileError::Operation::open, FileError::Cause::not_found);
    case platform::OpenStatus::too_many_open:
      return FileError(std::move(file), FileError::Operation::open, FileError::Cause::too_many_open);
    default:
      return FileError(std::move(file), FileError::Operation::open, FileError::Cause::access_denied);
  }
}

FileError write_error(platform::IoStatus status, std::string file) {
  return FileError(std::move(file), FileError::Operation::write,
                   status == platform::IoStatus::disk_full ? FileError::Cause::disk_full
                                                           : FileError::Cause::write_refused);
}

void check_written(platform::IoStatus status, std::string_view file) {
  if (status != platform::IoStatus::ok) throw write_error(status, std::string(file));
}

std::string_view report_message(char letter, int number) {
  if (letter == 'M') {
    switch (number) {
      case report::fp_invalid: return "floating-point error: invalid";
      case report::fp_divide_by_zero: return "floating-point error: divide by zero";
      case report::fp_overflow: return "floating-point error: overflow";
      default: return "math error";
    }
  }
  switch (number) {
    case report::integer_out_of_range: return "integer value out of range";
    case report::invalid_integer: return "invalid integer";
    case report::real_out_of_range: return "real value out of range";
    case report::invalid_real: return "invalid real";
    case report::two_radix_signs: return "more than one radix sign";
    case report::radix_out_of_range: return "radix out of range";
    case report::console_line_too_long: return "console line too long";
    case report::access_denied: return "access denied";
    case report::file_not_found: return "file not found";
    case report::too_many_open: return "too many open files";
    case report::write_refused: return "write refused";
    case report::disk_full: return "disk full";
    case report::read_error: return "read error";
    case report::end_of_file: return "end of file encountered";
    case report::invalid_repeat: return "invalid repeat count";
    case report::two_repeats: return "more than one repeat count";
    case report::text_for_number: return "text where a number is expected";
    default: return "input/output error";
  }
}

}  // namespace core
