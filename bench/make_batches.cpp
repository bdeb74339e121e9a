// Writes the whole-run benchmark workloads: a parameter file, an `out`
// directory and a batch of synthetic high-resolution absorbance spectra (SPC,
// new little-endian format, 32-bit integer ordinates).
//
//   make_batches survey DIR    20 spectra, 400-4000 cm-1 at 0.0301 cm-1
//                              (119602 points), reduced to 0.1 cm-1 with a
//                              0.01 cm-1 shift, Norton-Beer weak, window
//                              400-4000 cm-1: a 2^17-point transform each
//   make_batches library DIR   100 spectra, 1850-2550 cm-1 at 0.0603 cm-1
//                              (11609 points), reduced to 0.25 cm-1,
//                              Blackman-Harris, window 2000-2400 cm-1
//
// The output is the same byte for byte on every run: the spectra come from
// an integer pseudo-random sequence, and only additions, multiplications and
// divisions (no transcendental functions) shape them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// 32-bit linear congruential sequence; uniform() gives 24-bit fractions.
class Sequence {
 public:
  explicit Sequence(std::uint32_t seed) : state_(seed) {}
  double uniform() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / 16777216.0;
  }
  double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }

 private:
  std::uint32_t state_;
};

struct Batch {
  const char* kind;
  int files;
  double first;          // cm-1
  double step;           // cm-1
  std::int32_t points;
  int lines;             // Lorentzian lines per spectrum
  int bands;             // broad bands per spectrum
  double line_hwhm_lo;   // cm-1
  double line_hwhm_hi;
  double band_hwhm_lo;
  double band_hwhm_hi;
  double peak_lo;        // peak absorbance range over the batch
  double peak_hi;
  // Parameter file values.
  const char* resolution;
  const char* shift;
  const char* apodization;
  const char* lower;
  const char* upper;
};

constexpr Batch survey{"survey", 20,  400.0, 0.0301, 119602, 4000, 12, 0.04, 0.16,
                       8.0,      60.0, 0.5,   3.3,    "0.1", "0.01", "4",  "400.0",
                       "4000.0"};
constexpr Batch library{"library", 100, 1850.0, 0.0603, 11609, 400, 4, 0.05, 0.20,
                        6.0,       40.0, 0.5,   3.3,    "0.25", "0.0", "3", "2000.0",
                        "2400.0"};

void put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

void put64(std::vector<unsigned char>& b, std::size_t at, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(u >> (8 * i));
}

// New-format, least significant byte first, one sub-file, evenly spaced
// wavenumbers, absorbance as 32-bit integers scaled by 2^(exponent - 32).
bool write_spc(const std::filesystem::path& path, double first, double last,
               const std::vector<double>& y, const std::string& comment) {
  double largest = 0.0;
  for (double v : y) largest = std::max(largest, std::fabs(v));
  int exponent = 1;  // smallest exponent whose range holds every ordinate
  while (exponent < 31 && largest >= std::ldexp(1.0, exponent - 1)) ++exponent;

  std::vector<unsigned char> b(544 + 4 * y.size(), 0);
  b[0] = 0x00;  // single file, even spacing, 32-bit ordinates
  b[1] = 0x4B;  // new format, least significant byte first
  b[3] = static_cast<unsigned char>(exponent);
  put32(b, 4, static_cast<std::uint32_t>(y.size()));
  put64(b, 8, first);
  put64(b, 16, last);
  put32(b, 24, 1);  // one sub-file
  b[28] = 1;        // wavenumber
  b[29] = 2;        // absorbance
  std::memcpy(&b[88], comment.data(), std::min<std::size_t>(comment.size(), 129));
  const double scale = std::ldexp(1.0, 32 - exponent);
  for (std::size_t i = 0; i < y.size(); ++i) {
    const double k = std::trunc(y[i] * scale);
    put32(b, 544 + 4 * i, static_cast<std::uint32_t>(static_cast<std::int32_t>(k)));
  }
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  f.close();
  return static_cast<bool>(f);
}

// Adds strength / (1 + ((x - centre) / hwhm)^2) to y over the points within
// `reach` cm-1 of the centre (everywhere when reach <= 0), less its value at
// the reach so that the line ends at zero without a step.
void add_lorentzian(std::vector<double>& y, double first, double step, double centre,
                    double strength, double hwhm, double reach) {
  const auto n = static_cast<std::int64_t>(y.size());
  std::int64_t lo = 0;
  std::int64_t hi = n - 1;
  double floor_value = 0.0;
  if (reach > 0.0) {
    lo = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil((centre - reach - first) / step)));
    hi = std::min<std::int64_t>(n - 1, static_cast<std::int64_t>(std::floor((centre + reach - first) / step)));
    const double r = reach / hwhm;
    floor_value = strength / (1.0 + r * r);
  }
  for (std::int64_t i = lo; i <= hi; ++i) {
    const double d = (first + static_cast<double>(i) * step - centre) / hwhm;
    const double v = strength / (1.0 + d * d) - floor_value;
    if (v > 0.0) y[static_cast<std::size_t>(i)] += v;
  }
}

// Spectrum `index` of the batch: broad bands and a forest of lines, scaled
// to the file's peak absorbance, on a sloping baseline with a little noise.
std::vector<double> spectrum(const Batch& batch, int index) {
  Sequence seq(0x9E3779B9u ^ (static_cast<std::uint32_t>(index) * 2654435761u) ^
               static_cast<std::uint32_t>(batch.points));
  const double first = batch.first;
  const double step = batch.step;
  const double last = first + static_cast<double>(batch.points - 1) * step;
  const double span = last - first;
  std::vector<double> shape(static_cast<std::size_t>(batch.points), 0.0);

  for (int k = 0; k < batch.bands; ++k) {
    const double centre = seq.between(first + 0.05 * span, last - 0.05 * span);
    const double strength = seq.between(0.1, 0.5);
    const double hwhm = seq.between(batch.band_hwhm_lo, batch.band_hwhm_hi);
    add_lorentzian(shape, first, step, centre, strength, hwhm, 0.0);
  }
  // Lines cluster in a few regions (band systems), each with its own
  // strength envelope; a share of them is scattered everywhere.
  const int systems = 3 + index % 4;
  std::vector<double> system_centre(static_cast<std::size_t>(systems));
  std::vector<double> system_width(static_cast<std::size_t>(systems));
  for (int s = 0; s < systems; ++s) {
    system_centre[static_cast<std::size_t>(s)] = seq.between(first + 0.1 * span, last - 0.1 * span);
    system_width[static_cast<std::size_t>(s)] = seq.between(0.02 * span, 0.08 * span);
  }
  for (int k = 0; k < batch.lines; ++k) {
    double centre;
    double envelope = 1.0;
    if (k % 5 == 0) {
      centre = seq.between(first, last);
      envelope = 0.2;
    } else {
      const auto s = static_cast<std::size_t>(k % systems);
      const double u = seq.uniform() + seq.uniform() - 1.0;  // triangular in -1..1
      centre = system_centre[s] + u * system_width[s];
      const double r = u * 2.0;
      envelope = 1.0 / (1.0 + r * r);
    }
    const double a = seq.uniform();
    const double strength = envelope * (0.02 + a * a * a);
    const double hwhm = seq.between(batch.line_hwhm_lo, batch.line_hwhm_hi);
    add_lorentzian(shape, first, step, centre, strength, hwhm, 40.0 * hwhm);
  }

  double top = 0.0;
  for (double v : shape) top = std::max(top, v);
  const double peak =
      batch.peak_lo + (batch.peak_hi - batch.peak_lo) *
                          (static_cast<double>((index * 7) % batch.files) / (batch.files - 1));
  const double base0 = seq.between(0.005, 0.05);
  const double slope = seq.between(-0.02, 0.02);
  std::vector<double> y(shape.size());
  for (std::size_t i = 0; i < y.size(); ++i) {
    const double x = static_cast<double>(i) / static_cast<double>(y.size() - 1);
    const double noise = 0.002 * (seq.uniform() + seq.uniform() - 1.0);
    y[i] = shape[i] * ((peak - base0) / top) + base0 + slope * x + noise;
  }
  return y;
}

std::string file_name(const Batch& batch, int index) {
  char name[32];
  std::snprintf(name, sizeof name, batch.files > 99 ? "%s_%03d.spc" : "%s_%02d.spc",
                batch.kind, index + 1);
  return name;
}

bool write_batch(const Batch& batch, const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir / "out", ec);
  if (ec) return false;
  const double last = batch.first + static_cast<double>(batch.points - 1) * batch.step;
  for (int i = 0; i < batch.files; ++i) {
    char comment[130];
    std::snprintf(comment, sizeof comment, "synthetic %s spectrum %d, %.4f cm-1 sampling",
                  batch.kind, i + 1, batch.step);
    if (!write_spc(dir / file_name(batch, i), batch.first, last, spectrum(batch, i), comment)) {
      return false;
    }
  }
  std::ofstream p(dir / "varnetto.dat", std::ios::binary);
  p << batch.files << "   number of files\r\n";
  for (int i = 0; i < batch.files; ++i) p << file_name(batch, i) << "\r\n";
  p << "out\r\n"
    << "0   resolution adjustment (1 = adjust)\r\n"
    << batch.resolution << "   resolution, cm-1\r\n"
    << batch.shift << "   shift, cm-1\r\n"
    << batch.apodization << "   apodization 0..6\r\n"
    << batch.lower << "   lower limit, cm-1\r\n"
    << batch.upper << "   upper limit, cm-1\r\n"
    << "0   scaling flag\r\n";
  p.close();
  return static_cast<bool>(p);
}

}  // namespace

int main(int argc, char** argv) {
  const Batch* batch = nullptr;
  if (argc == 3 && std::strcmp(argv[1], "survey") == 0) batch = &survey;
  if (argc == 3 && std::strcmp(argv[1], "library") == 0) batch = &library;
  if (batch == nullptr) {
    std::fprintf(stderr, "usage: make_batches survey|library DIR\n");
    return 2;
  }
  if (!write_batch(*batch, argv[2])) {
    std::fprintf(stderr, "make_batches: cannot write the %s batch into %s\n", batch->kind, argv[2]);
    return 1;
  }
  return 0;
}
