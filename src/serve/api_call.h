// One call of the page's API, answered by the verb's own job (verb_jobs.h)
// with the same options on the uploaded files: the page's numbers, words
// and files are the command line's. Uploads are written, under the names
// the client gave them (made safe), into a folder that belongs to this call
// alone, and the job runs in that folder.
//
//   POST /api/info    reference or measured           info --json
//   POST /api/reduce  reference + reduce's options    reduce --json, or a file
//   POST /api/match   reference, measured + options   match --json, or a file
//   POST /api/quantify  measured, references + options  quantify --json, or a file
//   POST /api/identify  measured, references and/or library + options
//                                                   identify --json, or a file
//   POST /api/line-shape  line-shape's options        its CSV
//
// Options are form fields named as the command line's long options without
// their dashes ("window" = "2000:2200", "no-shift" = "1"). The field
// "format" asks for a file the command writes instead of the JSON: "bpd",
// "csv", "jdx", "svg" or "job" (the varnetto.dat that makes the result again).
// The field "references" may be given several times, a file each. The
// field "library" names a folder the server offers (library_folders.h), as
// many times as folders are wanted: the verb reads it through a link of that
// name in the call's folder, so its answers name the folder as the page does.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "serve/library_folders.h"

namespace serve {

struct Upload {
  std::string field;     // "reference", "measured", "references"
  std::string filename;  // as the client named it: shown, never used as a path
  std::string content;
};

struct ApiCall {
  std::string verb;  // "info", "reduce", "match", "quantify", "identify", "line-shape"
  std::vector<Upload> files;
  std::vector<std::pair<std::string, std::string>> fields;
  std::span<const LibraryFolder> libraries;  // the folders the server offers
};

struct ApiReply {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  std::string download_name;  // for a file: the name to save it as
};

// Answers `call`, using `folder` (an empty private folder) for its files.
// The user's mistakes are 4xx with {"error": "..."}; 5xx only for faults.
ApiReply answer(const ApiCall& call, const std::string& folder);

// {"error": "<message>"}
std::string error_json(std::string_view message);

// The client's file name as it may be shown: its last component, with
// anything but letters, digits, spaces and ._()+- made '_'.
std::string shown_name(std::string_view client_name, std::string_view fallback);

}  // namespace serve
