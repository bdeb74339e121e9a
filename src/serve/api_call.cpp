#include "serve/api_call.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/batch/run_driver.h"
#include "app/files/result_exports.h"
#include "app/verbs/json_text.h"
#include "app/verbs/verb_jobs.h"
#include "app/verbs/verb_support.h"
#include "cli/arguments.h"
#include "cli/fit_command_lines.h"
#include "console/console_io.h"
#include "platform/platform.h"
#include "readers/file_formats.h"

namespace serve {

namespace {

// A file the verb can write instead of its JSON.
struct FormatRule {
  std::string_view format;
  std::string_view option;  // the verb's option that writes it; empty: always written
  std::string_view ending;  // after the first spectrum's stem, or the whole name (named_alone)
  std::string_view content_type;
  bool named_alone = false;
};

// A file the verb needs: its field, and whether the field may be given
// several times (each a file of its own, all in the order given).
struct UploadRule {
  std::string_view field;
  bool many = false;
};

// What a call gives its verb: the fields as the verb's options, the kept
// uploads' names as its operands, all in the call's folder; and the file
// it wants back (none: the verb's JSON).
struct VerbCall {
  cli::Arguments given;
  std::string folder;
  const FormatRule* wanted = nullptr;
  std::vector<const LibraryFolder*> libraries;  // named by the call, each once
};

struct VerbRule {
  std::string_view verb;
  std::span<const UploadRule> uploads;      // required files, in the verb's order
  std::string_view missing_uploads;         // the words when one is missing
  std::span<const std::string_view> fields;  // the verb's long options the page gives, without dashes
  std::span<const FormatRule> formats;
  std::string_view default_format;           // "json", or the file that is the verb's answer
  std::vector<cli::OptionSpec> (*options)();  // the verb's table of options
  ApiReply (*run)(const VerbCall& call);
  bool takes_library = false;  // the field "library" may name a folder the server offers
};

ApiReply refusal(int status, std::string_view message) {
  ApiReply r;
  r.status = status;
  r.body = error_json(message);
  return r;
}

// The verb's JSON: what it wrote on standard output, one object.
ApiReply json_reply(std::string out) {
  ApiReply reply;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  reply.body = std::move(out);
  return reply;
}

// Why a verb could not do the job: what it said on standard error (the
// files named as the client named them).
std::string reason_of(std::string_view verb, const console::TranscriptIo& io) {
  std::string reason = io.err;
  while (!reason.empty() && reason.back() == '\n') reason.pop_back();
  if (reason.empty()) reason = "ftsdegrade " + std::string(verb) + " failed without a reason";
  return reason;
}

ApiReply failure(std::string_view verb, const console::TranscriptIo& io) {
  return refusal(422, reason_of(verb, io));
}

// The options' mistake, in the verb's words.
ApiReply option_refusal(std::string_view verb, std::string_view error) {
  return refusal(400, app::option_error(verb, error));
}

std::string stem_of(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool write_file(const std::string& path, std::string_view bytes) {
  platform::OutFile f;
  if (f.create(path) != platform::OpenStatus::ok) return false;
  platform::IoStatus s = f.write(bytes.data(), bytes.size());
  if (s == platform::IoStatus::ok) s = f.commit();
  return s == platform::IoStatus::ok;
}

bool read_file(const std::string& path, std::string& bytes) {
  platform::InFile f;
  return f.open(path) == platform::OpenStatus::ok && f.read_all(bytes) == platform::IoStatus::ok;
}

// The file the call asked for, as the verb wrote it into the call's folder.
ApiReply download(const VerbCall& call) {
  const FormatRule& wanted = *call.wanted;
  ApiReply reply;
  reply.download_name = std::string(wanted.ending);
  if (!wanted.named_alone) reply.download_name.insert(0, stem_of(call.given.operands.front()));
  if (!read_file(platform::join_path(call.folder, reply.download_name), reply.body))
    return refusal(500, "the result " + reply.download_name + " was not written");
  reply.content_type = std::string(wanted.content_type);
  return reply;
}

ApiReply info_call(const VerbCall& call) {
  app::InfoJob job;
  job.folder = call.folder;
  std::string error;
  if (!app::read_info_job(call.given, job, error)) return option_refusal("info", error);
  job.json = true;
  console::TranscriptIo io;
  app::run_info(job, io);
  // A file the readers refuse is reported as any other: its JSON says
  // "readable": false and gives the reader's reason ("refused").
  if (io.out.starts_with('{')) return json_reply(io.out);
  return failure("info", io);
}

ApiReply reduce_call(const VerbCall& call) {
  app::ReduceJob job;
  job.folder = call.folder;
  std::string error;
  if (!app::read_reduce_job(call.given, job, error)) return option_refusal("reduce", error);
  job.jobs = 1;
  job.json = true;
  if (call.wanted != nullptr && !call.wanted->option.empty()) job.exports.choose(call.wanted->option);
  console::TranscriptIo io;
  if (app::run_reduce(job, io) != 0) return failure("reduce", io);
  return call.wanted == nullptr ? json_reply(io.out) : download(call);
}

ApiReply line_shape_call(const VerbCall& call) {
  app::LineShapeJob job;
  job.folder = call.folder;
  std::string error;
  if (!app::read_line_shape_job(call.given, job, error)) return option_refusal("line-shape", error);
  job.csv = std::string(call.wanted->ending);
  console::TranscriptIo io;
  if (app::run_line_shape(job, io) != 0) return failure("line-shape", io);
  return download(call);
}

// What the page asks of either fit besides its options: the call's folder
// for its spectra and files, its JSON, and the file the call wants.
void ask_of_fit(const VerbCall& call, cli::FitRequest& o) {
  o.folder = call.folder;
  o.directory = std::string(".");  // whole: GCC 12 wrongly warns of assigning a short literal
  o.json = true;
  o.quiet = true;
  if (call.wanted != nullptr) {
    o.csv = call.wanted->option == "--csv";
    o.plot = call.wanted->option == "--plot";
  }
}

ApiReply match_call(const VerbCall& call) {
  cli::MatchArguments o;
  std::string error;
  if (!cli::read_match_arguments(call.given, o, error)) return option_refusal("match", error);
  ask_of_fit(call, o);
  console::TranscriptIo io;
  if (app::run_match(o, io) != 0) return failure("match", io);
  if (call.wanted == nullptr) return json_reply(io.out);
  if (call.wanted->format == "jdx") {
    // The JCAMP-DX copy: the job the match wrote, run with that export.
    app::RunOptions job;
    job.directory = call.folder;
    job.exports.choose("--jcamp");
    console::TranscriptIo run;
    if (app::run_job(job, run) != 0)
      return refusal(422, "the JCAMP-DX copy could not be written: " + reason_of("match", run));
  }
  return download(call);
}

ApiReply quantify_call(const VerbCall& call) {
  cli::QuantifyArguments o;
  std::string error;
  if (!cli::read_quantify_arguments(call.given, o, error)) return option_refusal("quantify", error);
  ask_of_fit(call, o);
  console::TranscriptIo io;
  if (app::run_quantify(o, io) != 0) return failure("quantify", io);
  return call.wanted == nullptr ? json_reply(io.out) : download(call);
}

ApiReply identify_call(const VerbCall& call) {
  cli::IdentifyArguments o;
  std::string error;
  if (!cli::read_identify_arguments(call.given, o, error)) return option_refusal("identify", error);
  ask_of_fit(call, o);
  // The cache is kept by the files' paths, and the call's folder is gone
  // once answered: what it kept would never be found again.
  o.no_cache = true;
  console::TranscriptIo io;
  if (app::run_identify(o, io) != 0) return failure("identify", io);
  if (call.wanted == nullptr) return json_reply(io.out);
  ApiReply reply = download(call);
  // No mixture fitted: the verb wrote no plot or CSV, and said why.
  if (reply.status == 500 && !io.err.empty()) return failure("identify", io);
  return reply;
}

std::vector<cli::OptionSpec> info_options() {
  const auto table = app::info_options();
  return {table.begin(), table.end()};
}

constexpr UploadRule info_uploads[] = {{"file"}};
constexpr UploadRule reduce_uploads[] = {{"reference"}};
constexpr UploadRule match_uploads[] = {{"reference"}, {"measured"}};
constexpr UploadRule quantify_uploads[] = {{"measured"}, {"references", true}};
constexpr UploadRule identify_uploads[] = {{"measured"}, {"references", true}};  // or a library

constexpr std::string_view reduce_fields[] = {"resolution", "apodization", "shift", "window", "scale",
                                              "adjust",     "fov",         "phase", "modulation-loss"};
constexpr std::string_view line_shape_fields[] = {"resolution", "apodization", "spacing", "fov",
                                                  "phase",      "modulation-loss", "at"};
constexpr std::string_view match_fields[] = {"window", "apodization", "resolution", "no-shift", "no-scale",
                                             "no-baseline"};
constexpr std::string_view quantify_fields[] = {"window",     "apodization",     "resolution", "max-shift",
                                                "no-shift",   "stretch",         "no-stretch", "baseline-degree",
                                                "model",      "path-length"};
constexpr std::string_view identify_fields[] = {"window",   "apodization", "resolution",      "max-shift", "no-shift",
                                                "stretch",  "no-stretch",  "baseline-degree", "model",     "top"};

// The result, then each of its exports.
constexpr auto reduce_formats = [] {
  std::array<FormatRule, 1 + app::export_count> formats{};
  formats[0] = {"bpd", "", ".bpd", "application/octet-stream"};
  for (std::size_t i = 0; i < app::export_count; ++i) {
    const app::Exporter& e = app::exporters[i];
    formats[i + 1] = {e.extension.substr(1), e.option, e.extension, e.media_type};
  }
  return formats;
}();
constexpr FormatRule match_formats[] = {
    {"bpd", "", ".bpd", "application/octet-stream"},
    {"csv", "--csv", "-match.csv", "text/csv; charset=utf-8"},
    {"svg", "--plot", "-match.svg", "image/svg+xml"},
    {"jdx", "", ".jdx", "chemical/x-jcamp-dx"},  // from the job the match writes
    {"job", "", "varnetto.dat", "text/plain; charset=utf-8", true},
};
constexpr FormatRule quantify_formats[] = {
    {"csv", "--csv", "-quantify.csv", "text/csv; charset=utf-8"},
    {"svg", "--plot", "-quantify.svg", "image/svg+xml"},
};
constexpr FormatRule identify_formats[] = {
    {"csv", "--csv", "-identify.csv", "text/csv; charset=utf-8"},
    {"svg", "--plot", "-identify.svg", "image/svg+xml"},
};
constexpr FormatRule line_shape_formats[] = {
    {"csv", "--csv", "line-shape.csv", "text/csv; charset=utf-8", true},
};

constexpr std::string_view choose_a_file = "choose a spectrum file";

constexpr VerbRule verb_rules[] = {
    {"info", info_uploads, choose_a_file, {}, {}, "json", info_options, info_call},
    {"reduce", reduce_uploads, choose_a_file, reduce_fields, reduce_formats, "json", app::reduce_options,
     reduce_call},
    {"match", match_uploads, "choose a reference and a measured spectrum", match_fields, match_formats, "json",
     cli::match_options, match_call},
    {"quantify", quantify_uploads, "choose a measured spectrum and at least one reference", quantify_fields,
     quantify_formats, "json", cli::quantify_options, quantify_call},
    {"identify", identify_uploads, "choose a measured spectrum and at least one reference or a library",
     identify_fields, identify_formats, "json", cli::identify_options, identify_call, true},
    {"line-shape", {}, choose_a_file, line_shape_fields, line_shape_formats, "csv", app::line_shape_job_options,
     line_shape_call},
};

const VerbRule* rule_of(std::string_view verb) {
  for (const VerbRule& r : verb_rules)
    if (r.verb == verb) return &r;
  return nullptr;
}

bool switched_on(std::string_view value) { return value == "1" || value == "true" || value == "on"; }

// The call's fields as the verb's options, in the order given; a refusal
// for a field or a format the verb does not have.
std::optional<ApiReply> read_fields(const ApiCall& call, const VerbRule& rule,
                                    const std::vector<cli::OptionSpec>& options, VerbCall& verb_call) {
  std::string_view format = rule.default_format;
  for (const auto& [name, value] : call.fields) {
    if (name == "format") {
      format = value;
      continue;
    }
    if (name == "library" && rule.takes_library) {
      // A name from the server's list, never a path.
      const LibraryFolder* library = library_named(call.libraries, value);
      if (library == nullptr) return refusal(400, "no library is offered under the name " + cli::quoted(value));
      if (std::find(verb_call.libraries.begin(), verb_call.libraries.end(), library) == verb_call.libraries.end())
        verb_call.libraries.push_back(library);
      continue;
    }
    const bool offered = std::find(rule.fields.begin(), rule.fields.end(), name) != rule.fields.end();
    // A structured binding is named through a reference: older compilers
    // cannot capture one in a lambda.
    const std::string& field = name;
    const auto option = std::find_if(options.begin(), options.end(), [&](const cli::OptionSpec& o) {
      return o.name.size() == field.size() + 2 && o.name.starts_with("--") && o.name.ends_with(field);
    });
    if (!offered || option == options.end()) return refusal(400, "unknown field " + name);
    if (option->value.empty()) {
      if (switched_on(value)) verb_call.given.give(option->name, std::nullopt);
    } else if (!value.empty()) {
      verb_call.given.give(option->name, value);
    }
  }
  if (format != "json") {
    for (const FormatRule& f : rule.formats)
      if (f.format == format) verb_call.wanted = &f;
    if (verb_call.wanted == nullptr) return refusal(400, "unknown format " + std::string(format));
  }
  return std::nullopt;
}

// The suffix the readers know the client's file by; the first suffix of
// the format of any other name (SPC) for the rest.
std::string stored_extension(std::string_view client_name) {
  const readers::FileFormat& format = readers::format_of_name(client_name);
  return std::string(format.any_other_name ? format.suffixes[0] : readers::known_suffix(client_name));
}

// A library folder as the verb's operand: a link of the library's name in
// the call's folder, so that the verb names its files "NAME/FILE" as the
// page does (the link goes with the call's folder; the library stays); its
// path where no link can be made (Windows without the right to make one).
std::string library_operand(const LibraryFolder& library, const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directory_symlink(platform::native_path(library.path),
                                            platform::native_path(platform::join_path(folder, library.name)), ec);
  return ec ? library.path : library.name;
}

// The uploads, kept in the call's folder under the names the client gave
// them (made safe; a name given twice numbered), as the verb's operands in
// its order: the verb names them as the command line run on the client's
// files would.
std::optional<ApiReply> store_uploads(const ApiCall& call, const VerbRule& rule, VerbCall& verb_call) {
  std::set<std::string> taken;
  for (const LibraryFolder* library : verb_call.libraries) taken.insert(library->name);
  for (const UploadRule& wanted_upload : rule.uploads) {
    const std::string_view field = wanted_upload.field;
    std::vector<const Upload*> given;
    for (const Upload& u : call.files) {
      if (wanted_upload.many && u.field == field) {
        given.push_back(&u);
      } else if (u.field == field || (field == "file" && given.empty())) {
        given.assign(1, &u);
      }
    }
    if (given.empty() && !(wanted_upload.many && !verb_call.libraries.empty()))
      return refusal(400, rule.missing_uploads);
    for (const Upload* upload : given) {
      const std::string shown = shown_name(upload->filename, std::string(field) + stored_extension(upload->filename));
      std::string name = shown;
      for (int k = 2; !taken.insert(name).second; ++k) {
        const std::string stem = stem_of(shown);
        name = stem + "-" + std::to_string(k) + shown.substr(stem.size());
      }
      if (!write_file(platform::join_path(verb_call.folder, name), upload->content))
        return refusal(500, "the upload could not be kept");
      verb_call.given.operands.push_back(name);
    }
  }
  for (const LibraryFolder* library : verb_call.libraries)
    verb_call.given.operands.push_back(library_operand(*library, verb_call.folder));
  return std::nullopt;
}

}  // namespace

std::string error_json(std::string_view message) { return "{\"error\": " + app::json_string(message) + "}"; }

std::string shown_name(std::string_view client_name, std::string_view fallback) {
  const std::size_t slash = client_name.find_last_of("/\\");
  if (slash != std::string_view::npos) client_name.remove_prefix(slash + 1);
  std::string name(client_name.substr(0, 100));
  for (char& c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                    c == '.' || c == '_' || c == '(' || c == ')' || c == '+' || c == '-';
    if (!ok) c = '_';
  }
  if (name.empty() || name.find_first_not_of('.') == std::string::npos) return std::string(fallback);
  return name;
}

ApiReply answer(const ApiCall& call, const std::string& folder) {
  try {
    const VerbRule* rule = rule_of(call.verb);
    if (rule == nullptr) return refusal(404, "no such function: " + call.verb);
    VerbCall verb_call;
    verb_call.folder = folder;
    const std::vector<cli::OptionSpec> options = rule->options();
    if (auto refused = read_fields(call, *rule, options, verb_call)) return *refused;
    if (auto refused = store_uploads(call, *rule, verb_call)) return *refused;
    return rule->run(verb_call);
  } catch (const std::bad_alloc&) {
    return refusal(503, "not enough memory for this request");
  } catch (const std::exception& e) {
    return refusal(500, std::string("internal error: ") + e.what());
  }
}

}  // namespace serve
