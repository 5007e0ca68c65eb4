#pragma once
#include <cstddef>
#include <type_traits>

#include "core/processing/vlakna_prepocet_obrazu.h"

namespace nebulka {

/// Runs job(part, parts) once on every recompute thread (part = 0 .. parts - 1,
/// parts = the pool size) and returns when all parts are done. Uses the
/// pool's long-lived threads and its start/done protocol; no thread is created.
/// The job must confine every part to its own output range.
template <class F>
void RunOnPool(RecomputePool& pool, F&& job) {
    using Job = std::remove_reference_t<F>;
    const PoolJobFn trampoline = [](void* context, int part, int parts) { (*static_cast<Job*>(context))(part, parts); };
    const int n = pool.Count();
    for (int i = 0; i < n; ++i) {
        pool[i].Params.Mode = RecomputeMode::PoolJob;
        pool[i].Params.Job = {trampoline, const_cast<void*>(static_cast<const void*>(&job)), n};
    }
    pool.Run();
    // The workers are left in the display mode, with the image and mapping
    // they had (a reduced recompute's job reads them).
    for (int i = 0; i < n; ++i) {
        pool[i].Params.Mode = RecomputeMode::Display;
        pool[i].Params.Job = {};
    }
}

/// RunOnPool on `pool`, or job(0, 1) on this thread when there is none.
template <class F>
void RunOnPoolOrHere(RecomputePool* pool, F&& job) {
    if (pool) RunOnPool(*pool, job);
    else job(0, 1);
}

/// The part [begin, end) of `total` items that part `part` of `parts` handles
/// (equal parts; the last one takes the remainder).
struct PartRange {
    std::size_t Begin, End;
};
inline PartRange SplitRange(std::size_t total, int part, int parts) {
    const std::size_t each = total / std::size_t(parts);
    const std::size_t begin = each * std::size_t(part);
    return {begin, part == parts - 1 ? total : begin + each};
}

}  // namespace nebulka
