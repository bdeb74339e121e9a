// The lock of a folder: one holder at a time, a waiter told once that it
// waits, the lock file gone when the last holder lets go, and a user's file
// of that name never removed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

fs::path new_folder() {
  std::random_device random;
  const fs::path dir = fs::temp_directory_path() / ("ftsd_lock_" + std::to_string(random()) + "_" +
                                                    std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

TEST(FolderLock, SecondHolderWaitsAndIsToldSo) {
  const fs::path dir = new_folder();
  platform::FolderLock first;
  ASSERT_TRUE(first.lock(dir.string()));
  EXPECT_TRUE(fs::exists(dir / ".ftsdegrade-lock"));
  std::atomic<int> told{0};
  std::atomic<bool> got{false};
  std::thread second([&] {
    platform::FolderLock lock;
    EXPECT_TRUE(lock.lock(dir.string(), [](void* c) { ++*static_cast<std::atomic<int>*>(c); }, &told));
    got = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(got);
  EXPECT_EQ(told, 1);
  first.unlock();
  second.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(fs::exists(dir / ".ftsdegrade-lock"));

  // A process that ends holding it lets go of it, and leaves the file that
  // the next holder removes.
  const pid_t child = ::fork();
  if (child == 0) {
    platform::FolderLock held;
    ::_exit(held.lock(dir.string()) ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(fs::exists(dir / ".ftsdegrade-lock"));
  platform::FolderLock after;
  told = 0;
  EXPECT_TRUE(after.lock(dir.string(), [](void* c) { ++*static_cast<std::atomic<int>*>(c); }, &told));
  EXPECT_EQ(told, 0);
  after.unlock();
  EXPECT_FALSE(fs::exists(dir / ".ftsdegrade-lock"));
  fs::remove_all(dir);
}

TEST(FolderLock, UsersFileOfThatNameStays) {
  const fs::path dir = new_folder();
  std::ofstream(dir / ".ftsdegrade-lock") << "mine";
  platform::FolderLock lock;
  ASSERT_TRUE(lock.lock(dir.string()));
  lock.unlock();
  std::ifstream f(dir / ".ftsdegrade-lock");
  std::string text;
  std::getline(f, text);
  EXPECT_EQ(text, "mine");
  fs::remove_all(dir);
}

}  // namespace
