#include "control/spectrum_storage.h"

namespace control {

namespace {
SpectrumStorage the_storage{};
}

SpectrumStorage& storage() { return the_storage; }

}  // namespace control
