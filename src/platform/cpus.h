#pragma once
// The CPUs the process may run on (its affinity mask).

// How many CPUs the process may run on; at least 1.
int usable_cpu_count();
// Lets the process run only on the CPUs of `list` ("0-2", "0,4-5"): 0 when
// done, -1 for a list that is malformed or that the host refuses.
int restrict_to_cpus(const char* list);
