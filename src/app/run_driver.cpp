#include "app/run_driver.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

#include "app/output_name.h"
#include "app/run_parameters.h"
#include "console/console.h"
#include "console/console_events.h"
#include "console/file_names.h"
#include "console/value_reader.h"
#include "core/failure.h"
#include "core/fp_guard.h"
#include "core/text_field.h"
#include "reduce/ascend.h"
#include "reduce/reduce.h"
#include "reduce/workspace.h"
#include "spc/readsc.h"
#include "spc/writsc.h"

namespace app {

namespace {

// Logical unit numbers that the console's file-name prompt shows.
constexpr int reader_unit = 10;
constexpr int writer_unit = 33;
constexpr int parameter_unit = 40;

// Everything one run works in, made once.
struct RunStorage {
  reduce::Workspace workspace;
  std::array<unsigned char, spc::read_block_size> block{};
  std::vector<unsigned char> output = std::vector<unsigned char>(spc::written_size(core::max_points));
};

class Run {
 public:
  Run(const RunOptions& options, console::ConsoleIo& io)
      : options_(options), console_(io), names_(options.names) {}

  int execute() {
    int status = 0;
    try {
      status = job();
    } catch (const core::Failure& failure) {
      status = console_.fail(failure);
    } catch (const std::bad_alloc&) {
      status = console_.fail(core::Failure::stop("Not enough memory for the run"));
    }
    console_.finish();
    return status;
  }

 private:
  int job() {
    core::fpclear();
    console::ValueReader file;
    const std::string parameters = names_.resolve("varnetto.dat", parameter_unit, console_);
    file.open(platform::join_path(options_.directory, parameters), parameters);
    // A null value keeps the record's initial value.
    auto params = std::make_unique<RunParameters>();
    read_parameters(file, *params);
    file.close();
    auto storage = std::make_unique<RunStorage>();
    for (std::int32_t i = 0; i < params->nfiles; ++i) {
      process_file(*params, core::view(params->infile[static_cast<std::size_t>(i)]), *storage);
    }
    return console_.stop();
  }

  void process_file(const RunParameters& p, std::string_view name, RunStorage& storage) {
    core::Text<110> out;
    outname(core::view(p.outdir), name, out);

    const std::string opened = names_.resolve(name, reader_unit, console_);
    core::Spectrum& input = storage.workspace.input();
    spc::READSC(options_.directory, opened, spc::ReadLimits{}, core::max_points, storage.block,
                input);
    reduce::ascend(input);
    console_.conwrite(
        "(/,' Input file: ',A,/,' Number of input points=',I10,/,"
        "' wavenumber range: ',F10.4,' to ',F10.4)",
        {name, input.npts, input.x[0], input.x[static_cast<std::size_t>(input.npts - 1)]});

    console::ConsoleEvents events(console_);
    const reduce::Reduced r =
        reduce::reduce_spectrum(p.settings, input, storage.workspace, events, name);

    core::Spectrum result;
    result.x = storage.workspace.xout();
    result.y = storage.workspace.yout();
    result.npts = r.count;
    result.comment = input.comment;
    result.spare1 = input.spare1;
    result.xtype = core::xtype_wavenumber;
    result.ytype = core::ytype_absorbance;
    const std::string written =
        names_.resolve(core::view(out), writer_unit, console_);
    spc::WRITSC(options_.directory, written, result, p.settings.res, platform::local_time(),
                storage.output);
    console_.conwrite(
        "(' Output file name: ',A50,/,' Number of output points = ',I10,/,"
        "' Wavenumber range: ',F10.4,' to ',F10.4)",
        {core::view(out), r.count, r.x[0], r.x[static_cast<std::size_t>(r.count - 1)]});
  }

  const RunOptions& options_;
  console::Console console_;
  console::FileNames names_;
};

}  // namespace

int run_job(const RunOptions& options, console::ConsoleIo& io) {
  Run run(options, io);
  return run.execute();
}

}  // namespace app
