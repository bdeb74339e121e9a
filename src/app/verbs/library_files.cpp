/*
 * Turns the names given into a flat list of files, reads them in parallel and gathers the results
 * in list order. The cache is attached to that list before the tasks start, so one index serves
 * the list, the cache and the result slots. Once failures are dropped the indices no longer agree,
 * and the map handed to the cache at the end restores the link.
 */
#include "app/verbs/library_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/verbs/verb_support.h"
#include "core/task_threads.h"
#include "platform/platform.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// The files a name given stands for: a folder's files, hidden ones (a
// leading dot) aside, sorted by name; any other name itself.
void expand(const std::string& folder_of_job, const std::string& name, std::vector<std::string>& files,
            std::vector<Skipped>& skipped) {
  std::error_code ec;
  const fs::path path(platform::native_path(platform::join_path(folder_of_job, name)));
  // A name that does not exist also lands here, so that reading it later reports the failure.
  if (!fs::is_directory(path, ec)) {
    files.push_back(name);
    return;
  }
  std::vector<std::string> inside;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.empty() || file[0] == '.') continue;
    // A separate error code, because an error in ec would end the loop.
    std::error_code kind;
    if (!it->is_regular_file(kind)) continue;
    inside.push_back(file);
  }
  if (ec) {
    // A listing that breaks off adds none of its files.
    skipped.push_back({name, "the folder cannot be listed: " + ec.message()});
    return;
  }
  // Directory order is unspecified; sorting keeps the library order the same between runs.
  std::sort(inside.begin(), inside.end());
  // "lib" and "lib/" both give "lib/a.spc".
  const std::string folder = name.empty() || name.back() == '/' ? name : name + "/";
  for (const std::string& file : inside) files.push_back(folder + file);
}

// Whether `file` is the file `measured` names.
bool same_file(const std::string& folder, const std::string& file, const std::string& measured) {
  std::error_code ec;
  // Compares the files themselves, so other spellings and links are recognised. An error counts as
  // different, which leaves the file in the list.
  return fs::equivalent(fs::path(platform::native_path(platform::join_path(folder, file))),
                        fs::path(platform::native_path(platform::join_path(folder, measured))), ec) &&
         !ec;
}

}  // namespace

LibraryFiles load_library(const std::string& folder, const std::vector<std::string>& given,
                          const std::string& measured, int jobs, LibraryCache& cache) {
  LibraryFiles lib;
  std::vector<std::string> files;
  for (const std::string& name : given) expand(folder, name, files, lib.skipped);
  std::erase_if(files, [&](const std::string& file) { return same_file(folder, file, measured); });
  std::vector<std::string> opened;
  for (const std::string& file : files) opened.push_back(platform::join_path(folder, file));
  cache.attach(opened);
  struct Read {
    LoadedSpectrum spectrum;
    std::string failure;
    console::TranscriptIo io;
  };
  // One slot per file, sized beforehand: each task writes only its own, so the slots need no lock.
  std::vector<Read> read(files.size());
  core::run_tasks(files.size(), core::task_thread_count(jobs, files.size()), [&](std::size_t i, int) {
    if (cache.spectrum(i, read[i].spectrum, read[i].io.err)) return;
    try {
      read[i].spectrum = load_absorbance(folder, files[i], read[i].io);
      cache.keep_spectrum(i, read[i].spectrum, read[i].io.err);
    } catch (...) {
      // Kept as text, so that one bad file does not end the whole load.
      read[i].failure = failure_reason(std::current_exception(), files[i]);
    }
  });
  std::vector<std::size_t> files_of;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!read[i].io.err.empty()) lib.warnings.push_back(read[i].io.err);
    if (!read[i].failure.empty()) {
      lib.skipped.push_back({files[i], read[i].failure});
      continue;
    }
    // With files 0, 1 and 2 and a failure at 1, files_of is {0, 2}: reference 1 is file 2.
    files_of.push_back(i);
    lib.names.push_back(files[i]);
    lib.spectra.push_back(std::move(read[i].spectrum));
  }
  cache.map_references(std::move(files_of));
  return lib;
}

}  // namespace app
