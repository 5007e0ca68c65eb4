#pragma once
// The median statistics computed for the files of the listed folder, kept by
// file name: shown again whenever the file is shown, and used by the batch
// move instead of loading the file. Emptied when another folder is listed.
#include <string>
#include <unordered_map>

#include "core/processing/MedianStats.h"

namespace nebulka {

class MedianStore {
public:
    /// The stored statistics of `name`, or nullptr.
    const TMedianStats* Find(const std::string& name) const {
        const auto it = stats_.find(name);
        return it == stats_.end() ? nullptr : &it->second;
    }
    /// Keeps `stats` for `name` when they hold a channel (HasR).
    void Put(const std::string& name, const TMedianStats& stats) {
        if (stats.HasR) stats_[name] = stats;
    }
    void Forget(const std::string& name) { stats_.erase(name); }
    void Clear() { stats_.clear(); }

private:
    std::unordered_map<std::string, TMedianStats> stats_;
};

}  // namespace nebulka
