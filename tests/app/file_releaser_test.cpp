// The files that a run's outputs replaced are let go of by the releaser:
// taken from the output at once, and none still held once the releaser ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/files/file_releaser.h"
#include "platform/platform.h"
#include "support/spc_files.h"

namespace fs = std::filesystem;

namespace {

// The iterator holds a descriptor of its own while it walks the folder, and that one is counted
// too. Both counts in the test include it, so comparing them still holds.
std::size_t open_descriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

std::string content_of(const std::string& path) {
  // Extraction stops at the first blank, so this suits only one-word texts such as "new7". A file
  // that cannot be opened gives an empty string.
  std::ifstream in(path);
  std::string content;
  in >> content;
  return content;
}

TEST(FileReleaser, TakesEachReplacedFileAndLetsGoOfAllByItsEnd) {
  if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc/self/fd here";
  spctest::TempDir temp;
  const std::string target = temp.path("out.bpd");
  std::ofstream(target) << "old";
  const std::size_t before = open_descriptors();
  {
    // The inner block destroys the releaser before the second count. Counted while it lives, files
    // it has yet to close could still show.
    app::FileReleaser releaser;
    for (int i = 0; i < 20; ++i) {
      platform::OutFile file;
      ASSERT_EQ(file.create(target), platform::OpenStatus::ok);
      const std::string text = "new" + std::to_string(i);
      ASSERT_EQ(file.write(text.data(), text.size()), platform::IoStatus::ok);
      ASSERT_EQ(file.commit(), platform::IoStatus::ok);
      releaser.release(file);
      EXPECT_FALSE(file.take_replaced().held()) << "the output still holds the file it replaced";
      EXPECT_EQ(content_of(target), text);
    }
  }
  EXPECT_EQ(open_descriptors(), before);
}

TEST(FileReleaser, AnOutputThatReplacedNothingHandsNothingOver) {
  spctest::TempDir temp;
  const std::string target = temp.path("new.bpd");
  app::FileReleaser releaser;
  platform::OutFile file;
  ASSERT_EQ(file.create(target), platform::OpenStatus::ok);
  ASSERT_EQ(file.write("x", 1), platform::IoStatus::ok);
  ASSERT_EQ(file.commit(), platform::IoStatus::ok);
  // Asked before release(), so this shows that commit() itself left nothing held when no file
  // stood at the target.
  EXPECT_FALSE(file.take_replaced().held());
  releaser.release(file);
  EXPECT_EQ(content_of(target), "x");
}

}  // namespace
