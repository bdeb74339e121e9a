// The shipped example, run the way the README tells a new user to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "binary_run.h"

namespace fs = std::filesystem;

TEST(Example, GeneratorAndRunProduceTheReducedSpectra) {
  const fs::path root = e2e::make_temp_dir("example");
  const fs::path dir = root / "work";
  // Quoted for the shell, so a temporary path with spaces stays one argument.
  const std::string generate = std::string(FTSD_MAKE_EXAMPLE) + " '" + dir.string() + "' > /dev/null";
  ASSERT_EQ(std::system(generate.c_str()), 0);
  auto r = e2e::run_tool(dir.string(), {}, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The tool prints the name with a backslash, while the file itself is read below from the out
  // folder.
  EXPECT_NE(r.out.find("Output file name: out\\co_band.bpd"), std::string::npos);
  EXPECT_NE(r.out.find("Output file name: out\\bend_band.bpd"), std::string::npos);
  EXPECT_TRUE(r.out.ends_with("Stop - Program terminated.\r\n\r\n"));
  for (const char* name : {"co_band.bpd", "bend_band.bpd"}) {
    const std::string bytes = e2e::read_file((dir / "out" / name).string());
    ASSERT_GT(bytes.size(), 256u) << name;
    // After the first 256 bytes the file must hold whole 4-byte items: 10 of them make 296 bytes,
    // and a file cut at 295 fails.
    EXPECT_EQ((bytes.size() - 256) % 4, 0u) << name;
    EXPECT_EQ(bytes[1], 'M') << name;
  }
  fs::remove_all(root);
}

// `reduce --batch-labels` on the example's spectra with its parameter file's
// settings writes the batch run's files, byte for byte.
TEST(Example, ReduceVerbWritesWhatTheParameterFileRunWrites) {
  // The parameter file run writes to out and the verb to verb, so both sets exist side by side for
  // the comparison.
  const fs::path root = e2e::make_temp_dir("example-verb");
  const fs::path dir = root / "work";
  const std::string generate = std::string(FTSD_MAKE_EXAMPLE) + " '" + dir.string() + "' > /dev/null";
  ASSERT_EQ(std::system(generate.c_str()), 0);
  ASSERT_EQ(e2e::run_tool(dir.string(), {}, "").status, 0);
  const auto r = e2e::run_tool(
      dir.string(), {"reduce", "co_band.spc", "bend_band.spc", "-r", "1", "-w", "1500:2300", "-o", "verb",
                     "--batch-labels"}, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (const char* name : {"co_band.bpd", "bend_band.bpd"}) {
    std::string batch = e2e::read_file((dir / "out" / name).string());
    std::string verb = e2e::read_file((dir / "verb" / name).string());
    ASSERT_GT(batch.size(), 256u) << name;
    // Bytes 18 to 23 become zeros in both copies. The length stays the same, so later bytes still
    // line up.
    batch.replace(18, 6, 6, '\0');  // the date and time of writing
    verb.replace(18, 6, 6, '\0');
    // Compared inside EXPECT_TRUE, so a mismatch names the file without printing two binary
    // strings.
    EXPECT_TRUE(batch == verb) << name;
  }
  fs::remove_all(root);
}
