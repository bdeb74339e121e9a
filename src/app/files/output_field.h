// The field a result's name is held in, from the file's start to its
// report: output folder and name, blank padded. The parameter-file run
// fills it by its naming rule (app/batch/output_name.h), the verbs with
// their own names.
#pragma once

#include "core/text_field.h"

namespace app {

using OutputName = core::Text<110>;

}  // namespace app
