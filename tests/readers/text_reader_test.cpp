// The two-column text reader: separators, comments, headers that name the
// ordinate, column order, and refusals with their line and reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "readers/file_spectrum.h"
#include "readers/text_reader.h"

namespace {

using readers::Ordinate;

TEST(TextReader, ReadsSeparatorsHeadersAndAnyOrder) {
  struct Case {
    const char* text;
    std::vector<double> x;
    std::vector<double> y;
    Ordinate ordinate;
  };
  const std::vector<Case> cases{
      {"# computed\nwavenumber,absorbance\n1000.5,0.25\n1001,-1e-3\n",
       {1000.5, 1001},
       {0.25, -1e-3},
       Ordinate::absorbance},
      {"1000;0.5\r\n999.5 ; 0.25\r\n", {1000, 999.5}, {0.5, 0.25}, Ordinate::absorbance},
      {"cm-1\tT\n1000\t0.5\n1003\t1\n1001\t0.25\n",
       {1000, 1003, 1001},
       {0.5, 1, 0.25},
       Ordinate::transmittance},
      {"  x   %T\n\n 2000   50\n 1990.125   100  \n# end\n",
       {2000, 1990.125},
       {50, 100},
       Ordinate::transmittance_percent},
      {"Transmittance (%),Wavenumber\n50,1000\n25,1001\n",
       {1000, 1001},
       {50, 25},
       Ordinate::transmittance_percent},
      {"nu,intensity\n1,2\n3,4\n", {1, 3}, {2, 4}, Ordinate::absorbance},
      {"\xEF\xBB\xBFx,A\n+1,2\n3,4E+0\n", {1, 3}, {2, 4}, Ordinate::absorbance},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const readers::FileSpectrum s = readers::read_text(c.text, "a.csv");
    EXPECT_EQ(s.x, c.x);
    EXPECT_EQ(s.y, c.y);
    EXPECT_EQ(s.ordinate, c.ordinate);
    EXPECT_EQ(s.format, readers::Format::text);
  }
}

TEST(TextReader, RefusesWithLineAndReason) {
  struct Case {
    const char* text;
    long line;
    const char* names;
  };
  const std::vector<Case> cases{
      {"1,2\n3,4,5\n", 2, "3 columns, not 2"},
      {"# c\nx,y\n1,2\n3,abc\n", 4, "'abc' in column 2 is not a finite number"},
      {"1,2\n3,nan\n", 2, "'nan' in column 2"},
      {"1,2\ninf,3\n", 2, "'inf' in column 1"},
      {"1,,2\n", 1, "an empty field"},
      {"1,2,\n3,4\n", 1, "a separator at the end of the line"},
      {"1,2\n", 1, "only 1 point"},
      {"# nothing\n", 0, "no points"},
      {"a b c\n1 2\n", 1, "3 columns"},
      {"1 2\nx y\n", 2, "'x' in column 1"},
      {"1,0x10\n2,3\n", 1, "'0x10' in column 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      readers::read_text(c.text, "b.txt");
      ADD_FAILURE() << "read";
    } catch (const core::FormatError& e) {
      EXPECT_EQ(e.file(), "b.txt");
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(e.reason().find(c.names), std::string::npos) << e.what();
    }
  }
  // A NUL byte is named as such, and the message goes on past it.
  try {
    readers::read_text(std::string("1,2\n3,\0 4\n", 11), "b.txt");
    ADD_FAILURE() << "read";
  } catch (const core::FormatError& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_EQ(e.reason(), "a NUL byte at column 3, which no text spectrum holds");
  }
}

// Transmittance comes as the file holds it: zeros and negative noise kept,
// values above 2 under a fraction's name read as percent with a warning.
TEST(TextReader, TransmittanceAsItIs) {
  const readers::FileSpectrum kept = readers::read_text("cm-1,T\n1000,0.5\n1001,0\n1002,-7e-4\n", "t.csv");
  EXPECT_EQ(kept.ordinate, Ordinate::transmittance);
  EXPECT_EQ(kept.y, (std::vector<double>{0.5, 0.0, -7e-4}));
  EXPECT_TRUE(kept.warnings.empty());
  const readers::FileSpectrum percent = readers::read_text("cm-1,T\n1000,50\n1001,112\n", "t.csv");
  EXPECT_EQ(percent.ordinate, Ordinate::transmittance_percent);
  EXPECT_EQ(percent.y, (std::vector<double>{50.0, 112.0}));
  ASSERT_EQ(percent.warnings.size(), 1u);
  EXPECT_EQ(percent.warnings[0], "transmittance values up to 112, where the units say a fraction: read as percent");
  // Exactly 2 is still a fraction.
  EXPECT_EQ(readers::read_text("x,T\n1000,2\n1001,1\n", "t.csv").ordinate, Ordinate::transmittance);
}

// A header that names the columns confirms their units or is warned about:
// they are read as wavenumbers and absorbance all the same. A file without
// a header is the format's plain two columns.
TEST(TextReader, WarnsOfColumnNamesThatDoNotConfirmTheUnits) {
  struct Case {
    const char* header;
    std::vector<std::string> warnings;
    Ordinate ordinate;
    const char* units;  // an absorption coefficient's
  };
  const std::vector<Case> cases{
      {"", {}, Ordinate::absorbance, ""},
      {"wavenumber,absorbance\n", {}, Ordinate::absorbance, ""},
      {"Wavenumber (cm-1);%T\n", {}, Ordinate::transmittance_percent, ""},
      {"nu (cm^-1),A\n", {}, Ordinate::absorbance, ""},
      {"x,y\n",
       {"the abscissa column is named 'x': read as wavenumbers (cm-1), which the file does not confirm",
        "the ordinate column is named 'y': read as absorbance, which the file does not confirm"},
       Ordinate::absorbance,
       ""},
      {"wavelength_nm,absorbance\n",
       {"the abscissa column is named 'wavelength_nm': read as wavenumbers (cm-1), which the file does not "
        "confirm"},
       Ordinate::absorbance,
       ""},
      {"cm-1,counts\n",
       {"the ordinate column is named 'counts': read as absorbance, which the file does not confirm"},
       Ordinate::absorbance,
       ""},
      {"wavenumber_cm-1,absorption coefficient in (micromol/mol)-1m-1 (base 10)\n",
       {},
       Ordinate::absorbance_coefficient,
       "(micromol/mol)-1m-1 (base 10)"},
      {"wavenumber\tAbsorption coefficient (base 10) cm2/molecule\n", {}, Ordinate::absorbance_coefficient,
       "Absorption coefficient (base 10) cm2/molecule"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const readers::FileSpectrum s = readers::read_text(std::string(c.header) + "1000,0.5\n1001,0.25\n", "u.csv");
    EXPECT_EQ(s.warnings, c.warnings);
    EXPECT_EQ(s.ordinate, c.ordinate);
    EXPECT_EQ(s.ordinate_units, c.units);
    EXPECT_EQ(s.y, (std::vector<double>{0.5, 0.25}));
  }
}

TEST(FileSpectrum, AbsorbanceOfEachOrdinate) {
  readers::FileSpectrum s;
  s.y = {1.0, 0.1, 0.01};
  s.ordinate = Ordinate::transmittance;
  EXPECT_EQ(readers::absorbance(s), (std::vector<double>{-0.0, 1.0, 2.0}));
  s.y = {100.0, 10.0, 1.0};
  s.ordinate = Ordinate::transmittance_percent;
  EXPECT_EQ(readers::absorbance(s), (std::vector<double>{0.0, 1.0, 2.0}));
  s.ordinate = Ordinate::absorbance_coefficient;
  EXPECT_EQ(readers::absorbance(s), s.y);
  EXPECT_EQ(readers::ordinate_name(Ordinate::transmittance_percent), "transmittance-percent");
  EXPECT_EQ(readers::format_name(readers::Format::jcamp), "jcamp");
}

}  // namespace
