// Prints what the JCAMP-DX or text reader makes of a file, for readers that
// check it from outside: a first line "format ordinate points", then one
// "x y" line per point with 17 significant digits. A refused file prints
// its reason on standard error and ends with status 2.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/errors.h"
#include "readers/file_spectrum.h"
#include "readers/file_formats.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_dump FILE\n");
    return 1;
  }
  const std::string name = argv[1];
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot open\n", name.c_str());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const readers::FileFormat& format = readers::format_of_name(name);
  if (!format.read_text) {
    std::fprintf(stderr, "%s: not a text format\n", name.c_str());
    return 1;
  }
  try {
    const readers::FileSpectrum s = format.read_text(text.str(), name, readers::ReadChoice{});
    std::printf("%s %s %zu\n", std::string(readers::format_name(s.format)).c_str(),
                std::string(readers::ordinate_name(s.ordinate)).c_str(), s.x.size());
    for (std::size_t i = 0; i < s.x.size(); ++i) std::printf("%.17g %.17g\n", s.x[i], s.y[i]);
  } catch (const core::FormatError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  return 0;
}
