/*
 * Builds an output path in a fixed, blank-padded field. make_output_name has basename cut the
 * input name at the marks from find_marks, then appends the pieces in order and squeezes last, so
 * blanks inside the folder or base vanish too.
 */
#include "app/batch/output_name.h"

#include <algorithm>

namespace app {

NameMarks find_marks(std::string_view name) {
  NameMarks m;
  for (int i = static_cast<int>(name.size()); i >= 1; --i) {
    char c = name[static_cast<std::size_t>(i - 1)];
    if (m.last_dot == 0 && c == '.') m.last_dot = i;
    if (m.last_separator == 0 && (c == '\\' || c == '/')) m.last_separator = i;
  }
  return m;
}

void basename(std::string_view name, InputName& base) {
  NameMarks m = find_marks(name);
  // For "a/b.c" the marks are 4 and 2, so first and last are both 3 and the base is "b"; for
  // "a/.c" last is 2, below first, and the base stays blank.
  int first = m.last_separator + 1;
  // Without a dot in the last path component, the whole component is the base.
  int last = m.last_dot > m.last_separator ? m.last_dot - 1 : static_cast<int>(name.size());
  if (last < first) {
    core::fill_field(base, {});
    return;
  }
  core::fill_field(base, name.substr(static_cast<std::size_t>(first - 1),
                                    static_cast<std::size_t>(last - first + 1)));
}

void squeeze(std::span<char> field) {
  // After the blanks are gone the non-blank characters keep their order.
  auto kept = std::remove(field.begin(), field.end(), ' ');
  std::fill(kept, field.end(), ' ');
}

void make_output_name(std::string_view output_folder, std::string_view name, OutputName& out) {
  InputName base;
  basename(name, base);
  std::size_t n = 0;
  auto append = [&](std::string_view s) {
    for (char c : s) {
      if (n < out.size()) out[n++] = c;
    }
  };
  append(output_folder);
  append("\\");
  append(core::view(base));
  append(".bpd");
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), ' ');
  squeeze(out);
}

}  // namespace app
