#include "app/run_parameters.h"

#include <string>

#include "core/failure.h"

namespace app {

void read_parameters(console::ValueReader& file, RunParameters& p) {
  file.getint(p.nfiles);
  if (p.nfiles > max_files) {
    throw core::Failure::stop("Too many input files: " + std::to_string(p.nfiles) +
                              " listed, at most " + std::to_string(max_files) + " allowed");
  }
  for (std::int32_t i = 0; i < p.nfiles; ++i) file.gettext(p.infile[static_cast<std::size_t>(i)]);
  file.gettext(p.outdir);
  reduce::Settings& s = p.settings;
  file.getint(s.iresadj);
  file.getreal(s.res);
  file.getreal(s.wshift);
  file.getint(s.iapod);
  file.getreal(s.wlow);
  file.getreal(s.whigh);
  file.getint(s.iscale);
  if (s.iscale != 0) {
    file.getreal(s.sfac1);
    file.getreal(s.sfac2);
  }
  if (s.iapod < 0 || s.iapod > 6) {
    throw core::Failure::stop("Apodization code " + std::to_string(s.iapod) +
                              " is not one of 0 to 6");
  }
}

}  // namespace app
