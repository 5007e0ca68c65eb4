// Bench section: a generated camera raw file (a DNG of 6000 x 4000 sensor
// pixels, 24 Mpix, with a full-size JPEG preview, unless --raw-size WxH is
// given) loaded as the preview and as developed data, against reading the
// file and decoding its JPEG alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/Commands.h"
#include "core/image/JpegDecode.h"
#include "core/image/LibRawBinding.h"
#include "core/image/RawFile.h"
#include "core/image/SynthDng.h"

namespace nebulka::cli {

namespace {

// Milliseconds elapsed since t0 on the steady clock.
double Ms(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

/// A sky with noise and stars: what a night's frame compresses like.
void MakeContents(std::uint32_t w, std::uint32_t h, std::vector<std::uint16_t>& cfa, std::vector<std::uint8_t>& rgb,
                  std::uint32_t pw, std::uint32_t ph) {
    // Fixed seed, so every run builds the same file; `next` yields the upper 16 bits, 0 .. 65535.
    std::uint32_t r = 12345;
    auto next = [&r] {
        r = r * 1664525u + 1013904223u;
        return r >> 16;
    };
    cfa.resize(std::size_t(w) * h);
    // Sensor background between 2000 and 2511.
    for (std::size_t i = 0; i < cfa.size(); ++i) cfa[i] = static_cast<std::uint16_t>(2000 + (next() & 511));
    rgb.resize(std::size_t(pw) * ph * 3);
    // Preview background between 30 and 45 in every channel.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(30 + (next() & 15));
    // Each of 20000 stars sets one sensor pixel to 60000 and the matching preview pixel to 250 in
    // all three channels.
    for (int s = 0; s < 20000; ++s) {
        const std::uint32_t x = next() % w, y = next() % h;
        cfa[std::size_t(y) * w + x] = 60000;
        // Scales sensor position to preview position: with the preview as large as the sensor, px
        // = x; x * pw stays under 2^32 because both sides are capped at 20000.
        const std::uint32_t px = x * pw / w, py = y * ph / h;
        for (int c = 0; c < 3; ++c) rgb[(std::size_t(py) * pw + px) * 3 + std::size_t(c)] = 250;
    }
}

/// The file into fresh memory, as the raw loader reads it.
bool ReadAll(const std::string& path, std::unique_ptr<std::uint8_t[]>& out) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    // The file size comes from seeking to the end; the second seek returns to the start before
    // reading.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, 0, SEEK_SET);
    out.reset(new std::uint8_t[static_cast<std::size_t>(size)]);
    std::size_t got = 0;
    // Reads until the whole size is in; a read of zero or an error stops the loop, and the result
    // is false unless every byte arrived.
    while (got < static_cast<std::size_t>(size)) {
        const ssize_t n = ::read(fd, out.get() + got, static_cast<std::size_t>(size) - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return got == static_cast<std::size_t>(size);
}

}  // namespace

int BenchRaw(const Args& args) {
    std::uint32_t w = 6000, h = 4000;
    int runs = 5;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--raw-size") std::sscanf(args[i + 1].c_str(), "%ux%u", &w, &h);
        if (args[i] == "--repeat") runs = std::max(1, std::atoi(args[i + 1].c_str()));
    }
    // Width and height are rounded down to even numbers: 6001 becomes 6000.
    w &= ~1u;
    h &= ~1u;
    // The range is checked after rounding, so 17 passes as 16 while 15 fails as 14.
    if (w < 16 || h < 16 || w > 20000 || h > 20000) {
        std::fputs("bench: --raw-size wants WxH of 16 .. 20000 each\n", stderr);
        return 2;
    }
    // Without LibRaw the section prints a notice and reports failure with 1.
    if (!LibRawLoaded()) {
        std::puts("raw          LibRaw not found: section skipped");
        return 1;
    }
    char folder[] = "/tmp/nebulka-bench-raw-XXXXXX";
    // mkdtemp fills in the XXXXXX of `folder` in place, so `path` below names the new folder.
    if (!::mkdtemp(folder)) return 1;
    const std::string path = std::string(folder) + "/bench.dng";

    SynthDng f;
    f.Width = w;
    f.Height = h;
    // The preview is as large as the sensor, so its JPEG is full size.
    f.PreviewWidth = w;
    f.PreviewHeight = h;
    f.JpegQuality = 92;
    std::vector<std::uint16_t> cfa;
    std::vector<std::uint8_t> rgb;
    MakeContents(w, h, cfa, rgb, f.PreviewWidth, f.PreviewHeight);
    // `f` keeps only pointers to `cfa` and `rgb`; both must stay alive through the two Synth calls
    // below.
    f.Cfa = &cfa;
    f.PreviewRgb = &rgb;
    // The preview JPEG on its own, for the decode-alone baseline.
    const std::string jpeg = SynthDngPreviewJpeg(f);
    const std::string bytes = SynthDngBytes(f);
    bool ok = !jpeg.empty() && !bytes.empty();
    if (ok) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        // `ok` holds only after a full write; fclose still runs after a short write, and a failed
        // close clears `ok` too.
        ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        if (out) ok = std::fclose(out) == 0 && ok;
    }
    if (!ok) {
        std::puts("raw          the test file could not be written");
        ::unlink(path.c_str());
        ::rmdir(folder);
        return 1;
    }
    std::printf("raw          %s, %u x %u sensor, %.1f MB file, preview %u x %u JPEG of %.1f MB\n",
                LibRaw().LibraryName().c_str(), w, h, bytes.size() / 1e6, f.PreviewWidth, f.PreviewHeight,
                jpeg.size() / 1e6);

    double read = 1e30, decode = 1e30, alone = 1e30, preview = 1e30, developed = 1e30;
    // The baseline: read and decode are timed apart, and `alone` keeps the best sum within one
    // run, so it can exceed `read` + `decode` taken from different runs.
    for (int i = 0; i < runs && ok; ++i) {
        std::unique_ptr<std::uint8_t[]> file;
        auto t0 = std::chrono::steady_clock::now();
        ok = ReadAll(path, file);
        const double r = Ms(t0);
        t0 = std::chrono::steady_clock::now();
        const TDecodedJpeg d = DecodeJpeg(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size());
        const double j = Ms(t0);
        ok = ok && d.ErrorCode == 0;
        read = std::min(read, r);
        decode = std::min(decode, j);
        alone = std::min(alone, r + j);
    }
    for (int i = 0; i < runs && ok; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        TExifInfo exif;
        // Preview loads with default options must give kind dkRawPreview8.
        const TLoadResult r = LoadRawFile(path, {}, &exif);
        preview = std::min(preview, Ms(t0));
        ok = r.ErrorCode == 0 && r.Kind == dkRawPreview8;
    }
    // At most two developed loads: `runs` of 5 gives 2, of 1 gives 1.
    const int developRuns = std::max(1, std::min(runs, 2));
    for (int i = 0; i < developRuns && ok; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        TRawLoadOptions o;
        o.Preview = false;
        const TLoadResult r = LoadRawFile(path, o, nullptr);
        developed = std::min(developed, Ms(t0));
        ok = r.ErrorCode == 0 && r.Kind == dkRawRgb16;
    }
    ::unlink(path.c_str());
    ::rmdir(folder);
    if (!ok) {
        std::puts("raw          a load failed");
        return 1;
    }
    const double mpix = double(w) * h * 1e-6;
    std::printf("raw          %-34s %9.2f ms\n", "read the file", read);
    std::printf("raw          %-34s %9.2f ms\n", "decode its JPEG alone", decode);
    std::printf("raw          %-34s %9.2f ms\n", "read + decode (best run)", alone);
    std::printf("raw          %-34s %9.2f ms  (%.1f Mpix preview)\n", "load the preview (kind 17)", preview,
                double(f.PreviewWidth) * f.PreviewHeight * 1e-6);
    std::printf("raw          %-34s %9.2f ms  (%.1f Mpix, best of %d)\n", "load the developed data (kind 16)", developed,
                mpix, developRuns);
    // The preview load against reading plus decoding in one run; the goal is at most 1.5 times.
    const double ratio = preview / alone;
    std::printf("raw          preview / (read + decode)          %9.2f  (goal <= 1.5: %s)\n", ratio,
                ratio <= 1.5 ? "met" : "NOT met");
    return 0;
}

}  // namespace nebulka::cli
