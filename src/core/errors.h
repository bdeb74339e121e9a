// The engine's failures. Each says what happened and carries the data a
// caller needs; what() is one line of plain text. The engine never prints,
// waits or exits: the console program turns a failure into its records, its
// wait and its exit status, a library caller into a status. Text taken from a
// file shows with its control characters escaped, and a message longer than
// core::message_limit characters keeps its start and a count of the rest.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace core {

// Base of every failure the engine throws.
class Error : public std::exception {
 public:
  const char* what() const noexcept override { return message_.c_str(); }

 protected:
  explicit Error(std::string_view message);

 private:
  std::string message_;
};

// A file whose content the reader refuses or cannot make sense of.
class FormatError : public Error {
 public:
  // Why the file is refused. The console shows each with its own records.
  enum class Refusal {
    unreadable,      // the content does not make sense (`reason` says how)
    unsupported,     // header flags of a format the reader does not handle
    msb_first,       // new format, most significant byte first
    not_absorbance,  // the ordinates are not absorbance (`reason` names them)
  };

  // `file` as the caller named it, `reason` in a few words (shown as
  // core::shown_text shows it), `line` the line
  // of a text file where the fault is (0: none).
  FormatError(std::string file, std::string reason, long line = 0);
  FormatError(Refusal refusal, std::string file, std::string reason);

  Refusal refusal() const { return refusal_; }
  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }
  long line() const { return line_; }

 private:
  Refusal refusal_;
  std::string file_;
  std::string reason_;
  long line_;
};

// More points than the storage holds.
class CapacityError : public Error {
 public:
  enum class Stage {
    read,       // the points of the input's window
    transform,  // the longer of the two transform lengths
  };
  CapacityError(Stage stage, std::int64_t required, std::int64_t available);

  Stage stage() const { return stage_; }
  std::int64_t required() const { return required_; }
  std::int64_t available() const { return available_; }

 private:
  Stage stage_;
  std::int64_t required_;
  std::int64_t available_;
};

// A quantity outside the range the computation can work with.
class RangeError : public Error {
 public:
  enum class What {
    input_points,   // points in the file: value, fewer than the limit needed
    output_points,  // points left inside the window: value, at least limit
    transmittance,  // transmittance at wavenumber `value` is zero or negative (limit 0)
    grid,           // input wavenumber `value` off the transform grid point `limit`
    window,         // the window lies outside the data
    shift,          // the shift `value` exceeds `limit`
  };
  // The transform grid index and the input index of a grid mismatch.
  struct GridPoint {
    std::int64_t k = 0;      // grid point number
    std::int32_t j = 0;      // position on the grid, from 1
    std::int32_t i = 0;      // input point, from 1 (outside 1..n: none)
  };

  RangeError(What what, double value, double limit, std::string file = {});
  RangeError(GridPoint point, double grid_x, double input_x, std::string file = {});

  What what_failed() const { return what_; }
  double value() const { return value_; }
  double limit() const { return limit_; }
  const std::string& file() const { return file_; }
  const GridPoint& grid_point() const { return point_; }

 private:
  What what_;
  double value_;
  double limit_;
  std::string file_;
  GridPoint point_{};
};

// A floating-point failure (invalid operation, division by zero, overflow)
// or an error of the power function.
class MathError : public Error {
 public:
  // `number` is the run-time report number (core/report_numbers.h);
  // `function` the failing library function ("**" for the power), empty for
  // a raised floating-point flag; `step` the computation that failed.
  MathError(int number, std::string function = {}, std::string step = {});

  int number() const { return number_; }
  const std::string& function() const { return function_; }
  const std::string& step() const { return step_; }
  // The message of the report: "floating-point error: overflow",
  // "**: DOMAIN error".
  std::string message() const;

 private:
  int number_;
  std::string function_;
  std::string step_;
};

// A file that cannot be opened, read or written.
class FileError : public Error {
 public:
  enum class Operation { open, read, write };
  enum class Cause {
    not_found,
    access_denied,
    too_many_open,
    end_of_file,
    read_failed,
    write_refused,
    disk_full,
    line_too_long,  // a console line longer than the reader takes
    bad_value,      // a value read from the file does not convert (`number` says how)
  };

  FileError(std::string file, Operation operation, Cause cause);
  // A conversion failure with its report number (core/report_numbers.h).
  FileError(std::string file, Operation operation, int number);

  const std::string& file() const { return file_; }
  Operation operation() const { return operation_; }
  Cause cause() const { return cause_; }
  // The run-time report number (F6416 for a file not found, ...).
  int number() const { return number_; }
  // "file not found", "disk full", ...
  std::string_view cause_text() const;

 private:
  std::string file_;
  Operation operation_;
  Cause cause_;
  int number_;
};

// An argument the caller gave is unusable (a setting out of range, a null
// pointer, unevenly spaced wavenumbers, storage too small).
class ArgumentError : public Error {
 public:
  explicit ArgumentError(std::string message) : Error(std::move(message)) {}
};

// "OPEN", "READ" or "WRITE".
std::string_view operation_name(FileError::Operation operation);

// The fixed message text of an F (files) or M (arithmetic) report number.
std::string_view report_message(char letter, int number);

}  // namespace core
