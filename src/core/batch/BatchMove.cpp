/*
 * Builds inclusive median ranges around a reference, tests and reports files against them, and
 * measures many files on worker threads. Threads take file indices from one atomic counter, so
 * each file is measured once. A worker fills results_[i] and then sets ready_[i], which TryTake
 * checks, so results can be collected in any order while the run goes on.
 */
#include "core/batch/BatchMove.h"

#include <cstdio>

#include "core/image/Loader.h"

namespace nebulka {

TMedianLimits LimitsFromTolerance(const TMedianStats& reference, double tolerancePercent) {
    const float t = float(tolerancePercent / 100.0);
    // With m = 200 and 10 %: lo = 180 and hi = 220, up to the float rounding of t.
    const auto range = [t](double m, double& lo, double& hi) {
        lo = m - m * double(t);
        if (lo < 0) lo = 0;
        hi = m + m * double(t);
    };
    TMedianLimits l;
    range(reference.MedianR, l.MinR, l.MaxR);
    // A grey reference leaves the G and B ranges at 0..0, so a file with a nonzero G or B median
    // is out of range.
    if (reference.IsColour) {
        range(reference.MedianG, l.MinG, l.MaxG);
        range(reference.MedianB, l.MinB, l.MaxB);
    }
    return l;
}

bool OutOfRange(const TMedianStats& s, const TMedianLimits& l) {
    return s.MedianR < l.MinR || s.MedianR > l.MaxR || s.MedianG < l.MinG || s.MedianG > l.MaxG ||
           s.MedianB < l.MinB || s.MedianB > l.MaxB;
}

std::string OutOfRangeFigures(const TMedianStats& s, const TMedianLimits& l) {
    const struct {
        const char* channel;
        double median, min, max;
    } channels[] = {{"R", s.MedianR, l.MinR, l.MaxR}, {"G", s.MedianG, l.MinG, l.MaxG}, {"B", s.MedianB, l.MinB, l.MaxB}};
    std::string out;
    int found = 0;
    bool onlyR = true;
    for (const auto& c : channels) {
        if (c.median >= c.min && c.median <= c.max) continue;
        char buf[128];
        const bool below = c.median < c.min;
        std::snprintf(buf, sizeof buf, "%s = %.1f %s %.1f", c.channel, c.median, below ? "<" : ">", below ? c.min : c.max);
        if (found++) out += ", ";
        out += buf;
        onlyR = onlyR && c.channel[0] == 'R';
    }
    // A grey file's one median needs no channel name.
    if (found == 1 && onlyR && !(s.HasG && s.HasB)) out.erase(0, 4);
    return out;
}

std::string BatchReportLine(const std::string& name, const TMedianStats& s, const std::string& status) {
    char buf[256];
    if (s.HasG && s.HasB) {
        std::snprintf(buf, sizeof buf, ":    R = %.1f,      G = %.1f,      B = %.1f       ", s.MedianR, s.MedianG,
                      s.MedianB);
    } else {
        std::snprintf(buf, sizeof buf, ":    %.1f       ", s.MedianR);
    }
    return name + buf + status;
}

BatchMedianRun::BatchMedianRun(std::string folder, std::vector<TBatchFile> files, bool rawPreview)
    : folder_(std::move(folder)),
      files_(std::move(files)),
      rawPreview_(rawPreview),
      results_(files_.size()),
      ready_(new std::atomic<bool>[files_.size() + 1]) {
    // Each flag is cleared here, before Start can let any thread read it.
    for (std::size_t i = 0; i < files_.size(); ++i) ready_[i] = false;
}

void BatchMedianRun::Start(int threads) {
    if (!threads_.empty()) return;
    // At least one thread and at most one per file: 8 threads for 3 files give 3; 0 threads give
    // 1.
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max(threads, 1)), std::max<std::size_t>(files_.size(), 1));
    threads_.reserve(n);
    // Set before any thread starts, so Running is true at once and the last thread to end brings
    // it to 0.
    running_ = int(n);
    for (std::size_t i = 0; i < n; ++i) threads_.emplace_back([this] { Work(); });
}

BatchMedianRun::~BatchMedianRun() {
    Cancel();
    Wait();
}

void BatchMedianRun::Wait() {
    for (auto& t : threads_)
        if (t.joinable()) t.join();
}

bool BatchMedianRun::TryTake(std::size_t index, TBatchMeasure& out) const {
    if (index >= files_.size() || !ready_[index].load(std::memory_order_acquire)) return false;
    out = results_[index];
    return true;
}

void BatchMedianRun::Work() {
    for (;;) {
        // After Cancel no index is taken and the thread ends; otherwise fetch_add gives each index
        // to one thread.
        const std::size_t i = cancel_ ? files_.size() : next_.fetch_add(1);
        if (i >= files_.size()) {
            --running_;
            if (notice_) notice_();
            return;
        }
        TBatchMeasure& r = results_[i];
        const TBatchFile& f = files_[i];
        if (f.Known) {
            r.Stats = *f.Known;
            r.FromStore = true;
        } else if (SourceKindOfName(f.Name) == skSer) {
            r.Skipped = true;
        } else {
            LoadedImage image;
            std::vector<TFitHeaderLine> header;
            LoadOptions options;
            options.RawPreview = rawPreview_;
            r.LoadError = LoadImageFile(folder_ + f.Name, options, image, header);
            if (r.LoadError == 0) r.Stats = ComputeMedianStats(image);
            image.FreeSamples();
        }
        // The release store pairs with TryTake's acquire load, so the result is complete once the
        // flag reads true.
        ready_[i].store(true, std::memory_order_release);
        ++finished_;
        if (notice_) notice_();
    }
}

}  // namespace nebulka
