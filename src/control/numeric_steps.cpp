#include "control/numeric_steps.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "control/grid.h"
#include "textio/console.h"
#include "textio/fpguard.h"
#include "textio/stops.h"
#include "textio/text_field.h"
#include "textio/value_reader.h"
#include "transform/convolve.h"
#include "transform/sizefft.h"
#include "transform/windows.h"

namespace control {

void to_transmittance(const RunParameters& p, SpectrumStorage& s) {
  const double scale = p.iscale == 1 ? p.sfac2 * p.sfac1 : 1.0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(s.npts); ++i) {
    s.yin[i] = textio::realpow(10.0, -(s.yin[i] * scale));
  }
  textio::fpcheck();
}

void plan_transforms(const RunParameters& p, SpectrumStorage& s, double laserwl) {
  const double q = 1.0 / s.dfin;
  textio::fpcheck();
  const double log_ratio = textio::checked_log(q / laserwl) / std::log(2.0) + 0.5;
  textio::fpcheck();
  const std::int32_t fftsz = textio::itrunc(log_ratio);
  const double wr = q / std::ldexp(1.0, fftsz);
  textio::fpcheck();

  transform::TransformPlan& plan = s.plan;
  plan.wlow = p.wlow;
  plan.whigh = p.whigh;
  plan.dfin = s.dfin;
  plan.dfout = p.res * 0.5;
  plan.ress = p.iresadj == 1 ? -p.res : p.res;
  plan.wr = wr;
  textio::fpcheck();
  transform::sizefft(plan);
  textio::fpcheck();
  textio::conwrite(
      "(' first fftsz',/,' wlow=',F15.9,/,' whigh=',F15.9,/,' dfin=',1P,D15.8,/,"
      "' dfout=',D15.8,/,' ress=',D15.8,/,' wr=',D15.8,/,' f1u=',0P,F15.9,/,' f2u=',F15.9,/,"
      "' dfinu=',1P,D15.8,/,' dfoutu=',D15.8,/,' ns=',I8,/,' ne=',I8)",
      {plan.wlow, plan.whigh, plan.dfin, plan.dfout, plan.ress, plan.wr, plan.f1u, plan.f2u,
       plan.dfinu, plan.dfoutu, plan.ns, plan.ne});

  const std::int32_t larger = std::max(plan.ns / 2, plan.ne / 2);
  if (larger > maxpts) {
    textio::conwrite(
        "(/,/,' *****    ERROR    *****',/,'  Insufficient array size',/,"
        "'  Size required =',I10,'  size available=',I10,/,"
        "'  Decrease spectra range and/or resolution desired',/,/,'  Press ENTER to continue')",
        {larger, maxpts});
    textio::conwait();
    textio::stoprun("Program Terminated due to Error");
  }
}

void select_points(const RunParameters& p, SpectrumStorage& s, std::string_view input_name) {
  const double xfirst = s.xin[0];
  const double xlast = s.xin[static_cast<std::size_t>(s.npts - 1)];
  const std::size_t count = static_cast<std::size_t>(std::clamp(s.plan.ne / 2, 0, maxpts));
  std::int32_t num = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const double x = s.xout[k];
    if (x > p.whigh) break;
    if (x > xlast) break;
    if (x < p.wlow) continue;
    if (x < xfirst) continue;
    const double t = s.yout[k];
    const double shifted = x - s.offset;
    if (t <= 0.0) {
      textio::fpcheck();
      textio::stoprun("No absorbance at " + std::string(textio::trim_blanks(textio::field_f(shifted, 12, 4))) +
                      " cm-1 in " + std::string(textio::trim_blanks(input_name)) +
                      ": transmittance is zero or negative");
    }
    s.xout[static_cast<std::size_t>(num)] = shifted;
    s.yout[static_cast<std::size_t>(num)] = -std::log10(t);
    ++num;
  }
  textio::fpcheck();
  s.num = num;
  if (num < 2) {
    textio::stoprun("Fewer than two output points for " +
                    std::string(textio::trim_blanks(input_name)) + ": nothing written");
  }
}

void reduce_spectrum(const RunParameters& p, SpectrumStorage& s, double laserwl,
                     std::string_view input_name) {
  to_transmittance(p, s);
  plan_transforms(p, s, laserwl);
  lay_grid(s);
  if (transform::Window window = transform::window_for(p.iapod)) {
    const double apodization_length = 1.0 / p.res;
    textio::fpcheck();
    transform::convolve(apodization_length, p.wshift, window, s.yu, s.plan, s.xout, s.yout);
    textio::fpcheck();
  }
  select_points(p, s, input_name);
}

}  // namespace control
