#pragma once
#include <cstdint>
#include <string>

namespace nebulka {

/// Number of processors configured in the machine (at least 1).
int ConfiguredProcessorCount();

/// Monotonic clock in milliseconds and microseconds, for timings and time limits.
std::int64_t MonotonicMs();
std::int64_t MonotonicUs();
void SleepMs(int milliseconds);

/// Value of an environment variable, or "" when it is not set.
std::string EnvironmentValue(const char* name);

/// Folder of the running executable, with a trailing "/".
std::string ExecutableFolder();

}  // namespace nebulka
