#include <gtest/gtest.h>

#include "support/capture.h"
#include "textio/console.h"
#include "textio/stops.h"
#include "textio/value_reader.h"

namespace {

using testsupport::run_captured;

TEST(ConsoleLines, LineEndsAreWrittenBeforeTheNextLineAndAtTheEnd) {
  auto o = run_captured([] {
    textio::conwrite("(/,' Input file: ',A)", {"a.spc"});
    textio::conwrite("(' ns=',I8)", {512});
    textio::stoprun();
  });
  EXPECT_EQ(o.out, "\r\nInput file: a.spc\r\nns=     512\r\nStop - Program terminated.\r\n\r\n");
  EXPECT_EQ(o.status, 0);
}

TEST(ConsoleLines, PlainStopOnAFreshConsoleHasNoEmptyLine) {
  auto o = run_captured([] { textio::stoprun(); });
  EXPECT_EQ(o.out, "Stop - Program terminated.\r\n");
  EXPECT_EQ(o.status, 0);
}

TEST(ConsoleLines, StopsWithTextReportFailure) {
  auto o = run_captured([] {
    textio::conwrite("(' This file format is not supported')");
    textio::stoprun("Program terminating");
  });
  EXPECT_EQ(o.out, "This file format is not supported\r\nProgram terminating\r\n\r\n");
  EXPECT_EQ(o.status, 1);
}

TEST(RunErrors, ReportsGoToStandardErrorWithTheirFrame) {
  auto f = run_captured([] { textio::fileerror(6416, textio::Stmt::open, "varnetto.dat"); });
  EXPECT_EQ(f.out, "");
  EXPECT_EQ(f.err, "\r\nrun-time error F6416: OPEN(varnetto.dat)\r\n- file not found\r\n");
  EXPECT_EQ(f.status, 1);

  auto m = run_captured([] {
    textio::conwrite("(' x')");
    textio::matherror("**", 6201);
  });
  EXPECT_EQ(m.out, "x\r\n");
  EXPECT_EQ(m.err, "\r\nrun-time error M6201: MATH\r\n- **: DOMAIN error\r\n");
}

TEST(Pause, BlankOrShortRepliesContinueAndEndOfInputIsReported) {
  for (const char* reply : {"\n", "   \t\n", "x\n"}) {
    testsupport::set_stdin(reply);
    auto o = run_captured([] {
      textio::conwrite("(' msg')");
      textio::pauserun();
      textio::stoprun("Program terminating");
    });
    EXPECT_EQ(o.out,
              "msg\r\nPause - Please enter a blank line (to continue) or a DOS command.\r\n"
              "\r\nProgram terminating\r\n\r\n")
        << reply;
  }
  testsupport::set_stdin("");
  auto eof = run_captured([] { textio::pauserun(); });
  EXPECT_EQ(eof.status, 1);
  EXPECT_NE(eof.err.find("run-time error F6501: WRITE(CON)"), std::string::npos);
}

TEST(Pause, ALongerReplyRunsTheCommandInterpreter) {
  std::string marker = testsupport::test_file("pause_marker");
  std::remove(marker.c_str());
  testsupport::set_stdin("echo ran > " + marker + "\n");
  unsetenv("COMSPEC");
  auto o = run_captured([] { textio::pauserun(); });
  EXPECT_EQ(o.status, -1);
  std::FILE* f = std::fopen(marker.c_str(), "rb");
  ASSERT_NE(f, nullptr) << "the command did not run";
  std::fclose(f);
  std::remove(marker.c_str());
}

TEST(Conwait, ReadsOneLineAndReportsEndOfInput) {
  testsupport::set_stdin("\n");
  auto ok = run_captured([] {
    textio::conwrite("(' Press ENTER to continue')");
    textio::conwait();
    textio::stoprun("Program Terminated due to Error");
  });
  // Not a terminal: the open line stays open and the stop closes it.
  EXPECT_EQ(ok.out, "Press ENTER to continue\r\nProgram Terminated due to Error\r\n\r\n");
  testsupport::set_stdin("");
  auto eof = run_captured([] { textio::conwait(); });
  EXPECT_EQ(eof.err, "\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n");
}

}  // namespace
