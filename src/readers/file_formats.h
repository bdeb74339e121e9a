// The spectrum file formats the tool reads, one row each: the one place
// that names a format, its suffixes and its reader. The verbs, `info`, the
// help, the C and Python interfaces and the page's file choosers are built
// from these rows.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "readers/file_spectrum.h"

namespace readers {

// What the caller chooses in a file of several spectra.
struct ReadChoice {
  int block = 0;  // the spectrum, counted from 1; 0: the format's default
};

struct FileFormat {
  Format format;
  std::string_view name;         // "jcamp": in JSON and the C and Python interfaces
  std::string_view label;        // "JCAMP-DX": shown to a person
  std::string_view description;  // "JCAMP-DX files": in the help, before the suffixes
  // The names it is read by, lower case with the dot (compared in any
  // case); unused entries are empty.
  std::array<std::string_view, 4> suffixes;
  // Whether the first bytes (up to 512) hold this format; null when only
  // its reader can tell.
  bool (*holds)(std::string_view lead);
  // What a file that is not of this format lacks, for a refusal ("does not
  // start with ##TITLE=").
  std::string_view lacks;
  // A binary format is read from its file; a text format from its bytes.
  // One of the two is set.
  FileSpectrum (*read_file)(std::string_view path, std::string_view name, std::string_view lead,
                            const ReadChoice& choice);
  FileSpectrum (*read_text)(std::string_view text, std::string_view name, const ReadChoice& choice);
  // The format of every name that has none of the suffixes.
  bool any_other_name;
  // Whether a file may hold several spectra, chosen by ReadChoice::block;
  // a file of the others holds one.
  bool several_spectra;
};

// Every format, in the order the help names them.
std::span<const FileFormat> file_formats();

// The row of `format`.
const FileFormat& file_format(Format format);

// The row whose suffix ends `name` (in any case); the any-other-name row
// when none does.
const FileFormat& format_of_name(std::string_view name);

// The suffix of `name` that picks its row, lower case; empty for a name
// that none of the suffixes ends.
std::string_view known_suffix(std::string_view name);

// Every suffix, comma-separated (".spc,.jdx,..."), as a file chooser takes it.
std::string suffix_list();

// The formats as the help names them: "SPC files, JCAMP-DX files
// .jdx/.dx/.jcamp, ..." (the any-other-name format without suffixes).
std::string formats_phrase();

// Reads `name` in `directory` (empty: the current one) with the reader its
// name calls for. A binary format's file whose first bytes are not of that
// format is read as the first text format whose content check holds, else
// by the formats without a check, else refused as "not an SPC, JCAMP-DX or
// text spectrum" with what it lacks. The placement rule
// (readers/placement.h) is checked. Failures throw core::FileError (open,
// read), core::FormatError (a refused file, with the reason; also a
// spectrum asked for beyond those the file holds), core::CapacityError,
// core::RangeError, core::MathError.
FileSpectrum read_spectrum(std::string_view directory, std::string_view name, const ReadChoice& choice = {});

}  // namespace readers
