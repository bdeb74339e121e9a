// A small XML checker for the SVG exports' tests: it parses a document,
// failing the running test on any well-formedness error.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cstddef>
#include <map>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

namespace testsupport {

// A small XML checker: well-formed nesting, quoted unique attributes,
// only the predefined or numeric entities, no stray '<' or '&' in text,
// valid UTF-8, and exactly one root element.
struct Element {
  std::string name;
  std::map<std::string, std::string> attrs;  // raw (escaped) values
  std::string text;                          // raw character data directly inside
};

inline bool valid_utf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || (len == 2 && c < 0xC2) || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    if (c < 0x20 && c != '\n' && c != '\t' && c != '\r') return false;
    i += len;
  }
  return true;
}

inline ::testing::AssertionResult entities_ok(const std::string& s) {
  static const std::regex entity("&(amp|lt|gt|quot|apos|#[0-9]+|#x[0-9a-fA-F]+);");
  for (std::size_t at = s.find('&'); at != std::string::npos; at = s.find('&', at + 1)) {
    std::smatch m;
    const std::string rest = s.substr(at, 12);
    if (!std::regex_search(rest, m, entity, std::regex_constants::match_continuous)) {
      return ::testing::AssertionFailure() << "bad entity at: " << rest;
    }
  }
  if (s.find('<') != std::string::npos) return ::testing::AssertionFailure() << "raw < in " << s;
  return ::testing::AssertionSuccess();
}

// Parses the document, failing the test on any well-formedness error.
inline std::vector<Element> parse_xml(const std::string& doc) {
  std::vector<Element> all;
  EXPECT_TRUE(valid_utf8(doc));
  std::vector<std::size_t> open;  // indices into all
  int roots = 0;
  std::size_t i = 0;
  if (doc.rfind("<?xml", 0) == 0) i = doc.find("?>") + 2;
  const auto name_char = [](char c, bool first) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':' ||
           (!first && (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.'));
  };
  // Length of the XML name at the start of s, 0 when there is none.
  const auto name_length = [&](const std::string& str, std::size_t from) {
    std::size_t k = from;
    while (k < str.size() && name_char(str[k], k == from)) ++k;
    return k - from;
  };
  while (i < doc.size()) {
    const std::size_t lt = doc.find('<', i);
    const std::string text = doc.substr(i, lt == std::string::npos ? std::string::npos : lt - i);
    EXPECT_TRUE(entities_ok(text));
    if (!open.empty()) {
      all[open.back()].text += text;
    } else {
      EXPECT_EQ(text.find_first_not_of(" \n\t\r"), std::string::npos) << "text outside root";
    }
    if (lt == std::string::npos) break;
    const std::size_t gt = doc.find('>', lt);
    if (gt == std::string::npos) {
      ADD_FAILURE() << "unclosed tag";
      break;
    }
    std::string tag = doc.substr(lt + 1, gt - lt - 1);
    i = gt + 1;
    if (tag.rfind("!--", 0) == 0) continue;
    if (!tag.empty() && tag[0] == '/') {
      if (open.empty()) {
        ADD_FAILURE() << "closing tag without element: " << tag;
        continue;
      }
      EXPECT_EQ(tag.substr(1), all[open.back()].name) << "mismatched closing tag";
      open.pop_back();
      continue;
    }
    const bool self_closing = !tag.empty() && tag.back() == '/';
    if (self_closing) tag.pop_back();
    Element e;
    const std::size_t len = name_length(tag, 0);
    if (len == 0) {
      ADD_FAILURE() << "bad tag: " << tag.substr(0, 40);
      continue;
    }
    e.name = tag.substr(0, len);
    // Attributes: blanks, name, '=', a quoted value.
    std::size_t k = len;
    while (true) {
      const std::size_t start = k;
      while (k < tag.size() && std::isspace(static_cast<unsigned char>(tag[k]))) ++k;
      if (k == tag.size()) break;
      const std::size_t alen = name_length(tag, k);
      const char quote = k + alen + 1 < tag.size() ? tag[k + alen + 1] : '\0';
      if (k == start || alen == 0 || tag[k + alen] != '=' || (quote != '"' && quote != '\'')) {
        ADD_FAILURE() << "bad attributes in <" << e.name << ">: " << tag.substr(k, 40);
        break;
      }
      const std::size_t close = tag.find(quote, k + alen + 2);
      if (close == std::string::npos) {
        ADD_FAILURE() << "unterminated attribute in <" << e.name << ">";
        break;
      }
      const std::string attr = tag.substr(k, alen);
      const std::string value = tag.substr(k + alen + 2, close - (k + alen + 2));
      EXPECT_TRUE(entities_ok(value)) << e.name;
      EXPECT_TRUE(e.attrs.emplace(attr, value).second) << "duplicate attribute " << attr;
      k = close + 1;
    }
    if (open.empty()) ++roots;
    all.push_back(e);
    if (!self_closing) open.push_back(all.size() - 1);
  }
  EXPECT_TRUE(open.empty()) << "unclosed elements";
  EXPECT_EQ(roots, 1);
  return all;
}

// A point of a polyline.
struct XY {
  double x, y;
};

// The points of a polyline's "points" attribute ("x,y x,y ..."), failing
// the running test on text that is not such a list.
inline std::vector<XY> polyline_points(const std::string& s) {
  std::vector<XY> pts;
  const char* p = s.data();
  const char* end = p + s.size();
  while (p < end) {
    XY v{};
    auto r = std::from_chars(p, end, v.x);
    if (r.ec == std::errc() && r.ptr != end && *r.ptr == ',') r = std::from_chars(r.ptr + 1, end, v.y);
    else r.ec = std::errc::invalid_argument;
    if (r.ec != std::errc()) {
      ADD_FAILURE() << "bad points: " << s.substr(0, 40);
      break;
    }
    pts.push_back(v);
    p = r.ptr;
    while (p < end && *p == ' ') ++p;
  }
  return pts;
}

}  // namespace testsupport
