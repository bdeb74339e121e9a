// The one way in: every format through read_spectrum, with the units and
// placement checks and the readers' warnings, over small fixtures of the
// patterns real files show (data/readers).
#include <gtest/gtest.h>

#include <string>

#include "app/files/spectrum_file.h"
#include "core/errors.h"
#include "readers/file_formats.h"
#include "reduce/workspace.h"

namespace {

const std::string data = std::string(FTSD_TEST_DATA) + "/readers";

TEST(SpectrumFile, ReadsEveryFormatWithItsWarnings) {
  struct Case {
    const char* file;
    readers::Format format;
    readers::Ordinate ordinate;
    std::size_t points;
    const char* warning;  // empty: none
  };
  const Case cases[] = {
      {"warned/lagging.jdx", readers::Format::jcamp, readers::Ordinate::absorbance_coefficient, 10,
       "by up to 1 point"},
      {"warned/percent.csv", readers::Format::text, readers::Ordinate::transmittance_percent, 4,
       "values up to 112"},
      {"warned/negative_noise.jdx", readers::Format::jcamp, readers::Ordinate::transmittance, 10, ""},
      {"noisy_edge.csv", readers::Format::text, readers::Ordinate::absorbance, 1201, ""},
      // An SPC transmittance file is read as it is, its percent noted.
      {"hcl_percent_transmittance.spc", readers::Format::spc,
       readers::Ordinate::transmittance_percent, 8361, "where the units say a fraction"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const readers::FileSpectrum s = readers::read_spectrum(data, c.file);
    EXPECT_EQ(s.format, c.format);
    EXPECT_EQ(s.ordinate, c.ordinate);
    EXPECT_EQ(s.x.size(), c.points);
    if (*c.warning == '\0') {
      EXPECT_TRUE(s.warnings.empty());
    } else {
      ASSERT_EQ(s.warnings.size(), 1u);
      EXPECT_NE(s.warnings[0].find(c.warning), std::string::npos) << s.warnings[0];
    }
  }
}

TEST(SpectrumFile, RefusesInPlainWords) {
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"raman.spc", "x unit Raman shift, cm-1: not an infrared spectrum over wavenumbers"},
      {"script.py", "not an SPC, JCAMP-DX or text spectrum"},
      {"picture.png", "not an SPC, JCAMP-DX or text spectrum"},
      {"refused/nul.jdx", "a NUL byte at column 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    try {
      readers::read_spectrum(data, c.file);
      ADD_FAILURE() << "read";
    } catch (const core::FormatError& e) {
      EXPECT_EQ(e.file(), c.file);
      EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
    }
  }
}

// A transmittance goes into the reduction as a fraction, flagged as such;
// an absorbance as it is.
TEST(SpectrumFile, LoadsTransmittanceAsItIs) {
  auto ws = reduce::Workspace::growing();
  readers::FileSpectrum f = readers::read_spectrum(data, "warned/percent.csv");
  app::load_input(f, app::reduction_spacing(f, "percent.csv"), *ws);
  EXPECT_TRUE(ws->input().holds_transmittance);
  EXPECT_EQ(ws->input().npts, 4);
  EXPECT_EQ(ws->input().y[2], 1.12);
  EXPECT_EQ(ws->input().spacing, 1.0);
  f = readers::read_spectrum(data, "noisy_edge.csv");
  app::load_input(f, app::reduction_spacing(f, "noisy_edge.csv"), *ws);
  EXPECT_FALSE(ws->input().holds_transmittance);
  EXPECT_EQ(ws->input().y[0], f.y[0]);
}

}  // namespace
