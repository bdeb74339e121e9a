/*
 * Ties each verb's name and summary to its entry point in one constant table. Listing gives a view
 * of that table and lookup compares names exactly, so the pointers handed out stay valid for the
 * whole run.
 */
#include "app/verbs/verbs.h"

namespace app {

namespace {

constexpr Verb table[] = {
    {"reduce", "reduce spectra with settings given on the command line", reduce_verb},
    {"info", "show what spectrum files hold and whether the tool reads them", info_verb},
    {"line-shape", "show the instrument line shape of a resolution and apodization", line_shape_verb},
    {"match", "find the settings that make a reference match a measurement", match_verb},
    {"quantify", "fit the amounts of several references in one measured spectrum", quantify_verb},
    {"identify", "name the references of a library that a measurement holds", identify_verb},
};

}  // namespace

std::span<const Verb> verbs() { return table; }

const Verb* find_verb(std::string_view name) {
  for (const Verb& v : table)
    if (v.name == name) return &v;
  return nullptr;
}

}  // namespace app
