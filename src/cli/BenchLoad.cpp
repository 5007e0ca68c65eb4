// nebulka-cli bench, load section: our FITS loader against cfitsio's
// fits_read_img on the same generated files, read from the page cache, into
// the same sample type, in the same run.
//
// Three figures each:
// - a load into fresh memory (opening a first file: LoadFits with no spare
//   block to reuse, against cfitsio reading into a new buffer allocated the
//   same way, and into plain malloc memory);
// - a load of the next frame (stepping through a folder: LoadFits reusing the
//   block the previous frame freed, against cfitsio reading into a buffer
//   already in memory);
// - the reader alone into a buffer already in memory (the conversion, page
//   faults aside; float data before our rescaling).
// The goal is ours <= 0.7 x cfitsio.
//
// Options: --load-size WxH (default 6000x4000), --repeat N (default 5; every
// figure is the best of N runs, ours and cfitsio's alternate).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/image/CfitsioBinding.h"
#include "core/image/FitsReader.h"
#include "core/image/SampleBuffer.h"
#include "core/image/Synth.h"
#include "core/platform/System.h"

namespace nebulka::cli {

long StatusKb(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(f, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return -1;
}

bool ResetPeak() {
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
    return bool(f);
}

namespace {

double Ms(std::int64_t t0) { return double(MonotonicUs() - t0) / 1000.0; }

void ReadThrough(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> buf(1 << 20);
    while (f.read(buf.data(), std::streamsize(buf.size())) || f.gcount() > 0) {
    }
}

struct Figures {
    double Ours = 1e30, OursWarm = 1e30;        ///< LoadFits into fresh memory; reader into a reused buffer
    double OursNext = 1e30;                     ///< LoadFits reusing the previous frame's block
    double OursWarmOne = 1e30;                  ///< the same on one thread
    double Reference = -1.0, ReferenceWarm = -1.0;  ///< cfitsio: new buffer; reused buffer
    double ReferenceAdvised = -1.0;                 ///< cfitsio: new buffer allocated like ours
    long PeakExtraKb = -1;
    bool Same = true;
    bool Ok = true;
};

enum class Into { Reused, Malloc, Advised };

/// cfitsio's time to open the file and read the image: into `buffer`, or
/// into a new buffer of `bytes` (plain malloc, or allocated like ours).
double ReferenceLoad(const TCfitsioApi& c, const std::string& path, int datatype, void* buffer, long long n,
                     std::size_t bytes, Into into) {
    // A new buffer allocated as the loader allocates its own (fresh memory, no spare block).
    SampleBuffer::ReleaseSpare();
    SampleBuffer advised;
    const std::int64_t t0 = MonotonicUs();
    void* own = nullptr;
    if (into == Into::Malloc) own = std::malloc(bytes);
    if (into == Into::Advised && advised.Allocate(bytes)) own = advised.Data();
    fitsfile* f = nullptr;
    int status = 0, anynul = 0;
    c.OpenDiskFile(&f, path.c_str(), READONLY, &status);
    if (status == 0) c.ReadImage(f, datatype, 1, n, nullptr, own ? own : buffer, &anynul, &status);
    int closeStatus = 0;
    if (f) c.CloseFile(f, &closeStatus);
    if (into == Into::Malloc) std::free(own);
    advised.Free();
    SampleBuffer::ReleaseSpare();
    const double ms = Ms(t0);
    return status ? -1.0 : ms;
}

/// Our reader alone into `b` (for float data without the rescaling that follows).
bool ReadInto(const std::string& path, SampleBuffer& b, int threads) {
    TFitsReader reader(path);
    if (!reader.ReadHeader()) return false;
    reader.Threads = threads;
    if (b.Size() != reader.OutputBytes() && !b.Allocate(reader.OutputBytes())) return false;
    return reader.ReadData(b.Data(), b.Size(), {}) > 0;
}

Figures Measure(const std::string& path, bool isFloat, std::size_t pixels, int repeat) {
    Figures fig;
    ReadThrough(path);  // into the page cache
    const std::size_t bytes = pixels * (isFloat ? 4 : 2);
    SampleBuffer warm;
    const int threads = LoadThreads();
    fig.Ok = ReadInto(path, warm, 1);
    const TCfitsioApi* c = Cfitsio();
    SampleBuffer ref;
    if (c) {
        ref.Allocate(bytes);
        std::memset(ref.Data(), 0, bytes);
        fig.Reference = fig.ReferenceWarm = fig.ReferenceAdvised = 1e30;
    }
    const int type = isFloat ? TFLOAT : TUSHORT;
    for (int i = 0; i < repeat && fig.Ok; ++i) {
        for (const bool fresh : {true, false}) {
            std::vector<TFitHeaderLine> header;
            SampleBuffer::ReleaseSpare();
            if (!fresh) LoadFits(path, {}, header).Data.Free();  // the previous frame leaves its block
            const std::int64_t t0 = MonotonicUs();
            TLoadResult r = LoadFits(path, {}, header);
            r.Data.Free();
            if (fresh) SampleBuffer::ReleaseSpare();  // as cfitsio's free() returns its block
            double& figure = fresh ? fig.Ours : fig.OursNext;
            figure = std::min(figure, Ms(t0));
            fig.Ok = fig.Ok && r.ErrorCode == 0;
        }
        SampleBuffer::ReleaseSpare();
        {
            std::int64_t t0 = MonotonicUs();
            fig.Ok = fig.Ok && ReadInto(path, warm, threads);
            fig.OursWarm = std::min(fig.OursWarm, Ms(t0));
            t0 = MonotonicUs();
            fig.Ok = fig.Ok && ReadInto(path, warm, 1);
            fig.OursWarmOne = std::min(fig.OursWarmOne, Ms(t0));
        }
        if (!c) continue;
        const long long nn = static_cast<long long>(pixels);
        const double t = ReferenceLoad(*c, path, type, nullptr, nn, bytes, Into::Malloc);
        const double ta = ReferenceLoad(*c, path, type, nullptr, nn, bytes, Into::Advised);
        const double tw = ReferenceLoad(*c, path, type, ref.Data(), nn, bytes, Into::Reused);
        if (t < 0 || ta < 0 || tw < 0) fig.Ok = false;
        fig.Reference = std::min(fig.Reference, t);
        fig.ReferenceAdvised = std::min(fig.ReferenceAdvised, ta);
        fig.ReferenceWarm = std::min(fig.ReferenceWarm, tw);
    }
    if (!fig.Ok) return fig;
    // Same samples as cfitsio's: 16-bit with BZERO 32768 holds the physical
    // value; float data is compared before our rescaling.
    if (c) fig.Same = std::memcmp(warm.Data(), ref.Data(), bytes) == 0;
    warm.Free();

    // Peak memory of one load over the resident size before it.
    SampleBuffer::ReleaseSpare();
    std::vector<TFitHeaderLine> header;
    const long before = StatusKb("VmRSS");
    if (ResetPeak()) {
        TLoadResult r = LoadFits(path, {}, header);
        const long peak = StatusKb("VmHWM");
        if (before >= 0 && peak >= 0) fig.PeakExtraKb = peak - before - long(r.Data.Size() / 1024);
    }
    return fig;
}

}  // namespace

int BenchLoad(const Args& args) {
    unsigned w = 6000, h = 4000;
    int repeat = 5;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--load-size") {
            if (std::sscanf(args[i + 1].c_str(), "%ux%u", &w, &h) != 2 || !w || !h) {
                std::fputs("bench: --load-size wants WxH\n", stderr);
                return 2;
            }
        } else if (args[i] == "--repeat") {
            repeat = std::max(1, std::atoi(args[i + 1].c_str()));
        }
    }
    char tmpl[] = "/tmp/nebulka-bench-load-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir) {
        std::fputs("bench: cannot create a temporary folder\n", stderr);
        return 1;
    }
    const auto field = StarFieldOfSize(w, h);
    int rc = 0;
    std::printf("FITS load, %u x %u, best of %d, from the page cache, %d threads (goal: ratio <= 0.70)\n", w, h,
                repeat, LoadThreads());
    if (!Cfitsio()) std::printf("  cfitsio could not be opened: no reference figures\n");
    for (const int bitpix : {16, -32}) {
        const std::string path = std::string(dir) + "/bench" + std::to_string(bitpix) + ".fits";
        if (!WriteStarFieldFits(path, field, w, h, bitpix)) {
            std::fprintf(stderr, "bench: cannot write %s\n", path.c_str());
            rc = 1;
            continue;
        }
        const bool isFloat = bitpix == -32;
        const Figures f = Measure(path, isFloat, std::size_t(w) * h, repeat);
        ::unlink(path.c_str());
        if (!f.Ok) {
            std::fprintf(stderr, "bench: loading %s failed\n", path.c_str());
            rc = 1;
            continue;
        }
        const char* what = isFloat ? "32-bit float -> float32" : "16-bit BZERO 32768 -> uint16";
        std::printf("  %s\n", what);
        std::printf("    load into fresh memory:    nebulka %7.2f ms", f.Ours);
        if (f.Reference > 0)
            std::printf("   cfitsio %7.2f ms   ratio %.2f  (into malloc memory: %.2f ms)", f.ReferenceAdvised,
                        f.Ours / f.ReferenceAdvised, f.Reference);
        std::printf("\n    load of the next frame:    nebulka %7.2f ms", f.OursNext);
        if (f.ReferenceWarm > 0)
            std::printf("   cfitsio %7.2f ms   ratio %.2f  (its buffer already in memory)", f.ReferenceWarm,
                        f.OursNext / f.ReferenceWarm);
        std::printf("\n    reader into a reused buffer: nebulka %5.2f ms", f.OursWarm);
        if (f.ReferenceWarm > 0)
            std::printf("   cfitsio %7.2f ms   ratio %.2f   same samples: %s", f.ReferenceWarm,
                        f.OursWarm / f.ReferenceWarm, f.Same ? "yes" : "NO");
        std::printf("\n      the same on one thread:  nebulka %7.2f ms", f.OursWarmOne);
        if (f.ReferenceWarm > 0) std::printf("                       ratio %.2f", f.OursWarmOne / f.ReferenceWarm);
        std::printf("\n");
        if (f.PeakExtraKb >= 0)
            std::printf("    peak memory of one load: sample buffer %.1f MB + %.1f MB\n",
                        double(std::size_t(w) * h * (isFloat ? 4 : 2)) / 1048576.0, double(f.PeakExtraKb) / 1024.0);
    }
    ::rmdir(dir);
    return rc;
}

}  // namespace nebulka::cli
