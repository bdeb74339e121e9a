#include "console/console_events.h"

namespace console {

void ConsoleEvents::length_doubled(double ress, double opd, double xx) {
  // "MIS MATCH" and "NUMNER" are the words users have always seen: keep them.
  console_.conwrite(
      "(' MIS MATCH BETWEEN REQUESTED OUTPUT SPACING ',' AND RESOLUTION',/,"
      "' NUMNER OF OUTPUT POINTS WILL BE INCREASED',/,' RES=',D15.8,/,' OPD=',D15.8,/,"
      "' XX=',D15.8,/,' NE=',D15.8)",
      {ress, opd, xx});
}

void ConsoleEvents::transforms_sized(const core::TransformPlan& plan) {
  console_.conwrite(
      "(' first fftsz',/,' wlow=',F15.9,/,' whigh=',F15.9,/,' dfin=',1P,D15.8,/,"
      "' dfout=',D15.8,/,' ress=',D15.8,/,' wr=',D15.8,/,' f1u=',0P,F15.9,/,' f2u=',F15.9,/,"
      "' dfinu=',1P,D15.8,/,' dfoutu=',D15.8,/,' ns=',I8,/,' ne=',I8)",
      {plan.wlow, plan.whigh, plan.dfin, plan.dfout, plan.ress, plan.wr, plan.f1u, plan.f2u,
       plan.dfinu, plan.dfoutu, plan.ns, plan.ne});
}

}  // namespace console
