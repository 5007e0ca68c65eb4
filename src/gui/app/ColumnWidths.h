#pragma once
// How the main window's width is shared among the left column (file list and
// stretch), the image and the information column.
#include <algorithm>

namespace nebulka {

struct ColumnWidths {
    int Left = 0;
    int Information = 0;  ///< 0 while the column is hidden
    int Image = 0;
};

/// Comfortable widths, in pixels: below them texts are cut or wrapped.
struct ColumnLimits {
    int LeftMinimum = 210;
    int InformationMinimum = 250;
    int ImageMinimum = 300;
    /// The image keeps at least this share of the width when the side
    /// columns would take more.
    double ImageShare = 0.45;
};

/// The widths for `total` pixels (the splitter's width less its handles).
/// The side columns get the widths the user gave them while the image keeps
/// max(ImageMinimum, ImageShare x total); otherwise both give way, each in
/// proportion to what it has above its minimum, down to their minima. A
/// window too narrow even for the minima leaves the image at least half its
/// minimum and shrinks the sides in proportion.
inline ColumnWidths ShareColumns(int total, int wantedLeft, int wantedInformation, bool informationShown,
                                 const ColumnLimits& limits) {
    total = std::max(total, 3);
    const int leftMinimum = std::max(limits.LeftMinimum, 1);
    const int informationMinimum = informationShown ? std::max(limits.InformationMinimum, 1) : 0;
    int left = std::max(wantedLeft, 1);
    int information = informationShown ? std::max(wantedInformation, 1) : 0;
    const int imageFloor = std::max(limits.ImageMinimum, int(limits.ImageShare * total));
    const int sides = total - imageFloor;
    if (left + information > sides) {
        // The slack of each side above its minimum (none when it is below it already).
        const int slackLeft = std::max(left - leftMinimum, 0);
        const int slackInformation = std::max(information - informationMinimum, 0);
        const int floorLeft = std::min(left, leftMinimum);
        const int floorInformation = std::min(information, informationMinimum);
        const int over = left + information - std::max(sides, floorLeft + floorInformation);
        if (slackLeft + slackInformation >= over && over > 0) {
            const int cutLeft = int(static_cast<long long>(over) * slackLeft / (slackLeft + slackInformation));
            left -= cutLeft;
            information -= over - cutLeft;
        } else if (over > 0) {
            left = floorLeft;
            information = floorInformation;
        }
        // Not even the minima fit: the image keeps half its minimum.
        const int room = std::max(total - std::min(limits.ImageMinimum / 2, total / 2), 2);
        if (left + information > room) {
            const int both = left + information;
            left = std::max(1, int(static_cast<long long>(left) * room / both));
            information = informationShown ? std::max(1, room - left) : 0;
        }
    }
    return {left, information, std::max(total - left - information, 1)};
}

}  // namespace nebulka
