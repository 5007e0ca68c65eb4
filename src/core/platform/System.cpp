#include "core/platform/System.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace nebulka {

namespace {

// Processors this process may run on: its CPU affinity, which taskset,
// containers and cgroup cpusets narrow; the configured count when the
// affinity cannot be read.
int AffinityProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n >= 1) return n;
    }
    const long n = sysconf(_SC_NPROCESSORS_CONF);
    return n < 1 ? 1 : static_cast<int>(std::min<long>(n, kMaxWorkerCount));
}

// A whole positive decimal number, or 0 for anything else (empty, signs,
// letters, trailing text, overflow).
long PositiveNumber(const std::string& text) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return 0;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0' || v < 1) return 0;
    return v;
}

}  // namespace

int ConfiguredProcessorCount() {
    const long wanted = PositiveNumber(EnvironmentValue("NEBULKA_THREADS"));
    const int n = wanted > 0 ? static_cast<int>(std::min<long>(wanted, kMaxWorkerCount)) : AffinityProcessorCount();
    return std::clamp(n, 1, kMaxWorkerCount);
}

std::int64_t MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t MonotonicUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SleepMs(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

std::string EnvironmentValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string ExecutableFolder() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return "./";
    std::string path(buf, static_cast<std::size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace nebulka
