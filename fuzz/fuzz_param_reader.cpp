// The parameter-file reads on an arbitrary varnetto.dat held in memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "control/run_parameters.h"
#include "fuzz_support.h"
#include "textio/stops.h"
#include "textio/value_reader.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = fuzz::begin_run();
  try {
    textio::ValueReader file;
    file.open_text("varnetto.dat", std::string(reinterpret_cast<const char*>(data), size));
    static control::RunParameters params;
    params = control::RunParameters{};
    control::read_parameters(file, params);
    file.close();
    fuzz::require(params.nfiles <= control::max_files, "more files than the list holds");
    fuzz::require(params.iapod >= 0 && params.iapod <= 6, "apodization code outside 0 to 6");
  } catch (const textio::RunEnd& end) {
    fuzz::check_status(end.status);
    textio::finish_process();
  }
  fuzz::end_run(fd, {});
  return 0;
}
