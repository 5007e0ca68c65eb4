/*
 * Splits and joins the stored ";"-separated list of preferred header keys, and reorders header
 * rows so that rows matching those keys come first.
 */
#include "core/browse/PreferredOrder.h"

namespace nebulka {

std::vector<std::string> SplitPreferredKeys(const std::string& stored) {
    std::vector<std::string> keys;
    std::string item;
    for (char c : stored) {
        if (c == ';') {
            keys.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    // An empty tail is dropped: "A;" gives one entry, and an empty string gives none.
    if (!item.empty()) keys.push_back(item);
    return keys;
}

std::string JoinPreferredKeys(const std::vector<std::string>& keys) {
    std::string joined;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i) joined += ';';
        joined += keys[i];
    }
    return joined;
}

std::vector<TFitHeaderLine> ApplyPreferredOrder(const std::vector<TFitHeaderLine>& rows,
                                                const std::vector<std::string>& preferredKeys) {
    // With nothing to reorder, the rows come back uncut.
    if (rows.empty() || preferredKeys.empty()) return rows;
    std::vector<TFitHeaderLine> table;
    table.reserve(rows.size());
    for (const TFitHeaderLine& r : rows) table.push_back({r.Key.substr(0, 255), r.Value.substr(0, 255)});
    std::vector<char> placed(table.size(), 0);
    std::vector<TFitHeaderLine> out;
    out.reserve(table.size());
    // Each preferred entry places at most one row, the first unplaced match; a key listed twice
    // can place two rows with that key.
    for (const std::string& key : preferredKeys) {
        for (std::size_t i = 0; i < table.size(); ++i)
            if (!placed[i] && table[i].Key == key) {
                out.push_back(table[i]);
                placed[i] = 1;
                break;
            }
    }
    for (std::size_t i = 0; i < table.size(); ++i)
        if (!placed[i]) out.push_back(table[i]);
    return out;
}

}  // namespace nebulka
