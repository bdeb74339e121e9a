/*
 * Feeds short texts to a value reader and checks the value each read gives or the report it fails
 * with. The first test runs a table of number forms, with a new reader for each entry; the other
 * two make several reads from one reader, whose place in the text carries over from read to read.
 * The order of those reads therefore matters: each one takes up where the one before it stopped.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/batch/output_name.h"
#include "app/batch/value_reader.h"
#include "console/failure.h"
#include "core/text_field.h"
#include "support/failure.h"

namespace {

// Reads one value of the first line, then an integer from the line that the
// reader moved on to, so that each case also shows where the next read starts.
struct ReadCase {
  const char* text;
  bool integer;
  double expected;    // value after the read (the preset 77 when null)
  int report;         // F report number, 0 when the read succeeds
};

TEST(ValueReader, NumberForms) {
  // Some entries worked out: 36#Zz is 35 * 36 + 35 = 1295, with letters of either case as digits;
  // 1.5+3 has an exponent without its letter, giving 1500; 2147483648 is one above the largest
  // 32-bit integer, so it is refused.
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
    auto read = [&] {
      app::ValueReader r;
      r.open_text("varnetto.dat", c.text);
      if (c.integer) {
        // The integer read needs a 32-bit variable, with the same preset of 77 so that a null
        // value shows. A double holds every 32-bit integer exactly, so the comparison below loses
        // nothing.
        std::int32_t v = 77;
        r.read_integer(v);
        got = v;
      } else {
        r.read_real(got);
      }
    };
    if (c.report == 0) {
      try {
        // Caught here so that an unexpected failure is reported with its text and the remaining
        // cases still run.
        read();
      } catch (const core::Error& error) {
        ADD_FAILURE() << c.text << console::failure_of(error).describe();
      }
      EXPECT_EQ(got, c.expected) << c.text;
    } else {
      auto f = testsupport::failure_of(read);
      ASSERT_TRUE(f) << c.text;
      // The first 42 characters are the whole first line: 16 up to the F, 4 digits, and 22 for the
      // rest with its line end.
      EXPECT_EQ(f->describe().substr(0, 42),
                "run-time error F" + std::to_string(c.report) + ": READ(varnetto.dat)\r\n")
          << c.text;
      EXPECT_EQ(f->text(), core::report_message('F', c.report)) << c.text;
    }
  }
}

TEST(ValueReader, EachReadStartsOnTheLineAfterItsValue) {
  std::int32_t a = 0, b = 0, c = 0, d = 0;
  double x = 9.0;
  app::ValueReader r;
  // "2*" alone on a line is a null value and the line after it is skipped.
  r.open_text("varnetto.dat", "1 2 3\n2*\nskipped\n4\n,\n5\r\n6");
  // Takes 1 and drops the 2 and 3 left on the line.
  r.read_integer(a);
  r.read_integer(b);
  r.read_integer(c);
  r.read_real(x);
  r.read_integer(d);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);  // "2*" leaves it unchanged
  EXPECT_EQ(c, 4);
  EXPECT_EQ(x, 9.0);  // "," leaves it unchanged
  EXPECT_EQ(d, 5);
  std::int32_t last = 0;
  r.read_integer(last);  // last line without a line end
  EXPECT_EQ(last, 6);
}

TEST(ValueReader, TextReadsTakeTheNextLineWhole) {
  app::ValueReader r;
  std::string sixty(60, 'n');
  r.open_text("varnetto.dat", "\n\tname with blanks \r\n" + sixty + "\nshort\n");
  core::Text<10> empty, tabbed, shortname;
  app::InputName longname;
  r.read_text(empty);
  r.read_text(tabbed);
  // The field holds 50 characters. The other ten of the line are dropped, not left for the next
  // read, which gets "short".
  r.read_text(longname);
  r.read_text(shortname);
  EXPECT_EQ(std::string(core::view(empty)), std::string(10, ' '));
  EXPECT_EQ(std::string(core::view(tabbed)), "\tname with");
  EXPECT_EQ(std::string(core::view(longname)), std::string(50, 'n'));
  EXPECT_EQ(std::string(core::view(shortname)), "short     ");
  // All four lines are used up, so one more read must fail instead of giving a blank field.
  auto f = testsupport::failure_of([&] { r.read_text(shortname); });
  ASSERT_TRUE(f);
  EXPECT_EQ(f->describe(), "run-time error F6501: READ(varnetto.dat)\r\n- end of file encountered");
}

}  // namespace
