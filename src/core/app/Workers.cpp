/*
 * Owns the program's worker threads and shuts them down. The constructor clamps the processor
 * count to at least 1 and gives each of the three pools that many workers. It then starts one
 * thumbnail worker per processor, numbered from 1, and a controller that shares Thumbnails, the
 * worker list and two events. Stop first signals every thread, then awaits them group by group.
 */
#include "core/app/Workers.h"

namespace nebulka {

AppWorkers::AppWorkers(int processorCount, std::atomic<bool>& closing)
    : ProcessorCount(processorCount < 1 ? 1 : processorCount) {
    Thumbnails.Closing = &closing;
    Recompute = std::make_unique<RecomputePool>("spust", "PrepocetDokoncen", ProcessorCount);
    Averaging = std::make_unique<AveragingPool>("prumeruj", "PrumerovaniDokonceno", ProcessorCount);
    Skipping = std::make_unique<SkippingPool>("preskakuj", "PreskakovaniDokonceno", ProcessorCount);
    for (int i = 1; i <= ProcessorCount; ++i) {
        ThumbnailWorkers.push_back(std::make_unique<TVlaknoNahledu>(i, Thumbnails));
        ThumbnailWorkers.back()->Start(4u << 20);
    }
    ThumbnailController = std::make_unique<TOvladaciVlaknoNahledu>(Thumbnails, ThumbnailWorkers,
                                                                    StartThumbnailController, ThumbnailsFinished);
    ThumbnailController->Start(4u << 20);
}

AppWorkers::~AppWorkers() { Stop(1000); }

int AppWorkers::Stop(int limitMs, const std::function<void()>& between) {
    // Runs once: a destructor call after an explicit Stop returns 0 without touching the freed
    // threads.
    if (stopped_) return 0;
    stopped_ = true;
    Recompute->AskToStop();
    Averaging->AskToStop();
    Skipping->AskToStop();
    for (auto& w : ThumbnailWorkers) {
        w->Stop = 1;
        w->Terminate();
        w->WakeEvent.Set();
    }
    ThumbnailController->Done = 1;
    ThumbnailController->Abort = 1;
    ThumbnailController->Terminate();
    // The controller's start event is set after its flags, so a controller sleeping on it wakes
    // and sees Done and Abort.
    StartThumbnailController.Set();

    int late = 0;
    auto count = [&](auto& pool) {
        for (auto& w : pool->Workers)
            if (w->Started() && !AwaitThreadEnd(*w, limitMs)) ++late;
        pool->AwaitAndRelease(0);
    };
    count(Recompute);
    count(Averaging);
    count(Skipping);
    if (!AwaitThreadEnd(*ThumbnailController, limitMs)) ++late;
    ReleaseThread(ThumbnailController, 0);
    if (between) between();
    for (auto& w : ThumbnailWorkers) {
        if (!AwaitThreadEnd(*w, limitMs)) ++late;
        ReleaseThread(w, 0);
    }
    ThumbnailWorkers.clear();
    return late;
}

}  // namespace nebulka
