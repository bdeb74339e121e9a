// The layout of every structure of the C interface as this build lays it
// out: bindings that mirror the structures (the Python package) check their
// copies against it, and a caller sees the sizes the library was built
// with. A row for each structure, then one for each of its members in
// declaration order.
#include <cstddef>
#include <cstring>
#include <iterator>

#include "ftsdegrade.h"

namespace {

// One line of the layout table. Both lookups below rest on a structure's row being followed
// directly by its members' rows: the first counts the rows without a member name, the second finds
// a structure's row and steps on from it by position. The texts are string literals, so the
// pointers handed out stay valid while the library is loaded.
struct Row {
  const char* type;
  const char* member;  // nullptr: the structure itself
  // Bytes from the start of the structure; 0 in the structure's own row.
  std::size_t offset;
  // Bytes taken by the member, or by the whole structure with its padding in the structure's own
  // row.
  std::size_t size;
};

// The preprocessor makes the text from the type's own name, so the two cannot differ:
// STRUCTURE(ftsd_spectrum) gives that name, no member, offset 0 and the sizeof of the type.
#define STRUCTURE(type) Row{#type, nullptr, 0, sizeof(type)}
// The null pointer is never followed: sizeof does not evaluate its operand and only needs an
// expression that names the member. An array member is measured whole, so the row of comment in
// ftsd_spectrum gives the array's length in bytes, not a pointer's. A member name that the header
// does not have stops the build.
#define MEMBER(type, member) Row{#type, #member, offsetof(type, member), sizeof(static_cast<type*>(nullptr)->member)}

// Order carries meaning here. A member's index is its distance from its structure's row less one,
// so a misplaced row shifts the indices after it, and one placed after the next STRUCTURE is
// counted with that structure. The table is written by hand, so a member added in the header needs
// its row at the same place here, and a new structure needs its own run.
constexpr Row rows[] = {
    STRUCTURE(ftsd_spectrum),
    MEMBER(ftsd_spectrum, x),
    MEMBER(ftsd_spectrum, y),
    MEMBER(ftsd_spectrum, n),
    MEMBER(ftsd_spectrum, spacing),
    MEMBER(ftsd_spectrum, comment),
    MEMBER(ftsd_spectrum, spare1),
    MEMBER(ftsd_spectrum, spare2),
    MEMBER(ftsd_spectrum, xtype),
    MEMBER(ftsd_spectrum, ytype),
    STRUCTURE(ftsd_file_spectrum),
    MEMBER(ftsd_file_spectrum, x),
    MEMBER(ftsd_file_spectrum, y),
    MEMBER(ftsd_file_spectrum, absorbance),
    MEMBER(ftsd_file_spectrum, n),
    MEMBER(ftsd_file_spectrum, spacing),
    MEMBER(ftsd_file_spectrum, x_units),
    MEMBER(ftsd_file_spectrum, y_units),
    MEMBER(ftsd_file_spectrum, format),
    MEMBER(ftsd_file_spectrum, title),
    STRUCTURE(ftsd_settings),
    MEMBER(ftsd_settings, size),
    MEMBER(ftsd_settings, resolution),
    MEMBER(ftsd_settings, adjust_resolution),
    MEMBER(ftsd_settings, shift),
    MEMBER(ftsd_settings, apodization),
    MEMBER(ftsd_settings, window_low),
    MEMBER(ftsd_settings, window_high),
    MEMBER(ftsd_settings, scale),
    MEMBER(ftsd_settings, scale_factor1),
    MEMBER(ftsd_settings, scale_factor2),
    MEMBER(ftsd_settings, batch_labels),
    MEMBER(ftsd_settings, transmittance),
    MEMBER(ftsd_settings, min_transmittance),
    MEMBER(ftsd_settings, fov),
    MEMBER(ftsd_settings, phase),
    MEMBER(ftsd_settings, modulation_loss),
    STRUCTURE(ftsd_result),
    MEMBER(ftsd_result, x),
    MEMBER(ftsd_result, y),
    MEMBER(ftsd_result, n),
    MEMBER(ftsd_result, resolution),
    MEMBER(ftsd_result, output_spacing),
    MEMBER(ftsd_result, offset),
    MEMBER(ftsd_result, forward_length),
    MEMBER(ftsd_result, backward_length),
    STRUCTURE(ftsd_write_options),
    MEMBER(ftsd_write_options, size),
    MEMBER(ftsd_write_options, comment),
    MEMBER(ftsd_write_options, comment_size),
    MEMBER(ftsd_write_options, spare1),
    MEMBER(ftsd_write_options, xtype),
    MEMBER(ftsd_write_options, ytype),
    MEMBER(ftsd_write_options, year),
    MEMBER(ftsd_write_options, month),
    MEMBER(ftsd_write_options, day),
    MEMBER(ftsd_write_options, hour),
    MEMBER(ftsd_write_options, minute),
    STRUCTURE(ftsd_export_info),
    MEMBER(ftsd_export_info, size),
    MEMBER(ftsd_export_info, input_name),
    MEMBER(ftsd_export_info, comment),
    MEMBER(ftsd_export_info, resolution),
    MEMBER(ftsd_export_info, apodization),
    MEMBER(ftsd_export_info, shift),
    MEMBER(ftsd_export_info, window_low),
    MEMBER(ftsd_export_info, window_high),
    STRUCTURE(ftsd_line_shape),
    MEMBER(ftsd_line_shape, offset),
    MEMBER(ftsd_line_shape, shape),
    MEMBER(ftsd_line_shape, n),
    MEMBER(ftsd_line_shape, fwhm),
    STRUCTURE(ftsd_match_options),
    MEMBER(ftsd_match_options, size),
    MEMBER(ftsd_match_options, window_low),
    MEMBER(ftsd_match_options, window_high),
    MEMBER(ftsd_match_options, apodization),
    MEMBER(ftsd_match_options, resolution_min),
    MEMBER(ftsd_match_options, resolution_max),
    MEMBER(ftsd_match_options, max_shift),
    MEMBER(ftsd_match_options, fit_shift),
    MEMBER(ftsd_match_options, fit_scale),
    MEMBER(ftsd_match_options, fit_baseline),
    MEMBER(ftsd_match_options, fit_stretch),
    MEMBER(ftsd_match_options, stretch_min),
    MEMBER(ftsd_match_options, stretch_max),
    MEMBER(ftsd_match_options, baseline_degree),
    MEMBER(ftsd_match_options, model),
    STRUCTURE(ftsd_match_window),
    MEMBER(ftsd_match_window, apodization),
    MEMBER(ftsd_match_window, resolution),
    MEMBER(ftsd_match_window, shift),
    MEMBER(ftsd_match_window, scale),
    MEMBER(ftsd_match_window, baseline),
    MEMBER(ftsd_match_window, resolution_error),
    MEMBER(ftsd_match_window, shift_error),
    MEMBER(ftsd_match_window, scale_error),
    MEMBER(ftsd_match_window, baseline_error),
    MEMBER(ftsd_match_window, rms),
    MEMBER(ftsd_match_window, r_squared),
    MEMBER(ftsd_match_window, resolution_at_bound),
    MEMBER(ftsd_match_window, shift_at_bound),
    MEMBER(ftsd_match_window, resolution_step),
    MEMBER(ftsd_match_window, stretch),
    MEMBER(ftsd_match_window, stretch_error),
    MEMBER(ftsd_match_window, stretch_at_bound),
    MEMBER(ftsd_match_window, baseline_coefficients),
    MEMBER(ftsd_match_window, baseline_errors),
    MEMBER(ftsd_match_window, failure),
    MEMBER(ftsd_match_window, centre_shift),
    MEMBER(ftsd_match_window, centre_shift_error),
    STRUCTURE(ftsd_match_result),
    MEMBER(ftsd_match_result, windows),
    MEMBER(ftsd_match_result, window_count),
    MEMBER(ftsd_match_result, best),
    MEMBER(ftsd_match_result, runner_up),
    MEMBER(ftsd_match_result, verdict),
    MEMBER(ftsd_match_result, evidence),
    MEMBER(ftsd_match_result, points),
    MEMBER(ftsd_match_result, window_low),
    MEMBER(ftsd_match_result, window_high),
    MEMBER(ftsd_match_result, measured_spacing),
    MEMBER(ftsd_match_result, resolution_min),
    MEMBER(ftsd_match_result, resolution_max),
    MEMBER(ftsd_match_result, max_shift),
    MEMBER(ftsd_match_result, reductions),
    MEMBER(ftsd_match_result, job_shift),
    MEMBER(ftsd_match_result, stretch_min),
    MEMBER(ftsd_match_result, stretch_max),
    MEMBER(ftsd_match_result, baseline_degree),
    MEMBER(ftsd_match_result, independent_points),
    MEMBER(ftsd_match_result, centre),
    MEMBER(ftsd_match_result, grade),
    STRUCTURE(ftsd_reference),
    MEMBER(ftsd_reference, x),
    MEMBER(ftsd_reference, y),
    MEMBER(ftsd_reference, n),
    MEMBER(ftsd_reference, spacing),
    STRUCTURE(ftsd_quantify_result),
    MEMBER(ftsd_quantify_result, reference_count),
    MEMBER(ftsd_quantify_result, amounts),
    MEMBER(ftsd_quantify_result, amount_errors),
    MEMBER(ftsd_quantify_result, apodization),
    MEMBER(ftsd_quantify_result, resolution),
    MEMBER(ftsd_quantify_result, resolution_error),
    MEMBER(ftsd_quantify_result, shift),
    MEMBER(ftsd_quantify_result, shift_error),
    MEMBER(ftsd_quantify_result, stretch),
    MEMBER(ftsd_quantify_result, stretch_error),
    MEMBER(ftsd_quantify_result, resolution_at_bound),
    MEMBER(ftsd_quantify_result, shift_at_bound),
    MEMBER(ftsd_quantify_result, stretch_at_bound),
    MEMBER(ftsd_quantify_result, baseline_degree),
    MEMBER(ftsd_quantify_result, baseline_coefficients),
    MEMBER(ftsd_quantify_result, baseline_errors),
    MEMBER(ftsd_quantify_result, rms),
    MEMBER(ftsd_quantify_result, r_squared),
    MEMBER(ftsd_quantify_result, model),
    MEMBER(ftsd_quantify_result, points),
    MEMBER(ftsd_quantify_result, window_low),
    MEMBER(ftsd_quantify_result, window_high),
    MEMBER(ftsd_quantify_result, x),
    MEMBER(ftsd_quantify_result, measured),
    MEMBER(ftsd_quantify_result, fitted),
    MEMBER(ftsd_quantify_result, residual),
    MEMBER(ftsd_quantify_result, shares),
    MEMBER(ftsd_quantify_result, centre_shift),
    MEMBER(ftsd_quantify_result, centre_shift_error),
    MEMBER(ftsd_quantify_result, centre),
    MEMBER(ftsd_quantify_result, detected),
    MEMBER(ftsd_quantify_result, independent_points),
    STRUCTURE(ftsd_identify_candidate),
    MEMBER(ftsd_identify_candidate, reference),
    MEMBER(ftsd_identify_candidate, r_squared),
    MEMBER(ftsd_identify_candidate, amount),
    MEMBER(ftsd_identify_candidate, amount_error),
    MEMBER(ftsd_identify_candidate, detected),
    MEMBER(ftsd_identify_candidate, rms),
    MEMBER(ftsd_identify_candidate, screening_r_squared),
    MEMBER(ftsd_identify_candidate, failure),
    STRUCTURE(ftsd_identify_result),
    MEMBER(ftsd_identify_result, candidate_count),
    MEMBER(ftsd_identify_result, candidates),
    MEMBER(ftsd_identify_result, identified),
    MEMBER(ftsd_identify_result, present_count),
    MEMBER(ftsd_identify_result, present),
    MEMBER(ftsd_identify_result, explained),
    MEMBER(ftsd_identify_result, instrument_reference),
    MEMBER(ftsd_identify_result, references_matched),
    MEMBER(ftsd_identify_result, instrument_from_mixture),
    MEMBER(ftsd_identify_result, apodization),
    MEMBER(ftsd_identify_result, resolution),
    MEMBER(ftsd_identify_result, shift),
    MEMBER(ftsd_identify_result, stretch),
    MEMBER(ftsd_identify_result, centre_shift),
    MEMBER(ftsd_identify_result, centre),
    MEMBER(ftsd_identify_result, mixture_fitted),
    MEMBER(ftsd_identify_result, mixture_count),
    MEMBER(ftsd_identify_result, mixture_references),
    MEMBER(ftsd_identify_result, mixture),
};

#undef MEMBER
#undef STRUCTURE

}  // namespace

extern "C" {

// Gives the structures by position, so a caller can walk them from 0 until null comes back. Index
// 1 passes the row of ftsd_spectrum and its nine members and stops at ftsd_file_spectrum.
const char* ftsd_struct_name(int32_t index) {
  int32_t seen = 0;
  for (const Row& r : rows) {
    if (r.member != nullptr) continue;
    // The count is compared before it grows, so the first structure has index 0.
    if (seen++ == index) return r.type;
  }
  // Reached when index is negative, which the count never equals, or not below the number of
  // structures.
  return nullptr;
}

// Looks up one member by its place in the named structure, or the structure itself with index -1.
// For ftsd_spectrum, whose row is 0, index 2 leads to row 3, the member n; index 9 leads to row
// 10, which begins ftsd_file_spectrum, and gives null. On null, offset and size are left
// unwritten, so the caller must test the returned pointer before using them.
const char* ftsd_struct_member(const char* type, int32_t index, size_t* offset, size_t* size) {
  // Of the negative indices only -1 has a meaning; the type must be non-null before strcmp reads
  // it.
  if (type == nullptr || index < -1) return nullptr;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    // Members' rows carry the type name too, so the missing member name is what marks the row to
    // count from. Names are compared by content, case included.
    if (rows[i].member != nullptr || std::strcmp(rows[i].type, type) != 0) continue;
    // The structure's row, then its members' rows up to the next structure.
    const std::size_t at = i + static_cast<std::size_t>(index + 1);
    // There are two ways to run past the members: off the end of the table, for the last
    // structure, or onto the next structure's row. The size test comes first, as rows[at] may only
    // be read inside the table. The second test is skipped for index -1, whose row has no member
    // name.
    if (at >= std::size(rows) || (index >= 0 && rows[at].member == nullptr)) return nullptr;
    // Either output may be null when the caller does not want it.
    if (offset != nullptr) *offset = rows[at].offset;
    if (size != nullptr) *size = rows[at].size;
    // Index -1 answers with the structure's name, since its member is null and would read as not
    // found.
    return index == -1 ? rows[at].type : rows[at].member;
  }
  return nullptr;
}

}  // extern "C"
