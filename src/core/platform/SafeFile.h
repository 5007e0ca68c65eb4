#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace nebulka {

/// Writes a file that replaces another safely: the data goes to a temporary
/// file in the same folder, which is flushed and renamed over the target only
/// by Commit(). Without Commit() the temporary file is removed and the target
/// is left as it was.
class SafeFileWriter {
public:
    explicit SafeFileWriter(std::string targetPath);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    /// The permissions the new file gets (for example 0600 for a private
    /// file); called before Open. Without it a replaced file keeps its
    /// permissions and a new one gets 0644.
    void SetPermissions(unsigned mode) { mode_ = static_cast<int>(mode & 07777); }

    bool Open();
    bool Write(const void* data, std::size_t bytes);
    bool Commit();
    /// Gives the written file the name `path` only if no file of that name
    /// exists at that moment (an exclusive step: of two writers racing for
    /// one name, one gets it). False with Errno() EEXIST when the name is
    /// taken; the written data is kept, so another name may be tried.
    bool CommitAsNew(const std::string& path);
    /// The system's error number of the first step that failed (0 when none
    /// did), for telling the user why: a full disk, a read-only folder.
    int Errno() const { return errno_; }

private:
    bool Finish();  ///< flush, sync and close the temporary file
    std::string target_;
    std::string temp_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    int mode_ = -1;  // -1: those of the replaced file, or 0644
    int errno_ = 0;
};

}  // namespace nebulka
