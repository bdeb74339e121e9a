// ftsdegrade info FILE... [--json]: what each file holds, and whether the
// tool reads it. Nothing is written.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/files/spectrum_file.h"
#include "app/verbs/json_text.h"
#include "app/verbs/verb_jobs.h"
#include "app/verbs/verb_support.h"
#include "app/verbs/verbs.h"
#include "cli/arguments.h"
#include "core/capacity.h"
#include "core/formatted.h"
#include "core/shown_text.h"
#include "platform/platform.h"
#include "readers/file_formats.h"
#include "readers/jcamp_blocks.h"
#include "spc/header_summary.h"
#include "spc/spc_reader.h"

namespace app {

namespace {

// Serves both the parsing and the help text, so an option added here appears in both, but
// read_info_job must still read it into the job.
constexpr cli::OptionSpec info_option_table[] = {
    cli::block_option,
    {"--json", 0, "", "one JSON object per file and line, for scripts"},
    {"--help", 'h', "", "show this help and exit"},
};

// The exit statuses described here must agree with what run_info and info_verb return.
std::string help_text() {
  return "usage: ftsdegrade info FILE... [--block N] [--json]\n"
         "\n"
         "Shows what each FILE holds: its format, title, points, first and last\n"
         "abscissa and spacing, units, and for SPC files the header fields that decide\n"
         "how it is read and, when the tool refuses the file, why. Writes nothing.\n"
         "\n"
         "Options:\n" +
         cli::options_help(info_option_table) +
         "\n"
         "Exit status: 0 every file can be read; 1 some file could not be opened or\n"
         "would be refused; 2 a command-line error.\n";
}

// Filled by examine and read by text_block and json_line. An empty `refused` is the sign of a
// successful read, and only then may the points of `spectrum` be used. SPC files fill `spectrum`
// as well, for their point count and warnings.
struct FileInfo {
  readers::Format format = readers::Format::spc;
  // JCAMP-DX and text files: what the reader made of them.
  readers::FileSpectrum spectrum;
  std::vector<std::string> blocks;  // JCAMP-DX: one line per block, the first shown_blocks
  std::size_t block_count = 0;      // JCAMP-DX: all the blocks
  spc::HeaderSummary header;
  bool complete = false;  // the header was whole
  std::string refused;    // why the tool refuses the file; empty when it reads it
};

// A file of many blocks lists its first ones and a count of the rest.
constexpr std::size_t shown_blocks = 20;

// The longest text of a block's title in its line.
constexpr std::size_t block_title_limit = 80;

// Ten significant digits, for the text form only: 0.48212345678 gives 0.4821234568. The JSON form
// uses json_number.
std::string number(double v) { return core::formatted("%.10g", v); }

// The mean step with its sign: 4000 down to 400 in 3601 points gives -3600 / 3600 = -1. Fewer than
// two points give 0 instead of a division by zero.
double spacing(const spc::HeaderSummary& h) {
  return h.points > 1 ? (h.last - h.first) / (h.points - 1) : 0.0;
}

// Only the low eight bits are shown, so the text is four characters, such as "0x4B", and fits the
// buffer with its ending null.
std::string hex(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", v & 0xFFu);
  return text;
}

// A code without a name is shown by its number, such as "code 37", rather than as a blank.
std::string unit_or_code(std::string_view name, unsigned code) {
  return name.empty() ? "code " + std::to_string(code) : std::string(name);
}

std::string text_block(const std::string& file, const FileInfo& f) {
  const spc::HeaderSummary& h = f.header;
  std::string t = core::shown_text(file) + "\n";
  // Values from the file show with their controls escaped and bounded.
  const auto row = [&](const char* label, const std::string& value) {
    // Values start at column 14: "  title:" has 8 characters and gets 6 spaces. resize would also
    // cut, so a label may have at most 12 characters.
    std::string line = "  ";
    line += label;
    line.resize(14, ' ');
    t += line + core::shown_text(value) + "\n";
  };
  if (f.format != readers::Format::spc) {
    const readers::FileSpectrum& s = f.spectrum;
    row("format:", std::string(readers::file_format(f.format).label));
    // A refused file has no points to rely on, and front() and back() need at least one.
    if (f.refused.empty()) {
      const std::size_t n = s.x.size();
      row("title:", s.title);
      row("points:", std::to_string(n));
      row("abscissa:", number(s.x.front()) + " to " + number(s.x.back()) + ", spacing " +
                           number(n > 1 ? (s.x.back() - s.x.front()) / static_cast<double>(n - 1) : 0.0));
      row("x unit:", "cm-1");
      row("y unit:", s.ordinate_units.empty()
                         ? std::string(readers::ordinate_name(s.ordinate))
                         : s.ordinate_units + " (" + std::string(readers::ordinate_name(s.ordinate)) + ")");
    }
    // Listed for a refused file too, since jcamp_blocks splits the text separately from the
    // reader. With 25 blocks there are 20 rows and then "... and 5 more".
    for (const std::string& b : f.blocks) row("block:", b);
    if (f.block_count > f.blocks.size())
      row("block:", "... and " + std::to_string(f.block_count - f.blocks.size()) + " more");
    for (const std::string& w : s.warnings) row("warning:", w);
    row("read:", f.refused.empty() ? "yes" : "no: " + f.refused);
    return t;
  }
  row("format:", std::string(readers::file_format(f.format).label) + ", " +
                    std::string(spc::layout_name(h.layout)));
  // The fields mean something only when the whole header was there and its layout is known. A
  // refused file still shows them, which helps to explain the refusal below.
  if (f.complete && h.layout != spc::Layout::unknown) {
    row("title:", h.title);
    // The points a read gives (the header's count when the file is refused).
    row("points:", std::to_string(f.refused.empty() ? static_cast<std::int64_t>(f.spectrum.x.size())
                                                    : static_cast<std::int64_t>(h.points)));
    row("abscissa:", number(h.first) + " to " + number(h.last) + ", spacing " + number(spacing(h)));
    row("x unit:", unit_or_code(spc::xtype_name(h.xtype), h.xtype));
    row("y unit:", unit_or_code(spc::ytype_name(h.ytype), h.ytype));
    row("version:", hex(h.version));
    row("flags:", hex(h.flags));
    // An exponent of -128 marks values stored as floats, except in the old layout, where the
    // number is shown bare.
    row("exponent:", std::to_string(h.exponent) +
                         (h.layout != spc::Layout::old_format && h.exponent == -128 ? " (32-bit floats)" : ""));
    row("y-type:", std::to_string(h.ytype));
    row("sub-files:", std::to_string(h.subfiles));
  }
  for (const std::string& w : f.spectrum.warnings) row("warning:", w);
  row("read:", f.refused.empty() ? "yes" : "no: " + f.refused);
  return t;
}

// Begins with a comma, so it must follow another key. Without warnings it gives an empty array, so
// the key is there in each object.
std::string warnings_json(const std::vector<std::string>& warnings) {
  std::string j = ", \"warnings\": [";
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    if (i > 0) j += ", ";
    j += json_string(core::bounded_text(warnings[i]));
  }
  return j + "]";
}

// Gives the object without a newline, which run_info adds. Text taken from the file goes through
// bounded_text before it is quoted, so a damaged file cannot make the line huge; the block lines
// were already bounded in jcamp_blocks. The keys that describe the points are absent when the file
// was refused.
std::string json_line(const std::string& file, const FileInfo& f) {
  const spc::HeaderSummary& h = f.header;
  if (f.format != readers::Format::spc) {
    const readers::FileSpectrum& s = f.spectrum;
    std::string j = "{\"file\": " + json_string(core::bounded_text(file)) + ", \"format\": " +
                    json_string(readers::format_name(f.format));
    if (f.refused.empty()) {
      const std::size_t n = s.x.size();
      j += ", \"title\": " + json_string(core::bounded_text(s.title)) + ", \"points\": " + std::to_string(n) +
           ", \"first\": " + json_number(s.x.front()) + ", \"last\": " + json_number(s.x.back()) +
           ", \"spacing\": " +
           json_number(n > 1 ? (s.x.back() - s.x.front()) / static_cast<double>(n - 1) : 0.0) +
           ", \"x_unit\": \"cm-1\", \"y_unit\": " + json_string(readers::ordinate_name(s.ordinate));
      // y_unit is the reader's name for the ordinate, y_units the file's own wording, given only
      // when it has one.
      if (!s.ordinate_units.empty()) j += ", \"y_units\": " + json_string(core::bounded_text(s.ordinate_units));
    }
    // The array stops at shown_blocks while block_count has the full number, so a script can tell
    // that the list was cut.
    if (f.format == readers::Format::jcamp) {
      j += ", \"blocks\": [";
      for (std::size_t i = 0; i < f.blocks.size(); ++i) {
        if (i > 0) j += ", ";
        j += json_string(f.blocks[i]);
      }
      j += "], \"block_count\": " + std::to_string(f.block_count);
    }
    j += warnings_json(s.warnings);
    j += f.refused.empty() ? ", \"readable\": true"
                           : ", \"readable\": false, \"refused\": " + json_string(core::bounded_text(f.refused));
    return j + "}";
  }
  std::string j = "{\"file\": " + json_string(core::bounded_text(file)) + ", \"format\": " +
                  json_string(readers::format_name(f.format)) + ", \"layout\": " +
                  json_string(spc::layout_name(h.layout));
  // The point count follows the text form: what the read gave, or the header's own count when the
  // file was refused. Both are cast so that the two branches share one type.
  if (f.complete && h.layout != spc::Layout::unknown) {
    j += ", \"title\": " + json_string(core::bounded_text(h.title)) + ", \"points\": " +
         std::to_string(f.refused.empty() ? static_cast<std::int64_t>(f.spectrum.x.size())
                                          : static_cast<std::int64_t>(h.points)) +
         ", \"first\": " + json_number(h.first) + ", \"last\": " + json_number(h.last) +
         ", \"spacing\": " + json_number(spacing(h)) + ", \"x_unit\": " +
         json_string(unit_or_code(spc::xtype_name(h.xtype), h.xtype)) + ", \"y_unit\": " +
         json_string(unit_or_code(spc::ytype_name(h.ytype), h.ytype)) + ", \"version\": " +
         std::to_string(h.version) + ", \"flags\": " + std::to_string(h.flags) + ", \"exponent\": " +
         std::to_string(h.exponent) + ", \"y_type\": " + std::to_string(h.ytype) + ", \"subfiles\": " +
         std::to_string(h.subfiles);
  }
  j += warnings_json(f.spectrum.warnings);
  j += ", \"readable\": ";
  j += f.refused.empty() ? "true" : "false";
  if (!f.refused.empty()) j += ", \"refused\": " + json_string(core::bounded_text(f.refused));
  return j + "}";
}

// JCAMP-DX blocks, one line each for the first shown_blocks: title, data
// type and nesting; `count` all of them.
std::vector<std::string> jcamp_blocks(const std::string& path, std::size_t& count) {
  // `count` is set only after a successful split and otherwise keeps the caller's value, 0 in a
  // new FileInfo. Failures here are silent because examine reads the file separately and records
  // the reason for a refusal.
  platform::InFile in;
  std::string text;
  if (in.open(platform::native_path(path)) != platform::OpenStatus::ok || in.read_all(text) != platform::IoStatus::ok)
    return {};
  std::string why;
  long why_line = 0;
  const auto blocks = readers::jcamp::split_blocks(text, why, why_line);
  std::vector<std::string> lines;
  if (!blocks) return lines;
  // Taken before the loop, which stops early at shown_blocks.
  count = blocks->size();
  for (const readers::jcamp::Block& b : *blocks) {
    if (lines.size() == shown_blocks) break;
    const auto* title = b.find("TITLE");
    const auto* type = b.find("DATATYPE");
    std::string line = "line " + std::to_string(b.first_line) + ": " +
                       (title ? core::bounded_text(title->value, block_title_limit) : std::string());
    if (type) line += " (" + core::bounded_text(type->value, block_title_limit) + ")";
    if (b.depth > 0) line += ", inside a link block";
    lines.push_back(line);
  }
  return lines;
}

// Returns false only when the file cannot be opened. A file that opens but cannot be read gives
// true with the reason in f.refused, so that the caller can still show what is known of it.
bool examine(const std::string& folder, const std::string& file, const readers::ReadChoice& choice, FileInfo& f) {
  f.format = readers::format_of_name(file).format;
  const std::string path = platform::join_path(folder, file);
  platform::InFile in;
  if (in.open(platform::native_path(path)) != platform::OpenStatus::ok) return false;
  if (f.format == readers::Format::spc) {
    // Only the bytes actually read are passed on, so a file shorter than the buffer is judged by
    // its real length, and `complete` tells whether that was enough.
    std::vector<unsigned char> head(1024);
    std::size_t got = 0;
    in.read(head.data(), head.size(), got);
    f.complete = spc::summarize_header(std::span(head.data(), got), f.header);
  }
  in.close();
  // Read as reduce reads it: the same reader, the same checks.
  try {
    // On an exception the assignment does not happen and the spectrum stays empty, which is why
    // the printing functions test `refused` before they touch its points.
    f.spectrum = readers::read_spectrum(folder, file, choice);
  } catch (...) {
    // Catches everything, so one bad file cannot end the run over the others. The reason must not
    // be empty, since an empty one means readable.
    f.refused = failure_reason(std::current_exception(), file);
  }
  // A file named SPC that holds another format is shown as what it holds.
  if (f.refused.empty() && f.spectrum.format != f.format) f.format = f.spectrum.format;
  // Comes after the format was corrected, so a JCAMP-DX file named .spc that could be read gets
  // its blocks listed too.
  if (f.format == readers::Format::jcamp) f.blocks = jcamp_blocks(path, f.block_count);
  return true;
}

}  // namespace

// The span refers to the constant table, which lives as long as the program.
std::span<const cli::OptionSpec> info_options() { return info_option_table; }

// On false the job may already be partly filled and should not be run. The folder is left as the
// caller set it.
bool read_info_job(const cli::Arguments& given, InfoJob& job, std::string& error) {
  if (given.operands.empty()) {
    error = "no input files";
    return false;
  }
  job.files = given.operands;
  job.json = given.has("--json");
  // Without the option the choice keeps its default. count_value is handed `error` to explain a
  // number it does not accept.
  if (const auto block = given.value("--block")) {
    const auto v = cli::count_value("--block", *block, error);
    if (!v) return false;
    job.choice.block = *v;
  }
  return true;
}

// `bad` runs parallel to the files; those marked are counted here and skipped below, as
// report_missing has dealt with them. Of three files with one missing and one refused, failed ends
// at 2 and the status is 1.
int run_info(const InfoJob& job, console::ConsoleIo& io) {
  const std::vector<bool> bad = report_missing(io, job.files, job.folder);
  int failed = static_cast<int>(std::count(bad.begin(), bad.end(), true));
  bool first = true;
  for (std::size_t i = 0; i < job.files.size(); ++i) {
    if (bad[i]) continue;
    const std::string& file = job.files[i];
    FileInfo f;
    if (!examine(job.folder, file, job.choice, f)) {
      complain_about(io, file, "cannot be opened");
      ++failed;
      continue;
    }
    // A refused file counts as failed but is still shown, with its reason.
    if (!f.refused.empty()) ++failed;
    if (job.json) {
      io.write_out(json_line(file, f) + "\n");
    } else {
      // The blank line goes before each block but the first one printed. `first` changes only
      // after printing, so files skipped at the start leave no empty line at the top.
      std::string block = first ? "" : "\n";
      block += text_block(file, f);
      io.write_out(block);
    }
    first = false;
  }
  return failed > 0 ? 1 : 0;
}

// A value from parse_verb_command_line is the final exit status, so nothing is run. The job's
// folder stays empty here, and the file names are used as typed.
int info_verb(std::span<const std::string_view> args, console::ConsoleIo& io) {
  cli::Arguments a;
  if (const auto done = parse_verb_command_line(io, "info", info_options(), args, help_text(), a)) return *done;
  InfoJob job;
  std::string error;
  if (!read_info_job(a, job, error)) return refuse_command_line(io, "info", error);
  return run_info(job, io);
}

}  // namespace app
