// A blank file name in the parameter file, as the built tool handles it: the
// command-line argument first, then the console prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "binary_run.h"

namespace fs = std::filesystem;

namespace {

TEST(BlankFileName, TakesTheArgumentThenPromptsUntilInputEnds) {
  // Two blank names: the first takes the command-line argument (a missing
  // file, so the open reports it under that name).
  const fs::path root = e2e::make_temp_dir("blank");
  e2e::write_file((root / "work" / "varnetto.dat").string(),
                  "2\n   \n\nout\n0\n0.5\n0\n1\n2030\n2170\n0\n");
  auto r = e2e::run_tool((root / "work").string(), {"  given.spc "}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "\r\nrun-time error F6416: OPEN(given.spc)\r\n- file not found\r\n");
  // Without an argument the prompt shows the reader's unit, and the end of
  // standard input ends the run instead of prompting forever.
  auto p = e2e::run_tool((root / "work").string(), {}, "   \n");
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.out,
            "File name missing or blank - please enter file name\r\nUNIT 10? "
            "File name missing or blank - please enter file name\r\nUNIT 10? ");
  EXPECT_EQ(p.err, "\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n");
  fs::remove_all(root);
}

}  // namespace
