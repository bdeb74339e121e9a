// Text from files reaches the terminal and JSON as valid UTF-8, without raw
// control characters and bounded in length.
#include "core/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"

namespace {

TEST(ShownText, EscapesControlsAndReadsInvalidBytesAsLatin1) {
  struct Case {
    std::string in, shown;
  };
  const Case cases[] = {
      {"plain title", "plain title"},
      {"\xC3\xA9t\xC3\xA9.spc", "\xC3\xA9t\xC3\xA9.spc"},           // UTF-8 kept
      {"\xE9t\xE9.spc", "\xC3\xA9t\xC3\xA9.spc"},                   // Latin-1 bytes as their characters
      {"clear\x1B[2J\x1B[H", "clear\\x1b[2J\\x1b[H"},               // screen clearing
      {"\x1B]52;c;cHdu\x07", "\\x1b]52;c;cHdu\\x07"},               // clipboard write
      {"a\tb\r\nc\x7F", "a\tb\\x0d\\x0ac\\x7f"},                      // tab kept
      {"\xC2\x9B" "31m", "\\u009b31m"},                              // C1 control as UTF-8
      {"\x9B" "31m", "\\u009b31m"},                                  // C1 control as one byte
      {"\xE2\x82", "\xC3\xA2\\u0082"},                               // cut sequence: bytes as Latin-1
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                              // overlong form refused
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\\u0080"},                   // surrogate refused
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                      // four-byte character kept
  };
  for (const Case& c : cases) EXPECT_EQ(core::shown_text(c.in), c.shown) << c.in;
  EXPECT_EQ(core::bounded_text("a\x1B" "b\xE9"), "a\x1B" "b\xC3\xA9");
}

TEST(ShownText, LongTextKeepsItsStartAndCountsTheRest) {
  const std::string big(5000000, 'x');
  const std::string shown = core::shown_text(big, 10);
  EXPECT_EQ(shown, "xxxxxxxxxx ... (4999990 more characters)");
  // Characters, not bytes: three two-byte characters past the first two.
  EXPECT_EQ(core::shown_text("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 2),
            "\xC3\xA9\xC3\xA9 ... (3 more characters)");
  EXPECT_EQ(core::shown_text("short", 10), "short");
}

TEST(ShownText, EveryFailureIsOneBoundedLineWithoutControls) {
  const std::string reason = "found: " + std::string(6000000, 'L') + "\n\x1B[2J";
  const core::FormatError e("nested.jdx", reason, 3);
  const std::string what = e.what();
  EXPECT_LT(what.size(), core::message_limit + 60);
  EXPECT_NE(what.find("more characters)"), std::string::npos);
  EXPECT_EQ(what.find_first_of("\r\n\x1B"), std::string::npos);
  EXPECT_LT(e.reason().size(), core::message_limit + 60);
  const core::ArgumentError a("title \x1B]52;c;x\x07");
  EXPECT_EQ(std::string(a.what()), "title \\x1b]52;c;x\\x07");
}

}  // namespace
