#include "platform/os/process_clock.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace orvo::platform {

namespace {

// The text of a small /proc file; empty when it cannot be read.
std::string ReadProcFile(const char* path) {
  std::string text;
  FILE* file = std::fopen(path, "r");
  if (!file) return text;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

// The process's start in clock ticks since boot: the 22nd field of
// /proc/self/stat, counted after the command name's closing parenthesis
// (the name itself may hold blanks and parentheses).
long long StartTicks() {
  const std::string stat = ReadProcFile("/proc/self/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  const char* cursor = stat.c_str() + close + 1;
  // Fields 3 (the state) to 21 come before the start time.
  for (int field = 3; field < 22; ++field) {
    while (*cursor == ' ') ++cursor;
    while (*cursor != '\0' && *cursor != ' ') ++cursor;
  }
  char* end = nullptr;
  const long long ticks = std::strtoll(cursor, &end, 10);
  return end == cursor ? -1 : ticks;
}

// ORVO_TIMINGS given as the launch moment: nanoseconds of the real-time
// clock (`date +%s%N` of the shell that starts the game); 0 otherwise.
long long LaunchNs() {
  const char* value = std::getenv("ORVO_TIMINGS");
  if (!value) return 0;
  char* end = nullptr;
  const long long ns = std::strtoll(value, &end, 10);
  constexpr long long kYear2001Ns = 978307200LL * 1000000000LL;
  return *end == '\0' && ns > kYear2001Ns ? ns : 0;
}

}  // namespace

bool StartupTimingsRequested() {
  const char* value = std::getenv("ORVO_TIMINGS");
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

double MsSinceProcessStart() {
  static const long long launchNs = LaunchNs();
  timespec now{};
  if (launchNs != 0 && clock_gettime(CLOCK_REALTIME, &now) == 0) {
    const long long nowNs = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    return static_cast<double>(nowNs - launchNs) / 1e6;
  }
  static const long long startTicks = StartTicks();
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  if (startTicks < 0 || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
  const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + now.tv_nsec / 1e6;
  return nowMs - static_cast<double>(startTicks) * 1000.0 / static_cast<double>(ticksPerSecond);
}

double ProcessCpuMs() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return -1;
  auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1000.0 + t.tv_usec / 1e3;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

int64_t MinorFaults() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return -1;
  return usage.ru_minflt;
}

int64_t PeakResidentKiB() {
  const std::string status = ReadProcFile("/proc/self/status");
  const size_t at = status.find("VmHWM:");
  if (at == std::string::npos) return -1;
  char* end = nullptr;
  const char* digits = status.c_str() + at + std::strlen("VmHWM:");
  const long long kib = std::strtoll(digits, &end, 10);
  return end == digits ? -1 : kib;
}

}  // namespace orvo::platform
