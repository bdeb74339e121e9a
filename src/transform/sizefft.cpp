#include "transform/sizefft.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "textio/console.h"
#include "textio/fpguard.h"

namespace transform {

namespace {

constexpr const char* mismatch_format =
    "(' MIS MATCH BETWEEN REQUESTED OUTPUT SPACING ',' AND RESOLUTION',/,"
    "' NUMNER OF OUTPUT POINTS WILL BE INCREASED',/,' RES=',D15.8,/,' OPD=',D15.8,/,"
    "' XX=',D15.8,/,' NE=',D15.8)";

// Base-2 logarithm as the natural logarithm divided by ln 2. A zero or
// negative argument ends the run here, before anything else happens.
double log2_of(double v) {
  const double ln = textio::checked_log(v);
  return ln / std::log(2.0);
}

// 2^k as a 32-bit integer; 0 for a negative k. From k = 31 on the power is
// not representable, and the checked conversion ends the run.
std::int32_t power_of_two(std::int32_t k) {
  if (k < 0) return 0;
  if (k < 31) return std::int32_t{1} << k;
  return textio::itrunc(std::ldexp(1.0, std::min(k, 64)));
}

}  // namespace

std::int32_t iup(double v) {
  const std::int32_t t = textio::itrunc(v);
  if (static_cast<double>(t) == v) return t;
  if (v > 0.0) {
    if (t == std::numeric_limits<std::int32_t>::max()) return textio::itrunc(std::ceil(v));
    return t + 1;
  }
  if (t == std::numeric_limits<std::int32_t>::min()) return textio::itrunc(std::floor(v));
  return t - 1;
}

void sizefft(double wlow, double whigh, double dfin, double dfout, double& ress, double wr,
             double& f1u, double& f2u, double& dfinu, double& dfoutu, std::int32_t& ns,
             std::int32_t& lns, std::int32_t& ne, std::int32_t& lne) {
  // Undersampling: the largest interferogram step whose folding wavenumber
  // still covers the window.
  const double width = whigh - wlow;
  textio::fpcheck();
  const double width_wr = width * wr;
  textio::fpcheck();
  const std::int32_t kund = textio::itrunc(log2_of(width_wr)) + 1;
  const double dopd = wr * std::pow(2.0, static_cast<double>(-kund));
  textio::fpcheck();
  const double wfold = 1.0 / (2.0 * dopd);
  textio::fpcheck();

  // Resolution adjustment: the path difference 1/ress becomes the power-of-two
  // multiple of dopd nearest to 1/res on the logarithmic scale.
  if (ress < 0.0) {
    ress = -ress;
    const double dopd_ress = dopd * ress;
    textio::fpcheck();
    const double t = -log2_of(dopd_ress);
    std::int32_t k = textio::itrunc(t);
    if (t - static_cast<double>(k) >= 0.5) k = k + 1;
    ress = 1.0 / (static_cast<double>(power_of_two(k)) * dopd);
    textio::fpcheck();
  }
  const double opd = 1.0 / ress;
  textio::fpcheck();

  // Backward length: first guess from the output spacing, then doubled
  // until the transform reaches the path difference of the resolution.
  const double fold_out = wfold / dfout;
  textio::fpcheck();
  lne = iup(log2_of(2.0 * (fold_out - 1.0)));
  for (;;) {
    ne = power_of_two(lne);
    const double half = static_cast<double>(ne / 2);
    dfoutu = wfold / half;
    textio::fpcheck();
    const double xx = half * dopd;
    textio::fpcheck();
    if (!(xx < opd)) break;
    textio::conwrite(mismatch_format, {ress, opd, xx});
    lne = lne + 1;
  }

  // Band edges: a band of width wfold centred on the window, not below 0,
  // starting on a whole multiple of the output spacing.
  double c = (whigh - wfold + wlow) * 0.5;
  textio::fpcheck();
  if (c < 0.0) c = 0.0;
  const double jfirst_real = c / dfoutu;
  textio::fpcheck();
  const std::int32_t jfirst = textio::itrunc(jfirst_real);
  f1u = static_cast<double>(jfirst) * dfoutu;
  // The integer sum; past 32 bits the checked conversion ends the run.
  const std::int32_t jlast = textio::itrunc(static_cast<double>(std::int64_t{jfirst} + ne / 2));
  f2u = static_cast<double>(jlast) * dfoutu;
  textio::fpcheck();

  // Forward length and spacing.
  const double fold_in = wfold / dfin;
  textio::fpcheck();
  lns = iup(log2_of(2.0 * (fold_in - 1.0)));
  ns = power_of_two(lns);
  dfinu = wfold / static_cast<double>(ns / 2);
  textio::fpcheck();
}

void sizefft(TransformPlan& plan) {
  sizefft(plan.wlow, plan.whigh, plan.dfin, plan.dfout, plan.ress, plan.wr, plan.f1u, plan.f2u,
          plan.dfinu, plan.dfoutu, plan.ns, plan.lns, plan.ne, plan.lne);
}

}  // namespace transform
