#include "core/processing/MedianStats.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

#include "core/image/DataKindDispatch.h"
#include "core/processing/ParallelJob.h"

namespace nebulka {

namespace {

// Order-preserving unsigned keys of the sample types. Narrow types (uint8,
// uint16: the primary template) are counted by their full value; wide ones by
// the top 16 bits of the key.
template <class T>
struct SampleKey {
    using Key = T;
    static constexpr int Shift = 0;
    static Key Of(T v) { return v; }
    static double Value(Key k) { return double(k); }
};
template <>
struct SampleKey<std::uint32_t> {
    using Key = std::uint32_t;
    static constexpr int Shift = 16;
    static Key Of(std::uint32_t v) { return v; }
    static double Value(Key k) { return double(k); }
    // Exact: two 32-bit values add up exactly in double precision.
    static double Mean(Key a, Key b) { return (double(a) + double(b)) * 0.5; }
};
template <>
struct SampleKey<std::int64_t> {
    using Key = std::uint64_t;
    static constexpr int Shift = 48;
    static constexpr Key kSign = Key(1) << 63;
    static Key Of(std::int64_t v) { return Key(v) ^ kSign; }
    static double Value(Key k) { return double(std::int64_t(k ^ kSign)); }
    static double Mean(Key a, Key b) {
        // The sum of two values near the ends of the range keeps its value.
        const __int128 sum = __int128(std::int64_t(a ^ kSign)) + __int128(std::int64_t(b ^ kSign));
        return double(static_cast<long double>(sum) * 0.5L);
    }
};
template <>
struct SampleKey<float> {
    using Key = std::uint32_t;
    static constexpr int Shift = 16;
    static Key Of(float v) {
        const Key u = std::bit_cast<Key>(v);
        return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
    }
    static float Float(Key k) { return std::bit_cast<float>((k & 0x80000000u) ? (k & 0x7FFFFFFFu) : ~k); }
    static double Value(Key k) { return double(Float(k)); }
    // Exact in double precision, and no overflow near the top of the float range.
    static double Mean(Key a, Key b) { return (double(Float(a)) + double(Float(b))) * 0.5; }
};
template <>
struct SampleKey<double> {
    using Key = std::uint64_t;
    static constexpr int Shift = 48;
    static constexpr Key kSign = Key(1) << 63;
    static Key Of(double v) {
        const Key u = std::bit_cast<Key>(v);
        return (u & kSign) ? ~u : (u | kSign);
    }
    static double Value(Key k) { return std::bit_cast<double>((k & kSign) ? (k & ~kSign) : ~k); }
    static double Mean(Key a, Key b) {
        if (a == b) return Value(a);
        return Value(a) * 0.5 + Value(b) * 0.5;  // no overflow near the top of the range
    }
};

template <class T>
constexpr bool kMayBeNaN = !std::numeric_limits<T>::is_integer;


struct ChannelResult {
    bool Valid = false;
    double Min = 0, Max = 0, Median = 0;
};

// The statistics of channel `channel` of `Channels` interleaved channels.
template <class T, int Channels>
ChannelResult ChannelStats(const T* samples, std::size_t pixels, int channel, RecomputePool* pool) {
    using Traits = SampleKey<T>;
    using Key = typename Traits::Key;
    constexpr bool kWide = Traits::Shift > 0;
    constexpr std::size_t kBuckets = std::size_t(1) << (sizeof(Key) * 8 - Traits::Shift);
    // Buckets counted in 32 bits, added to the part's 64-bit counts every
    // kChunk samples, so that no count can overflow.
    constexpr std::size_t kChunk = std::size_t(1) << 31;

    const int parts = pool ? pool->Count() : 1;
    std::vector<std::vector<std::uint64_t>> partCounts(std::size_t(parts), std::vector<std::uint64_t>(kBuckets, 0));
    std::vector<Key> partMin(std::size_t(parts), std::numeric_limits<Key>::max());
    std::vector<Key> partMax(std::size_t(parts), 0);
    // Allocated here: a worker thread must not meet an allocation failure.
    std::vector<std::vector<std::uint32_t>> partLocal(std::size_t(parts), std::vector<std::uint32_t>(kBuckets, 0));

    // Pass 1: the bucket counts (and, for wide keys, the extremes) of each part.
    RunOnPoolOrHere(pool, [&](int part, int partCount) {
        const PartRange r = SplitRange(pixels, part, partCount);
        std::vector<std::uint32_t>& local = partLocal[std::size_t(part)];
        std::uint64_t* counts = partCounts[std::size_t(part)].data();
        Key lo = std::numeric_limits<Key>::max(), hi = 0;
        for (std::size_t begin = r.Begin; begin < r.End; begin += kChunk) {
            const std::size_t end = r.End - begin > kChunk ? begin + kChunk : r.End;
            const T* p = samples + begin * Channels + std::size_t(channel);
            std::uint32_t* c = local.data();
            for (std::size_t i = begin; i < end; ++i, p += Channels) {
                const T v = *p;
                if constexpr (kMayBeNaN<T>) {
                    if (v != v) continue;
                }
                const Key k = Traits::Of(v);
                if constexpr (kWide) {
                    lo = std::min(lo, k);
                    hi = std::max(hi, k);
                }
                ++c[k >> Traits::Shift];
            }
            for (std::size_t b = 0; b < kBuckets; ++b) {
                counts[b] += local[b];
                local[b] = 0;
            }
        }
        partMin[std::size_t(part)] = lo;
        partMax[std::size_t(part)] = hi;
    });

    std::vector<std::uint64_t> counts(kBuckets, 0);
    for (const auto& pc : partCounts)
        for (std::size_t b = 0; b < kBuckets; ++b) counts[b] += pc[b];
    std::uint64_t total = 0;
    for (std::uint64_t c : counts) total += c;
    ChannelResult out;
    if (total == 0) return out;

    // Ranks (0-based) of the two middle values; one and the same for an odd count.
    const std::uint64_t rankHi = total / 2;
    const std::uint64_t rankLo = (total % 2) ? rankHi : rankHi - 1;
    std::size_t bucketLo = 0, bucketHi = 0;
    std::uint64_t below = 0;  // samples in the buckets below bucketLo
    {
        std::uint64_t cumulative = 0;
        bool foundLo = false;
        for (std::size_t b = 0; b < kBuckets; ++b) {
            if (!foundLo && cumulative + counts[b] > rankLo) {
                bucketLo = b;
                below = cumulative;
                foundLo = true;
            }
            if (cumulative + counts[b] > rankHi) {
                bucketHi = b;
                break;
            }
            cumulative += counts[b];
        }
    }

    if constexpr (!kWide) {
        // Every bucket is one value: the histogram says everything.
        std::size_t first = 0, last = kBuckets - 1;
        while (counts[first] == 0) ++first;
        while (counts[last] == 0) --last;
        out.Min = Traits::Value(Key(first));
        out.Max = Traits::Value(Key(last));
        out.Median = (double(bucketLo) + double(bucketHi)) * 0.5;
    } else {
        Key lo = std::numeric_limits<Key>::max(), hi = 0;
        for (int p = 0; p < parts; ++p) {
            lo = std::min(lo, partMin[std::size_t(p)]);
            hi = std::max(hi, partMax[std::size_t(p)]);
        }
        out.Min = Traits::Value(lo);
        out.Max = Traits::Value(hi);

        // Pass 2: the samples of the middle bucket(s), each part into its own
        // place (its count of these buckets is known from pass 1).
        std::vector<std::uint64_t> offset(std::size_t(parts) + 1, 0);
        for (int p = 0; p < parts; ++p) {
            const auto& pc = partCounts[std::size_t(p)];
            offset[std::size_t(p) + 1] =
                offset[std::size_t(p)] + pc[bucketLo] + (bucketHi != bucketLo ? pc[bucketHi] : 0);
        }
        std::vector<Key> middle(offset.back());
        RunOnPoolOrHere(pool, [&](int part, int partCount) {
            const PartRange r = SplitRange(pixels, part, partCount);
            Key* o = middle.data() + offset[std::size_t(part)];
            const T* p = samples + r.Begin * Channels + std::size_t(channel);
            for (std::size_t i = r.Begin; i < r.End; ++i, p += Channels) {
                const T v = *p;
                if constexpr (kMayBeNaN<T>) {
                    if (v != v) continue;
                }
                const Key k = Traits::Of(v);
                const std::size_t b = k >> Traits::Shift;
                if (b == bucketLo || b == bucketHi) *o++ = k;
            }
        });
        const std::size_t hiAt = std::size_t(rankHi - below);
        std::nth_element(middle.begin(), middle.begin() + std::ptrdiff_t(hiAt), middle.end());
        const Key keyHi = middle[hiAt];
        const Key keyLo =
            rankLo == rankHi ? keyHi : *std::max_element(middle.begin(), middle.begin() + std::ptrdiff_t(hiAt));
        out.Median = Traits::Mean(keyLo, keyHi);
    }
    out.Valid = true;
    return out;
}

template <class T, int Channels>
TMedianStats StatsOf(const T* samples, std::size_t pixels, RecomputePool* pool, const MedianProgress& progress) {
    TMedianStats s;
    s.IsColour = Channels == 3;
    if (progress) progress(0, Channels);
    ChannelResult r[3];
    for (int c = 0; c < Channels; ++c) {
        r[c] = ChannelStats<T, Channels>(samples, pixels, c, pool);
        if (progress) progress(c + 1, Channels);
    }
    // A channel without samples leaves the whole result empty: a colour
    // image is never reported with some of its channels.
    for (int c = 0; c < Channels; ++c)
        if (!r[c].Valid) return s;
    s.HasR = 1;
    s.MinR = r[0].Min;
    s.MaxR = r[0].Max;
    s.MedianR = r[0].Median;
    if constexpr (Channels == 3) {
        s.HasG = s.HasB = 1;
        s.MinG = r[1].Min;
        s.MaxG = r[1].Max;
        s.MedianG = r[1].Median;
        s.MinB = r[2].Min;
        s.MaxB = r[2].Max;
        s.MedianB = r[2].Median;
    }
    return s;
}

}  // namespace

TMedianStats ComputeMedianStats(TDataKind dataKind, std::uint32_t width, std::uint32_t height, const void* samples,
                                RecomputePool* pool, const MedianProgress& progress) {
    TMedianStats empty;
    empty.IsColour = IsColourKind(dataKind) ? 1 : 0;
    const std::size_t pixels = std::size_t(width) * height;
    if (!samples || pixels == 0) return empty;
    try {
        return DispatchDataKind(dataKind, [&](auto tag) -> TMedianStats {
            using T = typename decltype(tag)::Sample;
            return StatsOf<T, decltype(tag)::Channels>(static_cast<const T*>(samples), pixels, pool, progress);
        });
    } catch (const std::bad_alloc&) {
        return empty;
    }
}

std::string MedianValueText(double v) {
    char buf[64];
    if (std::isfinite(v) && v == std::floor(v)) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
    } else {
        std::snprintf(buf, sizeof buf, "%.1f", v);
    }
    return buf;
}

}  // namespace nebulka
