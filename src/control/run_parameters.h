// The settings of a run, read once from the parameter file.
#pragma once

#include <array>
#include <cstdint>

#include "textio/text_field.h"
#include "textio/value_reader.h"

namespace control {

constexpr std::int32_t max_files = 100;

struct RunParameters {
  std::int32_t nfiles = 0;
  std::array<textio::Text<50>, max_files> infile{};
  textio::Text<40> outdir{};
  std::int32_t iresadj = 0;
  double res = 0.0;
  double wshift = 0.0;
  std::int32_t iapod = 0;
  double wlow = 0.0;
  double whigh = 0.0;
  std::int32_t iscale = 0;
  double sfac1 = 0.0;
  double sfac2 = 0.0;
};

// Reads every record in order. A count above 100 files and an apodization
// code outside 0 to 6 end the run with a stop text.
void read_parameters(textio::ValueReader& file, RunParameters& p);

}  // namespace control
