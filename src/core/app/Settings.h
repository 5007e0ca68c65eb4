#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/text/jazyk.h"

namespace nebulka {

class IniFile;

/// Section and key names of the settings file.
inline constexpr char kSectionWindow[] = "okno";
inline constexpr char kSectionSettings[] = "nastaveni";
/// Reserved for the preferred order of the information rows; the sort-order
/// dialog reads and writes it (ReadSortList, WriteSortList). The settings
/// read and written here never touch it.
inline constexpr char kSectionSort[] = "RAZENI";
inline constexpr char kKeySortList[] = "seznam";

/// The limit mode a stored "pamatovat" that is not 1, 2 or 3 leaves: the
/// window's own first choice, "remember".
inline constexpr int kRememberModeUnreadable = 2;

/// The largest slider maximum: the full scale of 32-bit samples.
inline constexpr std::int64_t kLargestLimit = 4294967295;

/// Where and how large the main window is. The geometry is always that of the
/// normal (not maximized) window, so a maximized window still remembers where
/// it returns to when restored. Pixels, screen coordinates.
struct WindowPlacement {
    bool maximized = false;  ///< "maximalizovano"
    int top = 100;           ///< "shora"
    int left = 100;          ///< "zleva"
    int width = 1000;        ///< "sirka", at least 1
    int height = 650;        ///< "vyska", at least 1
    bool operator==(const WindowPlacement&) const = default;
};

/// Every stored setting of sections "okno" and "nastaveni", with its default.
/// The values are what the window applies: ReadSettings has already replaced
/// whatever could not be read or is out of range by the default. Panel widths
/// are in units of the interface scale factor (see ScaledWidth, StoredWidth).
struct Settings {
    WindowPlacement window;

    TLanguage language = kEnglish;  ///< "jazyk", stored as "CZE"/"ENG"
    int panelWidth = 275;            ///< "sirkapanelu": left panel pnl_hlavni, UiScale units, >= 1
    bool customLimit = false;        ///< "vlastnilimit": the upper slider's maximum was set by hand
    std::int64_t limit1Max = 65535;  ///< "limit1max": upper slider maximum, 1 ... kLargestLimit; 65535 unless customLimit
    std::int64_t limit1Position = 65535;  ///< "limit1pozice": upper slider position
    std::int64_t limit2Position = 0;      ///< "limit2pozice": lower slider position
    /// "limit_trida": the range class the three limit numbers above count in
    /// (0 8-bit, 1 16-bit, 2 wide); 1 when absent or invalid.
    int limitsRangeClass = 1;
    double gamma = 2.2;              ///< "gamma": 0.1 ... 9.9, stored rounded to two decimals
    bool gammaCorrection = false;    ///< "gamma_korekce"
    /// "pamatovat": 1 do not remember, 2 remember, 3 automatic. A new settings
    /// file starts automatic, so that a first frame is stretched; a stored
    /// value outside 1...3 gives kRememberModeUnreadable.
    int rememberMode = 3;
    double percentileMin = 1.0;      ///< "proMinimum": lower percentile of the automatic stretch
    double percentileMax = 99.0;     ///< "proMaximum": upper percentile
    bool scaleToWindow = false;      ///< "skalovat"
    bool inverted = false;           ///< "inverzne"
    bool showInformation = false;    ///< "ukazinformace": information panel visible
    int informationWidth = 270;      ///< "sirkainformaci": information panel, UiScale units, >= 1
    bool sortByName = true;          ///< "razeni": by name (true) or by time (false)
    bool sortAscending = true;       ///< "vzestupne"
    int jpegQuality = 4;             ///< "kvalita_kom": item 0..6 = 70, 75, 80, 85, 90, 95, 100 %
    int interpolation = 1;           ///< "interpolace": 0 off, 1 after click, 2 automatic
    int redrawMethod = 2;            ///< "metoda_prekresleni": 0 system, 1 skip pixels, 2 average
    int viewMode = 0;                ///< "zobrazeni": 0 none, 1 corner mosaic, 2 magnifier
    bool exifRotation = false;       ///< "exif_rotace": the EXIF orientation is applied on load ("Ignore rotation from EXIF" unchecked)
    /// "prvni_radek_dole": FITS frames whose header does not say their row
    /// order (ROWORDER) are shown with the first stored row at the bottom;
    /// false, the default, at the top.
    bool firstRowAtBottom = false;
    int colourScheme = 0;            ///< "barevne_schema": 1 custom scheme, 0 default scheme
    /// "b1" ... "b4": the custom scheme's colours (red in the low byte).
    std::array<std::int32_t, 4> schemeColours{30, 90, 90, 41160};
    int bayer = 0;                   ///< "bayer": 0 none, 1 RGGB, 2 GRBG, 3 GBRG, 4 BGGR, 5 from the file
    int autoStretchMethod = 0;       ///< "auto_metoda": automatic stretch by 0 percentiles, 1 midtones
    /// "stredni_tony": balance of the midtones curve in use with the limits
    /// above (0 < m < 1); 0.5, the default, is none.
    double midtones = 0.5;
    /// "hodnoty_souboru": labels, limit dialog, magnifier and median strip in the file's own units
    bool fileUnits = false;
    /// "kanaly_zvlast": the automatic stretch finds the limits of each colour channel on its own
    bool channelsSeparately = false;

    bool operator==(const Settings&) const = default;
};

/// Reads every setting. `langEnvironment` is the value of LANG ("" when it
/// is not set); it decides the language when none is stored: Czech when it
/// contains "CZ" in any case, otherwise English. A missing key, a value that
/// is not a number of its type, or one outside the range given above, gives
/// the default; gamma outside 0.1 ... 9.9 gives 2.2. limit1max is read only
/// when vlastnilimit is set. Slider positions are not checked: the sliders
/// keep them within their scale.
Settings ReadSettings(const IniFile& ini, const std::string& langEnvironment);

/// Writes every setting into `ini`, which should hold the file as it is now:
/// keys and sections it does not know, and section "RAZENI", stay as they are.
void WriteSettings(IniFile& ini, const Settings& settings);

/// The sort-order dialog's list of preferred keys, joined with ';' ("" when
/// none is stored).
std::string ReadSortList(const IniFile& ini);
void WriteSortList(IniFile& ini, const std::string& joinedKeys);

/// Pixels of a panel whose width is stored in UiScale units:
/// Round(stored × uiScale), kept within 1 ... INT_MAX. A scale that is not a
/// positive finite number counts as 1.
int ScaledWidth(int stored, double uiScale);
/// The stored width of a panel `pixels` wide: Round(pixels / uiScale), at
/// least 1. Rounding both ways makes StoredWidth(ScaledWidth(w, s), s) == w
/// for any scale >= 1, so a panel keeps its width from one run to the next.
int StoredWidth(int pixels, double uiScale);

}  // namespace nebulka
