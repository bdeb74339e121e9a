/*
 * Holds a spectrum and its reductions for each library file in memory, backed by one binary file
 * each. attach() comes first: it sizes the table and loads the cache files that still match.
 * Lookups then answer from memory, the keep calls add to it and mark the file changed, and save()
 * writes what changed. These later calls share one mutex, so threads may mix them, but attach()
 * and map_references() take no lock and must run while no other thread uses the cache. find() and
 * keep() take identify's reference numbers, the spectrum calls library indices.
 */
#include "app/verbs/library_cache.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/platform.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// A file that starts otherwise is taken as no cache. A change to the layout in write() needs a
// change here too, or files of the old layout would be read with their fields misplaced.
constexpr char magic[8] = {'F', 'T', 'S', 'D', 'L', 'I', 'B', '1'};

// Bytes appended in the machine's own order: a cache never leaves it.
class Writer {
 public:
  // Copies the object's raw bytes, so T must be trivially copyable: a string or vector would store
  // its pointers, not its contents.
  template <class T>
  void put(const T& v) {
    const auto* b = reinterpret_cast<const char*>(&v);
    bytes.append(b, sizeof v);
  }
  void text(const std::string& s) {
    put<std::uint64_t>(s.size());
    bytes += s;
  }
  void numbers(const std::vector<double>& v) {
    put<std::uint64_t>(v.size());
    for (double d : v) put(d);
  }
  std::string bytes;
};

// The same read back, every length checked against what is left: a
// damaged file reads as no cache.
class Reader {
 public:
  explicit Reader(const std::string& b) : bytes_(b) {}
  template <class T>
  bool get(T& v) {
    // at_ never passes the end, so this difference cannot wrap below zero.
    if (bytes_.size() - at_ < sizeof v) return false;
    std::memcpy(&v, bytes_.data() + at_, sizeof v);
    at_ += sizeof v;
    return true;
  }
  bool text(std::string& s) {
    std::uint64_t n = 0;
    // n is compared with what is left instead of adding it to at_, since a huge damaged length
    // could overflow the sum.
    if (!get(n) || n > bytes_.size() - at_) return false;
    s.assign(bytes_.data() + at_, static_cast<std::size_t>(n));
    at_ += static_cast<std::size_t>(n);
    return true;
  }
  bool numbers(std::vector<double>& v) {
    std::uint64_t n = 0;
    // Dividing avoids overflow in n * 8 and refuses a false length before memory is asked for.
    // With 20 bytes left, 20 / 8 = 2, so n = 3 fails.
    if (!get(n) || n > (bytes_.size() - at_) / sizeof(double)) return false;
    v.resize(static_cast<std::size_t>(n));
    if (n > 0) std::memcpy(v.data(), bytes_.data() + at_, v.size() * sizeof(double));
    at_ += v.size() * sizeof(double);
    return true;
  }
  bool at_end() const { return at_ == bytes_.size(); }

 private:
  // Only a reference: the string must outlive the Reader.
  const std::string& bytes_;
  std::size_t at_ = 0;
};

// 64-bit FNV-1a. The loop variable is unsigned so that bytes above 127 are not sign-extended, and
// a different hash would leave existing cache files unfound under their old names.
std::uint64_t fnv(const std::string& s) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

LibraryCache::LibraryCache(std::string folder) : folder_(std::move(folder)) {}

std::string LibraryCache::cache_name(const File& f) const {
  char name[32];
  // Sixteen digits, ".cache" and the closing zero take 23 of the 32 characters. Two paths with the
  // same hash would share a file, which is why read() also compares the stored path.
  std::snprintf(name, sizeof name, "%016llx.cache", static_cast<unsigned long long>(fnv(f.path)));
  return (fs::path(platform::native_path(folder_)) / "library" / name).string();
}

void LibraryCache::attach(const std::vector<std::string>& files) {
  // Every file gets a slot, so indices stay aligned with the library. One whose path, size or time
  // cannot be had stays not `known`, and nothing is kept for it.
  files_.assign(files.size(), File{});
  if (folder_.empty()) return;
  for (std::size_t i = 0; i < files.size(); ++i) {
    File& f = files_[i];
    std::error_code ec;
    const fs::path p = fs::absolute(fs::path(platform::native_path(files[i])), ec);
    if (ec) continue;
    f.path = p.string();
    f.size = fs::file_size(p, ec);
    if (ec) continue;
    const auto time = fs::last_write_time(p, ec);
    if (ec) continue;
    // Raw clock ticks, used only to test for equality.
    f.modified = static_cast<std::int64_t>(time.time_since_epoch().count());
    f.known = true;
    read(f);
  }
}

void LibraryCache::read(File& f) const {
  std::ifstream in(cache_name(f), std::ios::binary);
  if (!in) return;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Reader r(bytes);
  char head[8];
  std::string path;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::uint8_t have = 0;
  // The fields are read in the order write() puts them. A mismatch or a short file returns with f
  // as attach() filled it, and the library file is then read afresh.
  if (!r.get(head) || std::memcmp(head, magic, sizeof magic) != 0 || !r.text(path) || !r.get(size) ||
      !r.get(modified) || path != f.path || size != f.size || modified != f.modified || !r.get(have))
    return;
  // Filled as a copy and moved into f only at the end, so damage found halfway leaves no partial
  // spectrum or entries behind.
  File found = f;
  if (have == 1) {
    std::uint8_t spc = 0;
    if (!r.numbers(found.spectrum.x) || !r.numbers(found.spectrum.y) || !r.get(found.spectrum.spacing) ||
        !r.get(spc) || !r.text(found.warnings) || found.spectrum.x.size() != found.spectrum.y.size())
      return;
    found.spectrum.spc = spc == 1;
    found.have_spectrum = true;
  }
  std::uint64_t count = 0;
  if (!r.get(count) || count > kept_per_file) return;
  for (std::uint64_t k = 0; k < count; ++k) {
    Entry e;
    if (!r.get(e.key) || !r.numbers(e.values)) return;
    found.entries.push_back(std::move(e));
  }
  // Bytes left over mean that the contents are not what write() made.
  if (!r.at_end()) return;
  f = std::move(found);
}

bool LibraryCache::spectrum(std::size_t i, LoadedSpectrum& out, std::string& warnings) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (i >= files_.size() || !files_[i].have_spectrum) return false;
  out = files_[i].spectrum;
  // The warnings come back with the spectrum, so that a cached file can give the same ones as a
  // fresh read.
  warnings = files_[i].warnings;
  return true;
}

void LibraryCache::keep_spectrum(std::size_t i, const LoadedSpectrum& spectrum, const std::string& warnings) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (i >= files_.size() || !files_[i].known) return;
  File& f = files_[i];
  f.spectrum = spectrum;
  f.warnings = warnings;
  f.have_spectrum = true;
  f.entries.clear();  // made of what the file held before
  f.changed = true;
}

bool LibraryCache::find(std::size_t reference, std::uint64_t key, std::vector<double>& values) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t i = file_of(reference);
  // Reductions count only beside the spectrum they were made from.
  if (i >= files_.size() || !files_[i].have_spectrum) return false;
  for (const Entry& e : files_[i].entries) {
    if (e.key == key) {
      values = e.values;
      return true;
    }
  }
  return false;
}

void LibraryCache::keep(std::size_t reference, std::uint64_t key, std::span<const double> values) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t i = file_of(reference);
  if (i >= files_.size() || !files_[i].have_spectrum) return;
  File& f = files_[i];
  // With 16 entries kept, the first and oldest goes and the new one becomes the sixteenth.
  if (f.entries.size() >= kept_per_file) f.entries.erase(f.entries.begin());
  f.entries.push_back({key, std::vector<double>(values.begin(), values.end())});
  f.changed = true;
}

void LibraryCache::write(const File& f) const {
  Writer w;
  w.put(magic);
  w.text(f.path);
  w.put<std::uint64_t>(f.size);
  w.put(f.modified);
  // Marks that a spectrum follows; save() passes on only files that have one.
  w.put<std::uint8_t>(1);
  w.numbers(f.spectrum.x);
  w.numbers(f.spectrum.y);
  w.put(f.spectrum.spacing);
  w.put<std::uint8_t>(f.spectrum.spc ? 1 : 0);
  w.text(f.warnings);
  w.put<std::uint64_t>(f.entries.size());
  for (const Entry& e : f.entries) {
    w.put(e.key);
    w.numbers(e.values);
  }
  // Written beside its place and renamed into it, so that a reader sees
  // the old file or the new one whole.
  const std::string name = cache_name(f);
  // The process number keeps two runs that save the same file from sharing a temporary one.
  const std::string temporary = name + ".new" + std::to_string(platform::process_id());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out.write(w.bytes.data(), static_cast<std::streamsize>(w.bytes.size()));
    out.close();
    // Tested after close(), which flushes, so that a full disk is noticed before the rename.
    if (!out) {
      std::error_code ec;
      fs::remove(temporary, ec);
      return;
    }
  }
  std::error_code ec;
  fs::rename(temporary, name, ec);
  // Where a rename cannot replace an existing file, the old one is removed and the rename tried
  // again. A failure then costs only the cache file, which the next run can make again.
  if (ec) {
    fs::remove(name, ec);
    fs::rename(temporary, name, ec);
    if (ec) fs::remove(temporary, ec);
  }
}

void LibraryCache::save() {
  if (folder_.empty()) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  bool made = false;
  for (File& f : files_) {
    if (!f.changed || !f.have_spectrum || !f.known) continue;
    // The folder is made at the first file to write, so a run with nothing new creates nothing.
    if (!made) {
      std::error_code ec;
      fs::create_directories(fs::path(platform::native_path(folder_)) / "library", ec);
      if (ec) return;
      made = true;
    }
    write(f);
    f.changed = false;
  }
}

}  // namespace app
