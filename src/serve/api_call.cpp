#include "serve/api_call.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/batch/run_driver.h"
#include "app/files/result_exports.h"
#include "app/verbs/json_text.h"
#include "app/verbs/verbs.h"
#include "console/console_io.h"
#include "platform/platform.h"
#include "readers/file_formats.h"

namespace serve {

namespace {

// An option the page may pass: its field, and whether it is a switch.
struct FieldRule {
  std::string_view field;
  bool is_switch;
};

// A file the verb can write instead of its JSON.
struct FormatRule {
  std::string_view format;
  std::string_view option;        // the verb's option that writes it; empty: always written
  std::string_view suffix;        // after the output's stem
  std::string_view content_type;
};

// A file the verb needs: its field, and whether the field may be given
// several times (each a file of its own, all in the order given).
struct UploadRule {
  std::string_view field;
  bool many = false;
};

struct VerbRule {
  std::string_view verb;
  std::span<const UploadRule> uploads;  // required files, in the verb's order
  std::span<const FieldRule> fields;
  std::span<const FormatRule> formats;
};

constexpr UploadRule info_uploads[] = {{"file"}};
constexpr UploadRule reduce_uploads[] = {{"reference"}};
constexpr UploadRule match_uploads[] = {{"reference"}, {"measured"}};
constexpr UploadRule quantify_uploads[] = {{"measured"}, {"references", true}};

constexpr FieldRule reduce_fields[] = {{"resolution", false}, {"apodization", false}, {"shift", false},
                                       {"window", false},     {"scale", false},       {"adjust", true},
                                       {"fov", false},        {"phase", false},       {"modulation-loss", false}};
constexpr FieldRule line_shape_fields[] = {{"resolution", false}, {"apodization", false}, {"spacing", false},
                                           {"fov", false},        {"phase", false},       {"modulation-loss", false},
                                           {"at", false}};
constexpr FieldRule match_fields[] = {{"window", false},  {"apodization", false}, {"resolution", false},
                                      {"no-shift", true}, {"no-scale", true},     {"no-baseline", true}};
constexpr FieldRule quantify_fields[] = {{"window", false},     {"apodization", false},     {"resolution", false},
                                         {"max-shift", false},  {"no-shift", true},         {"stretch", false},
                                         {"no-stretch", true},  {"baseline-degree", false}, {"model", false},
                                         {"path-length", false}};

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
    {"job", "", "varnetto.dat", "text/plain; charset=utf-8"},
};

constexpr FormatRule quantify_formats[] = {
    {"csv", "--csv", "-quantify.csv", "text/csv; charset=utf-8"},
    {"svg", "--plot", "-quantify.svg", "image/svg+xml"},
};

constexpr FormatRule line_shape_formats[] = {
    {"csv", "--csv", "line-shape.csv", "text/csv; charset=utf-8"},
};

constexpr VerbRule verb_rules[] = {
    {"info", info_uploads, {}, {}},
    {"reduce", reduce_uploads, reduce_fields, reduce_formats},
    {"match", match_uploads, match_fields, match_formats},
    {"quantify", quantify_uploads, quantify_fields, quantify_formats},
    {"line-shape", {}, line_shape_fields, line_shape_formats},
};

const VerbRule* rule_of(std::string_view verb) {
  for (const VerbRule& r : verb_rules)
    if (r.verb == verb) return &r;
  return nullptr;
}

ApiReply refusal(int status, std::string_view message) {
  ApiReply r;
  r.status = status;
  r.body = error_json(message);
  return r;
}

// The suffix the readers know the client's file by; the first suffix of
// the format of any other name (SPC) for the rest.
std::string stored_extension(std::string_view client_name) {
  const readers::FileFormat& format = readers::format_of_name(client_name);
  return std::string(format.any_other_name ? format.suffixes[0] : readers::known_suffix(client_name));
}

// "reference" of "reference.spc"; the whole name without a dot.
std::string stored_stem_of(const std::string& name) { return name.substr(0, name.rfind('.')); }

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

// The verb's words with the server's names of files turned back into the
// client's, as the command line run on the client's files would say them.
// One pass, the longest name first at each place: a client's name that
// happens to be another upload's server name is left as it is.
struct Names {
  std::vector<std::pair<std::string, std::string>> pairs;  // server's, client's
  std::string apply(const std::string& text) const {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
      const std::pair<std::string, std::string>* found = nullptr;
      for (const auto& pair : pairs) {
        if (!pair.first.empty() && text.compare(at, pair.first.size(), pair.first) == 0 &&
            (found == nullptr || pair.first.size() > found->first.size()))
          found = &pair;
      }
      if (found == nullptr) {
        out += text[at++];
      } else {
        out += found->second;
        at += found->first.size();
      }
    }
    return out;
  }
};

// A failed verb's standard error as the reason shown: without the hint
// lines that point to the command line's help; `fallback` when it said
// nothing else.
std::string reason_of(const std::string& err, std::string_view fallback) {
  std::string reason;
  std::size_t start = 0;
  while (start < err.size()) {
    std::size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    const std::string_view line(err.data() + start, end - start);
    if (!line.starts_with("Try 'ftsdegrade") && !line.starts_with("usage: ") && !line.empty()) {
      if (!reason.empty()) reason += '\n';
      reason += line;
    }
    start = end + 1;
  }
  return reason.empty() ? std::string(fallback) : reason;
}

bool switched_on(std::string_view value) { return value == "1" || value == "true" || value == "on"; }

// The varnetto.dat that the match wrote, naming the reference as the client
// named it: run beside that file, it makes the result again.
std::string job_for_client(std::string job, const std::string& reference) {
  const std::size_t first = job.find("\r\n");
  if (first == std::string::npos) return job;
  const std::size_t second = job.find("\r\n", first + 2);
  if (second == std::string::npos) return job;
  return job.replace(first + 2, second - first - 2, reference);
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

namespace {

// What a call asks of its verb: the options, and the file it wants back
// (none: the verb's JSON).
struct Request {
  std::vector<std::string> args;
  const FormatRule* wanted = nullptr;
};

// The call's fields as the verb's options; a refusal for a field or a
// format the verb does not have.
std::optional<ApiReply> read_fields(const ApiCall& call, const VerbRule& rule, Request& request) {
  // line-shape has no JSON: its CSV is its answer.
  std::string format = call.verb == "line-shape" ? "csv" : "json";
  for (const auto& given : call.fields) {
    const std::string& name = given.first;
    const std::string& value = given.second;
    if (name == "format") {
      format = value;
      continue;
    }
    const auto field = std::find_if(rule.fields.begin(), rule.fields.end(),
                                    [&](const FieldRule& f) { return f.field == name; });
    if (field == rule.fields.end()) return refusal(400, "unknown field " + name);
    if (field->is_switch) {
      if (switched_on(value)) request.args.push_back("--" + name);
    } else if (!value.empty()) {
      request.args.push_back("--" + name + "=" + value);
    }
  }
  if (format != "json") {
    for (const FormatRule& f : rule.formats)
      if (f.format == format) request.wanted = &f;
    if (request.wanted == nullptr) return refusal(400, "unknown format " + format);
  }
  return std::nullopt;
}

// The uploads, kept in the folder under the server's names, in the verb's
// order; `names` turns those names back into the client's.
struct Stored {
  Names names;
  std::vector<std::string> operands;      // the kept files' paths
  std::vector<std::string> shown;         // the client's names
  std::vector<std::string> stored_names;  // the kept files' names
};

std::optional<ApiReply> store_uploads(const ApiCall& call, const VerbRule& rule, const std::string& folder,
                                      Stored& stored) {
  const std::string out = folder + "/out";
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
    if (given.empty()) {
      return refusal(400, call.verb == "match"      ? "choose a reference and a measured spectrum"
                          : call.verb == "quantify" ? "choose a measured spectrum and at least one reference"
                                                    : "choose a spectrum file");
    }
    for (std::size_t k = 0; k < given.size(); ++k) {
      const Upload& upload = *given[k];
      std::string stored_stem = field == "file" ? std::string("spectrum") : std::string(field);
      if (wanted_upload.many) stored_stem = "reference-" + std::to_string(k + 1);
      const std::string name = stored_stem + stored_extension(upload.filename);
      const std::string path = folder + "/" + name;
      if (!write_file(path, upload.content)) return refusal(500, "the upload could not be kept");
      stored.operands.push_back(path);
      stored.stored_names.push_back(name);
      stored.shown.push_back(shown_name(upload.filename, name));
      stored.names.pairs.emplace_back(out + "/" + stored_stem + ".", stem_of(stored.shown.back()) + ".");
      stored.names.pairs.emplace_back(out + "/" + stored_stem + "-", stem_of(stored.shown.back()) + "-");
      stored.names.pairs.emplace_back(path, stored.shown.back());
    }
  }
  stored.names.pairs.emplace_back(out + "/", "");
  stored.names.pairs.emplace_back(folder + "/", "");
  return std::nullopt;
}

// The verb's command line: the kept files, where its results go, and the
// call's options.
std::vector<std::string> verb_command(const ApiCall& call, const Request& request, const Stored& stored,
                                      const std::string& out) {
  std::vector<std::string> command = stored.operands;
  if (call.verb == "line-shape") {
    std::error_code made;
    std::filesystem::create_directory(out, made);
    command.push_back("--csv=" + out + "/line-shape.csv");
  } else if (call.verb != "info") {
    command.insert(command.end(), {"-o", out});
  }
  if (call.verb == "reduce") command.insert(command.end(), {"--jobs", "1"});
  const FormatRule* wanted = request.wanted;
  if (wanted == nullptr || call.verb == "info") command.push_back("--json");
  if (wanted != nullptr && !wanted->option.empty() && call.verb != "line-shape") command.emplace_back(wanted->option);
  command.insert(command.end(), request.args.begin(), request.args.end());
  return command;
}

// The file the call asked for, read from the verb's results, with the
// kept files' names turned back into the client's.
ApiReply result_file(const ApiCall& call, const VerbRule& rule, const FormatRule& wanted, const Stored& stored,
                     const std::string& out) {
  ApiReply reply;
  std::string file = out + "/" + std::string(wanted.suffix);
  reply.download_name = std::string(wanted.suffix);
  if (!stored.shown.empty()) {
    file = out + "/" + std::string(rule.uploads.front().field) + std::string(wanted.suffix);
    reply.download_name = stem_of(stored.shown.front()) + std::string(wanted.suffix);
  }
  if (wanted.format == "job") {
    file = out + "/varnetto.dat";
    reply.download_name = "varnetto.dat";
  } else if (call.verb == "match" && wanted.format == "jdx") {
    app::RunOptions job;
    job.directory = out;
    job.exports.choose("--jcamp");
    console::TranscriptIo quiet;
    if (app::run_job(job, quiet) != 0) {
      // The run's own failure, not its transcript, with the client's names.
      Names titles = stored.names;
      for (std::size_t k = 0; k < stored.stored_names.size(); ++k)
        titles.pairs.emplace_back(stored_stem_of(stored.stored_names[k]), stem_of(stored.shown[k]));
      return refusal(422, "the JCAMP-DX copy could not be written: " +
                              titles.apply(reason_of(quiet.err, "the run that writes it failed")));
    }
  }
  if (!read_file(file, reply.body)) return refusal(500, "the result " + reply.download_name + " was not written");
  if (wanted.format == "job") {
    reply.body = job_for_client(reply.body, stored.shown.front());
  } else if (!stored.shown.empty() && (wanted.content_type.starts_with("text/") || wanted.format == "jdx" ||
                                       wanted.format == "svg")) {
    // Titles name the files as the job or the command saw them.
    Names titles = stored.names;
    for (std::size_t k = 0; k < stored.stored_names.size(); ++k) {
      titles.pairs.emplace_back("../" + stored.stored_names[k], stored.shown[k]);
      titles.pairs.emplace_back(stored.stored_names[k], stored.shown[k]);
    }
    reply.body = titles.apply(reply.body);
  }
  reply.content_type = std::string(wanted.content_type);
  return reply;
}

}  // namespace

ApiReply answer(const ApiCall& call, const std::string& folder) {
  try {
    const VerbRule* rule = rule_of(call.verb);
    const app::Verb* verb = app::find_verb(call.verb);
    if (rule == nullptr || verb == nullptr) return refusal(404, "no such function: " + call.verb);
    Request request;
    if (auto refused = read_fields(call, *rule, request)) return *refused;
    Stored stored;
    if (auto refused = store_uploads(call, *rule, folder, stored)) return *refused;

    const std::string out = folder + "/out";
    const std::vector<std::string> command = verb_command(call, request, stored, out);
    const std::vector<std::string_view> views(command.begin(), command.end());
    console::TranscriptIo io;
    const int status = verb->run(views, io);
    if (status == 1 && call.verb == "info" && io.out.starts_with('{')) {
      // info reports a file it refuses as it reports any other: its JSON
      // says "readable": false and gives the reader's reason ("refused").
      ApiReply reply;
      reply.body = stored.names.apply(io.out);
      while (!reply.body.empty() && reply.body.back() == '\n') reply.body.pop_back();
      return reply;
    }
    if (status != 0) {
      // Exit 2: the options were wrong; 1: the files could not be used.
      return refusal(status == 2 ? 400 : 422,
                     stored.names.apply(reason_of(io.err, "ftsdegrade " + call.verb + " failed without a reason")));
    }
    if (request.wanted == nullptr) {
      ApiReply reply;
      reply.body = stored.names.apply(io.out);
      while (!reply.body.empty() && reply.body.back() == '\n') reply.body.pop_back();
      return reply;
    }
    return result_file(call, *rule, *request.wanted, stored, out);
  } catch (const std::bad_alloc&) {
    return refusal(503, "not enough memory for this request");
  } catch (const std::exception& e) {
    return refusal(500, std::string("internal error: ") + e.what());
  }
}

}  // namespace serve
