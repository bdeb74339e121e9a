// The parameter-file reads on an arbitrary varnetto.dat held in memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/batch/run_parameters.h"
#include "app/batch/value_reader.h"
#include "console/failure.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = fuzz::begin_run();
  try {
    app::ValueReader file;
    file.open_text("varnetto.dat", std::string(reinterpret_cast<const char*>(data), size));
    auto params = std::make_unique<app::RunParameters>();
    app::read_parameters(file, *params);
    file.close();
    fuzz::require(params->file_count <= app::max_files, "more files than the list holds");
    const std::int32_t apodization = params->settings.line_shape.apodization;
    fuzz::require(apodization >= 0 && apodization <= 6, "apodization code outside 0 to 6");
  } catch (const core::Error& error) {
    fuzz::check_failure(console::failure_of(error));
  }
  fuzz::end_run(fd, {});
  return 0;
}
