// The whole run over one spectrum: parameter file, reader, resolution
// reduction, writer. An input is the parameter records after the output
// directory (resolution adjustment, resolution, shift, apodization code, limits,
// scaling) as text, a NUL byte, then the bytes of the SPC file. The file
// list and the output directory are fixed, so the run may write nothing but
// out/in.bpd in the scratch directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/batch/run_driver.h"
#include "console/console_io.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::init(argc, argv);
  if (mkdir((fuzz::scratch() + "/out").c_str(), 0700) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const void* nul = std::memchr(data, 0, size);
  const std::size_t text_size =
      nul != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data) : size;
  std::string params = "1\r\nin.spc\r\nout\r\n";
  params.append(reinterpret_cast<const char*>(data), text_size);
  fuzz::put_file("varnetto.dat", reinterpret_cast<const std::uint8_t*>(params.data()),
                 params.size());
  const std::size_t spc_start = nul != nullptr ? text_size + 1 : size;
  fuzz::put_file("in.spc", data + spc_start, size - spc_start);

  const std::string output = fuzz::scratch() + "/out/in.bpd";
  const int fd = fuzz::begin_run();
  console::TranscriptIo io;
  const int status = app::run_job(app::RunOptions{fuzz::scratch(), {}}, io);
  fuzz::check_status(status);
  if (fuzz::show()) {
    std::printf("%s----- standard error\n%s----- exit status %d\n", io.out.c_str(), io.err.c_str(),
                status);
    std::fflush(stdout);
  }
  fuzz::end_run(fd, {"varnetto.dat", "in.spc", "out", "out/in.bpd"});

  // A run ends with its stop text on the console or its report on standard
  // error, never with neither.
  fuzz::require(status != 0 || io.out.ends_with("Stop - Program terminated.\r\n") ||
                    io.out.ends_with("Stop - Program terminated.\r\n\r\n"),
                "a clean run without the plain stop");
  fuzz::require(status == 0 || !io.err.empty() || !io.out.empty(), "a failed run that said nothing");
  struct stat st {};
  const bool written = stat(output.c_str(), &st) == 0;
  // After the plain stop the one file has been written: at least the header.
  fuzz::require(status != 0 || (written && st.st_size >= 256), "no output file after a clean run");
  if (written) unlink(output.c_str());
  return 0;
}
