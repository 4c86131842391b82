#pragma once
// The process's own clock and memory as the kernel keeps them, for the
// start-up timings (ORVO_TIMINGS=1): times count from the process's start,
// so that exec and the loading of the shared libraries are included.
#include <cstdint>

namespace orvo::platform {

// True when the environment asks for the start-up timings (ORVO_TIMINGS set
// and not "0" or empty).
bool StartupTimingsRequested();

// Milliseconds since the process started; -1 when /proc cannot tell. The
// kernel gives the start in clock ticks (10 ms on most systems), so the
// figure may run up to one tick long. When ORVO_TIMINGS holds the launch
// moment instead of 1 (nanoseconds of the real-time clock, as `date +%s%N`
// prints it), times count from that moment, to the microsecond.
double MsSinceProcessStart();

// Processor time of every thread of the process so far, user and system,
// in milliseconds; -1 when the kernel cannot tell.
double ProcessCpuMs();

// Page faults served without reading a file, since the process started; -1
// when the kernel cannot tell.
int64_t MinorFaults();

// The peak resident set size (VmHWM) in KiB; -1 when /proc cannot tell.
int64_t PeakResidentKiB();

}  // namespace orvo::platform
