#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "support/capture.h"
#include "textio/fpguard.h"
#include "textio/text_field.h"
#include "textio/value_reader.h"

namespace {

using testsupport::run_captured;

// Reads one value of the first line, then an integer from the line that the
// reader moved on to, so that each case also shows where the next read starts.
struct ReadCase {
  const char* text;
  bool integer;
  double expected;    // value after the read (the preset 77 when null)
  int report;         // F report number, 0 when the read succeeds
};

TEST(ValueReader, NumberForms) {
  const ReadCase cases[] = {
      {"12   number of files\n", true, 12, 0},
      {"12,13\n", true, 12, 0},
      {"12/\n", true, 12, 0},
      {"\n\n  \t 5\n", true, 5, 0},
      {",\n", true, 77, 0},
      {"/\n", false, 77, 0},
      {"3*2.5\n", false, 2.5, 0},
      {"2* 7\n", false, 77, 0},
      {"1.5D3\n", false, 1500.0, 0},
      {"1.5e+03\n", false, 1500.0, 0},
      {"1.5+3\n", false, 1500.0, 0},
      {"1.5d-1\n", false, 0.15, 0},
      {".5\n", false, 0.5, 0},
      {"5.\n", false, 5.0, 0},
      {"-7\n", false, -7.0, 0},
      {"1,5\n", false, 1.0, 0},
      {"\t2.05D3, lower\r\n", false, 2050.0, 0},
      {"-2147483648\n", true, -2147483648.0, 0},
      {"#ff\n", true, 255, 0},
      {"2#101\n", true, 5, 0},
      {"36#Zz\n", true, 1295, 0},
      {"1e-400\n", false, 0.0, 0},
      {"7.5\n", true, 0, 6101},
      {"1E3\n", true, 0, 6101},
      {"none\n", true, 0, 6101},
      {"none\n", false, 0, 6103},
      {"1.5x\n", false, 0, 6103},
      {"1.5E\n", false, 0, 6103},
      {"abc\n", false, 0, 6103},
      {"2147483648\n", true, 0, 6100},
      {"1e400\n", false, 0, 6102},
      {"'text'\n", true, 0, 6504},
      {"(1)\n", false, 0, 6504},
      {"0*5\n", true, 0, 6502},
      {"*5\n", true, 0, 6502},
      {"2*3*4\n", true, 0, 6503},
      {"1#10\n", true, 0, 6303},
      {"37#10\n", true, 0, 6303},
      {"2#1#0\n", true, 0, 6302},
      {"2#102\n", true, 0, 6101},
      {"", true, 0, 6501},
      {"\n  \n", false, 0, 6501},
  };
  for (const ReadCase& c : cases) {
    double got = 77.0;
    auto o = run_captured([&] {
      textio::ValueReader r;
      r.open_text("varnetto.dat", c.text);
      if (c.integer) {
        std::int32_t v = 77;
        r.getint(v);
        got = v;
      } else {
        r.getreal(got);
      }
    });
    if (c.report == 0) {
      EXPECT_EQ(o.status, -1) << c.text << o.err;
      EXPECT_EQ(got, c.expected) << c.text;
    } else {
      EXPECT_EQ(o.status, 1) << c.text;
      EXPECT_EQ(o.err.substr(0, 44),
                "\r\nrun-time error F" + std::to_string(c.report) + ": READ(varnetto.dat)\r\n")
          << c.text;
    }
  }
}

TEST(ValueReader, EachReadStartsOnTheLineAfterItsValue) {
  std::int32_t a = 0, b = 0, c = 0, d = 0;
  double x = 9.0;
  textio::ValueReader r;
  // "2*" alone on a line is a null value and the line after it is skipped.
  r.open_text("varnetto.dat", "1 2 3\n2*\nskipped\n4\n,\n5\r\n6");
  r.getint(a);
  r.getint(b);
  r.getint(c);
  r.getreal(x);
  r.getint(d);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);  // "2*" leaves it unchanged
  EXPECT_EQ(c, 4);
  EXPECT_EQ(x, 9.0);  // "," leaves it unchanged
  EXPECT_EQ(d, 5);
  std::int32_t last = 0;
  r.getint(last);  // last line without a line end
  EXPECT_EQ(last, 6);
}

TEST(ValueReader, TextReadsTakeTheNextLineWhole) {
  textio::ValueReader r;
  std::string sixty(60, 'n');
  r.open_text("varnetto.dat", "\n\tname with blanks \r\n" + sixty + "\nshort\n");
  textio::Text<10> empty, tabbed, shortname;
  textio::Text<50> longname;
  r.gettext(empty);
  r.gettext(tabbed);
  r.gettext(longname);
  r.gettext(shortname);
  EXPECT_EQ(std::string(textio::view(empty)), std::string(10, ' '));
  EXPECT_EQ(std::string(textio::view(tabbed)), "\tname with");
  EXPECT_EQ(std::string(textio::view(longname)), std::string(50, 'n'));
  EXPECT_EQ(std::string(textio::view(shortname)), "short     ");
  auto o = run_captured([&] { r.gettext(shortname); });
  EXPECT_EQ(o.err, "\r\nrun-time error F6501: READ(varnetto.dat)\r\n- end of file encountered\r\n");
}

TEST(FpGuard, ConversionsAndPowerReportTheirFailures) {
  auto nan = run_captured([] { textio::itrunc(std::nan("")); });
  EXPECT_EQ(nan.err, "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n");
  auto big = run_captured([] { textio::itrunc(2147483648.0); });
  EXPECT_EQ(big.status, 1);
  EXPECT_EQ(textio::itrunc(-2147483648.9), -2147483647 - 1);
  EXPECT_EQ(textio::itrunc(-7.9), -7);

  volatile double zero = 0.0;
  auto div = run_captured([&] {
    textio::fpclear();
    volatile double q = 1.0 / zero;
    (void)q;
    textio::fpcheck();
  });
  EXPECT_EQ(div.err, "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n");

  auto over = run_captured([] { textio::realpow(10.0, 400.0); });
  EXPECT_EQ(over.err, "\r\nrun-time error M6203: MATH\r\n- **: OVERFLOW error\r\n");
  auto domain = run_captured([] { textio::realpow(-2.0, 0.5); });
  EXPECT_EQ(domain.err, "\r\nrun-time error M6201: MATH\r\n- **: DOMAIN error\r\n");
  auto log_zero = run_captured([] { textio::checked_log(0.0); });
  EXPECT_EQ(log_zero.err, "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n");
  auto log_negative = run_captured([] { textio::checked_log(-1.0); });
  EXPECT_EQ(log_negative.err, "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n");
  textio::fpclear();
  EXPECT_EQ(textio::realpow(10.0, -400.0), 0.0);  // underflow is no failure
  textio::fpcheck();
}

}  // namespace
