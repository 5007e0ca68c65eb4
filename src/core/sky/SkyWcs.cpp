#include "core/sky/SkyWcs.h"

#include <wcslib/wcs.h>
#include <wcslib/wcshdr.h>
#include <wcslib/wcsmath.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace nebulka::sky {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

// The header parser keeps state of its own between calls in some builds of
// the library: one parse at a time.
std::mutex& ParseMutex() {
    static std::mutex m;
    return m;
}

bool IsUndefined(double v) { return !std::isfinite(v) || v == UNDEFINED || std::fabs(v) >= 1e99; }

std::string TrimRight(const char* s, std::size_t n) {
    std::string t(s, strnlen(s, n));
    while (!t.empty() && (t.back() == ' ' || t.back() == '-')) t.pop_back();
    return t;
}

}  // namespace

struct TSkyWcs::Impl {
    wcsprm Wcs{};
    bool Ready = false;
    bool Swapped = false;  // the first celestial axis is the image's y axis
    mutable std::mutex Use;  // the transformations use scratch space inside Wcs
    /// Positions in the library's pixel array of the image's x and y axes.
    int XIndex() const { return Swapped ? 1 : 0; }
    int YIndex() const { return Swapped ? 0 : 1; }
    ~Impl() {
        if (Ready) wcsfree(&Wcs);
    }
};

TSkyWcs::TSkyWcs() : impl_(std::make_unique<Impl>()) {}
TSkyWcs::~TSkyWcs() = default;

std::unique_ptr<TSkyWcs> TSkyWcs::FromCards(const std::vector<std::string>& cards, long long width, long long height,
                                            std::string& error) {
    error.clear();
    if (cards.empty() || width <= 0 || height <= 0) {
        error = "no header";
        return nullptr;
    }
    // 80 printable ASCII characters a card, as the parser wants them.
    std::string text;
    text.reserve(cards.size() * 80);
    int count = 0;
    std::vector<std::string> cleaned;
    for (const std::string& c : cards) {
        std::string card = c.substr(0, 80);
        card.resize(80, ' ');
        for (char& ch : card)
            if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7e) ch = ' ';
        if (card.compare(0, 8, "END     ") == 0) break;
        cleaned.push_back(card);
    }
    // SIP beside a SCAMP polynomial (PV1_n, PV2_n left from an earlier
    // solution): the SIP terms describe the distortion, the PV cards are
    // leftovers that would make the projection invalid.
    bool sip = false;
    for (const std::string& card : cleaned)
        if (card.compare(0, 5, "CTYPE") == 0 && card.find("-SIP") != std::string::npos) sip = true;
    for (const std::string& card : cleaned) {
        if (sip && card.size() > 4 && card.compare(0, 2, "PV") == 0 && (card[2] == '1' || card[2] == '2') &&
            card[3] == '_')
            continue;
        text += card;
        ++count;
    }
    int nreject = 0, nwcs = 0;
    wcsprm* all = nullptr;
    {
        std::lock_guard<std::mutex> lock(ParseMutex());
        if (wcspih(text.data(), count, WCSHDR_all, 0, &nreject, &nwcs, &all) != 0) {
            error = "the header's world coordinates cannot be read";
            return nullptr;
        }
    }
    // The primary description (no alternate letter).
    int pick = -1;
    for (int i = 0; i < nwcs; ++i)
        if (all[i].alt[0] == ' ' || all[i].alt[0] == '\0') {
            pick = i;
            break;
        }
    std::unique_ptr<TSkyWcs> out(new TSkyWcs());
    // Only the celestial pair of axes: the others (spectral, time, Stokes,
    // tables) play no part in a picture of the sky.
    int nsub = 2;
    int axes[2] = {WCSSUB_LONGITUDE, WCSSUB_LATITUDE};
    if (pick >= 0) {
        out->impl_->Wcs.flag = -1;
        if (wcssub(1, &all[pick], &nsub, axes, &out->impl_->Wcs) == 0) out->impl_->Ready = true;
    }
    wcsvfree(&nwcs, &all);
    if (!out->impl_->Ready || nsub != 2) {
        error = "the header has no celestial coordinates";
        return nullptr;
    }
    // They must be the image's two axes, in either order.
    if (!((axes[0] == 1 && axes[1] == 2) || (axes[0] == 2 && axes[1] == 1))) {
        error = "the header's celestial axes are not the image's two axes";
        return nullptr;
    }
    out->impl_->Swapped = axes[0] == 2;
    wcsprm& w = out->impl_->Wcs;
    if (const int st = wcsset(&w); st != 0) {
        error = std::string("the header's world coordinates are not valid: ") +
                (st > 0 && st < 15 ? wcs_errmsg[st] : "unknown error");
        return nullptr;
    }
    if (w.lng < 0 || w.lat < 0 || w.naxis < 2) {
        error = "the header has no celestial coordinates";
        return nullptr;
    }
    // The celestial axes must be the image's two pixel axes.
    const int n = w.naxis;
    // Pixel to intermediate world coordinates: CDELT times PC (a CD matrix
    // has become PC with unit CDELT by now).
    const auto M = [&](int i, int j) { return w.cdelt[i] * w.pc[i * n + j]; };
    const int px = out->impl_->XIndex(), py = out->impl_->YIndex();
    const double a = M(w.lng, px), b = M(w.lng, py), c = M(w.lat, px), d = M(w.lat, py);
    if (!(std::fabs(a * d - b * c) > 0) || !std::isfinite(a * d - b * c)) {
        error = "the header's pixel scale matrix is singular or out of range";
        return nullptr;
    }
    TWcsSummary& s = out->summary_;
    s.Projection = TrimRight(w.cel.prj.code, sizeof w.cel.prj.code);
    s.Distorted = w.lin.dispre != nullptr || w.lin.disseq != nullptr;
    s.LonAxis = TrimRight(w.lngtyp, sizeof w.lngtyp);
    s.LatAxis = TrimRight(w.lattyp, sizeof w.lattyp);
    if (s.LonAxis == "RA") {
        s.Frame = TrimRight(w.radesys, sizeof w.radesys);
        if (!IsUndefined(w.equinox) && (s.Frame == "FK4" || s.Frame == "FK5" || s.Frame == "FK4-NO-E"))
            s.Equinox = w.equinox;
    }
    s.CentreX = (double(width) + 1) / 2;
    s.CentreY = (double(height) + 1) / 2;
    if (!out->PixelToWorld(s.CentreX, s.CentreY, s.CentreLon, s.CentreLat)) {
        error = "the frame's centre has no sky position";
        return nullptr;
    }
    // The linear part at the reference pixel, in degrees per pixel.
    s.ScaleX = std::hypot(a, c) * 3600;
    s.ScaleY = std::hypot(b, d) * 3600;
    s.FieldWidth = s.ScaleX * double(width) / 3600;
    s.FieldHeight = s.ScaleY * double(height) / 3600;
    // North and east at the centre, measured on the sky: the pixels of
    // points a few pixels' worth towards the pole and towards the east.
    const double step = std::min(0.1, std::max(1e-4, 5 * std::min(s.ScaleX, s.ScaleY) / 3600));
    double nx, ny, ex, ey;
    const double northLat = s.CentreLat + step <= 90 ? s.CentreLat + step : s.CentreLat - step;
    const double sign = s.CentreLat + step <= 90 ? 1 : -1;
    const double cosLat = std::max(1e-6, std::cos(s.CentreLat * kDeg));
    if (out->WorldToPixel(s.CentreLon, northLat, nx, ny) &&
        out->WorldToPixel(s.CentreLon + step / cosLat, s.CentreLat, ex, ey)) {
        const double vx = sign * (nx - s.CentreX), vy = sign * (ny - s.CentreY);
        s.Rotation = std::atan2(-vx, vy) / kDeg;
        const double wx = ex - s.CentreX, wy = ey - s.CentreY;
        // East counter-clockwise from north (as the sky looks from inside)
        // when the cross product north x east is positive.
        s.Flipped = vx * wy - vy * wx < 0;
    }
    return out;
}

bool TSkyWcs::PixelToWorld(double x, double y, double& lon, double& lat) const {
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    wcsprm& w = const_cast<wcsprm&>(impl_->Wcs);
    const int n = w.naxis;
    double pix[16], img[16], world[16], phi = 0, theta = 0;
    int stat[1] = {0};
    if (n > 16) return false;
    std::fill(pix, pix + n, 1.0);
    pix[impl_->XIndex()] = x;
    pix[impl_->YIndex()] = y;
    std::lock_guard<std::mutex> lock(impl_->Use);
    if (wcsp2s(&w, 1, n, pix, img, &phi, &theta, world, stat) != 0 || stat[0] != 0) return false;
    lon = world[w.lng];
    lat = world[w.lat];
    if (!std::isfinite(lon) || !std::isfinite(lat)) return false;
    if (lon < 0) lon += 360;
    if (lon >= 360) lon -= 360;
    return true;
}

bool TSkyWcs::WorldToPixel(double lon, double lat, double& x, double& y) const {
    if (!std::isfinite(lon) || !std::isfinite(lat)) return false;
    wcsprm& w = const_cast<wcsprm&>(impl_->Wcs);
    const int n = w.naxis;
    double pix[16], img[16], world[16], phi = 0, theta = 0;
    int stat[1] = {0};
    if (n > 16) return false;
    for (int i = 0; i < n; ++i) world[i] = w.crval[i];
    world[w.lng] = lon;
    world[w.lat] = lat;
    std::lock_guard<std::mutex> lock(impl_->Use);
    if (wcss2p(&w, 1, n, world, &phi, &theta, img, pix, stat) != 0 || stat[0] != 0) return false;
    x = pix[impl_->XIndex()];
    y = pix[impl_->YIndex()];
    return std::isfinite(x) && std::isfinite(y);
}

std::string FormatHours(double degrees, int decimals) {
    double h = std::fmod(degrees, 360.0) / 15;
    if (h < 0) h += 24;
    decimals = std::clamp(decimals, 0, 6);
    const double unit = std::pow(10.0, decimals);
    // Round once, on the smallest unit, so that 59.999 s becomes the next minute.
    long long total = std::llround(h * 3600 * unit);
    const long long day = 24LL * 3600 * static_cast<long long>(unit);
    total %= day;
    const long long frac = total % static_cast<long long>(unit);
    long long secs = total / static_cast<long long>(unit);
    char buf[48];
    if (decimals > 0)
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld.%0*lld", secs / 3600, secs / 60 % 60, secs % 60, decimals,
                      frac);
    else
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", secs / 3600, secs / 60 % 60, secs % 60);
    return buf;
}

std::string FormatDegrees(double degrees, int decimals) {
    const char sign = degrees < 0 ? '-' : '+';
    decimals = std::clamp(decimals, 0, 6);
    const double unit = std::pow(10.0, decimals);
    const long long total = std::llround(std::fabs(degrees) * 3600 * unit);
    const long long frac = total % static_cast<long long>(unit);
    const long long secs = total / static_cast<long long>(unit);
    char buf[48];
    if (decimals > 0)
        std::snprintf(buf, sizeof buf, "%c%02lld:%02lld:%02lld.%0*lld", sign, secs / 3600, secs / 60 % 60, secs % 60,
                      decimals, frac);
    else
        std::snprintf(buf, sizeof buf, "%c%02lld:%02lld:%02lld", sign, secs / 3600, secs / 60 % 60, secs % 60);
    return buf;
}

std::string FormatPosition(const TWcsSummary& s, double lon, double lat) {
    if (s.LonAxis == "RA") return FormatHours(lon) + " " + FormatDegrees(lat);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.5f %+.5f", lon, lat);
    return buf;
}

std::string FormatReadout(const TWcsSummary& s, double lon, double lat) {
    if (s.LonAxis == "RA") {
        std::string t = "RA " + FormatHours(lon) + "  Dec " + FormatDegrees(lat);
        if (!s.Frame.empty()) t += "  " + s.Frame;
        if (s.Equinox > 0) {
            char buf[32];
            std::snprintf(buf, sizeof buf, " %c%g", s.Frame.rfind("FK4", 0) == 0 ? 'B' : 'J', s.Equinox);
            t += buf;
        }
        return t;
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %.5f  %s %+.5f", s.LonAxis.c_str(), lon, s.LatAxis.c_str(), lat);
    return buf;
}

bool IsWcsKey(const std::string& key, bool alternates) {
    static const char* const kExact[] = {"WCSAXES", "LONPOLE", "LATPOLE", "RADESYS", "RADECSYS", "EQUINOX",
                                         "A_ORDER", "B_ORDER", "AP_ORDER", "BP_ORDER"};
    for (const char* k : kExact)
        if (key == k) return true;
    if (!alternates && (key.empty() || !std::isdigit(static_cast<unsigned char>(key.back())))) return false;
    static const char* const kPrefix[] = {"CTYPE", "CUNIT", "CRVAL", "CRPIX", "CDELT", "CROTA", "CD1_", "CD2_",
                                          "PC1_",  "PC2_",  "PV1_",  "PV2_",  "A_",    "B_",    "AP_",  "BP_"};
    for (const char* p : kPrefix)
        if (key.rfind(p, 0) == 0 && key.size() > std::strlen(p)) return true;
    return false;
}

}  // namespace nebulka::sky
