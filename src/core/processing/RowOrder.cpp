/*
 * Decides whether a FITS file's first stored row is shown at the bottom, from its ROWORDER card or
 * from the window setting. It also builds the orientation steps that toggle this row-order flip
 * while keeping the user's turns. CardWord normalises a card value for comparison, and Inverse
 * undoes a single step when a plan is replayed backwards. ReadoutRow maps a shown row to the row
 * number displayed.
 */
#include "core/processing/RowOrder.h"

#include <cmath>
#include <string>
#include <string_view>

namespace nebulka {

namespace {

/// The text between the quotes of a card value, or the value up to a '/'
/// comment; blanks around it dropped, upper case.
std::string CardWord(std::string_view v) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    // A quoted value ends at the next quote, so a '/' inside the quotes is kept; without a closing
    // quote, the rest is taken. Example: " 'bottom-up ' / note" gives BOTTOM-UP.
    if (!v.empty() && v.front() == '\'') {
        v.remove_prefix(1);
        const auto q = v.find('\'');
        if (q != std::string_view::npos) v = v.substr(0, q);
    } else {
        const auto slash = v.find('/');
        if (slash != std::string_view::npos) v = v.substr(0, slash);
    }
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    std::string s(v);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

TOrientationStep Inverse(TOrientationStep step) {
    switch (step) {
        case TOrientationStep::RotateLeft: return TOrientationStep::RotateRight;
        case TOrientationStep::RotateRight: return TOrientationStep::RotateLeft;
        default: return step;  // a half turn and the mirrors undo themselves
    }
}

}  // namespace

TRowOrderCard RowOrderCard(const std::vector<TFitHeaderLine>& header) {
    TRowOrderCard card = TRowOrderCard::Absent;
    for (const TFitHeaderLine& h : header) {
        if (h.Key != "ROWORDER") continue;
        const std::string w = CardWord(h.Value);
        // Every ROWORDER card overwrites the result, so a later value naming neither order resets
        // it to Absent.
        card = w == "TOP-DOWN" ? TRowOrderCard::TopDown : w == "BOTTOM-UP" ? TRowOrderCard::BottomUp : TRowOrderCard::Absent;
    }
    return card;
}

bool FirstRowAtBottom(std::int32_t sourceKind, const std::vector<TFitHeaderLine>& header, bool settingAtBottom) {
    // Only FITS sources can have their first row at the bottom.
    if (sourceKind != skFits) return false;
    switch (RowOrderCard(header)) {
        case TRowOrderCard::TopDown: return false;
        case TRowOrderCard::BottomUp: return true;
        case TRowOrderCard::Absent: break;
    }
    return settingAtBottom;
}

TOrientationPlan RowOrderSwitchPlan(const TOrientation& manual) {
    const TOrientationPlan turns = PlanFor(manual);
    TOrientation net;
    // Undoing takes the inverses in reverse order: the turns RotateRight then FlipHorizontal are
    // undone as FlipHorizontal then RotateLeft.
    for (int i = turns.Count - 1; i >= 0; --i) RecordStep(net, Inverse(turns.Steps[std::size_t(i)]));
    RecordStep(net, TOrientationStep::FlipVertical);
    for (int i = 0; i < turns.Count; ++i) RecordStep(net, turns.Steps[std::size_t(i)]);
    return PlanFor(net);
}

TOrientation StoredToShown(const TOrientation& manual, bool rowsFlipped) {
    TOrientation o;
    if (rowsFlipped) RecordStep(o, TOrientationStep::FlipVertical);
    const TOrientationPlan turns = PlanFor(manual);
    for (int i = 0; i < turns.Count; ++i) RecordStep(o, turns.Steps[std::size_t(i)]);
    return o;
}

std::int64_t ReadoutRow(std::int64_t row, std::uint32_t height, bool fromBottom) {
    return fromBottom ? std::int64_t(height) - 1 - row : row;
}

float ReadoutRow(float row, std::uint32_t height, bool fromBottom) {
    if (!fromBottom) return row;
    const float whole = std::floor(row);
    // Row 2.25 of 100 rows becomes 97.25: the whole row is counted from the bottom, and the
    // fraction is kept.
    return float(std::int64_t(height) - 1 - std::int64_t(whole)) + (row - whole);
}

}  // namespace nebulka
