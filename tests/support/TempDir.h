#pragma once
#include <string>

namespace nebulka::test {

/// A fresh temporary folder, removed with its contents when destroyed.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    /// The folder path with a trailing "/".
    const std::string& Path() const { return path_; }
    /// Writes `bytes` into the file `name` of the folder; returns its path.
    std::string WriteFile(const std::string& name, const std::string& bytes) const;
    std::string MakeFolder(const std::string& name) const;

private:
    std::string path_;
};

/// Whole contents of a file ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);

}  // namespace nebulka::test
