#pragma once
// A full disk for the tests: the file size limit of the process (and of the
// programs it starts), with SIGXFSZ ignored, so that a write beyond the
// limit fails (EFBIG) as on a full disk instead of ending the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

// Files the process writes may grow to `bytes`; a write beyond fails (EFBIG)
// instead of ending the program. lift_file_size_limit puts back what
// limit_file_size kept.
struct FileSizeLimit {
  struct sigaction kept {};
  rlimit old {};
};

inline void limit_file_size(FileSizeLimit& saved, rlim_t bytes) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &saved.kept), 0);
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved.old), 0);
  rlimit small = saved.old;
  small.rlim_cur = bytes;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
}

inline void lift_file_size_limit(const FileSizeLimit& saved) {
  setrlimit(RLIMIT_FSIZE, &saved.old);
  sigaction(SIGXFSZ, &saved.kept, nullptr);
}

