// The CPUs the process may run on: the count follows the affinity mask, and
// a list of CPUs narrows it; a malformed list changes nothing.
#include "platform/cpus.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <string>
#include <vector>

#include "support/cpu_masks.h"

namespace {

// The thread's mask, put back when the test ends.
class Cpus : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(read_allowed_cpus(saved_, allowed_)); }
  void TearDown() override { EXPECT_EQ(sched_setaffinity(0, sizeof saved_, &saved_), 0); }
  cpu_set_t saved_;
  std::vector<int> allowed_;
};

TEST_F(Cpus, TheCountFollowsTheAffinityMask) {
  EXPECT_EQ(usable_cpu_count(), static_cast<int>(allowed_.size()));
  for (size_t n = 1; n <= allowed_.size(); ++n) {
    ASSERT_NO_FATAL_FAILURE(run_on_first_cpus(allowed_, n));
    EXPECT_EQ(usable_cpu_count(), static_cast<int>(n));
  }
}

TEST_F(Cpus, AListOfCpusNarrowsTheMask) {
  const std::string one = std::to_string(allowed_[0]);
  ASSERT_EQ(restrict_to_cpus(one.c_str()), 0);
  EXPECT_EQ(usable_cpu_count(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof saved_, &saved_), 0);
  if (allowed_.size() >= 3) {
    // A range and a single CPU.
    const std::string list = std::to_string(allowed_[0]) + "," + std::to_string(allowed_[1]) + "-" +
                             std::to_string(allowed_[1]) + "," + std::to_string(allowed_[2]);
    ASSERT_EQ(restrict_to_cpus(list.c_str()), 0);
    EXPECT_EQ(usable_cpu_count(), 3);
    ASSERT_EQ(sched_setaffinity(0, sizeof saved_, &saved_), 0);
  }
  for (const char* bad : {"", "x", "1-", "-1", "3-1", "0,", "0;1", "99999"}) {
    EXPECT_EQ(restrict_to_cpus(bad), -1) << bad;
    EXPECT_EQ(usable_cpu_count(), static_cast<int>(allowed_.size())) << bad;
  }
}

}  // namespace
