// Output file names: output directory, a backslash, the input's base name
// and ".bpd", with every blank removed.
#pragma once

#include <span>
#include <string_view>

#include "app/files/output_field.h"
#include "core/text_field.h"

namespace app {

// The field of an input name in the parameter file, and of the output folder.
using InputName = core::Text<50>;
using OutputFolder = core::Text<40>;

// Positions (1-based, 0 = none) of the last "." and of the last directory
// separator ("\" or "/") in the name.
struct NameMarks {
  int last_dot = 0;
  int last_separator = 0;
};
NameMarks find_marks(std::string_view name);

// Characters last_separator + 1 .. last_dot - 1 of the name (to its end when the last path
// component holds no dot), blank padded to 50.
void basename(std::string_view name, InputName& base);

// Removes every blank before the last non-blank character, moving the rest
// left and filling the end with blanks.
void squeeze(std::span<char> field);

// The squeezed output name for an input name, 110 characters.
void make_output_name(std::string_view output_folder, std::string_view name, OutputName& out);

}  // namespace app
