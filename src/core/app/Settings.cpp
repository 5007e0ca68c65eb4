#include "core/app/Settings.h"

#include <climits>
#include <cmath>

#include "core/app/IniFile.h"
#include "core/text/jazyk.h"

namespace nebulka {
namespace {

constexpr const char* kOkno = kSectionWindow;
constexpr const char* kNast = kSectionSettings;

/// Keys of the custom scheme's colours, Settings::schemeColours in order.
constexpr const char* kColourKeys[4] = {"b1", "b2", "b3", "b4"};

/// An integer key whose value must lie within [low, high]; the default otherwise.
int ReadIntIn(const IniFile& ini, const char* section, const char* key, int fallback, int low, int high) {
    const int value = ini.ReadInt(section, key, fallback);
    return value >= low && value <= high ? value : fallback;
}

double ReadFloatIn(const IniFile& ini, const char* key, double fallback, double low, double high) {
    const double value = ini.ReadFloat(kNast, key, fallback);
    return value >= low && value <= high ? value : fallback;
}

int RoundHalfEven(double value) {
    if (!(value >= 1.0)) return 1;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(std::nearbyint(value));
}

/// The gamma field holds a value of at most two decimals, but stepping it
/// adds 0.1 in binary floating point (2.2 stepped thirty times is
/// 5.1999999999999975). It is stored as the decimal the field shows, so the
/// file says "5.2".
double GammaAsShown(double gamma) {
    const double rounded = std::nearbyint(gamma * 100.0) / 100.0;
    return std::isfinite(rounded) ? rounded : gamma;
}

double UsableScale(double uiScale) { return std::isfinite(uiScale) && uiScale > 0 ? uiScale : 1.0; }

}  // namespace

Settings ReadSettings(const IniFile& ini, const std::string& langEnvironment) {
    const Settings d;  // the defaults
    Settings s;

    // The language first: the window applies it before anything else.
    std::string code = ini.ReadString(kNast, "jazyk", "");
    if (code.empty()) code = DefaultLanguageCode(langEnvironment);
    s.language = LanguageIndex(code);

    s.window.maximized = ini.ReadBool(kOkno, "maximalizovano", d.window.maximized);
    s.window.top = ini.ReadInt(kOkno, "shora", d.window.top);
    s.window.left = ini.ReadInt(kOkno, "zleva", d.window.left);
    s.window.width = ReadIntIn(ini, kOkno, "sirka", d.window.width, 1, INT_MAX);
    s.window.height = ReadIntIn(ini, kOkno, "vyska", d.window.height, 1, INT_MAX);

    s.panelWidth = ReadIntIn(ini, kNast, "sirkapanelu", d.panelWidth, 1, INT_MAX);

    s.customLimit = ini.ReadBool(kNast, "vlastnilimit", d.customLimit);
    if (s.customLimit) {
        // A maximum the limit dialog could have set: 1 ... the widest full scale.
        s.limit1Max = ini.ReadInt64(kNast, "limit1max", d.limit1Max);
        if (s.limit1Max < 1 || s.limit1Max > kLargestLimit) s.limit1Max = d.limit1Max;
    }
    s.limit1Position = ini.ReadInt64(kNast, "limit1pozice", d.limit1Position);
    s.limit2Position = ini.ReadInt64(kNast, "limit2pozice", d.limit2Position);
    s.limitsRangeClass = ReadIntIn(ini, kNast, "limit_trida", d.limitsRangeClass, 0, 2);

    s.gamma = ReadFloatIn(ini, "gamma", d.gamma, 0.1, 9.9);
    s.gammaCorrection = ini.ReadBool(kNast, "gamma_korekce", d.gammaCorrection);

    if (ini.HasKey(kNast, "pamatovat"))
        s.rememberMode = ReadIntIn(ini, kNast, "pamatovat", kRememberModeUnreadable, 1, 3);
    s.percentileMin = ReadFloatIn(ini, "proMinimum", d.percentileMin, 0.0, 99.9);
    s.percentileMax = ReadFloatIn(ini, "proMaximum", d.percentileMax, 0.1, 100.0);

    s.scaleToWindow = ini.ReadBool(kNast, "skalovat", d.scaleToWindow);
    s.inverted = ini.ReadBool(kNast, "inverzne", d.inverted);
    s.showInformation = ini.ReadBool(kNast, "ukazinformace", d.showInformation);
    s.informationWidth = ReadIntIn(ini, kNast, "sirkainformaci", d.informationWidth, 1, INT_MAX);
    s.sortByName = ini.ReadBool(kNast, "razeni", d.sortByName);
    s.sortAscending = ini.ReadBool(kNast, "vzestupne", d.sortAscending);

    s.jpegQuality = ReadIntIn(ini, kNast, "kvalita_kom", d.jpegQuality, 0, 6);
    s.interpolation = ReadIntIn(ini, kNast, "interpolace", d.interpolation, 0, 2);
    s.redrawMethod = ReadIntIn(ini, kNast, "metoda_prekresleni", d.redrawMethod, 0, 2);
    s.viewMode = ReadIntIn(ini, kNast, "zobrazeni", d.viewMode, 0, 2);
    s.exifRotation = ini.ReadBool(kNast, "exif_rotace", d.exifRotation);
    s.firstRowAtBottom = ini.ReadBool(kNast, "prvni_radek_dole", d.firstRowAtBottom);

    // Only 1 selects the custom scheme; every other value means the default one.
    s.colourScheme = ini.ReadInt(kNast, "barevne_schema", d.colourScheme) == 1 ? 1 : 0;
    for (int i = 0; i < 4; ++i) s.schemeColours[i] = ini.ReadInt(kNast, kColourKeys[i], d.schemeColours[i]);

    s.bayer = ReadIntIn(ini, kNast, "bayer", d.bayer, 0, 5);
    s.autoStretchMethod = ReadIntIn(ini, kNast, "auto_metoda", d.autoStretchMethod, 0, 1);
    s.midtones = ReadFloatIn(ini, "stredni_tony", d.midtones, 1e-9, 1.0 - 1e-9);
    s.fileUnits = ini.ReadBool(kNast, "hodnoty_souboru", d.fileUnits);
    s.channelsSeparately = ini.ReadBool(kNast, "kanaly_zvlast", d.channelsSeparately);
    return s;
}

void WriteSettings(IniFile& ini, const Settings& s) {
    ini.WriteBool(kOkno, "maximalizovano", s.window.maximized);
    ini.WriteInt(kOkno, "shora", s.window.top);
    ini.WriteInt(kOkno, "zleva", s.window.left);
    ini.WriteInt(kOkno, "sirka", s.window.width);
    ini.WriteInt(kOkno, "vyska", s.window.height);

    ini.WriteInt(kNast, "sirkapanelu", s.panelWidth);
    ini.WriteInt(kNast, "limit1max", s.limit1Max);
    ini.WriteInt(kNast, "limit1pozice", s.limit1Position);
    ini.WriteInt(kNast, "limit2pozice", s.limit2Position);
    ini.WriteInt(kNast, "limit_trida", s.limitsRangeClass);
    ini.WriteBool(kNast, "vlastnilimit", s.customLimit);
    ini.WriteBool(kNast, "gamma_korekce", s.gammaCorrection);
    ini.WriteFloat(kNast, "gamma", GammaAsShown(s.gamma));
    ini.WriteInt(kNast, "pamatovat", s.rememberMode);
    ini.WriteFloat(kNast, "proMinimum", s.percentileMin);
    ini.WriteFloat(kNast, "proMaximum", s.percentileMax);
    ini.WriteBool(kNast, "skalovat", s.scaleToWindow);
    ini.WriteBool(kNast, "inverzne", s.inverted);
    ini.WriteBool(kNast, "ukazinformace", s.showInformation);
    ini.WriteInt(kNast, "sirkainformaci", s.informationWidth);
    ini.WriteInt(kNast, "zobrazeni", s.viewMode);
    ini.WriteBool(kNast, "razeni", s.sortByName);
    ini.WriteBool(kNast, "vzestupne", s.sortAscending);
    ini.WriteInt(kNast, "kvalita_kom", s.jpegQuality);
    ini.WriteInt(kNast, "interpolace", s.interpolation);
    ini.WriteInt(kNast, "metoda_prekresleni", s.redrawMethod);
    ini.WriteString(kNast, "jazyk", LanguageCode(s.language));
    ini.WriteBool(kNast, "exif_rotace", s.exifRotation);
    ini.WriteBool(kNast, "prvni_radek_dole", s.firstRowAtBottom);
    ini.WriteInt(kNast, "barevne_schema", s.colourScheme);
    for (int i = 0; i < 4; ++i) ini.WriteInt(kNast, kColourKeys[i], s.schemeColours[i]);
    ini.WriteInt(kNast, "bayer", s.bayer);
    ini.WriteInt(kNast, "auto_metoda", s.autoStretchMethod);
    ini.WriteFloat(kNast, "stredni_tony", s.midtones);
    ini.WriteBool(kNast, "hodnoty_souboru", s.fileUnits);
    ini.WriteBool(kNast, "kanaly_zvlast", s.channelsSeparately);
}

std::string ReadSortList(const IniFile& ini) { return ini.ReadString(kSectionSort, kKeySortList, ""); }

void WriteSortList(IniFile& ini, const std::string& joinedKeys) {
    ini.WriteString(kSectionSort, kKeySortList, joinedKeys);
}

int ScaledWidth(int stored, double uiScale) { return RoundHalfEven(stored * UsableScale(uiScale)); }

int StoredWidth(int pixels, double uiScale) { return RoundHalfEven(pixels / UsableScale(uiScale)); }

}  // namespace nebulka
