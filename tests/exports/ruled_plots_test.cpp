// The line-shape, match and fit plots: well-formed documents whose curves
// stay inside their panels, on the axes their pictures promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "exports/line_shape_plot.h"
#include "exports/match_plot.h"
#include "support/xml_checker.h"

namespace {

using testsupport::Element;
using testsupport::parse_xml;
using testsupport::polyline_points;
using testsupport::XY;

// The points of every polyline, in the document's order.
std::vector<std::vector<XY>> polylines(const std::vector<Element>& doc) {
  std::vector<std::vector<XY>> lines;
  for (const Element& e : doc) {
    if (e.name != "polyline") continue;
    lines.push_back(polyline_points(e.attrs.at("points")));
  }
  return lines;
}

struct Box {
  double left, right, top, bottom;
};

void expect_inside(const std::vector<XY>& pts, Box b) {
  for (const XY& p : pts) {
    EXPECT_GE(p.x, b.left - 0.01);
    EXPECT_LE(p.x, b.right + 0.01);
    EXPECT_GE(p.y, b.top - 0.01);
    EXPECT_LE(p.y, b.bottom + 0.01);
  }
}

// No coordinate is "nan" or "inf".
void expect_finite_coordinates(const std::vector<Element>& doc) {
  for (const Element& e : doc) {
    for (const auto& [k, v] : e.attrs) {
      if (k == "points" || k == "x" || k == "y" || k == "x1" || k == "y1" || k == "x2" || k == "y2" ||
          k == "transform") {
        EXPECT_EQ(v.find("nan"), std::string::npos) << e.name << " " << k << "=" << v;
        EXPECT_EQ(v.find("inf"), std::string::npos) << e.name << " " << k << "=" << v;
      }
    }
  }
}

constexpr Box line_shape_box{88, 880, 70, 440};
constexpr Box upper_box{88, 880, 70, 390};
constexpr Box lower_box{88, 880, 420, 560};

TEST(LineShapePlot, BothShapesInsideTheFrameOffsetRisingToTheRightAndTextEscaped) {
  std::vector<double> offset, shape, boxcar;
  for (int i = -500; i <= 500; ++i) {
    const double x = i * 0.01;
    offset.push_back(x);
    shape.push_back(std::exp(-x * x));
    boxcar.push_back(i == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x));
  }
  const std::string svg = exports::line_shape_plot(offset, shape, boxcar, "R 1 <cm-1> & more", "nb \"weak\"");
  const auto doc = parse_xml(svg);
  expect_finite_coordinates(doc);
  const auto lines = polylines(doc);
  ASSERT_EQ(lines.size(), 2u);  // the boxcar, then the shape over it
  for (const auto& line : lines) {
    ASSERT_EQ(line.size(), offset.size());
    expect_inside(line, line_shape_box);
    EXPECT_NEAR(line.front().x, line_shape_box.left, 0.01);
    EXPECT_NEAR(line.back().x, line_shape_box.right, 0.01);
  }
  // The peak, 1 at the centre, is the shape's highest point.
  const std::vector<XY>& drawn = lines[1];
  const auto top = std::min_element(drawn.begin(), drawn.end(), [](XY a, XY b) { return a.y < b.y; });
  EXPECT_EQ(top - drawn.begin(), 500);
  EXPECT_NE(svg.find("R 1 &lt;cm-1&gt; &amp; more"), std::string::npos);
  EXPECT_NE(svg.find("nb &quot;weak&quot;"), std::string::npos);
}

TEST(FitPlot, PanelsShareOneWavenumberAxisDecreasingToTheRight) {
  std::vector<double> x, measured, fitted;
  for (int i = 0; i <= 200; ++i) {
    x.push_back(1000.0 + 0.5 * i);
    measured.push_back(0.1 + std::exp(-std::pow((x.back() - 1050.0) / 10.0, 2)));
    fitted.push_back(0.95 * measured.back());
  }
  std::vector<exports::PlotPart> parts{{"CO <1>", {}}, {"H2O", {}}};
  for (double m : measured) {
    parts[0].y.push_back(0.7 * m);
    parts[1].y.push_back(0.25 * m);
  }
  const std::string svg = exports::fit_plot(x, measured, fitted, parts, {"a.spc & b.spc", "boxcar"});
  const auto doc = parse_xml(svg);
  expect_finite_coordinates(doc);
  const auto lines = polylines(doc);
  ASSERT_EQ(lines.size(), 5u);  // each part, the measured, the fit, then the residual
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(lines[k].size(), x.size());
    expect_inside(lines[k], k < 4 ? upper_box : lower_box);
    // The lowest wavenumber at the right edge, the highest at the left.
    EXPECT_NEAR(lines[k].front().x, upper_box.right, 0.01);
    EXPECT_NEAR(lines[k].back().x, upper_box.left, 0.01);
    for (std::size_t i = 1; i < lines[k].size(); ++i) EXPECT_LT(lines[k][i].x, lines[k][i - 1].x);
  }
  EXPECT_NE(svg.find(">CO &lt;1&gt;</text>"), std::string::npos);
  EXPECT_NE(svg.find(">fit</text>"), std::string::npos);
  EXPECT_NE(svg.find(">a.spc &amp; b.spc</text>"), std::string::npos);
  EXPECT_NE(exports::match_plot(x, measured, fitted, {"t", "s"}).find(">matched reference</text>"),
            std::string::npos);
}

TEST(RuledPlots, DegenerateDataStillGiveAWellFormedPicture) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::vector<double> x, y;
  };
  const Case cases[] = {
      {"no points", {}, {}},
      {"one point", {1.0}, {0.5}},
      {"flat", {1.0, 2.0, 3.0}, {0.2, 0.2, 0.2}},
      {"all zero", {1.0, 2.0}, {0.0, 0.0}},
      {"non-finite values", {1.0, nan, 3.0, inf, 5.0}, {nan, 0.1, 0.2, 0.3, -inf}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto shape = parse_xml(exports::line_shape_plot(c.x, c.y, c.y, "", ""));
    expect_finite_coordinates(shape);
    for (const auto& line : polylines(shape)) expect_inside(line, line_shape_box);
    const std::vector<exports::PlotPart> parts{{"part", c.y}};
    const auto fit = parse_xml(exports::fit_plot(c.x, c.y, c.y, parts, {"", ""}));
    expect_finite_coordinates(fit);
    const auto lines = polylines(fit);
    for (std::size_t k = 0; k < lines.size(); ++k) expect_inside(lines[k], k + 1 < lines.size() ? upper_box : lower_box);
  }
}

}  // namespace
