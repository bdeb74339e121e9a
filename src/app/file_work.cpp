#include "app/file_work.h"

#include <new>

#include "app/output_name.h"
#include "core/capacity.h"
#include "core/text_field.h"
#include "reduce/ascend.h"

namespace app {

namespace {
// SPC y-type codes (stored as a signed byte) that are not absorbance.
constexpr std::int32_t ytype_interferogram = 1;
constexpr std::int32_t ytype_transmittance = -128;  // 128 as a byte
constexpr std::int32_t ytype_reflectance = -127;    // 129 as a byte
}  // namespace

void refuse_non_absorbance(const core::Spectrum& spectrum, std::string_view name) {
  const char* holds = nullptr;
  switch (spectrum.ytype) {
    case ytype_interferogram: holds = "an interferogram"; break;
    case ytype_transmittance: holds = "transmittance"; break;
    case ytype_reflectance: holds = "reflectance"; break;
    default: return;
  }
  throw core::Failure::stop("File " + std::string(core::trim_blanks(name)) + " holds " + holds +
                            ", not absorbance: nothing written");
}

namespace {

// The result of the lane's last file as the writer takes it.
core::Spectrum result_spectrum(Lane& lane) {
  const core::Spectrum& input = lane.workspace.input();
  core::Spectrum result;
  result.x = lane.workspace.xout();
  result.y = lane.workspace.yout();
  result.npts = lane.reduced.count;
  result.comment = input.comment;
  result.spare1 = input.spare1;
  result.xtype = core::xtype_wavenumber;
  result.ytype = core::ytype_absorbance;
  return result;
}

}  // namespace

void compute_file(const RunParameters& p, const std::string& directory, const std::string& opened,
                  std::string_view name, Lane& lane) {
  lane.events.clear();
  lane.read_done = false;
  lane.failure.reset();
  outname(core::view(p.outdir), name, lane.output_name);
  try {
    core::Spectrum& input = lane.workspace.input();
    spc::READSC(directory, opened, spc::ReadLimits{}, core::max_points, lane.block, input);
    refuse_non_absorbance(input, opened);
    reduce::ascend(input);
    lane.read_done = true;
    lane.reduced = reduce::reduce_spectrum(p.settings, input, lane.workspace, lane.events, name);
    spc::write_pending(directory, core::view(lane.output_name), result_spectrum(lane), p.settings.res,
                       platform::local_time(), lane.write_block, lane.output);
  } catch (const core::Failure& f) {
    lane.failure = f;
  } catch (const std::bad_alloc&) {
    lane.failure = core::Failure::stop("Not enough memory for the run");
  }
}

}  // namespace app
