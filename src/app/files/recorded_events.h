// Engine notes kept while a file is reduced away from the console, and
// printed in the same order when the file is committed.
#pragma once

#include <vector>

#include "core/events.h"

namespace app {

class RecordedEvents final : public core::Events {
 public:
  RecordedEvents() { notes_.reserve(64); }
  void clear() { notes_.clear(); }
  void length_doubled(double resolution, double path_difference, double reached_path) override {
    notes_.push_back({false, resolution, path_difference, reached_path, {}});
  }
  void transforms_sized(const core::TransformPlan& plan) override {
    notes_.push_back({true, 0.0, 0.0, 0.0, plan});
  }
  // Passes every note on, in the order it arrived.
  void replay(core::Events& to) const {
    for (const Note& n : notes_) {
      if (n.sized) {
        to.transforms_sized(n.plan);
      } else {
        to.length_doubled(n.resolution, n.path_difference, n.reached_path);
      }
    }
  }

 private:
  struct Note {
    bool sized;
    double resolution, path_difference, reached_path;
    core::TransformPlan plan;
  };
  std::vector<Note> notes_;
};

}  // namespace app
