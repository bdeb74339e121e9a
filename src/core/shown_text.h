// Text that comes from a file or a caller (titles, record values, names)
// as messages and JSON show it. Such text is read as UTF-8; a byte that is
// not part of a valid UTF-8 sequence stands for its Latin-1 character, the
// code page older spectrum files were written in. Control characters
// (U+0000..U+001F, U+007F, U+0080..U+009F) never reach a terminal raw: they
// could clear the screen or write to the clipboard.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

// The character of `text` that starts at byte `at`, with `at` moved past
// it: a valid UTF-8 sequence, or else one byte as its Latin-1 character.
char32_t next_character(std::string_view text, std::size_t& at);

// `c` as UTF-8 bytes, appended to `out`.
void append_utf8(std::string& out, char32_t c);

// True for the C0 controls, DEL and the C1 controls.
constexpr bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The most characters a message shows of one text: a failure's line, a
// title, a warning. Beyond it the text keeps its start and a count.
constexpr std::size_t message_limit = 1000;

// `text` as valid UTF-8 with each control character but the tab written as
// "\xNN" (C0 and DEL) or "\u00NN" (C1); at most `limit` characters of
// `text`, else its first `limit` and " ... (N more characters)".
std::string shown_text(std::string_view text, std::size_t limit = message_limit);

// `text` as valid UTF-8, controls kept, at most `limit` characters as
// shown_text bounds it: for JSON, which escapes the controls itself.
std::string bounded_text(std::string_view text, std::size_t limit = message_limit);

// The number of characters of `text`.
std::size_t character_count(std::string_view text);

}  // namespace core
