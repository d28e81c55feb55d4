#pragma once
// The calling thread's affinity mask for tests that narrow it: the CPUs in
// it, and a mask of the first few of them.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstddef>
#include <vector>

// The thread's mask into saved (to put back with sched_setaffinity) and the
// CPUs in it, in order, into allowed.
inline void read_allowed_cpus(cpu_set_t& saved, std::vector<int>& allowed) {
  CPU_ZERO(&saved);
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  allowed.clear();
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &saved)) allowed.push_back(cpu);
}

// Lets the thread run on the first n of cpus alone.
inline void run_on_first_cpus(const std::vector<int>& cpus, size_t n) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (size_t i = 0; i < n; ++i) CPU_SET(cpus[i], &set);
  ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
}
