#include "app/verbs/fit_files.h"

#include <filesystem>
#include <system_error>

#include "app/files/folder_tidying.h"
#include "app/verbs/loaded_spectrum.h"
#include "app/verbs/verb_support.h"
#include "core/errors.h"
#include "core/file_errors.h"
#include "platform/platform.h"

namespace app {

namespace fs = std::filesystem;

bool write_fit_files(console::ConsoleIo& io, const FitFiles& files, std::vector<std::string>& written,
                     std::string& why) {
  const fs::path dir = platform::native_path(platform::join_path(files.folder, files.directory));
  const fs::path shown_dir = platform::native_path(files.directory);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    why = "cannot make the folder " + files.directory;
    return false;
  }
  // The folder tidied first, then the set made complete and put in place.
  platform::OutFile plot_file, csv_file;
  std::vector<platform::OutFile*> set;
  std::vector<std::string> names;
  auto prepare = [&](const std::string& text, std::string_view suffix, platform::OutFile& file) {
    const std::string name = files.stem + std::string(files.ending) + std::string(suffix);
    names.push_back((shown_dir / name).string());
    prepare_text_file(dir / name, text, file);
    set.push_back(&file);
  };
  FolderTidying tidying(waiting_notice(io));
  platform::FolderLock lock;
  for (const platform::LeftFile& left : tidying.before_writing((dir / files.stem).string(), lock)) {
    complain_about(io, left.name, left_reason(left));
  }
  try {
    if (files.plot != nullptr) prepare(*files.plot, ".svg", plot_file);
    if (files.csv != nullptr) prepare(*files.csv, ".csv", csv_file);
    std::size_t at = 0;
    const platform::IoStatus placed = platform::publish_set(set.data(), set.size(), at);
    if (placed != platform::IoStatus::ok) throw core::write_error(placed, names[at]);
  } catch (const core::Error& e) {
    why = e.what();
    return false;
  }
  written = names;
  return true;
}

}  // namespace app
