// The commit loop shared by the parameter-file run and the verbs: files
// committed once each and in list order however far the workers run ahead,
// a declined start tried again after the next commit, and a failing commit
// ending the loop. The files do not exist: each outcome is a failure to
// open, which is all the loop needs to carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/files/pipeline.h"
#include "core/capacity.h"
#include "core/text_field.h"
#include "reduce/settings.h"

namespace {

class RecordingRun final : public app::ListRun {
 public:
  int decline_once = -1;  // the file whose first start is declined
  int throw_at = -1;      // the file whose commit throws
  std::vector<std::string> events;  // "start N", "commit N", in order
  int most_ahead = 0;

  bool start(app::Pipeline& pipeline, int index) override {
    if (index == decline_once && !pipeline.empty()) {
      decline_once = -1;
      events.push_back("decline " + std::to_string(index));
      return false;
    }
    app::FileRequest request{"missing" + std::to_string(index) + ".spc", "", {}};
    core::fill_field(request.output, "out.bpd");
    pipeline.start(index, std::move(request), {"out.bpd"});
    events.push_back("start " + std::to_string(index));
    most_ahead = std::max(most_ahead, ++waiting_);
    return true;
  }
  void commit(app::Slot& slot) override {
    events.push_back("commit " + std::to_string(slot.index));
    EXPECT_TRUE(slot.outcome.failure) << "file " << slot.index;
    if (slot.index == throw_at) throw std::runtime_error("ends the run");
  }
  void committed(app::Pipeline& /*pipeline*/, const app::Slot& /*slot*/) override { --waiting_; }

  std::vector<int> commits() const {
    std::vector<int> order;
    for (const std::string& e : events)
      if (e.starts_with("commit ")) order.push_back(std::stoi(e.substr(7)));
    return order;
  }

 private:
  int waiting_ = 0;
};

TEST(CommitLoop, CommitsEachFileOnceInListOrderWithADeclinedStartRetriedAfterACommit) {
  const reduce::Settings settings;
  const std::string directory = ::testing::TempDir();
  const app::FileTask task{settings, directory, {}, core::max_points};
  for (const int workers : {1, 2, 3}) {
    SCOPED_TRACE(workers);
    RecordingRun run;
    run.decline_once = 5;
    app::commit_in_list_order(task, 12, workers, run);
    EXPECT_EQ(run.commits(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_LE(run.most_ahead, workers > 1 ? app::files_ahead(workers) : 1);
    // Without workers nothing waits, so file 5 starts at once; with them
    // its second try follows a commit.
    const auto declined = std::find(run.events.begin(), run.events.end(), "decline 5");
    const auto started = std::find(run.events.begin(), run.events.end(), "start 5");
    ASSERT_NE(started, run.events.end());
    if (declined != run.events.end()) {
      EXPECT_NE(std::find(declined, started, "commit 0"), started) << "retried before any commit";
    }
  }
}

TEST(CommitLoop, AFailingCommitEndsTheLoopThere) {
  const reduce::Settings settings;
  const std::string directory = ::testing::TempDir();
  const app::FileTask task{settings, directory, {}, core::max_points};
  for (const int workers : {1, 3}) {
    SCOPED_TRACE(workers);
    RecordingRun run;
    run.throw_at = 2;
    EXPECT_THROW(app::commit_in_list_order(task, 8, workers, run), std::runtime_error);
    EXPECT_EQ(run.commits(), (std::vector<int>{0, 1, 2}));
  }
}

}  // namespace
