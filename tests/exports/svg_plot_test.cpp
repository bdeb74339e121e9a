#include "exports/svg_plot.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/xml_checker.h"

namespace {

using exports::ResultInfo;
using testsupport::Element;
using testsupport::polyline_points;
using testsupport::XY;
using testsupport::parse_xml;

// How many test failures the checker reports for a document.
int checker_failures(const std::string& doc) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    parse_xml(doc);
  }
  return results.size();
}

TEST(XmlChecker, RejectsMalformedDocuments) {
  EXPECT_EQ(checker_failures("<?xml version=\"1.0\"?>\n<svg a=\"1\"><g b='2'>x &amp; y &#8722;"
                             "</g><line/>\xe2\x88\x92</svg>\n"),
            0);
  for (const char* bad : {"<svg><g></svg></g>", "<svg><text>a & b</text></svg>",
                          "<svg><text>a < b</text></svg>", "<svg x=1></svg>",
                          "<svg x=\"a\" x=\"b\"></svg>", "<svg><g></svg>", "<svg/><svg/>",
                          "<svg>\xc3</svg>", "<svg x=\"a&b\"/>", "text<svg/>"}) {
    EXPECT_GT(checker_failures(bad), 0) << bad;
  }
}


std::vector<XY> polyline(const std::vector<Element>& doc, const std::string& cls) {
  std::vector<XY> pts;
  for (const Element& e : doc) {
    if (e.name != "polyline" || !e.attrs.count("class") || e.attrs.at("class") != cls) continue;
    const std::vector<XY> more = polyline_points(e.attrs.at("points"));
    pts.insert(pts.end(), more.begin(), more.end());
  }
  return pts;
}

// x positions and values of the wavenumber tick labels.
std::vector<XY> x_ticks(const std::vector<Element>& doc) {
  std::vector<XY> out;
  bool in_group = false;
  for (const Element& e : doc) {
    if (e.name == "g") in_group = e.attrs.count("class") && e.attrs.at("class") == "xticks";
    if (in_group && e.name == "text") out.push_back({std::stod(e.attrs.at("x")), std::stod(e.text)});
  }
  std::sort(out.begin(), out.end(), [](XY a, XY b) { return a.x < b.x; });
  return out;
}

ResultInfo info() { return {"co_band.spc", "", 1.0, "nb_weak", 0.0, 1500.0, 2300.0, ""}; }

struct Spectra {
  std::vector<double> ix, iy, ox, oy;
};

// A high-resolution band and a coarse copy of it.
Spectra band(int n_in = 4000) {
  Spectra s;
  for (int i = 0; i < n_in; ++i) {
    const double x = 1900.0 + i * 0.1;
    s.ix.push_back(x);
    s.iy.push_back(0.05 + 0.8 * std::pow(std::cos((x - 1900.0) * 0.9), 8) * std::exp(-std::pow((x - 2100.0) / 80.0, 2)));
  }
  for (int k = 0; k < 400; ++k) {
    s.ox.push_back(1900.0 + k * 1.0);
    s.oy.push_back(0.05 + 0.3 * std::exp(-std::pow((s.ox.back() - 2100.0) / 80.0, 2)));
  }
  return s;
}

constexpr auto area = exports::plot_area;

void expect_inside(const std::vector<XY>& pts) {
  for (const XY& p : pts) {
    EXPECT_GE(p.x, area.left - 0.01);
    EXPECT_LE(p.x, area.right + 0.01);
    EXPECT_GE(p.y, area.top - 0.01);
    EXPECT_LE(p.y, area.bottom + 0.01);
  }
}

TEST(SvgPlot, WellFormedWithBothCurvesInsideThePlot) {
  const Spectra s = band();
  const std::string svg = exports::svg_plot(s.ix, s.iy, s.ox, s.oy, info());
  const auto doc = parse_xml(svg);
  ASSERT_FALSE(doc.empty());
  EXPECT_EQ(doc[0].name, "svg");
  EXPECT_EQ(doc[0].attrs.at("xmlns"), "http://www.w3.org/2000/svg");
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_EQ(svg.find("href"), std::string::npos);

  const auto in = polyline(doc, "input");
  const auto out = polyline(doc, "result");
  ASSERT_GE(in.size(), 100u);
  ASSERT_EQ(out.size(), s.ox.size());
  expect_inside(in);
  expect_inside(out);
  // The axis spans the data, 1900 to 2299.9 cm-1; the result ends at 2299.
  const auto by_x = [](XY a, XY b) { return a.x < b.x; };
  EXPECT_NEAR(std::min_element(in.begin(), in.end(), by_x)->x, area.left, 0.01);
  EXPECT_NEAR(std::max_element(in.begin(), in.end(), by_x)->x, area.right, 0.01);
  EXPECT_NEAR(std::min_element(out.begin(), out.end(), by_x)->x,
              area.left + 0.9 / 399.9 * (area.right - area.left), 0.01);
  EXPECT_NEAR(std::max_element(out.begin(), out.end(), by_x)->x, area.right, 0.01);
  // Higher absorbance is drawn higher up: the result's peak is its top point.
  const auto peak = std::min_element(out.begin(), out.end(), [](XY a, XY b) { return a.y < b.y; });
  EXPECT_EQ(peak - out.begin(), 200);
  // Rounded coordinates keep the file small.
  EXPECT_LT(svg.size(), 200000u);
}

TEST(SvgPlot, WavenumberDecreasesToTheRight) {
  const Spectra s = band();
  const auto doc = parse_xml(exports::svg_plot(s.ix, s.iy, s.ox, s.oy, info()));
  const auto out = polyline(doc, "result");
  ASSERT_EQ(out.size(), s.ox.size());
  for (std::size_t k = 1; k < out.size(); ++k) EXPECT_LT(out[k].x, out[k - 1].x) << k;

  const auto t = x_ticks(doc);
  ASSERT_GE(t.size(), 4u);
  for (std::size_t k = 1; k < t.size(); ++k) {
    EXPECT_GT(t[k].x, t[k - 1].x);
    EXPECT_LT(t[k].y, t[k - 1].y);
  }
  // Tick labels sit where their wavenumber is drawn; the axis spans the
  // input's 1900 to 2299.9.
  for (const XY& tick : t) {
    const double expect = area.left + (2299.9 - tick.y) / (2299.9 - 1900.0) * (area.right - area.left);
    EXPECT_NEAR(tick.x, expect, 0.02) << tick.y;
  }
  // 1-2-5 steps.
  const double step = t[0].y - t[1].y;
  const double mant = step / std::pow(10.0, std::floor(std::log10(step)));
  EXPECT_TRUE(std::fabs(mant - 1) < 1e-9 || std::fabs(mant - 2) < 1e-9 || std::fabs(mant - 5) < 1e-9) << step;
}

TEST(SvgPlot, NamesAndCommentsAreEscaped) {
  ResultInfo i = info();
  i.input_name = "a<b&c>\"d'e \xff\x01 caf\xc3\xa9.spc";
  i.apodization = "<script>";
  const Spectra s = band(200);
  const std::string svg = exports::svg_plot(s.ix, s.iy, s.ox, s.oy, i);
  parse_xml(svg);
  EXPECT_NE(svg.find("a&lt;b&amp;c&gt;&quot;d&apos;e ?  caf\xc3\xa9.spc"), std::string::npos);
  EXPECT_NE(svg.find("&lt;script&gt;"), std::string::npos);
  EXPECT_EQ(svg.find("<script"), std::string::npos);
}

TEST(SvgPlot, LegendNamesInputAndSettings) {
  ResultInfo i = info();
  i.resolution = 0.5;
  i.shift = -0.25;
  const Spectra s = band(200);
  const std::string svg = exports::svg_plot(s.ix, s.iy, s.ox, s.oy, i);
  for (const char* piece : {"co_band.spc", "0.5 cm\u207B\u00B9", "nb_weak", "1500\u20132300",
                           "shift \u22120.25", "Wavenumber (cm\u207B\u00B9)", "Absorbance"}) {
    EXPECT_NE(svg.find(piece), std::string::npos) << piece;
  }
}

TEST(SvgPlot, DenseInputIsThinnedButKeepsNarrowPeaks) {
  Spectra s = band(1);
  s.ix.clear();
  s.iy.clear();
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    s.ix.push_back(1900.0 + i * (399.0 / (n - 1)));
    s.iy.push_back(0.05);
  }
  s.iy[123457] = 1.2;  // one sample wide
  const auto doc = parse_xml(exports::svg_plot(s.ix, s.iy, s.ox, s.oy, info()));
  const auto in = polyline(doc, "input");
  EXPECT_LE(in.size(), 4u * 810u);
  ASSERT_FALSE(in.empty());
  const auto top = std::min_element(in.begin(), in.end(), [](XY a, XY b) { return a.y < b.y; });
  // 1.2 is the top of the data range: it sits just under the upper pad.
  const double expect_y = area.top + (area.bottom - area.top) * 0.05 / 1.1;
  EXPECT_NEAR(top->y, expect_y, 0.02);
  EXPECT_NEAR(top->x, area.right - (s.ix[123457] - 1900.0) / 399.0 * (area.right - area.left), 0.02);
}

TEST(SvgPlot, OrderOfInputPointsDoesNotMatter) {
  Spectra s = band(500);
  const std::string sorted = exports::svg_plot(s.ix, s.iy, s.ox, s.oy, info());
  std::reverse(s.ix.begin(), s.ix.end());
  std::reverse(s.iy.begin(), s.iy.end());
  EXPECT_EQ(exports::svg_plot(s.ix, s.iy, s.ox, s.oy, info()), sorted);
}

TEST(SvgPlot, DegenerateDataStillGiveAValidPicture) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::vector<double> ix, iy, ox, oy;
    ResultInfo info;
  };
  const ResultInfo odd{"", "", nan, "", inf, nan, -inf, ""};
  const Case cases[] = {
      {"no points", {}, {}, {}, {}, info()},
      {"one point", {2000.0}, {0.3}, {}, {}, info()},
      {"flat", {1.0, 2.0, 3.0}, {0.2, 0.2, 0.2}, {1.0, 3.0}, {0.2, 0.2}, info()},
      {"all zero", {1.0, 2.0}, {0.0, 0.0}, {1.0, 2.0}, {0.0, 0.0}, info()},
      {"non-finite values", {1.0, nan, 3.0, inf}, {nan, 0.1, 0.2, 0.3}, {1.0, 2.0}, {inf, 0.5}, info()},
      {"odd settings", {1.0, 2.0}, {0.1, 0.2}, {1.0, 2.0}, {0.1, 0.3}, odd},
      {"huge range", {-1e308, 1e308}, {-1e308, 1e308}, {0.0, 1.0}, {0.0, 1.0}, odd},
      {"window outside data", {1.0, 2.0}, {0.1, 0.2}, {1.0, 2.0}, {0.1, 0.3},
       {"x", "", 1.0, "boxcar", 0.0, 5000.0, 6000.0, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string svg = exports::svg_plot(c.ix, c.iy, c.ox, c.oy, c.info);
    const auto doc = parse_xml(svg);
    for (const auto& e : doc) {
      if (e.name == "polyline") {
        EXPECT_TRUE(e.attrs.count("points"));
      }
      for (const auto& [k, v] : e.attrs) {
        if (k == "points" || k == "x" || k == "y" || k == "x1" || k == "y1") {
          EXPECT_EQ(v.find("nan"), std::string::npos) << k << "=" << v;
          EXPECT_EQ(v.find("inf"), std::string::npos) << k << "=" << v;
        }
      }
    }
    expect_inside(polyline(doc, "input"));
    expect_inside(polyline(doc, "result"));
  }
}

}  // namespace
