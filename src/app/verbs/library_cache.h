// What identify keeps of each library file between runs, in the user's
// cache folder (platform::user_cache_folder()/library): the spectrum as
// read (with the reader's warnings) and the reductions the search made of
// it, one cache file per library file, named by a hash of its absolute
// path. A cache file is used only while the library file has the size and
// modification time it had when the cache file was written; otherwise it is
// made again. Deleting the folder, or any file in it, is always safe: the
// next run reads and reduces again. Each cache file keeps the latest
// `kept_per_file` reductions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "app/verbs/loaded_spectrum.h"
#include "fit/kept_reductions.h"

namespace app {

inline constexpr std::size_t kept_per_file = 16;

class LibraryCache final : public fit::KeptReductions {
 public:
  // `folder`: the cache folder; empty: nothing is kept or found.
  explicit LibraryCache(std::string folder);

  // The library's files (names as they are opened), in library order:
  // their cache files are read, those that still describe them kept.
  void attach(const std::vector<std::string>& files);
  // The spectrum of file i as read when the cache file was written, and
  // its warnings; false when the cache holds none for the file as it is.
  bool spectrum(std::size_t i, LoadedSpectrum& out, std::string& warnings) const;
  void keep_spectrum(std::size_t i, const LoadedSpectrum& spectrum, const std::string& warnings);

  bool find(std::size_t reference, std::uint64_t key, std::vector<double>& values) override;
  void keep(std::size_t reference, std::uint64_t key, std::span<const double> values) override;

  // Writes the cache files of the files whose entries changed; a cache
  // that cannot be written is left as it was.
  void save();

  // Library indices of the spectra given to identify, when some files
  // could not be read: identify's reference j is file files_of[j].
  void map_references(std::vector<std::size_t> files_of) { files_of_ = std::move(files_of); }

 private:
  struct Entry {
    std::uint64_t key = 0;
    std::vector<double> values;
  };
  struct File {
    std::string path;        // absolute
    std::uintmax_t size = 0;
    std::int64_t modified = 0;
    bool known = false;      // its size and time could be read
    bool have_spectrum = false;
    LoadedSpectrum spectrum;
    std::string warnings;
    std::vector<Entry> entries;  // the oldest first
    bool changed = false;
  };
  std::size_t file_of(std::size_t reference) const {
    return reference < files_of_.size() ? files_of_[reference] : reference;
  }
  std::string cache_name(const File& f) const;
  void read(File& f) const;
  void write(const File& f) const;

  std::string folder_;
  std::vector<File> files_;
  std::vector<std::size_t> files_of_;
  mutable std::mutex mutex_;
};

}  // namespace app
