// The engine's notes printed as console records, in the order they arrive.
#pragma once

#include "console/console.h"
#include "core/events.h"

namespace console {

class ConsoleEvents final : public core::Events {
 public:
  explicit ConsoleEvents(Console& console) : console_(console) {}
  void length_doubled(double resolution, double path_difference, double reached_path) override;
  void transforms_sized(const core::TransformPlan& plan) override;

 private:
  Console& console_;
};

}  // namespace console
