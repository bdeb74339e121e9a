#include "control/run_parameters.h"

#include <string>

#include "textio/stops.h"

namespace control {

void read_parameters(textio::ValueReader& file, RunParameters& p) {
  file.getint(p.nfiles);
  if (p.nfiles > max_files) {
    textio::stoprun("Too many input files: " + std::to_string(p.nfiles) + " listed, at most " +
                    std::to_string(max_files) + " allowed");
  }
  for (std::int32_t i = 0; i < p.nfiles; ++i) file.gettext(p.infile[static_cast<std::size_t>(i)]);
  file.gettext(p.outdir);
  file.getint(p.iresadj);
  file.getreal(p.res);
  file.getreal(p.wshift);
  file.getint(p.iapod);
  file.getreal(p.wlow);
  file.getreal(p.whigh);
  file.getint(p.iscale);
  if (p.iscale != 0) {
    file.getreal(p.sfac1);
    file.getreal(p.sfac2);
  }
  if (p.iapod < 0 || p.iapod > 6) {
    textio::stoprun("Apodization code " + std::to_string(p.iapod) + " is not one of 0 to 6");
  }
}

}  // namespace control
