// Files that claim far more than they hold, through `info` and `reduce`
// under an address-space limit (so that a fault fails the run instead of
// taking the machine's memory): each is read or refused in plain words,
// with a short message and a small peak memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/binary_run.h"
#include "e2e/job_files.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned long long address_space = 1ull << 30;
constexpr long peak_kib = 96 * 1024;

struct Case {
  std::string file;
  int status;
  std::string said;  // in the output of info and the error of reduce
};

TEST(BoundedMemory, ClaimsBeyondTheFileAreRefusedOrIgnored) {
#if defined(__SANITIZE_ADDRESS__)
#define FTSD_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FTSD_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef FTSD_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
  if (const char* launcher = std::getenv("FTSD_LAUNCHER"); launcher && *launcher) GTEST_SKIP();
  const std::string dir = e2e::make_temp_dir("bounded-memory");
  // 184 bytes whose repeat count makes 10^8 points under ##NPOINTS=10^12.
  fs::copy_file(fs::path(FTSD_TEST_DATA) / "readers/refused/repeat_bomb.jdx", dir + "/bomb.jdx");
  // 6,634 points and 270 MB after them (a sparse file: no disk taken).
  e2e::Band band;
  band.npts = 6634;
  e2e::write_file(dir + "/trailing.spc", e2e::band_file(band));
  fs::resize_file(dir + "/trailing.spc", fs::file_size(dir + "/trailing.spc") + 270'000'000ull);
  // A compound file of some 80,000 blocks (3.4 MB), none of them infrared.
  std::string nested = "##TITLE=link\n##JCAMP-DX=5.01\n##DATA TYPE=LINK\n";
  while (nested.size() < 3'400'000) nested += "##TITLE=b\n##DATA TYPE=MASS SPECTRUM\n##END=\n";
  nested += "##END=\n";
  e2e::write_file(dir + "/nested.jdx", nested);

  const Case cases[] = {
      {"bomb.jdx", 1, "make at most 960 (64 for each), not the 1000000000000 ##NPOINTS= claims"},
      {"trailing.spc", 0, "points:     6634\n"},
      {"nested.jdx", 1, "a compound file without an infrared spectrum (found: MASS SPECTRUM ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const e2e::RunResult info = e2e::run_tool_in_memory(address_space, dir, {"info", c.file}, "");
    EXPECT_EQ(info.status, c.status) << info.err;
    EXPECT_NE(info.out.find(c.said), std::string::npos) << info.out.substr(0, 2000);
    EXPECT_LT(info.out.size(), 8000u);
    EXPECT_LT(info.peak_kib, peak_kib);
    const e2e::RunResult reduce =
        e2e::run_tool_in_memory(address_space, dir, {"reduce", c.file, "-r", "4", "-o", "out", "-q"}, "");
    EXPECT_EQ(reduce.status, c.status) << reduce.err;
    if (c.status != 0) {
      EXPECT_NE(reduce.err.find(c.said), std::string::npos) << reduce.err.substr(0, 2000);
    }
    EXPECT_LT(reduce.err.size(), 2000u);
    EXPECT_LT(reduce.peak_kib, peak_kib);
  }
  fs::remove_all(dir);
}

}  // namespace
