#include "control/run_driver.h"

#include "control/ascend.h"
#include "control/laser.h"
#include "control/numeric_steps.h"
#include "control/output_name.h"
#include "control/run_parameters.h"
#include "control/spectrum_storage.h"
#include "spc/readsc.h"
#include "spc/writsc.h"
#include "textio/console.h"
#include "textio/file_open.h"
#include "textio/fpguard.h"
#include "textio/stops.h"
#include "textio/value_reader.h"

namespace control {

namespace {

RunParameters params{};

void process_file(const RunParameters& p, std::string_view name, double laserwl) {
  SpectrumStorage& s = storage();
  textio::Text<110> out;
  outname(textio::view(p.outdir), name, out);

  double lower = -99.0;
  double upper = 1.0e10;
  double spare1 = 0.0;
  double spare2 = 0.0;
  textio::Text<130> comment{};
  std::int32_t xtype = 0;
  std::int32_t ytype = 0;
  spc::READSC(name, lower, upper, maxpts, s.xin, s.yin, s.dfin, s.npts, spare1, spare2, comment,
              xtype, ytype);
  ascend(s.xin, s.yin, s.dfin, s.npts);
  textio::conwrite(
      "(/,' Input file: ',A,/,' Number of input points=',I10,/,"
      "' wavenumber range: ',F10.4,' to ',F10.4)",
      {name, s.npts, s.xin[0], s.xin[static_cast<std::size_t>(s.npts - 1)]});

  reduce_spectrum(p, s, laserwl, name);

  spc::WRITSC(textio::view(out), 33, textio::view(comment), 1, 2, p.res, s.num, spare1, s.xout,
              s.yout);
  textio::conwrite(
      "(' Output file name: ',A50,/,' Number of output points = ',I10,/,"
      "' Wavenumber range: ',F10.4,' to ',F10.4)",
      {textio::view(out), s.num, s.xout[0], s.xout[static_cast<std::size_t>(s.num - 1)]});
}

[[noreturn]] void run() {
  textio::fpclear();
  const double laserwl = laser_wavelength();
  textio::ValueReader file;
  file.open("varnetto.dat", 40);
  // A null value keeps the record's initial value, in every run of the process.
  params = RunParameters{};
  read_parameters(file, params);
  file.close();
  for (std::int32_t i = 0; i < params.nfiles; ++i) {
    process_file(params, textio::view(params.infile[static_cast<std::size_t>(i)]), laserwl);
  }
  textio::stoprun();
}

}  // namespace

int run_program(int argc, char** argv) {
  try {
    textio::set_command_arguments(argc, argv);
    run();
  } catch (const textio::RunEnd& end) {
    textio::finish_process();
    return end.status;
  }
}

}  // namespace control
