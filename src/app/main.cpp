#include <string>
#include <vector>

#include "app/run_driver.h"
#include "console/console_io.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  platform::init_console();
  app::RunOptions options;
  options.jobs = 0;
  for (int i = 1; i < argc; ++i) options.names.emplace_back(argv[i]);
  console::ProcessIo io;
  return app::run_job(options, io);
}
