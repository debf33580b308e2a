#pragma once

#include <time.h>

// The calling thread's own CPU time in seconds: unlike the wall clock, it stops while the system
// runs something else, and other threads of the process do not count. Read to the nanosecond from
// the thread's CPU clock (getrusage would count in scheduler ticks, too coarse for one block).
template <typename Time>
double threadCpuSecondsFrom(int (*readClock)(clockid_t, Time*))
{
    Time now {};
    readClock(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1.0e-9 * static_cast<double>(now.tv_nsec);
}

inline double threadCpuSeconds() { return threadCpuSecondsFrom(clock_gettime); }
