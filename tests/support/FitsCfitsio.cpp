#include "support/FitsCfitsio.h"

#include <fitsio.h>

namespace nebulka::test {

CfitsioImage ReadWithCfitsio(const std::string& path, long planes) {
    CfitsioImage img;
    fitsfile* f = nullptr;
    int& st = img.Status;
    if (fits_open_diskfile(&f, path.c_str(), READONLY, &st)) return img;
    int naxis = 0;
    long axes[3] = {1, 1, 1};
    fits_get_img_param(f, 3, &img.Bitpix, &naxis, axes, &st);
    img.Width = axes[0];
    img.Height = axes[1];
    img.Planes = naxis >= 3 ? axes[2] : 1;
    int ncards = 0;
    fits_get_hdrspace(f, &ncards, nullptr, &st);
    for (int i = 1; i <= ncards && !st; ++i) {
        char card[FLEN_CARD];
        fits_read_record(f, i, card, &st);
        img.Cards.emplace_back(card);
    }
    const long use = planes > 0 && planes < img.Planes ? planes : img.Planes;
    const long long n = static_cast<long long>(img.Width) * img.Height * use;
    img.Physical.resize(static_cast<std::size_t>(n));
    int anynul = 0;
    // No null value: NaN samples come through as they are stored.
    fits_read_img(f, TDOUBLE, 1, n, nullptr, img.Physical.data(), &anynul, &st);
    if (img.Bitpix > 0 && !st) {
        img.Stored.resize(static_cast<std::size_t>(n));
        fits_set_bscale(f, 1.0, 0.0, &st);
        fits_read_img(f, TLONGLONG, 1, n, nullptr, img.Stored.data(), &anynul, &st);
    }
    int closeStatus = 0;
    fits_close_file(f, &closeStatus);
    return img;
}

}  // namespace nebulka::test
