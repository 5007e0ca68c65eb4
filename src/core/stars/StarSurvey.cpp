/*
 * Runs long-lived worker threads that measure a folder's files, and the shown frame, in the
 * background. All of them share one mutex-guarded state: the path list with a state per index (0
 * waiting, 1 taken, 2 done), the next index to hand out, a generation counter and a cache of
 * figures keyed by path. Each worker loops in Run: TakeJob hands it a pending shown frame first,
 * else the next file; it measures outside the lock, then under the lock stores the figures and
 * marks the index done only if the list is still the same one. Readers see only indices in state
 * 2, and busy_ counts jobs in flight so the destructor and WaitIdle can wait for them.
 */
#include "core/stars/StarSurvey.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/image/DataKind.h"
#include "core/image/Loader.h"
#include "core/platform/WorkerThread.h"
#include "core/processing/BayerFromFile.h"

namespace nebulka {

// Sets Measured for every frame that loaded, so a frame without samples still reads as measured,
// only with Valid false.
TStarFigures FiguresOf(const TFrameStars& f) {
    TStarFigures r;
    r.Measured = true;
    r.Valid = f.Valid;
    r.Crowded = f.Crowded;
    r.Count = f.Count;
    r.Detected = f.Detected;
    r.Hfr = f.Hfr;
    r.Fwhm = f.Fwhm;
    r.Eccentricity = f.Eccentricity;
    r.Background = f.Background;
    r.Noise = f.Noise;
    r.PixelScale = f.PixelScale;
    r.HfrArcsec = f.HfrArcsec;
    r.FwhmArcsec = f.FwhmArcsec;
    r.Score = f.Score;
    return r;
}

double FigureValue(const TStarFigures& f, TStarFigure which) {
    switch (which) {
        case TStarFigure::Hfr: return f.Hfr;
        case TStarFigure::Fwhm: return f.Fwhm;
        case TStarFigure::Eccentricity: return f.Eccentricity;
        case TStarFigure::Stars: return double(f.Count);
        case TStarFigure::Background: return f.Background;
        case TStarFigure::Noise: return f.Noise;
        case TStarFigure::Score: return f.Score;
    }
    // Reached only for a value outside the enumeration.
    return 0;
}

// Colour kinds take no mosaic pattern because they are measured on their luminance; other kinds
// take the pattern from the file's kind, cards and height. The samples are freed right after
// measuring, so the scratch image holds no frame between files. A load error or a lack of memory
// gives figures with Measured false and Error set.
TStarFigures MeasureFileFigures(const std::string& path, bool rawPreview, LoadedImage& image) {
    std::vector<TFitHeaderLine> header;
    LoadOptions load;
    load.RawPreview = rawPreview;
    const TLoadError code = LoadImageFile(path, load, image, header);
    TStarFigures r;
    if (code != leNone) {
        r.Error = code;
        return r;
    }
    TStarOptions options;
    options.KeepStars = false;
    options.MosaicPattern =
        IsColourKind(image.DataKind) ? 0 : BayerPatternOfFile(image.SourceKind, header, image.ImageHeight);
    TFrameStars f = MeasureStars(image, options, nullptr);
    image.FreeSamples();
    if (f.NoMemory) {
        r.Error = leNoMemory;
        return r;
    }
    // A scale of 0, when no card gives one, leaves the arcsecond figures at 0.
    ApplyPixelScale(f, PixelScaleFromHeader(header));
    return FiguresOf(f);
}

class StarSurvey::Worker : public WorkerThread {
public:
    explicit Worker(StarSurvey& survey) : survey_(survey) {}
    bool RawPreview = false;  ///< the raw mode of the file taken

protected:
    void Execute() override {
        // Measuring is background work: the window's threads come first.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
        survey_.Run(*this);
    }

private:
    StarSurvey& survey_;
};

StarSurvey::StarSurvey(int workers, MeasuredHook measured, ShownHook shown)
    : measured_(std::move(measured)), shown_(std::move(shown)) {
    // At least one worker, even when `workers` is 0 or negative.
    for (int i = 0; i < std::max(1, workers); ++i) {
        workers_.push_back(std::make_unique<Worker>(*this));
        workers_.back()->Start(std::size_t(4) << 20);
    }
}

// The order matters: stopping_ is set under the lock and the sleepers are woken so TakeJob returns
// false; then the destructor waits for the jobs still running before the workers are destroyed.
StarSurvey::~StarSurvey() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& w : workers_) w->Terminate();
    {
        // A worker's own members go before its thread is joined (the base
        // class joins): no worker may be inside a job when they go.
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return busy_ == 0; });
    }
    workers_.clear();  // joins each
}

// Every index goes back to waiting and the counters to 0. The new generation lets Run drop results
// for indices of the old list. idle_ is notified too, so WaitIdle checks again against the new
// list; an empty list is done at once, since done_ 0 equals size 0.
std::uint64_t StarSurvey::SetFiles(std::vector<std::string> paths, bool rawPreview) {
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        // Figures measured in the other raw mode are not those of this one.
        if (rawPreview != rawPreview_) cache_.clear();
        rawPreview_ = rawPreview;
        paths_ = std::move(paths);
        state_.assign(paths_.size(), 0);
        next_ = 0;
        done_ = 0;
        generation = ++generation_;
    }
    wake_.notify_all();
    idle_.notify_all();
    return generation;
}

void StarSurvey::MeasureShown(std::unique_ptr<TShownFrame> frame) {
    {
        std::lock_guard lock(mutex_);
        shownFrame_ = std::move(frame);
    }
    // One shown frame is one job, so waking a single worker is enough.
    wake_.notify_one();
}

TStarFigures StarSurvey::Figures(std::size_t index) const {
    std::lock_guard lock(mutex_);
    // Empty (Measured false) when out of range or not yet done, and also for a done index whose
    // path Forget has erased.
    if (index >= paths_.size() || state_[index] != 2) return {};
    const auto it = cache_.find(paths_[index]);
    return it == cache_.end() ? TStarFigures{} : it->second.Figures;
}

std::vector<TStarFigures> StarSurvey::AllFigures() const {
    std::lock_guard lock(mutex_);
    std::vector<TStarFigures> r(paths_.size());
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        if (state_[i] != 2) continue;
        const auto it = cache_.find(paths_[i]);
        if (it != cache_.end()) r[i] = it->second.Figures;
    }
    return r;
}

void StarSurvey::Progress(std::size_t& done, std::size_t& total) const {
    std::lock_guard lock(mutex_);
    done = done_;
    total = paths_.size();
}

void StarSurvey::Forget(const std::string& path) {
    std::lock_guard lock(mutex_);
    cache_.erase(path);
}

std::size_t StarSurvey::CachedFiles() const {
    std::lock_guard lock(mutex_);
    return cache_.size();
}

std::size_t StarSurvey::CachedBytes() const {
    std::lock_guard lock(mutex_);
    // An estimate: one pointer per bucket; per node the entry, the path's capacity, two pointers
    // and 32 bytes; then the list's strings and one byte of state per file.
    std::size_t bytes = cache_.bucket_count() * sizeof(void*);
    for (const auto& [path, entry] : cache_) bytes += sizeof(entry) + path.capacity() + 2 * sizeof(void*) + 32;
    bytes += paths_.capacity() * sizeof(std::string) + state_.capacity();
    for (const std::string& p : paths_) bytes += p.capacity();
    return bytes;
}

void StarSurvey::WaitIdle() {
    std::unique_lock lock(mutex_);
    // Also returns once the survey is stopping, so no waiter is left behind by the destructor.
    idle_.wait(lock, [this] { return stopping_ || (done_ == paths_.size() && !shownFrame_ && busy_ == 0); });
}

bool StarSurvey::FileStamp(const std::string& path, std::uint64_t& size, std::int64_t& mtime) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    size = std::uint64_t(st.st_size);
    // Seconds and nanoseconds joined into nanoseconds, matching Entry::MTime.
    mtime = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool StarSurvey::TakeJob(std::size_t& index, std::string& path, std::uint64_t& generation,
                         std::unique_ptr<TShownFrame>& shown, Worker& self) {
    std::unique_lock lock(mutex_);
    // Returns false on stopping even with a shown frame pending. busy_ is raised under the same
    // lock that hands out the job, so no job can run unseen by WaitIdle or the destructor.
    wake_.wait(lock, [this] { return stopping_ || shownFrame_ || next_ < paths_.size(); });
    if (stopping_) return false;
    ++busy_;
    if (shownFrame_) {
        shown = std::move(shownFrame_);
        return true;
    }
    index = next_++;
    state_[index] = 1;
    path = paths_[index];
    generation = generation_;
    // The raw mode is copied while still locked, so the file is measured in the mode its list was
    // given with.
    self.RawPreview = rawPreview_;
    return true;
}

void StarSurvey::Run(Worker& self) {
    // Reused for every file; MeasureFileFigures frees its samples each time.
    LoadedImage image;  // the frame being measured (freed after each file)
    for (;;) {
        std::size_t index = 0;
        std::string path;
        std::uint64_t generation = 0;
        std::unique_ptr<TShownFrame> shown;
        if (!TakeJob(index, path, generation, shown, self)) return;
        if (shown) {
            TStarOptions options;
            options.MosaicPattern = shown->MosaicPattern;
            // Default options keep the star list. The copy of the samples is released before the
            // hook runs, so its memory is not held during the callback.
            auto stars = std::make_shared<TFrameStars>(
                MeasureStars(shown->DataKind, shown->Width, shown->Height, shown->Samples.data(), options, nullptr));
            ApplyPixelScale(*stars, shown->PixelScale);
            const std::uint64_t token = shown->Token;
            shown.reset();
            if (shown_) shown_(token, std::move(stars));
        } else {
            std::uint64_t size = 0;
            std::int64_t mtime = 0;
            // A hit needs the same size and modification time as the cached entry, so a file
            // changed on disk is measured again. A file that cannot be stat'ed gets leCannotRead
            // figures and still counts as done.
            const bool stamped = FileStamp(path, size, mtime);
            bool cached = false;
            Entry entry;
            if (stamped) {
                std::lock_guard lock(mutex_);
                const auto it = cache_.find(path);
                cached = it != cache_.end() && it->second.Size == size && it->second.MTime == mtime;
            }
            if (!cached) {
                entry.Size = size;
                entry.MTime = mtime;
                entry.Figures = stamped ? MeasureFileFigures(path, self.RawPreview, image) : TStarFigures{};
                if (!stamped) entry.Figures.Error = leCannotRead;
            }
            bool current = false;
            {
                std::lock_guard lock(mutex_);
                // The cache keeps the figures even when the list was replaced meanwhile, so the
                // work is not lost. Example: a job taken in generation 3 that ends after SetFiles
                // made it 4 is cached, but it marks nothing done and calls no hook.
                if (!cached) cache_[path] = entry;
                if (generation == generation_ && index < state_.size() && state_[index] == 1) {
                    state_[index] = 2;
                    ++done_;
                    current = true;
                }
            }
            // Called outside the lock, so the hook may call back into the survey.
            if (current && measured_) measured_(generation, index);
        }
        {
            std::lock_guard lock(mutex_);
            --busy_;
        }
        // Notified after busy_ drops, so WaitIdle and the destructor check their condition again.
        idle_.notify_all();
    }
}

}  // namespace nebulka
