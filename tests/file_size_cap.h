// Included by both test support libraries: a run that writes without end (a
// fault of the program) is stopped at one gigabyte a file, by SIGXFSZ,
// instead of filling the disk; no test writes a file near that size. The
// programs the tests start inherit the limit. One inline variable, so the
// limit is set once in a test program, before its tests run.
#pragma once

#include <sys/resource.h>

namespace velmot::test_limits {

inline const bool FILE_SIZE_CAPPED = [] {
    constexpr rlim_t CAP = rlim_t{1} << 30;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur <= CAP) return false;
    limit.rlim_cur = CAP;
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}();

}  // namespace velmot::test_limits
