#include "core/browse/vlakna_nahledy.h"

#include "core/platform/System.h"

namespace nebulka {

TVlaknoNahledu::TVlaknoNahledu(int number, ThumbnailContext& context)
    : Number(number), WakeEvent("nahled_" + std::to_string(number)), context_(context) {}

void TVlaknoNahledu::Execute() {
    // Idle is not touched here: the worker starts idle (see the header), and
    // the controller may already have given it a job or marked it idle
    // before this thread runs; overwriting that would hide the worker from
    // the controller for good.
    while (!Terminated()) {
        Awake = 0;
        WakeEvent.Wait();
        Awake = 1;
        if (Idle) {
            WakeEvent.Reset();
            continue;
        }
        if ((context_.Closing && context_.Closing->load()) || Stop || Terminated()) break;
        if (context_.MakeThumbnail) context_.MakeThumbnail(FileIndex, Number);
        WakeEvent.Reset();
        Idle = 1;
        context_.WorkerIdle.Set();
    }
}

TOvladaciVlaknoNahledu::TOvladaciVlaknoNahledu(ThumbnailContext& context,
                                               std::vector<std::unique_ptr<TVlaknoNahledu>>& workers,
                                               ManualResetEvent& start, ManualResetEvent& finished)
    : context_(context), workers_(workers), start_(start), finished_(finished) {}

bool TOvladaciVlaknoNahledu::Closing() const { return context_.Closing && context_.Closing->load(); }

void TOvladaciVlaknoNahledu::Execute() {
    Done = 0;
    Abort = 0;
    while (!Terminated()) {
        start_.Wait();
        if (Terminated()) break;
        if (!Done && !Abort && context_.FileCount > 0 && !workers_.empty()) {
            for (auto& w : workers_) {
                w->Idle = 1;
                w->Stop = 1;
            }
            auto give = [&](TVlaknoNahledu& w, int row) {
                w.Stop = 0;
                w.FileIndex = row;
                w.Idle = 0;
                w.WakeEvent.Set();
            };
            auto allIdle = [&] {
                for (auto& w : workers_)
                    if (!w->Idle) return false;
                return true;
            };
            if (Target < 0) {
                for (std::int64_t k = 0; k < context_.FileCount; ++k) {
                    if (Abort) break;
                    TVlaknoNahledu* idle = nullptr;
                    while (!idle && !Closing() && !context_.StopThumbnails && !Terminated()) {
                        // Reset before looking: a worker that turns idle
                        // after the look sets it again, and the wait ends.
                        context_.WorkerIdle.Reset();
                        for (auto& w : workers_)
                            if (w->Idle) { idle = w.get(); break; }
                        if (!idle) context_.WorkerIdle.WaitFor(50);
                    }
                    if (!idle) break;
                    give(*idle, static_cast<int>(k));
                }
            } else {
                give(*workers_.front(), Target);
            }
            while (!Closing() && !Terminated()) {
                context_.WorkerIdle.Reset();
                if (allIdle()) break;
                context_.WorkerIdle.WaitFor(10);
            }
        }
        Done = 1;
        // The start event is reset before the end is signalled: once the main
        // thread has seen the end, this thread no longer touches the start
        // event, so a stop or a new batch it sets then is never lost.
        start_.Reset();
        if (context_.BatchEnded) context_.BatchEnded();
        finished_.Set();
    }
}

}  // namespace nebulka
