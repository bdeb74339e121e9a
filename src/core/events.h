// What the engine has to say on the way through one spectrum. The console
// program prints each note as it arrives; a library caller may collect or
// ignore them. Notes are delivered on the calling thread, in order.
#pragma once

#include "core/plan.h"

namespace core {

class Events {
 public:
  virtual ~Events() = default;
  // The backward transform was too short for the resolution's path
  // difference and its length is doubled: resolution, path difference 1/res
  // and the path difference the shorter transform reached.
  virtual void length_doubled(double resolution, double path_difference,
                              double reached_path) = 0;
  // Both transforms are sized.
  virtual void transforms_sized(const TransformPlan& plan) = 0;
};

// Events that nobody listens to.
class IgnoredEvents final : public Events {
 public:
  void length_doubled(double, double, double) override {}
  void transforms_sized(const TransformPlan&) override {}
};

}  // namespace core
