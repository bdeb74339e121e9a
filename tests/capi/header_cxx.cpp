// The interface header compiled as C++: its declarations have C linkage.
#include "ftsdegrade.h"

#include <type_traits>

static_assert(std::is_same_v<decltype(&ftsd_version), const char* (*)()>);
static_assert(std::is_standard_layout_v<ftsd_settings>);
