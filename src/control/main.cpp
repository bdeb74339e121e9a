#include "control/run_driver.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  platform::init_console();
  return control::run_program(argc, argv);
}
