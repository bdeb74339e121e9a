// Numbers in messages and reports as the C library's printf writes them.
#pragma once

#include <string>

namespace core {

// `v` in the printf `format`, which converts one double ("%.6g", "%.4f"),
// whatever its length.
std::string formatted(const char* format, double v);

}  // namespace core
