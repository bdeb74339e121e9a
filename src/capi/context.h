// What one caller's context holds: the status and details of its last
// failure, and the storage every kind of call fills and hands out.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "fit/fine_reduction.h"
#include "ftsdegrade.h"
#include "readers/file_spectrum.h"
#include "reduce/workspace.h"
#include "spc/spc_reader.h"
#include "transform/line_shape.h"

struct ftsd_context {
  ftsd_status status = FTSD_OK;
  std::string error;
  int number = 0;
  std::string error_file;  // the file a failure names
  double error_values[2] = {0.0, 0.0};

  // Reading SPC files.
  std::vector<double> read_x;
  std::vector<double> read_y;
  std::unique_ptr<std::array<unsigned char, spc::read_block_size>> block;
  // Reading any format.
  readers::FileSpectrum file;
  std::vector<double> file_absorbance;
  // The warnings of the last read or reduction.
  std::vector<std::string> warnings;
  // Reduction.
  std::unique_ptr<reduce::Workspace> workspace;
  // Writing.
  std::vector<double> write_x;
  std::vector<double> write_y;
  std::vector<unsigned char> bytes;
  // Line shape.
  transform::LineShape line_shape;
  // Matching, and the reduction at chosen wavenumbers.
  std::unique_ptr<fit::FineReduction> fine;
  std::vector<ftsd_match_window> match_windows;
  std::vector<std::string> match_failures;  // the fits' failure texts
  // The last quantification's arrays.
  std::vector<double> quantify_amounts, quantify_errors, quantify_x, quantify_measured,
      quantify_fitted, quantify_residual, quantify_shares;
  std::vector<int32_t> quantify_detected;
  // The last identification's arrays.
  std::vector<ftsd_identify_candidate> identify_candidates;
  std::vector<std::string> identify_failures;
  std::vector<int32_t> identify_present, identify_mixture;
  // Jobs.
  std::string job_out;
  std::string job_err;
};
