#include "exports/jcamp_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using exports::ResultInfo;

double to_double(const std::string& s) {
  double v = 0.0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  EXPECT_EQ(r.ec, std::errc()) << '"' << s << '"';
  EXPECT_EQ(r.ptr, s.data() + s.size()) << '"' << s << '"';
  return v;
}

std::string trim(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A reader for the subset the writer uses: labelled records (a value may
// continue on following lines; they are joined with a blank), $$ comment
// lines, and (X++(Y..Y)) data with blank-separated ordinates.
struct Jcamp {
  std::vector<std::string> labels;  // in file order
  std::map<std::string, std::string> values;
  std::vector<std::string> comments;
  std::vector<double> line_x;       // abscissa written at the start of each data line
  std::vector<std::size_t> line_at;  // index of that line's first point
  std::vector<std::optional<long long>> ord;
};

Jcamp read_jcamp(const std::string& text) {
  Jcamp j;
  EXPECT_EQ(text.find('\r'), std::string::npos);
  std::istringstream in(text);
  std::string line;
  bool in_data = false;
  while (std::getline(in, line)) {
    if (line.rfind("##TITLE=", 0) != 0) {
      EXPECT_LE(line.size(), 80u) << line;
    }
    for (char c : line) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << "byte " << int(c) << " in " << line;
    if (line.rfind("##", 0) == 0) {
      const auto eq = line.find('=');
      EXPECT_NE(eq, std::string::npos) << line;
      const std::string label = line.substr(2, eq - 2);
      j.labels.push_back(label);
      j.values[label] = trim(line.substr(eq + 1));
      in_data = label == "XYDATA";
      continue;
    }
    if (line.rfind("$$", 0) == 0) {
      j.comments.push_back(line.substr(2));
      continue;
    }
    if (!in_data) {
      EXPECT_FALSE(j.labels.empty()) << "text before the first record: " << line;
      if (!j.labels.empty()) j.values[j.labels.back()] += " " + line;
      continue;
    }
    std::istringstream fields(line);
    std::string tok;
    fields >> tok;
    j.line_x.push_back(to_double(tok));
    j.line_at.push_back(j.ord.size());
    while (fields >> tok) {
      if (tok == "?") {
        j.ord.emplace_back();
      } else {
        long long v = 0;
        const auto r = std::from_chars(tok.data(), tok.data() + tok.size(), v);
        EXPECT_TRUE(r.ec == std::errc() && r.ptr == tok.data() + tok.size()) << tok;
        j.ord.emplace_back(v);
      }
    }
  }
  return j;
}

ResultInfo sample_info() {
  return {"co_band.spc", "synthetic CO band", 1.0, "nb_weak", 0.25, 1500.0, 2300.0, ""};
}

// Checks everything a reader needs to recover the points.
void expect_round_trip(const std::vector<double>& x, const std::vector<double>& y,
                       const ResultInfo& info) {
  const Jcamp j = read_jcamp(exports::jcamp_text(x, y, info));
  const std::size_t n = x.size();

  ASSERT_GE(j.labels.size(), 3u);
  EXPECT_EQ(j.labels.front(), "TITLE");
  EXPECT_EQ(j.labels[1], "JCAMP-DX");
  EXPECT_EQ(j.values.at("JCAMP-DX"), "4.24");
  EXPECT_EQ(j.labels.back(), "END");
  EXPECT_EQ(j.labels[j.labels.size() - 2], "XYDATA");
  for (const char* required : {"DATA TYPE", "ORIGIN", "OWNER", "XUNITS", "YUNITS", "XFACTOR",
                               "YFACTOR", "FIRSTX", "LASTX", "DELTAX", "FIRSTY", "NPOINTS",
                               "RESOLUTION"}) {
    EXPECT_EQ(j.values.count(required), 1u) << required;
  }
  EXPECT_EQ(j.values.at("DATA TYPE"), "INFRARED SPECTRUM");
  EXPECT_EQ(j.values.at("XUNITS"), "1/CM");
  EXPECT_EQ(j.values.at("YUNITS"), "ABSORBANCE");
  EXPECT_EQ(j.values.at("XYDATA"), "(X++(Y..Y))");

  ASSERT_EQ(j.values.at("NPOINTS"), std::to_string(n));
  ASSERT_EQ(j.ord.size(), n);
  EXPECT_EQ(to_double(j.values.at("FIRSTX")), x.front());
  EXPECT_EQ(to_double(j.values.at("LASTX")), x.back());
  const double xfactor = to_double(j.values.at("XFACTOR"));
  const double yfactor = to_double(j.values.at("YFACTOR"));
  const double deltax = to_double(j.values.at("DELTAX"));
  EXPECT_GT(yfactor, 0.0);
  EXPECT_NEAR(deltax, (x.back() - x.front()) / static_cast<double>(n - 1),
              1e-12 * std::fabs(deltax));

  // Each line's abscissa names its first point exactly; FIRSTX + k*DELTAX
  // lands on every point within a small fraction of the spacing.
  for (std::size_t l = 0; l < j.line_x.size(); ++l) {
    EXPECT_EQ(j.line_x[l] * xfactor, x[j.line_at[l]]) << "line " << l;
  }
  double ymax = 0.0;
  for (double v : y) ymax = std::max(ymax, std::fabs(v));
  for (std::size_t i = 0; i < n; ++i) {
    const double xi = to_double(j.values.at("FIRSTX")) + static_cast<double>(i) * deltax;
    EXPECT_NEAR(xi, x[i], 1e-6 * std::fabs(deltax)) << i;
    ASSERT_TRUE(j.ord[i].has_value()) << i;
    EXPECT_LE(std::llabs(*j.ord[i]), 2'000'000'000LL);
    EXPECT_NEAR(static_cast<double>(*j.ord[i]) * yfactor, y[i], yfactor * (0.5 + 1e-6)) << i;
  }
  // The factor keeps about nine significant digits of the largest value.
  if (ymax > 0) {
    EXPECT_LE(yfactor, ymax * 1.01e-8);
  }
  EXPECT_NEAR(to_double(j.values.at("FIRSTY")), y.front(), yfactor * (0.5 + 1e-6));
}

TEST(JcampText, RoundTripWithinQuantisation) {
  struct Case {
    const char* what;
    double first, step, scale, offset;
    int n;
  };
  const Case cases[] = {
      {"absorbance band", 1500.0, 0.4821, 1.3, 0.02, 1660},
      {"tiny values", 2000.123, 0.0603, 3e-7, 0.0, 400},
      {"negative baseline", 650.0, 1.9285, 0.05, -0.3, 1000},
      {"large values", 400.0, 3.857, 2.5e6, 0.0, 300},
      {"two points", 2143.0, 0.25, 0.8, 0.0, 2},
      {"all zero", 1000.0, 1.0, 0.0, 0.0, 50},
      {"descending grid", 2300.0, -0.5, 1.0, 0.1, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> x, y;
    for (int i = 0; i < c.n; ++i) {
      x.push_back(c.first + i * c.step);
      y.push_back(c.offset + c.scale * std::exp(-0.5 * std::pow((i - c.n / 3.0) / 9.0, 2)) *
                                 (1.0 + 0.3 * std::sin(i * 0.7)));
    }
    expect_round_trip(x, y, sample_info());
  }
}

TEST(JcampText, HeaderCarriesSettings) {
  std::vector<double> x{2000.0, 2000.5, 2001.0};
  std::vector<double> y{0.1, 0.2, 0.3};
  const Jcamp j = read_jcamp(exports::jcamp_text(x, y, sample_info()));
  EXPECT_NE(j.values.at("TITLE").find("co_band.spc"), std::string::npos);
  EXPECT_EQ(j.values.at("RESOLUTION"), "1");
  EXPECT_EQ(j.values.at("$INPUT FILE"), "co_band.spc");
  EXPECT_EQ(j.values.at("$APODIZATION"), "nb_weak");
  EXPECT_EQ(j.values.at("$SHIFT"), "0.25");
  EXPECT_EQ(j.values.at("$WINDOW LOW"), "1500");
  EXPECT_EQ(j.values.at("$WINDOW HIGH"), "2300");
  EXPECT_EQ(j.values.at("$INPUT COMMENT"), "synthetic CO band");
  // A blank comment leaves the record out.
  ResultInfo blank = sample_info();
  blank.comment = std::string(130, ' ');
  EXPECT_EQ(read_jcamp(exports::jcamp_text(x, y, blank)).values.count("$INPUT COMMENT"), 0u);
}

TEST(JcampText, InputTextIsCleanedAndFitsLines) {
  ResultInfo info = sample_info();
  // A blank-padded 130-character comment with control bytes, a "$$" that
  // would start a comment, a "##" that would start a record where a line
  // breaks, and bytes outside ASCII; a long name.
  info.comment = "first\tline\r\nsecond $$ not a comment \x01\x7f caf\xc3\xa9 ";
  while (info.comment.size() < 62) info.comment += "x";
  info.comment += " ##END= ";
  while (info.comment.size() < 100) info.comment += "word ";
  info.comment.resize(130, ' ');
  info.input_name = std::string(70, 'n') + "\n##END=";
  std::vector<double> x{1.0, 2.0};
  std::vector<double> y{0.5, -0.5};
  const std::string text = exports::jcamp_text(x, y, info);
  const Jcamp j = read_jcamp(text);  // checks line length and bytes
  EXPECT_EQ(j.labels.back(), "END");
  EXPECT_EQ(std::count(j.labels.begin(), j.labels.end(), "END"), 1);
  EXPECT_TRUE(j.comments.empty());
  const std::string all = j.values.at("$INPUT COMMENT");
  EXPECT_NE(all.find("first line"), std::string::npos) << all;
  EXPECT_EQ(all.find("$$"), std::string::npos) << all;
  EXPECT_NE(all.find("caf??"), std::string::npos) << all;
  EXPECT_NE(all.find("word word"), std::string::npos) << all;
  EXPECT_EQ(j.ord.size(), 2u);
  // The title, past 80 characters with the long name, keeps the settings.
  const std::string title = j.values.at("TITLE");
  EXPECT_GT(title.size(), 80u);
  EXPECT_EQ(title.substr(0, 70), std::string(70, 'n'));
  EXPECT_EQ(title.substr(title.size() - 19), " at 1 cm-1, nb_weak") << title;
}

TEST(JcampText, NonFiniteOrdinateIsMarkedMissing) {
  std::vector<double> x{1.0, 2.0, 3.0};
  std::vector<double> y{0.5, std::numeric_limits<double>::quiet_NaN(), 1.5};
  const Jcamp j = read_jcamp(exports::jcamp_text(x, y, sample_info()));
  ASSERT_EQ(j.ord.size(), 3u);
  EXPECT_TRUE(j.ord[0].has_value());
  EXPECT_FALSE(j.ord[1].has_value());
  const double yfactor = to_double(j.values.at("YFACTOR"));
  EXPECT_NEAR(static_cast<double>(*j.ord[2]) * yfactor, 1.5, yfactor);
  EXPECT_EQ(to_double(j.values.at("MAXY")), static_cast<double>(*j.ord[2]) * yfactor);
}

}  // namespace
