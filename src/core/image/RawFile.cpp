#include "core/image/RawFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "core/image/JpegDecode.h"
#include "core/image/LibRawBinding.h"

namespace nebulka {

namespace {

constexpr int kLibRawNoMemory = -100007;  // LIBRAW_UNSUFFICIENT_MEMORY

/// The whole file in memory (LibRaw reads it from there, never from disk).
TLoadError ReadWholeFile(const std::string& path, std::unique_ptr<std::uint8_t[]>& out, std::size_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return leCannotRead;
    struct stat st {};
    TLoadError code = leNone;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        code = leCannotRead;
    } else if (st.st_size < 16) {
        code = leCorrupted;
    } else if (out.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(st.st_size)]); !out) {
        code = leNoMemory;
    } else {
        size = 0;
        const std::size_t want = static_cast<std::size_t>(st.st_size);
        while (size < want) {
            const ssize_t n = ::read(fd, out.get() + size, want - size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            size += static_cast<std::size_t>(n);
        }
        if (size != want) code = leCannotRead;  // shrank or failed while read
    }
    ::close(fd);
    if (code != leNone) out.reset();
    return code;
}

/// One LibRaw handle, closed on every path.
class Handle {
public:
    explicit Handle(const TLibRawApi& api) : api_(api), h_(api.init(0)) {}
    ~Handle() {
        if (h_) {
            api_.free_image(h_);
            api_.close(h_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    void* get() const { return h_; }

private:
    const TLibRawApi& api_;
    void* h_;
};

/// A processed image of the library, released on every path.
class Processed {
public:
    Processed(const TLibRawApi& api, TLibRawProcessedImage* p) : api_(api), p_(p) {}
    ~Processed() { Reset(); }
    Processed(const Processed&) = delete;
    Processed& operator=(const Processed&) = delete;
    void Reset() {
        if (p_) api_.dcraw_clear_mem(p_);
        p_ = nullptr;
    }
    const TLibRawProcessedImage* get() const { return p_; }

private:
    const TLibRawApi& api_;
    TLibRawProcessedImage* p_;
};

TLoadError LibRawCode(int error) { return error == kLibRawNoMemory ? leNoMemory : leCorrupted; }

/// The bytes a bitmap record must hold; 0 when it is not one the program reads.
std::size_t BitmapBytes(const TLibRawProcessedImage& p) {
    if ((p.Colors != 1 && p.Colors != 3) || (p.Bits != 8 && p.Bits != 16) || p.Width == 0 || p.Height == 0) return 0;
    return std::size_t(p.Width) * p.Height * p.Colors * (p.Bits / 8);
}

/// A bitmap record (1 or 3 colours, 8 or 16 bits) as interleaved R, G, B of
/// type T: 16-bit samples into 8 bits by their high byte, 8-bit into 16 bits
/// by 257 (full scale stays full scale).
template <class T>
TLoadError BitmapToRgb(const TLibRawProcessedImage& p, TLoadResult& out) {
    const std::size_t need = BitmapBytes(p);
    if (need == 0 || p.DataSize < need) return leCorrupted;
    const std::size_t pixels = std::size_t(p.Width) * p.Height;
    if (!out.Data.Allocate(pixels * 3 * sizeof(T))) return leNoMemory;
    T* dst = out.Data.As<T>();
    const int colours = p.Colors;
    if (p.Bits == 8 * sizeof(T) && colours == 3) {
        std::memcpy(dst, p.Data, pixels * 3 * sizeof(T));
    } else if (p.Bits == 16) {
        const std::uint16_t* src = reinterpret_cast<const std::uint16_t*>(p.Data);
        for (std::size_t i = 0; i < pixels; ++i)
            for (int c = 0; c < 3; ++c) {
                const std::uint16_t v = src[i * colours + (colours == 3 ? c : 0)];
                dst[i * 3 + c] = sizeof(T) == 1 ? static_cast<T>(v >> 8) : static_cast<T>(v);
            }
    } else {
        const std::uint8_t* src = p.Data;
        for (std::size_t i = 0; i < pixels; ++i)
            for (int c = 0; c < 3; ++c) {
                const std::uint8_t v = src[i * colours + (colours == 3 ? c : 0)];
                dst[i * 3 + c] = sizeof(T) == 1 ? static_cast<T>(v) : static_cast<T>(v * 257);
            }
    }
    out.Width = p.Width;
    out.Height = p.Height;
    return leNone;
}

void Finish(TLoadResult& out, TDataKind kind) {
    out.Kind = kind;
    out.IsColour = 1;
    out.RangeClass = kind == dkRawRgb16 ? 1 : 0;
    out.PixelCount = std::int64_t(out.Width) * out.Height * 3;
    out.ErrorCode = leNone;
}

/// The preview of an open handle: a JPEG decoded or a bitmap taken as it is.
/// `jpeg` (may be null) receives the EXIF block of a JPEG preview.
TLoadError Preview(const TLibRawApi& api, void* h, TLoadResult& out, TExifInfo* exif,
                     const ProgressCallback& progress) {
    if (const int e = api.unpack_thumb(h); e != 0) return LibRawCode(e);
    if (progress) progress(20);
    int error = 0;
    Processed thumb(api, api.dcraw_make_mem_thumb(h, &error));
    if (progress) progress(40);
    if (!thumb.get() || error < 0) return LibRawCode(error);
    const TLibRawProcessedImage& p = *thumb.get();
    if (p.Type != kLibRawImageJpeg) return BitmapToRgb<std::uint8_t>(p, out);
    TDecodedJpeg jpeg = DecodeJpeg(p.Data, p.DataSize);
    if (progress) progress(60);
    if (jpeg.ErrorCode != leNone) return jpeg.ErrorCode;
    if (exif) ReadJpegExif(p.Data, p.DataSize, *exif);
    out.Data = std::move(jpeg.Rgb);
    out.Width = jpeg.Width;
    out.Height = jpeg.Height;
    return leNone;
}

/// The library's stages of development as progress between 20 and 60 %,
/// so that the window repaints during the seconds they take. Reported only
/// while the object lives.
class StageProgress {
public:
    StageProgress(const TLibRawApi& api, void* h, const ProgressCallback& progress)
        : api_(api), h_(h), progress_(progress) {
        if (progress_ && api_.set_progress_handler) api_.set_progress_handler(h_, &Report, this);
    }
    ~StageProgress() {
        if (progress_ && api_.set_progress_handler) api_.set_progress_handler(h_, nullptr, nullptr);
    }
    StageProgress(const StageProgress&) = delete;
    StageProgress& operator=(const StageProgress&) = delete;

private:
    static int Report(void* data, int /*stage*/, int /*iteration*/, int /*expected*/) {
        auto* self = static_cast<StageProgress*>(data);
        self->calls_ = std::min(self->calls_ + 1, 38);
        self->progress_(21 + self->calls_);
        return 0;  // go on
    }

    const TLibRawApi& api_;
    void* h_;
    const ProgressCallback& progress_;
    int calls_ = 0;
};

/// The developed data of an open handle, 16-bit R, G, B.
TLoadError Develop(const TLibRawApi& api, void* h, TLoadResult& out, const ProgressCallback& progress) {
    api.set_output_bps(h, 16);
    api.set_no_auto_bright(h, 1);
    api.set_output_color(h, 0);  // the camera's own colour space
    if (api.set_output_tif) api.set_output_tif(h, 0);
    if (const int e = api.unpack(h); e != 0) return LibRawCode(e);
    if (progress) progress(20);
    {
        const StageProgress stages(api, h, progress);
        if (const int e = api.dcraw_process(h); e != 0) return LibRawCode(e);
    }
    if (progress) progress(60);
    int error = 0;
    Processed img(api, api.dcraw_make_mem_image(h, &error));
    if (!img.get()) return LibRawCode(error);
    // The library's working image is no longer needed: free it before the
    // copy, so that three full-size blocks are never held at once.
    api.free_image(h);
    if (progress) progress(80);
    return BitmapToRgb<std::uint16_t>(*img.get(), out);
}

struct Request {
    bool Preview;
    bool FallBackToData;
    TExifInfo* Exif;
    ProgressCallback Progress;
};

TLoadResult Decode(const std::string& path, const TLibRawBinding& lib, const Request& rq) {
    TLoadResult out;
    if (rq.Exif) *rq.Exif = TExifInfo{};
    if (!lib.Loaded()) {
        out.ErrorCode = leNoLibRaw;
        return out;
    }
    const TLibRawApi& api = lib.Api();
    try {
        std::unique_ptr<std::uint8_t[]> file;
        std::size_t size = 0;
        out.ErrorCode = ReadWholeFile(path, file, size);
        if (out.ErrorCode != leNone) return out;
        Handle h(api);
        if (!h.get()) {
            out.ErrorCode = leNoMemory;
            return out;
        }
        // Damaged data are reported by the result codes, not on stderr.
        if (api.set_dataerror_handler) api.set_dataerror_handler(h.get(), nullptr, nullptr);
        if (rq.Progress) rq.Progress(10);
        if (const int e = api.open_buffer(h.get(), file.get(), size); e != 0) {
            out.ErrorCode = LibRawCode(e);
            return out;
        }
        TLoadError code;
        if (rq.Preview) {
            code = Preview(api, h.get(), out, rq.Exif, rq.Progress);
            if (code == leNone) {
                Finish(out, dkRawPreview8);
                return out;
            }
            out.Data.Free();
            // No preview, or one that cannot be decoded: the sensor data may
            // well be fine, and are shown instead.
            if (!(code == leCorrupted && rq.FallBackToData)) {
                out.ErrorCode = code;
                return out;
            }
            if (rq.Exif) *rq.Exif = TExifInfo{};
        }
        code = Develop(api, h.get(), out, rq.Progress);
        if (code != leNone) {
            out.Data.Free();
            out.ErrorCode = code;
            return out;
        }
        Finish(out, dkRawRgb16);
        if (rq.Exif && !rq.Preview) {
            // The rows of the preview's EXIF block; a file without a preview
            // simply has none.
            if (api.unpack_thumb(h.get()) == 0) {
                int error = 0;
                Processed thumb(api, api.dcraw_make_mem_thumb(h.get(), &error));
                if (thumb.get() && thumb.get()->Type == kLibRawImageJpeg)
                    ReadJpegExif(thumb.get()->Data, thumb.get()->DataSize, *rq.Exif);
            }
            rq.Exif->Orientation = 0;  // the library has turned the developed data
        }
        return out;
    } catch (const std::bad_alloc&) {
        out = TLoadResult{};
        out.ErrorCode = leNoMemory;
    } catch (const std::exception&) {
        out = TLoadResult{};
        out.ErrorCode = leCorrupted;
    }
    if (rq.Exif) *rq.Exif = TExifInfo{};
    return out;
}

}  // namespace

TLoadResult LoadRawFile(const std::string& path, const TRawLoadOptions& options, TExifInfo* exif) {
    const TLibRawBinding& lib = options.Library ? *options.Library : LibRaw();
    return Decode(path, lib, Request{options.Preview, true, exif, options.Progress});
}

TLoadResult LoadRawPreview(const std::string& path, const TLibRawBinding* library) {
    return Decode(path, library ? *library : LibRaw(), Request{true, false, nullptr, {}});
}

}  // namespace nebulka
