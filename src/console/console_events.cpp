#include "console/console_events.h"

namespace console {

void ConsoleEvents::length_doubled(double resolution, double path_difference, double reached_path) {
  // "MIS MATCH" and "NUMNER" are the words users have always seen: keep them.
  console_.write_formatted(
      "(' MIS MATCH BETWEEN REQUESTED OUTPUT SPACING ',' AND RESOLUTION',/,"
      "' NUMNER OF OUTPUT POINTS WILL BE INCREASED',/,' RES=',D15.8,/,' OPD=',D15.8,/,"
      "' XX=',D15.8,/,' NE=',D15.8)",
      {resolution, path_difference, reached_path});
}

void ConsoleEvents::transforms_sized(const core::TransformPlan& plan) {
  // The lines name the sizing's own quantities; ns and ne are twice the
  // transform lengths.
  console_.write_formatted(
      "(' first fftsz',/,' wlow=',F15.9,/,' whigh=',F15.9,/,' dfin=',1P,D15.8,/,"
      "' dfout=',D15.8,/,' ress=',D15.8,/,' wr=',D15.8,/,' f1u=',0P,F15.9,/,' f2u=',F15.9,/,"
      "' dfinu=',1P,D15.8,/,' dfoutu=',D15.8,/,' ns=',I8,/,' ne=',I8)",
      {plan.window_low, plan.window_high, plan.input_spacing, plan.output_spacing, plan.resolution, plan.sampling_interval, plan.band_low, plan.band_high,
       plan.forward_spacing, plan.backward_spacing, 2 * plan.forward_points, 2 * plan.backward_points});
}

}  // namespace console
