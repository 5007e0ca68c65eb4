#pragma once
#include <cstdint>
#include <string>

namespace nebulka {

/// Most workers a pool gets: each recompute worker keeps 1.5 MiB of private
/// histogram counts, and more threads than this only add waiting.
inline constexpr int kMaxWorkerCount = 64;

/// Number of workers for the program's pools, 1 .. kMaxWorkerCount: the
/// environment variable NEBULKA_THREADS when it holds a whole number from 1 up
/// (larger values are cut to kMaxWorkerCount; 0, signs, letters and trailing
/// text are ignored), otherwise the processors in this process's CPU affinity.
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
