#include "app/files/result_exports.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/errors.h"
#include "core/file_errors.h"
#include "core/report_numbers.h"
#include "core/text_field.h"
#include "exports/csv_text.h"
#include "exports/jcamp_text.h"
#include "exports/result_info.h"
#include "transform/apodization.h"
#include "exports/svg_plot.h"
#include "platform/platform.h"

namespace app {

namespace {

std::string apodization_name(std::int32_t code) {
  const transform::Apodization* a = transform::apodization_of(code);
  if (a == nullptr) return "code " + std::to_string(code);
  return std::string(a->display_name);
}

// The header comment up to its first NUL, without surrounding blanks.
std::string comment_text(const core::Spectrum& s) {
  const auto end = std::find(s.comment.begin(), s.comment.end(), '\0');
  return std::string(core::trim_blanks(std::string_view(s.comment.data(),
                                                        static_cast<std::size_t>(end - s.comment.begin()))));
}

exports::ResultInfo result_info(const ExportSource& s) {
  exports::ResultInfo info;
  info.input_name = std::string(core::trim_blanks(s.name));
  info.comment = comment_text(s.input);
  info.resolution = s.settings.resolution;
  info.apodization = apodization_name(s.settings.line_shape.apodization);
  info.shift = s.settings.shift;
  info.window_low = s.settings.window_low;
  info.window_high = s.settings.window_high;
  info.ordinate_units = std::string(s.ordinate_units);
  return info;
}

}  // namespace

std::string render_csv(const ExportSource& s) {
  return exports::csv_text(s.result.x, s.result.y, exports::ordinate_title(std::string(s.ordinate_units)));
}

std::string render_jcamp(const ExportSource& s) {
  return exports::jcamp_text(s.result.x, s.result.y, result_info(s));
}

// The input as reduced (absorbance times any scale factors), recovered from
// its transmittance over the output window, beside the result.
std::string render_plot(const ExportSource& s) {
  std::vector<double> in_x;
  std::vector<double> in_y;
  const std::size_t n = static_cast<std::size_t>(std::max(s.input.npts, 0));
  for (std::size_t i = 0; i < n; ++i) {
    const double x = s.input.x[i];
    const double t = s.input.y[i];
    if (x < s.settings.window_low || x > s.settings.window_high || !(t > 0.0)) continue;
    in_x.push_back(x);
    in_y.push_back(-std::log10(t));
  }
  return exports::svg_plot(in_x, in_y, s.result.x, s.result.y, result_info(s));
}

void ExportChoice::choose(std::string_view option) {
  for (std::size_t i = 0; i < export_count; ++i) {
    if (exporters[i].option == option) chosen[i] = true;
  }
}

bool ExportChoice::any() const { return std::find(chosen.begin(), chosen.end(), true) != chosen.end(); }

std::string beside(std::string_view bpd, std::string_view extension) {
  std::string name(bpd);
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".bpd") == 0) name.resize(name.size() - 4);
  name += extension;
  return name;
}

std::vector<std::string> result_files(const ExportChoice& choice, std::string_view bpd) {
  std::vector<std::string> files{std::string(bpd)};
  for (std::size_t i = 0; i < export_count; ++i) {
    if (choice.chosen[i]) files.push_back(beside(bpd, exporters[i].extension));
  }
  return files;
}

void PreparedExports::clear() {
  for (File& f : files) f.file.discard();
  count = 0;
}

void prepare_exports(const ExportChoice& choice, const std::string& directory, std::string_view bpd,
                     const ExportSource& source, PreparedExports& out) {
  out.clear();
  for (std::size_t i = 0; i < export_count; ++i) {
    if (!choice.chosen[i]) continue;
    const Exporter& e = exporters[i];
    PreparedExports::File& f = out.files[static_cast<std::size_t>(out.count)];
    f.name = beside(bpd, e.extension);
    const std::string bytes = e.render(source);
    try {
      const platform::OpenStatus status = f.file.create(platform::join_path(directory, f.name));
      if (status != platform::OpenStatus::ok) throw core::open_error(status, f.name);
      core::check_written(f.file.write(bytes.data(), bytes.size()), f.name);
      core::check_written(f.file.finish(), f.name);
    } catch (...) {
      f.file.discard();
      throw;
    }
    ++out.count;
  }
}

}  // namespace app
