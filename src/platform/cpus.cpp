#include "platform/cpus.h"

#include <sched.h>

#include <cstdlib>
#include <thread>

int usable_cpu_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

int restrict_to_cpus(const char* list) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const char* p = list;
  for (;;) {
    char* end = nullptr;
    const long first = std::strtol(p, &end, 10);
    if (end == p || first < 0 || first >= CPU_SETSIZE) return -1;
    long last = first;
    p = end;
    if (*p == '-') {
      last = std::strtol(p + 1, &end, 10);
      if (end == p + 1 || last < first || last >= CPU_SETSIZE) return -1;
      p = end;
    }
    for (long cpu = first; cpu <= last; ++cpu) CPU_SET(static_cast<int>(cpu), &set);
    if (*p == '\0') break;
    if (*p++ != ',') return -1;
  }
  return sched_setaffinity(0, sizeof set, &set) == 0 ? 0 : -1;
}
