// A console that cannot be written ends the run with F6421 before any
// output file is put in place, with one worker or several.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/batch/run_driver.h"
#include "support/file_tree.h"
#include "support/scripted_io.h"
#include "support/spc_files.h"

namespace fs = std::filesystem;

namespace {

TEST(ConsoleWriteFailure, StopsTheRunBeforeTheFirstOutputIsPlaced) {
  for (int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    spctest::TempDir temp;
    const fs::path work = temp.path("work");
    testsupport::copy_recorded_work(fs::path(FTSD_TEST_DATA) / "e2e" / "multi_nb_medium", work);
    const auto before = testsupport::file_tree(work, true);

    app::RunOptions options;
    options.directory = work.string();
    options.workers = jobs;
    testsupport::ScriptedIo io;
    io.refuse_writes = true;
    EXPECT_EQ(app::run_job(options, io), 1);
    EXPECT_EQ(io.out, "");
    EXPECT_EQ(io.err, "\r\nrun-time error F6421: WRITE(CON)\r\n- write refused\r\n");
    EXPECT_EQ(testsupport::file_tree(work, true), before);  // no output, no temporary file
  }
}

}  // namespace
