// The page's program: `ftsdegrade serve` starts it in its own place, so that
// the HTTP library and what it brings (TLS, compression) load only here.
#include <string_view>
#include <vector>

#include "console/console_io.h"
#include "platform/platform.h"
#include "serve/serve_verb.h"

int main(int argc, char** argv) {
  platform::init_console();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  console::ProcessIo io;
  return serve::serve_verb(args, io);
}
