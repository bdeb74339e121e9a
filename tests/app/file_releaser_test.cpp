// The files that a run's outputs replaced are let go of by the releaser's
// thread: none is still held once the releaser ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/file_releaser.h"
#include "platform/platform.h"
#include "support/spc_files.h"

namespace fs = std::filesystem;

namespace {

std::size_t open_descriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(FileReleaser, LetsGoOfEveryReplacedFileByItsEnd) {
  if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc/self/fd here";
  spctest::TempDir temp;
  const std::string target = temp.path("out.bpd");
  std::ofstream(target) << "old";
  const std::size_t before = open_descriptors();
  {
    app::FileReleaser releaser;
    const std::size_t with_thread = open_descriptors();
    for (int i = 0; i < 20; ++i) {
      platform::OutFile file;
      ASSERT_EQ(file.create(target), platform::OpenStatus::ok);
      ASSERT_EQ(file.write("new", 3), platform::IoStatus::ok);
      ASSERT_EQ(file.commit(), platform::IoStatus::ok);
      releaser.release(file.take_replaced());
    }
    EXPECT_GE(open_descriptors(), with_thread);
  }
  EXPECT_EQ(open_descriptors(), before);
  std::ifstream in(target);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "new");
}

}  // namespace
