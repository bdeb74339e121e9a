// Helpers for tests that end a run: capture what a call writes to standard
// output and standard error, and the exit status it ends with.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "textio/console.h"
#include "textio/stops.h"

namespace testsupport {

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;  // -1: the call returned without ending the run
};

// Runs `body` with the console state reset; a stop or report is caught the
// way the program's main routine catches it.
inline Outcome run_captured(const std::function<void()>& body) {
  Outcome o;
  textio::lineopen = false;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try {
    body();
  } catch (const textio::RunEnd& end) {
    textio::finish_process();
    o.status = end.status;
  }
  o.out = testing::internal::GetCapturedStdout();
  o.err = testing::internal::GetCapturedStderr();
  textio::lineopen = false;
  return o;
}

// A temporary file name of the running test's own, so that test processes
// run in parallel never share one.
inline std::string test_file(const std::string& tag) {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "ftsd_" + tag;
  if (info != nullptr) name += std::string("_") + info->test_suite_name() + "_" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return testing::TempDir() + name;
}

// Points standard input at a file holding `text` for the calls that read it.
inline void set_stdin(const std::string& text) {
  std::string path = test_file("stdin.txt");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  ASSERT_NE(std::freopen(path.c_str(), "rb", stdin), nullptr);
}

}  // namespace testsupport
