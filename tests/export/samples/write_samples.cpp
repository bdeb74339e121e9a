// Writes the CSV, JCAMP-DX and SVG exports beside each .bpd result of a
// finished run, for checking the export writers with outside readers before
// the tool writes them itself.
//
//   write_samples DIR
//
// DIR holds varnetto.dat, the input spectra it lists and the output
// directory with the .bpd results. For each listed input NAME.ext the
// program writes OUTDIR/NAME.csv, OUTDIR/NAME.jdx and OUTDIR/NAME.svg.
// Reads the 32-bit integer and float ordinate forms of SPC files only.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/csv_text.h"
#include "export/jcamp_text.h"
#include "export/svg_plot.h"

namespace fs = std::filesystem;

namespace {

struct Spectrum {
  std::vector<double> x, y;
  std::string comment;
};

std::uint32_t u16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b.at(at) | (b.at(at + 1) << 8));
}
std::uint32_t u32(const std::vector<unsigned char>& b, std::size_t at) {
  return u16(b, at) | (u16(b, at + 2) << 16);
}
float f32(const std::vector<unsigned char>& b, std::size_t at) {
  const std::uint32_t u = u32(b, at);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
double f64(const std::vector<unsigned char>& b, std::size_t at) {
  const std::uint64_t u = u32(b, at) | (static_cast<std::uint64_t>(u32(b, at + 4)) << 32);
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

std::string text_field(const std::vector<unsigned char>& b, std::size_t at, std::size_t len) {
  std::string s(reinterpret_cast<const char*>(b.data() + at), len);
  s = s.substr(0, s.find('\0'));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

Spectrum read_spc(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot open " + path.string());
  const std::vector<unsigned char> b{std::istreambuf_iterator<char>(f), {}};
  if (b.size() < 256) throw std::runtime_error("too short: " + path.string());
  if (b[0] & 0x87) throw std::runtime_error("unsupported SPC flags in " + path.string());
  Spectrum s;
  std::size_t n = 0, data = 0;
  double first = 0, last = 0;
  int exp = 0;
  bool old = false;
  if (b[1] == 0x4D) {
    old = true;
    exp = static_cast<std::int16_t>(u16(b, 2));
    n = static_cast<std::size_t>(f32(b, 4));
    first = f32(b, 8);
    last = f32(b, 12);
    s.comment = text_field(b, 64, 130);
    data = 256;
  } else if (b[1] == 0x4B) {
    exp = static_cast<std::int8_t>(b[3]);
    n = u32(b, 4);
    first = f64(b, 8);
    last = f64(b, 16);
    s.comment = text_field(b, 88, 130);
    data = 544;
  } else {
    throw std::runtime_error("unknown SPC version in " + path.string());
  }
  if (n < 2 || b.size() < data + 4 * n) throw std::runtime_error("bad size: " + path.string());
  const double scale = std::ldexp(1.0, exp - 32);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = data + 4 * i;
    s.x.push_back(first + static_cast<double>(i) * (last - first) / static_cast<double>(n - 1));
    if (!old && exp == -128) {
      s.y.push_back(f32(b, at));
    } else {
      const std::uint32_t raw = old ? (u16(b, at) << 16) | u16(b, at + 2) : u32(b, at);
      s.y.push_back(static_cast<std::int32_t>(raw) * scale);
    }
  }
  return s;
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

double number(std::istream& in) {
  std::string line;
  std::getline(in, line);
  return std::stod(line);
}

const char* apodization_name(int code) {
  static const char* const names[] = {"boxcar",           "triangle",        "Hamming",
                                      "Blackman-Harris 3-term", "Norton-Beer weak",
                                      "Norton-Beer medium", "Norton-Beer strong"};
  return code >= 0 && code <= 6 ? names[code] : "none";
}

void run(const fs::path& dir) {
  std::ifstream par(dir / "varnetto.dat");
  if (!par) throw std::runtime_error("no varnetto.dat in " + dir.string());
  const int nfiles = static_cast<int>(number(par));
  std::vector<std::string> names;
  std::string line;
  for (int i = 0; i < nfiles && std::getline(par, line); ++i) names.push_back(trimmed(line));
  std::getline(par, line);
  const fs::path outdir = dir / trimmed(line);
  number(par);  // resolution adjustment
  exportfmt::ResultInfo info;
  info.resolution = number(par);
  info.shift = number(par);
  info.apodization = apodization_name(static_cast<int>(number(par)));
  info.window_low = number(par);
  info.window_high = number(par);

  for (const std::string& name : names) {
    const Spectrum in = read_spc(dir / name);
    const fs::path base = outdir / fs::path(name).stem();
    const Spectrum out = read_spc(fs::path(base).concat(".bpd"));
    info.input_name = name;
    info.comment = in.comment;
    std::vector<double> wx, wy;  // the input inside the window
    for (std::size_t i = 0; i < in.x.size(); ++i) {
      if (in.x[i] >= info.window_low && in.x[i] <= info.window_high) {
        wx.push_back(in.x[i]);
        wy.push_back(in.y[i]);
      }
    }
    write_file(fs::path(base).concat(".csv"), exportfmt::csv_text(out.x, out.y));
    write_file(fs::path(base).concat(".jdx"), exportfmt::jcamp_text(out.x, out.y, info));
    write_file(fs::path(base).concat(".svg"), exportfmt::svg_plot(wx, wy, out.x, out.y, info));
    std::printf("write_samples: %s -> %s.{csv,jdx,svg}\n", name.c_str(), base.string().c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_samples DIR\n");
    return 2;
  }
  try {
    run(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "write_samples: %s\n", e.what());
    return 1;
  }
  return 0;
}
