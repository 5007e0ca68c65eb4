#pragma once
// The camera raw library, opened at run time by name. The program runs
// without it: every raw load then ends with error 2 (leNoLibRaw).
//
// The program-wide binding is made on first use (or by BindLibRaw at start-up)
// and is only read afterwards, so any number of threads may use it, each with
// LibRaw handles of its own. The thread-safe build of the library is looked
// for first: only that build supports several handles working at once.
#include <cstddef>
#include <string>
#include <vector>

namespace nebulka {

/// The library's processed-image record as it publishes it (a JPEG or a bitmap).
struct TLibRawProcessedImage {
    int Type;                  ///< 1 JPEG, 2 bitmap
    unsigned short Height, Width, Colors, Bits;
    unsigned int DataSize;     ///< bytes of Data
    unsigned char Data[1];
};
constexpr int kLibRawImageJpeg = 1;

/// The entry points of one loaded library. Those the program calls are
/// required: a library lacking one counts as not found. The others the
/// program resolves by name and leaves unresolved when missing.
struct TLibRawApi {
    using Handle = void*;
    const char* (*version)() = nullptr;
    int (*versionNumber)() = nullptr;
    Handle (*init)(unsigned flags) = nullptr;
    int (*open_buffer)(Handle, void* buffer, std::size_t size) = nullptr;
    int (*unpack)(Handle) = nullptr;
    int (*unpack_thumb)(Handle) = nullptr;
    int (*dcraw_process)(Handle) = nullptr;
    TLibRawProcessedImage* (*dcraw_make_mem_image)(Handle, int* error) = nullptr;
    TLibRawProcessedImage* (*dcraw_make_mem_thumb)(Handle, int* error) = nullptr;
    void (*dcraw_clear_mem)(TLibRawProcessedImage*) = nullptr;
    void (*set_output_bps)(Handle, int) = nullptr;
    void (*set_no_auto_bright)(Handle, int) = nullptr;
    void (*set_output_color)(Handle, int) = nullptr;
    void (*free_image)(Handle) = nullptr;
    void (*close)(Handle) = nullptr;
    /// Optional (output_tiff is 0 by default anyway).
    void (*set_output_tif)(Handle, int) = nullptr;
    /// Optional: called at every stage of the library's work (a non-zero
    /// return cancels it).
    void (*set_progress_handler)(Handle, int (*)(void* data, int stage, int iteration, int expected), void* data) = nullptr;
    /// Optional: the handler of damaged data (none: the library stays quiet).
    void (*set_dataerror_handler)(Handle, void (*)(void* data, const char* file, int offset), void* data) = nullptr;
};

class TLibRawBinding {
public:
    TLibRawBinding() = default;
    ~TLibRawBinding() { Unbind(); }
    TLibRawBinding(const TLibRawBinding&) = delete;
    TLibRawBinding& operator=(const TLibRawBinding&) = delete;

    /// Tries the names in order and keeps the first library that opens;
    /// then resolves the entry points. True when Loaded().
    bool Bind(const std::vector<std::string>& names);
    /// Clears the entry points and lets go of the library. Its code stays
    /// mapped: threads it started may still be alive.
    void Unbind();

    /// The library was found and every entry point the program calls resolved.
    bool Loaded() const { return loaded_; }
    /// The file name the library was opened by ("" when none).
    const std::string& LibraryName() const { return name_; }
    /// Entry points resolved by name, of the 47 the binding looks for.
    int ResolvedCount() const { return resolved_; }
    const TLibRawApi& Api() const { return api_; }
    /// The library's own version text and number ("" and 0 when not loaded).
    std::string VersionText() const;
    int VersionNumber() const;

private:
    void* handle_ = nullptr;
    bool loaded_ = false;
    int resolved_ = 0;
    std::string name_;
    TLibRawApi api_;
    std::vector<void*> others_;  // the entry points resolved but not called
};

/// The names the program tries, in order: the thread-safe build
/// (libraw_r.so, then libraw_r.so.N for N = 99 .. 1), then libraw.so,
/// libraw.so.N.0.0 and libraw.so.N. The environment variable NEBULKA_LIBRAW,
/// when set, replaces the list by the one name it holds ("none": no library).
std::vector<std::string> LibRawSearchNames();

/// The program-wide binding, bound with LibRawSearchNames() on first use.
const TLibRawBinding& LibRaw();
/// True when the program-wide binding holds a usable library.
bool LibRawLoaded();
/// Binds the program-wide binding again with `names` (start-up, and tests
/// that look at the program without the library). No raw decoding may run
/// meanwhile.
void RebindLibRaw(const std::vector<std::string>& names);

}  // namespace nebulka
