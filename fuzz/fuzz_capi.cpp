// The C interface's read and reduce calls. An input is a settings line, a
// NUL byte, then the bytes of an SPC file. The file is read from memory by
// ftsd_read_spc_bytes; when that succeeds, the spectrum read is reduced by
// ftsd_reduce with the settings of the line, whose blank-separated fields
// are, in order (a missing field keeps its default):
//   resolution  window-low  window-high  shift  apodization  adjust  scale
//   factor1  factor2  spacing  reverse  name  batch-labels
// A field that is not a number keeps its default, except the apodization,
// which is then a name. The window defaults to the spectrum's own range;
// the spacing to the header's (a number is passed as it is, 0: derived
// from the points); reverse 1 hands the points over in the opposite order
// (with the header's spacing negated); name 0 reads without a name. Without
// a NUL byte the whole input is the file.
//
// Every failure must come back as a status the call may give, with its
// report text (and an F or M report with its number); a success must hand
// out at least two finite points in ascending order, leave the input
// arrays as they were, and give the same points when repeated.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ftsdegrade.h"
#include "fuzz_support.h"

namespace {

struct Fields {
  std::vector<std::string> items;
  const std::string* at(std::size_t i) const { return i < items.size() ? &items[i] : nullptr; }
};

Fields split(const char* text, std::size_t size) {
  Fields f;
  std::string item;
  for (std::size_t i = 0; i <= size; ++i) {
    const char c = i < size ? text[i] : ' ';
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',') {
      if (!item.empty()) f.items.push_back(item);
      item.clear();
      if (f.items.size() == 16) break;  // the rest is ignored
    } else if (item.size() < 64) {
      item.push_back(c);
    }
  }
  return f;
}

// The field as a number; false when it is missing or not wholly a number.
bool number(const Fields& f, std::size_t i, double& value) {
  const std::string* s = f.at(i);
  if (s == nullptr) return false;
  char* end = nullptr;
  const double v = std::strtod(s->c_str(), &end);
  if (end == s->c_str() || *end != '\0') return false;
  value = v;
  return true;
}

// An integer field: a number within the 32-bit range, truncated.
bool integer(const Fields& f, std::size_t i, std::int32_t& value) {
  double v = 0.0;
  if (!number(f, i, v) || !(v >= -2147483648.0 && v <= 2147483647.0)) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

void check_status(ftsd_context* ctx, ftsd_status status, bool reduce_call) {
  fuzz::require(ftsd_last_status(ctx) == status, "the last status is not the status returned");
  const char* text = ftsd_error_text(ctx);
  fuzz::require(text != nullptr, "a null error text");
  const int number = ftsd_error_number(ctx);
  if (status == FTSD_OK) {
    fuzz::require(text[0] == '\0' && number == 0, "a success with an error text or number");
    return;
  }
  fuzz::require(text[0] != '\0', "a failure without its text");
  fuzz::require(std::strpbrk(text, "\r\n") == nullptr, "a failure text of more than one line");
  switch (status) {
    case FTSD_FORMAT:
    case FTSD_CAPACITY:
    case FTSD_RANGE:
      fuzz::require(number == 0, "a refusal with a report number");
      return;
    case FTSD_MATH:
    case FTSD_IO:
      fuzz::require(number >= 6000 && number <= 6999, "a report number outside 6000 to 6999");
      return;
    case FTSD_ARGUMENT:
      fuzz::require(reduce_call, "an argument error for a read from memory");
      fuzz::require(number == 0, "an argument error with a report number");
      return;
    default:
      fuzz::require(false, "a status a read or reduction does not give");
  }
}

bool ascending_finite(const double* x, const double* y, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return false;
    if (i > 0 && !(x[i] >= x[i - 1])) return false;
  }
  return true;
}

bool same_bits(const double* a, const double* b, std::int32_t n) {
  return std::memcmp(a, b, sizeof(double) * static_cast<std::size_t>(n)) == 0;
}

bool power_of_two(std::int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// The library sizes its transforms to the window, at the input's spacing
// and at the resolution, taking whatever memory allows; the fuzzer allows
// 2 GiB. Runs whose transforms would pass about 2^22 points are left out
// (a bad spacing or resolution is still handed over, to be refused).
bool transforms_fit_fuzz_memory(const std::vector<double>& x, double spacing, const ftsd_settings& s) {
  constexpr double most_points = 4194304.0;
  const double step = spacing != 0.0 ? std::fabs(spacing)
                                     : std::fabs(x.back() - x.front()) / static_cast<double>(x.size() - 1);
  if (!(step > 0.0) || !(s.resolution > 0.0)) return true;
  const double width = std::fabs(s.window_high - s.window_low);
  return !(4.0 * width > most_points * step) && !(8.0 * width > most_points * s.resolution);
}

void reduce_read(ftsd_context* ctx, const ftsd_spectrum& s, const Fields& f) {
  ftsd_settings settings;
  ftsd_settings_init(&settings);
  settings.window_low = *std::min_element(s.x, s.x + s.n);
  settings.window_high = *std::max_element(s.x, s.x + s.n);
  number(f, 0, settings.resolution);
  number(f, 1, settings.window_low);
  number(f, 2, settings.window_high);
  number(f, 3, settings.shift);
  if (!integer(f, 4, settings.apodization) && f.at(4) != nullptr) {
    settings.apodization = ftsd_apodization_code(f.at(4)->c_str());
  }
  integer(f, 5, settings.adjust_resolution);
  integer(f, 6, settings.scale);
  number(f, 7, settings.scale_factor1);
  number(f, 8, settings.scale_factor2);
  double spacing = s.spacing;
  const bool spacing_given = number(f, 9, spacing);
  std::int32_t reverse = 0;
  integer(f, 10, reverse);
  integer(f, 12, settings.batch_labels);

  const auto n = static_cast<std::size_t>(s.n);
  std::vector<double> x(s.x, s.x + n);
  std::vector<double> y(s.y, s.y + n);
  if (reverse == 1) {
    std::reverse(x.begin(), x.end());
    std::reverse(y.begin(), y.end());
    if (!spacing_given) spacing = -spacing;
  }
  const std::vector<double> x_given = x;
  const std::vector<double> y_given = y;

  if (!transforms_fit_fuzz_memory(x, spacing, settings)) return;

  ftsd_result r;
  const ftsd_status status = ftsd_reduce(ctx, x.data(), y.data(), s.n, spacing, &settings, &r);
  check_status(ctx, status, true);
  if (fuzz::show()) {
    std::printf("reduce: status %d, %d points, lengths %d and %d\n%s\n", static_cast<int>(status),
                r.n, r.forward_length, r.backward_length, ftsd_error_text(ctx));
  }
  fuzz::require(x == x_given && y == y_given, "the reduction changed its input");
  if (status != FTSD_OK) return;

  // The library has no fixed capacity: the transform's length is the bound.
  fuzz::require(r.n >= 2 && r.n <= r.backward_length,
                "an output point count outside 2 to the backward length");
  fuzz::require(power_of_two(r.forward_length) && power_of_two(r.backward_length),
                "transform lengths not powers of two");
  fuzz::require(std::isfinite(r.resolution) && r.resolution > 0.0, "resolution not finite and > 0");
  fuzz::require(std::isfinite(r.output_spacing) && r.output_spacing > 0.0,
                "output spacing not finite and > 0");
  fuzz::require(std::isfinite(r.offset), "offset not finite");
  fuzz::require(ascending_finite(r.x, r.y, r.n), "output points not finite and ascending");

  // The same call again on the same context: the same points.
  const std::vector<double> rx(r.x, r.x + r.n);
  const std::vector<double> ry(r.y, r.y + r.n);
  ftsd_result again;
  fuzz::require(ftsd_reduce(ctx, x.data(), y.data(), s.n, spacing, &settings, &again) == FTSD_OK,
                "a repeated reduction failed");
  fuzz::require(again.n == r.n && same_bits(again.x, rx.data(), r.n) &&
                    same_bits(again.y, ry.data(), r.n) && again.offset == r.offset &&
                    again.output_spacing == r.output_spacing,
                "a repeated reduction gave other points");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const void* nul = std::memchr(data, 0, size);
  const std::size_t text_size =
      nul != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data) : 0;
  const std::size_t spc_start = nul != nullptr ? text_size + 1 : 0;
  const Fields f = split(reinterpret_cast<const char*>(data), text_size);

  const int fd = fuzz::begin_run();
  ftsd_context* ctx = ftsd_context_new();
  fuzz::require(ctx != nullptr, "no context");
  std::int32_t named = 1;
  integer(f, 11, named);
  const char* name = named == 0 ? nullptr : "in.spc";
  ftsd_spectrum s;
  const ftsd_status status = ftsd_read_spc_bytes(ctx, data + spc_start, size - spc_start, name, &s);
  check_status(ctx, status, false);
  if (fuzz::show()) {
    std::printf("read: status %d, %d points, spacing %.17g\n%s\n", static_cast<int>(status), s.n,
                s.spacing, ftsd_error_text(ctx));
  }
  if (status == FTSD_OK) {
    fuzz::require(s.n >= 2, "fewer than two points after a read");
    fuzz::require(s.x != nullptr && s.y != nullptr, "null arrays after a read");
    fuzz::require(s.comment[130] == '\0', "comment not ended by NUL");
    fuzz::require(std::isfinite(s.spacing) && s.spacing != 0.0, "spacing not finite and non-zero");
    reduce_read(ctx, s, f);
  } else {
    fuzz::require(s.n == 0 && s.x == nullptr, "a failed read handed out points");
  }
  ftsd_context_free(ctx);
  fuzz::end_run(fd, {});
  return 0;
}
