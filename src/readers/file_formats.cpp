/*
 * Picks a reader for a spectrum file and runs it, driven by one constant table that also supplies
 * the suffix lists and the wording of refusals. The name's suffix chooses a table row first. A row
 * with a file reader has the file's first bytes checked before it is used, and when they do not
 * fit, the whole file is loaded and tried against the rows that read from memory. A row without a
 * file reader gets the whole file at once, with no content check. Whichever way a spectrum was
 * read, its placement is checked before it is returned.
 */
#include "readers/file_formats.h"

#include <cctype>

#include "core/errors.h"
#include "core/file_errors.h"
#include "platform/platform.h"
#include "readers/jcamp_reader.h"
#include "readers/placement.h"
#include "readers/spc_file.h"
#include "readers/text_reader.h"

namespace readers {

namespace {

// A JCAMP-DX file starts with a labelled record, after a byte-order mark
// and blank lines.
bool holds_jcamp(std::string_view lead) {
  // The mark is dropped only at the very start, before the blanks: a mark, an empty line and then
  // "##TITLE=" passes, and an empty lead gives false.
  if (lead.substr(0, 3) == "\xEF\xBB\xBF") lead.remove_prefix(3);
  while (!lead.empty() && (lead.front() == ' ' || lead.front() == '\t' || lead.front() == '\r' ||
                           lead.front() == '\n'))
    lead.remove_prefix(1);
  return lead.substr(0, 2) == "##";
}

// Each row sets either the reader that takes a path or the one that takes the bytes, and the code
// below branches on which is null. The refusal texts are joined after "it", so each must read on
// from there. The closing flags say whether the row takes names no suffix matches, and whether its
// files can hold several spectra.
constexpr FileFormat formats[] = {
    {Format::spc, "spc", "SPC", "SPC files", {".spc", ".bpd"}, holds_spc,
     "has no SPC header (version byte 0x4B or 0x4D)",
     [](std::string_view path, std::string_view name, std::string_view lead, const ReadChoice&) {
       return read_spc_file(path, name, lead);
     },
     nullptr, true, false},
    {Format::jcamp, "jcamp", "JCAMP-DX", "JCAMP-DX files", {".jdx", ".dx", ".jcamp"}, holds_jcamp,
     "does not start with ##TITLE=", nullptr,
     [](std::string_view text, std::string_view name, const ReadChoice& choice) {
       return read_jcamp(text, name, choice.block);
     },
     false, true},
    {Format::text, "text", "text", "two-column text files", {".csv", ".tsv", ".txt"}, nullptr,
     "does not hold two numbers a line", nullptr,
     [](std::string_view text, std::string_view name, const ReadChoice&) { return read_text(text, name); },
     false, false},
};

// The suffix must be in lower case already, since only the name is folded: "A.SPC" matches ".spc".
// An empty suffix would match any name, which is why the callers skip it.
bool ends_with_folded(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const std::string_view end = name.substr(name.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(end[i])) != suffix[i]) return false;
  }
  return true;
}

std::string whole_file(const std::string& path, std::string_view name) {
  platform::InFile file;
  const platform::OpenStatus opened = file.open(path);
  if (opened != platform::OpenStatus::ok) throw core::open_error(opened, std::string(name));
  std::string text;
  if (file.read_all(text) != platform::IoStatus::ok) {
    throw core::FileError(std::string(name), core::FileError::Operation::read,
                          core::FileError::Cause::read_failed);
  }
  return text;
}

// The first bytes of a file, for the content checks.
std::string lead_of(const std::string& path, std::string_view name) {
  platform::InFile file;
  const platform::OpenStatus opened = file.open(path);
  if (opened != platform::OpenStatus::ok) throw core::open_error(opened, std::string(name));
  std::string lead(512, '\0');
  std::size_t got = 0;
  // Only an error is refused; a file shorter than the buffer is accepted and the lead cut to the
  // bytes got.
  if (file.read(lead.data(), lead.size(), got) == platform::IoStatus::error) {
    throw core::FileError(std::string(name), core::FileError::Operation::read,
                          core::FileError::Cause::read_failed);
  }
  lead.resize(got);
  return lead;
}

// "not an SPC, JCAMP-DX or text spectrum: it has no SPC header (...), does
// not start with ##TITLE= and does not hold two numbers a line".
[[noreturn]] void refuse_as_no_format(std::string_view name) {
  std::string labels;
  std::string lacks;
  const std::size_t n = std::size(formats);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view joint = i == 0 ? "" : i + 1 == n ? " or " : ", ";
    const std::string_view lack_joint = i == 0 ? "" : i + 1 == n ? " and " : ", ";
    labels += joint;
    labels += formats[i].label;
    lacks += lack_joint;
    lacks += formats[i].lacks;
  }
  throw core::FormatError(std::string(name), "not an " + labels + " spectrum: it " + lacks);
}

[[noreturn]] void refuse_as_one_spectrum(const FileFormat& format, std::string_view name,
                                         const ReadChoice& choice) {
  throw core::FormatError(std::string(name), "spectrum " + std::to_string(choice.block) + " asked for, but " +
                                                 std::string(format.label) + " files hold one");
}

FileSpectrum read_as(const FileFormat& format, std::string_view bytes, std::string_view name,
                     const ReadChoice& choice) {
  // Blocks 0 and 1 pass for every format; a higher one needs a format with several spectra.
  if (choice.block > 1 && !format.several_spectra) refuse_as_one_spectrum(format, name, choice);
  FileSpectrum f = format.read_text(bytes, name, choice);
  f.format = format.format;
  return f;
}

// A file its name calls binary whose first bytes are not: the text format
// its content shows, else the formats that only their reader can tell.
FileSpectrum read_by_content(const std::string& bytes, std::string_view name, const ReadChoice& choice) {
  for (const FileFormat& f : formats) {
    if (f.read_text && f.holds && f.holds(bytes)) return read_as(f, bytes, name, choice);
  }
  for (const FileFormat& f : formats) {
    // What is left has no content test, so its reader is the test: a format error means "not this
    // one", while any other exception goes on to the caller.
    if (!f.read_text || f.holds) continue;
    try {
      return read_as(f, bytes, name, choice);
    } catch (const core::FormatError&) {
    }
  }
  refuse_as_no_format(name);
}

}  // namespace

std::span<const FileFormat> file_formats() { return formats; }

const FileFormat& file_format(Format format) {
  for (const FileFormat& f : formats) {
    if (f.format == format) return f;
  }
  // A format without a row gets the first row.
  return formats[0];
}

// Returns the table's own spelling, not the name's: ".csv" for "RUN.CSV", and empty when nothing
// matches.
std::string_view known_suffix(std::string_view name) {
  for (const FileFormat& f : formats) {
    for (std::string_view suffix : f.suffixes) {
      if (!suffix.empty() && ends_with_folded(name, suffix)) return suffix;
    }
  }
  return {};
}

const FileFormat& format_of_name(std::string_view name) {
  const FileFormat* other = &formats[0];
  for (const FileFormat& f : formats) {
    // Remembered only as the fallback; a suffix match in a later row still wins.
    if (f.any_other_name) other = &f;
    for (std::string_view suffix : f.suffixes) {
      if (!suffix.empty() && ends_with_folded(name, suffix)) return f;
    }
  }
  return *other;
}

std::string suffix_list() {
  std::string list;
  for (const FileFormat& f : formats) {
    for (std::string_view suffix : f.suffixes) {
      if (suffix.empty()) continue;
      if (!list.empty()) list += ',';
      list += suffix;
    }
  }
  return list;
}

std::string formats_phrase() {
  std::string phrase;
  for (const FileFormat& f : formats) {
    if (!phrase.empty()) phrase += ", ";
    phrase += f.description;
    // A format that takes any other name is listed without suffixes, as they would not tell the
    // whole of it: "SPC files, JCAMP-DX files .jdx/.dx/.jcamp, ...".
    if (f.any_other_name) continue;
    char joint = ' ';
    for (std::string_view suffix : f.suffixes) {
      if (suffix.empty()) continue;
      phrase += joint;
      phrase += suffix;
      joint = '/';
    }
  }
  return phrase;
}

FileSpectrum read_spectrum(std::string_view directory, std::string_view name, const ReadChoice& choice) {
  const std::string path =
      directory.empty() ? std::string(name) : platform::join_path(directory, name);
  const FileFormat& format = format_of_name(name);
  FileSpectrum f;
  if (format.read_file) {
    const std::string lead = lead_of(path, name);
    // The content is tested before the block number, so that JCAMP-DX text under an SPC name can
    // still give its block 2 instead of being refused as an SPC file.
    if (format.holds && !format.holds(lead)) {
      f = read_by_content(whole_file(path, name), name, choice);
    } else if (choice.block > 1 && !format.several_spectra) {
      refuse_as_one_spectrum(format, name, choice);
    } else {
      f = format.read_file(path, name, lead, choice);
    }
  } else {
    f = read_as(format, whole_file(path, name), name, choice);
  }
  check_placement(f, name);
  return f;
}

}  // namespace readers
