// The library cache: a spectrum and its reductions come back from a new
// run's cache only while the library file is as it was, the newest
// reductions are the ones kept, and a damaged cache file reads as none.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/verbs/library_cache.h"

namespace fs = std::filesystem;

namespace {

struct Folders {
  fs::path root, cache, file;
};

// Each test passes its own tag and so gets its own folder, emptied of what an earlier run left.
// The cache folder is only named here, not created, so whether it exists later tells whether a
// cache wrote to it.
Folders make(const char* tag) {
  Folders f;
  f.root = fs::temp_directory_path() / (std::string("ftsd-cache-") + tag);
  fs::remove_all(f.root);
  fs::create_directories(f.root);
  f.cache = f.root / "cache";
  f.file = f.root / "gas.csv";
  std::ofstream(f.file) << "wavenumber,absorbance\n1000,0.1\n1001,0.2\n";
  return f;
}

app::LoadedSpectrum spectrum() {
  app::LoadedSpectrum s;
  s.x = {1000.0, 1001.0};
  s.y = {0.1, 0.2};
  s.spacing = 1.0;
  return s;
}

// A first run that reads the file and reduces it twice.
void first_run(const Folders& f) {
  // This cache object ends with the function. Whatever a later one finds must have come through
  // save() and the disk.
  app::LibraryCache cache(f.cache.string());
  cache.attach({f.file.string()});
  app::LoadedSpectrum s;
  std::string warnings;
  // A failed ASSERT returns from this helper only; the calling test would carry on.
  ASSERT_FALSE(cache.spectrum(0, s, warnings));
  cache.keep_spectrum(0, spectrum(), "ftsdegrade: gas.csv: warning: a test\n");
  // Key 11 is kept before key 12, which makes it the oldest reduction; the test of the bound
  // relies on that order.
  cache.keep(0, 11, std::vector<double>{1.5, 2.5});
  cache.keep(0, 12, std::vector<double>{3.5});
  cache.save();
}

TEST(LibraryCache, ASecondRunFindsWhatTheFirstKept) {
  const Folders f = make("again");
  first_run(f);
  app::LibraryCache cache(f.cache.string());
  cache.attach({f.file.string()});
  app::LoadedSpectrum s;
  std::string warnings;
  ASSERT_TRUE(cache.spectrum(0, s, warnings));
  EXPECT_EQ(s.x, spectrum().x);
  EXPECT_EQ(s.y, spectrum().y);
  EXPECT_EQ(s.spacing, 1.0);
  EXPECT_EQ(warnings, "ftsdegrade: gas.csv: warning: a test\n");
  std::vector<double> v;
  ASSERT_TRUE(cache.find(0, 11, v));
  EXPECT_EQ(v, (std::vector<double>{1.5, 2.5}));
  EXPECT_FALSE(cache.find(0, 13, v));
}

TEST(LibraryCache, AChangedOrDamagedFileIsReadAgain) {
  struct Case {
    const char* what;
    void (*change)(const Folders&);
  };
  const Case cases[] = {
      {"file grown", [](const Folders& f) { std::ofstream(f.file, std::ios::app) << "1002,0.3\n"; }},
      {"file touched",
       [](const Folders& f) {
         // The size and content stay the same here, so the time of writing alone must make the
         // cache miss.
         fs::last_write_time(f.file, fs::last_write_time(f.file) + std::chrono::seconds(5));
       }},
      {"cache cut short",
       [](const Folders& f) {
         for (const auto& e : fs::directory_iterator(f.cache / "library"))
           fs::resize_file(e.path(), fs::file_size(e.path()) - 3);
       }},
      {"cache lengths wrong",
       [](const Folders& f) {
         for (const auto& e : fs::directory_iterator(f.cache / "library")) {
           // Opening for both reading and writing keeps the rest of the file. With out alone it
           // would be emptied, and the case would no longer test wrong lengths within an otherwise
           // whole file.
           std::fstream io(e.path(), std::ios::in | std::ios::out | std::ios::binary);
           io.seekp(8);
           const char huge[8] = {'\xff', '\xff', '\xff', '\xff', '\xff', '\xff', '\xff', '\x7f'};
           io.write(huge, 8);
         }
       }},
      {"cache deleted", [](const Folders& f) { fs::remove_all(f.cache); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a new folder and a new first run, so one case's damage cannot cause
    // the next one's miss.
    const Folders f = make("changed");
    first_run(f);
    c.change(f);
    app::LibraryCache cache(f.cache.string());
    cache.attach({f.file.string()});
    app::LoadedSpectrum s;
    std::string warnings;
    std::vector<double> v;
    // Both lookups must miss: a reduction made from the old file is as stale as its spectrum.
    EXPECT_FALSE(cache.spectrum(0, s, warnings));
    EXPECT_FALSE(cache.find(0, 11, v));
  }
}

TEST(LibraryCache, KeepsTheNewestReductionsOnly) {
  const Folders f = make("bound");
  first_run(f);
  {
    app::LibraryCache cache(f.cache.string());
    cache.attach({f.file.string()});
    // These keys alone fill the bound. With 11 and 12 from the first run there are kept_per_file +
    // 2 reductions, so the two oldest must go.
    for (std::uint64_t key = 100; key < 100 + app::kept_per_file; ++key)
      cache.keep(0, key, std::vector<double>{static_cast<double>(key)});
    cache.save();
  }
  app::LibraryCache cache(f.cache.string());
  cache.attach({f.file.string()});
  std::vector<double> v;
  EXPECT_FALSE(cache.find(0, 11, v));  // the oldest, pushed out
  ASSERT_TRUE(cache.find(0, 100 + app::kept_per_file - 1, v));
  EXPECT_EQ(v.front(), static_cast<double>(100 + app::kept_per_file - 1));
}

TEST(LibraryCache, NoFolderKeepsNothing) {
  const Folders f = make("none");
  app::LibraryCache cache("");
  cache.attach({f.file.string()});
  cache.keep_spectrum(0, spectrum(), "");
  cache.keep(0, 1, std::vector<double>{1.0});
  cache.save();
  std::vector<double> v;
  // The same object that was given key 1 is asked for it, so the miss shows that nothing was held
  // in memory either.
  EXPECT_FALSE(cache.find(0, 1, v));
  EXPECT_FALSE(fs::exists(f.cache));
}

}  // namespace
