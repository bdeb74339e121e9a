// Writes a ready-to-run example: a parameter file and two high-resolution
// synthetic absorbance spectra (SPC, new little-endian format, 32-bit
// ordinates) into the directory named on the command line.
//
//   co_band.spc    carbon-monoxide-like fundamental band: P and R branches
//                  of Lorentzian lines, 1950-2350 cm-1, ascending
//   bend_band.spc  a band of irregular lines, 1450-1750 cm-1, stored from
//                  high to low wavenumber
// Both are sampled at 0.0603 cm-1, as a high-resolution instrument records.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Line {
  double centre;    // cm-1
  double strength;  // peak absorbance
  double width;     // half width at half maximum, cm-1
};

void put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

void put64(std::vector<unsigned char>& b, std::size_t at, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<unsigned char>(u >> (8 * i));
}

bool write_spc(const std::string& path, double first, double last, const std::vector<double>& y,
               const char* comment) {
  const int exponent = 2;  // ordinates below 2.0 in magnitude
  std::vector<unsigned char> b(544 + 4 * y.size(), 0);
  b[0] = 0x00;
  b[1] = 0x4B;
  b[3] = static_cast<unsigned char>(exponent);
  put32(b, 4, static_cast<std::uint32_t>(y.size()));
  put64(b, 8, first);
  put64(b, 16, last);
  put32(b, 24, 1);
  b[28] = 1;  // wavenumber
  b[29] = 2;  // absorbance
  std::memcpy(&b[88], comment, std::min<std::size_t>(std::strlen(comment), 130));
  for (std::size_t i = 0; i < y.size(); ++i) {
    double k = std::trunc(y[i] * std::ldexp(1.0, 32 - exponent));
    put32(b, 544 + 4 * i, static_cast<std::uint32_t>(static_cast<std::int32_t>(k)));
  }
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(f);
}

std::vector<double> sample(const std::vector<Line>& lines, double first, double step, int n) {
  std::vector<double> y(static_cast<std::size_t>(n), 0.002);
  for (int i = 0; i < n; ++i) {
    double x = first + i * step;
    for (const Line& l : lines) {
      double d = (x - l.centre) / l.width;
      y[static_cast<std::size_t>(i)] += l.strength / (1.0 + d * d);
    }
  }
  return y;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path dir = argc > 1 ? argv[1] : ".";
  std::filesystem::create_directories(dir / "out");
  const double step = 0.0603;

  // P and R branches: line positions of a rigid rotor with a small
  // vibration-rotation coupling, intensities from a rotational population.
  std::vector<Line> co;
  const double band = 2143.27, b0 = 1.9225, alpha = 0.0175;
  for (int j = 0; j < 40; ++j) {
    double pop = (2 * j + 1) * std::exp(-b0 * j * (j + 1) * 1.4388 / 296.0);
    double s = 0.09 * pop;
    co.push_back({band + 2 * (b0 - alpha) * (j + 1) - alpha * (j + 1) * (j + 1) * 2, s, 0.07});
    if (j > 0) co.push_back({band - 2 * (b0 - alpha) * j - alpha * j * j * 2, s, 0.07});
  }
  const int n_co = 6634;  // 1950 .. 2350 cm-1
  std::vector<double> y_co = sample(co, 1950.0, step, n_co);

  std::vector<Line> bend;
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0;
  };
  for (int k = 0; k < 150; ++k) {
    double c = 1470.0 + 260.0 * next();
    double s = 0.6 * next() * next() * std::exp(-std::pow((c - 1595.0) / 60.0, 2));
    bend.push_back({c, s, 0.05 + 0.05 * next()});
  }
  const int n_bend = 4976;  // 1450 .. 1750 cm-1
  std::vector<double> y_up = sample(bend, 1450.0, step, n_bend);
  std::vector<double> y_down(y_up.rbegin(), y_up.rend());

  bool ok = write_spc((dir / "co_band.spc").string(), 1950.0, 1950.0 + (n_co - 1) * step, y_co,
                      "synthetic CO fundamental, 296 K, 0.0603 cm-1 sampling");
  ok = ok && write_spc((dir / "bend_band.spc").string(), 1450.0 + (n_bend - 1) * step, 1450.0,
                       y_down, "synthetic bending band, stored high to low");
  std::ofstream p(dir / "varnetto.dat", std::ios::binary);
  p << "2   number of files\r\n"
       "co_band.spc\r\n"
       "bend_band.spc\r\n"
       "out\r\n"
       "0   resolution adjustment (1 = adjust)\r\n"
       "1.0   resolution, cm-1\r\n"
       "0.0   shift, cm-1\r\n"
       "4   apodization 0..6 (4 = Norton-Beer weak)\r\n"
       "1500.0   lower limit, cm-1\r\n"
       "2300.0   upper limit, cm-1\r\n"
       "0   scaling flag\r\n";
  if (!ok || !p) {
    std::fprintf(stderr, "make_example: cannot write into %s\n", dir.string().c_str());
    return 1;
  }
  std::printf("example written to %s\n", dir.string().c_str());
  return 0;
}
