/*
 * Creates a uniquely named folder under TMPDIR, or /tmp when that is unset or empty, and removes
 * it with all contents on destruction; the file helpers join names onto the stored path.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace nebulka::test {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/nebulka-test-XXXXXX";
    // mkdtemp replaces XXXXXX in place; on failure path_ stays empty and the helpers use bare
    // names.
    if (char* p = ::mkdtemp(pattern.data())) path_ = std::string(p) + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string TempDir::WriteFile(const std::string& name, const std::string& bytes) const {
    const std::string p = path_ + name;
    // The temporary stream closes at the end of the statement, so the file is complete when its
    // path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

std::string TempDir::MakeFolder(const std::string& name) const {
    const std::string p = path_ + name;
    std::filesystem::create_directories(p);
    return p + "/";
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace nebulka::test
