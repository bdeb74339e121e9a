// The JCAMP-DX reader over the fixtures in data/readers: every compressed
// form, the y-check, the factors, descending order, a compound file, each
// ordinate unit, the layouts read with a warning (data/readers/warned), and
// each refusal with its line and what it names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "readers/jcamp_reader.h"

namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(FTSD_TEST_DATA) + "/readers/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<double> scaled(const std::vector<double>& raw, double factor) {
  std::vector<double> out;
  for (double v : raw) out.push_back(v * factor);
  return out;
}

std::vector<double> even(double first, double last, int n) {
  std::vector<double> out;
  const double step = (last - first) / (n - 1);
  for (int i = 0; i + 1 < n; ++i) out.push_back(first + i * step);
  out.push_back(last);
  return out;
}

const std::vector<double> standard_values{1, 2, 3, 3, 2, 1, 0, -1, -2, -3};

struct Good {
  const char* file;
  std::vector<double> x;
  std::vector<double> y;
  readers::Ordinate ordinate;
  const char* title;
};

TEST(JcampReader, ReadsEveryFormFactorOrderAndUnit) {
  using readers::Ordinate;
  const std::vector<Good> cases{
      {"affn.jdx", even(1000, 1009, 10), scaled(standard_values, 0.001), Ordinate::absorbance,
       "AFFN: the values 1 2 3 3 2 1 0 -1 -2 -3"},
      {"pac.jdx", even(1000, 1009, 10), scaled(standard_values, 0.001), Ordinate::absorbance,
       "PAC"},
      {"sqz.jdx", even(1000, 1009, 10), scaled(standard_values, 0.001), Ordinate::absorbance,
       "SQZ"},
      {"dif.jdx", even(1000, 1009, 10), scaled(standard_values, 0.001), Ordinate::absorbance,
       "DIF with y-checks"},
      {"difdup.jdx", even(1000, 1009, 10), scaled(standard_values, 0.001), Ordinate::absorbance,
       "DIFDUP"},
      {"dup.jdx", even(1000, 1009, 10),
       scaled({123, 123, 0, 0, 0, -123, -113, -115, -117, 5}, 0.001), Ordinate::absorbance,
       "DUP of values, multi-digit SQZ and DIF"},
      {"factors.jdx", even(500, 504.5, 10), scaled(standard_values, 0.25), Ordinate::absorbance,
       "factors"},
      {"descending.jdx", even(1009, 1000, 10), scaled(standard_values, 0.001), Ordinate::absorbance,
       "descending"},
      {"link.jdx", even(1000, 1009, 10), scaled(standard_values, 0.001), Ordinate::absorbance,
       "the spectrum"},
      {"xypoints.jdx",
       {1000.0, 1000.5, 1002.0, 1004.25, 1007},
       scaled({1, 2, 4, 3, -1}, 0.5),
       Ordinate::absorbance,
       "XYPOINTS, uneven"},
      {"transmittance.jdx", even(1000, 1009, 10),
       scaled({90, 80, 50, 10, 5, 1, 100, 95, 50, 25}, 0.01), Ordinate::transmittance,
       "transmittance fraction"},
      {"percent.jdx",
       even(1000, 1009, 10),
       {90, 80, 50, 10, 5, 1, 100, 95, 50, 25},
       Ordinate::transmittance_percent,
       "transmittance percent"},
      {"coefficient.jdx", even(1000, 1009, 10), scaled(standard_values, 1e-6),
       Ordinate::absorbance_coefficient, "absorption coefficient"},
  };
  for (const Good& c : cases) {
    SCOPED_TRACE(c.file);
    const readers::FileSpectrum s = readers::read_jcamp(fixture(c.file), c.file);
    EXPECT_EQ(s.x, c.x);
    EXPECT_EQ(s.y, c.y);
    EXPECT_EQ(s.ordinate, c.ordinate);
    EXPECT_EQ(s.format, readers::Format::jcamp);
    EXPECT_EQ(s.title, c.title);
  }
}

// Files that disagree with themselves in ways that still place every value:
// read on the axis of FIRSTX, LASTX and NPOINTS, with one warning each.
TEST(JcampReader, ReadsToleratedLayoutsWithOneWarning) {
  using readers::Ordinate;
  struct Warned {
    const char* file;
    std::vector<double> x;
    std::vector<double> y;
    Ordinate ordinate;
    const char* warning;  // empty: none
  };
  const std::vector<double> lagging_y{12, 15, 19, 24, 31, 27, 22, 18, 14, 11};
  const std::vector<Warned> cases{
      {"lagging.jdx", even(576.13, 578.299, 10), scaled(lagging_y, 1e-9),
       Ordinate::absorbance_coefficient,
       "line abscissae disagree with the points they start, from line 13 on, by up to 1 point;"},
      {"drift.jdx", even(1000, 1002.25, 10), scaled(standard_values, 0.001), Ordinate::absorbance,
       "from line 14 on, by up to 0.4 points"},
      {"x_check.jdx", even(1000, 1009, 10), scaled(standard_values, 0.001), Ordinate::absorbance,
       "from line 14 on, by up to 1 point;"},
      {"xfactor.jdx", even(1000, 1009, 10), scaled(standard_values, 0.001), Ordinate::absorbance,
       "from line 13 on, by up to 1005 points"},
      {"deltax.jdx", even(1000, 1009, 10), scaled(standard_values, 0.001), Ordinate::absorbance,
       "##DELTAX= 1.1 (line 10) disagrees with (LASTX - FIRSTX) / (NPOINTS - 1) = 1, which is used"},
      {"too_few.jdx", even(1000, 1008, 9), scaled({1, 2, 3, 3, 2, 1, 0, -1, -2}, 0.001),
       Ordinate::absorbance, "9 ordinates, but ##NPOINTS= says 10: the ordinates read are kept"},
      {"too_many.jdx", even(1000, 1010, 11), scaled({1, 2, 3, 3, 2, 1, 0, -1, -2, -3, -4}, 0.001),
       Ordinate::absorbance, "11 ordinates, but ##NPOINTS= says 10"},
      {"percent_as_fraction.jdx", even(1000, 1009, 10), {90, 80, 50, 10, 5, 1, 100, 95, 50, 25},
       Ordinate::transmittance_percent,
       "transmittance values up to 100, where the units say a fraction: read as percent"},
      {"zero_transmittance.jdx", even(1000, 1009, 10),
       scaled({90, 80, 50, 10, 5, 1, 0, 95, 50, 25}, 0.01), Ordinate::transmittance, ""},
      {"negative_noise.jdx", even(258, 267, 10),
       scaled({0, 0, -7, 120, 4500, 8000, 9500, 9900, 9950, 9990}, 0.0001), Ordinate::transmittance,
       ""},
  };
  for (const Warned& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string name = std::string("warned/") + c.file;
    const readers::FileSpectrum s = readers::read_jcamp(fixture(name), name);
    EXPECT_EQ(s.x, c.x);
    EXPECT_EQ(s.y, c.y);
    EXPECT_EQ(s.ordinate, c.ordinate);
    if (*c.warning == '\0') {
      EXPECT_TRUE(s.warnings.empty()) << s.warnings.front();
    } else {
      ASSERT_EQ(s.warnings.size(), 1u);
      EXPECT_NE(s.warnings[0].find(c.warning), std::string::npos) << s.warnings[0];
    }
  }
}

TEST(JcampReader, LineEndsOfEveryKindReadAlike) {
  const std::string unix_text = fixture("dif.jdx");
  std::string dos;
  std::string mac;
  for (char c : unix_text) {
    dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
    mac += c == '\n' ? '\r' : c;
  }
  const auto expected = readers::read_jcamp(unix_text, "a.jdx").y;
  EXPECT_EQ(readers::read_jcamp(dos, "a.jdx").y, expected);
  EXPECT_EQ(readers::read_jcamp(mac, "a.jdx").y, expected);
}

struct Refused {
  const char* file;
  long line;
  const char* names;  // a part of the reason
};

TEST(JcampReader, RefusesNamingLineAndWhatWasFound) {
  const std::vector<Refused> cases{
      {"nanometres.jdx", 4, "abscissa units NANOMETERS"},
      {"ppm.jdx", 3, "data type NMR SPECTRUM, not an infrared spectrum"},
      {"mz.jdx", 4, "abscissa units M/Z"},
      {"seconds.jdx", 4, "abscissa units SECONDS"},
      {"natural_log.jdx", 5, "natural-log coefficient"},
      {"reflectance.jdx", 5, "ordinate units REFLECTANCE"},
      {"raman.jdx", 3, "data type RAMAN SPECTRUM"},
      {"malformed.jdx", 14, "unexpected 'x' at column 13"},
      {"nul.jdx", 14, "a NUL byte at column 9"},
      {"firstx_huge.jdx", 8, "##FIRSTX= 1e999 is beyond the range of numbers"},
      {"out_of_range.jdx", 14, "out-of-range number"},
      {"not_finite.jdx", 14, "not finite"},
      {"y_check.jdx", 14, "y-check value 3 differs from the last ordinate 2"},
      {"no_end.jdx", 14, "has no ##END="},
      {"version.jdx", 2, "JCAMP-DX version 6.00"},
      {"peak_table.jdx", 7, "a peak table (##PEAK TABLE=)"},
      {"ntuples.jdx", 5, "##NTUPLES= data set"},
      {"link_without_ir.jdx", 1, "without an infrared spectrum (found: MASS SPECTRUM)"},
      {"not_jcamp.jdx", 1, "does not start with ##TITLE="},
      // A repeat count of 10^8 under a ##NPOINTS= of 10^12: refused before
      // its points are made.
      {"repeat_bomb.jdx", 10,
       "the table's 15 characters make at most 960 (64 for each), not the 1000000000000 ##NPOINTS= claims"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string name = std::string("refused/") + c.file;
    try {
      readers::read_jcamp(fixture(name), name);
      ADD_FAILURE() << "read";
    } catch (const core::FormatError& e) {
      EXPECT_EQ(e.file(), name);
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(e.reason().find(c.names), std::string::npos) << e.what();
    }
  }
}

// A compound file of many blocks, none infrared: the reason names each kind
// once, cut short, with its count.
TEST(JcampReader, NamesAFewOfManyBlocks) {
  std::string text = "##TITLE=link\n##JCAMP-DX=5.01\n##DATA TYPE=LINK\n";
  for (int i = 0; i < 1000; ++i)
    text += "##TITLE=b\n##DATA TYPE=MASS SPECTRUM " + std::string(100, 'x') + "\n##END=\n";
  text += "##END=\n";
  try {
    readers::read_jcamp(text, "many.jdx");
    ADD_FAILURE() << "read";
  } catch (const core::FormatError& e) {
    EXPECT_LT(e.reason().size(), 400u) << e.reason();
    EXPECT_NE(e.reason().find("(found: MASS SPECTRUM xxxxxxxxxxxxxxxxxxxxxxx... (1000 blocks))"),
              std::string::npos)
        << e.reason();
  }
}

// A file of several infrared spectra: the first unless another is asked
// for by its number (peak tables not counted), with a warning naming which
// was read; a number beyond them is refused.
TEST(JcampReader, ReadsTheSpectrumAskedForAmongSeveral) {
  const std::string text = fixture("several_spectra.jdx");
  struct Case {
    int block;
    double first_x;
    const char* warning;
  };
  const Case cases[] = {
      {0, 2000, "the file holds 3 infrared spectra: the 1st (line 5, CO) is read; another is chosen by its "
                "number, 1 to 3"},
      {1, 2000, "the 1st (line 5, CO)"},
      {2, 2200, "the 2nd (line 21, N2O)"},
      {3, 2300, "the 3rd (line 29, CO2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    const readers::FileSpectrum s = readers::read_jcamp(text, "several.jdx", c.block);
    EXPECT_EQ(s.x.front(), c.first_x);
    ASSERT_EQ(s.warnings.size(), 1u);
    EXPECT_NE(s.warnings[0].find(c.warning), std::string::npos) << s.warnings[0];
  }
  EXPECT_TRUE(readers::read_jcamp(fixture("link.jdx"), "link.jdx").warnings.empty());
  try {
    readers::read_jcamp(text, "several.jdx", 4);
    ADD_FAILURE() << "read";
  } catch (const core::FormatError& e) {
    EXPECT_EQ(e.reason(), "spectrum 4 asked for, but the file holds 3 infrared spectra");
  }
}

}  // namespace
