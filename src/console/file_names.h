// Names for opens: a name that is blank after trimming takes the next unused
// command-line argument, or else is asked for at the console ("UNIT nn? ").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace console {

class FileNames {
 public:
  FileNames() = default;
  explicit FileNames(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

  // The name an open on `unit` uses: `name` without surrounding blanks; a
  // blank name takes the next argument, else the console is asked until a
  // non-blank reply arrives (the end of input throws F6501 READ(CON)).
  std::string resolve(std::string_view name, int unit, Console& console);

 private:
  std::vector<std::string> arguments_;
  std::size_t next_ = 0;
};

}  // namespace console
