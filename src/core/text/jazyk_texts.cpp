// The program's texts in both languages, numbered 0 to 213.
#include "core/text/jazyk.h"

namespace nebulka {

namespace {
// The rows are indexed by TLanguage: kCzech first, then kEnglish. Each row holds kTextCount
// entries in index order, and the trailing number on each entry is its index. Entries at the same
// index in both rows are translations of one text, so a new text must be appended to both rows at
// the same index and kTextCount raised to match. If kTextCount exceeded the entries written, the
// missing ones would be null pointers. Several indices share one wording (the save label appears
// more than once), so each caller keeps its own number. Placeholders come in two styles, %s/%d and
// %1/%2, and the caller must format each text with the scheme it uses.
const char* const kTexts[kLanguageCount][kTextCount] = {
    {
        "Nebulka",  // 0
        "Soubor je poškozený nebo má nepodporovaný formát!",  // 1
        "Nenalezena knihovna LibRAW",  // 2
        "Datum sestavení",  // 3
        "Autor",  // 4
        "Soubor nelze načíst",  // 5
        "Soubor obsahuje rozšířená data",  // 6
        "Rozlišení",  // 7
        "Hladká interpolace: ",  // 8
        "Otevřít adresář",  // 9
        "Nepamatovat (n)",  // 10
        "Pamatovat (p)",  // 11
        "Automaticky (a)",  // 12
        "Roztáhni histogram",  // 13
        "Škálovat do okna (s)",  // 14
        "Inverzní zobrazení (i)",  // 15
        "Kvalita JPG",  // 16
        "Zobrazit informace z FITu (f)",  // 17
        "Podle názvu",  // 18
        "Podle času",  // 19
        "Vlastnost",  // 20
        "Hodnota",  // 21
        "Zobrazit...",  // 22
        "Rohy a střed",  // 23
        "Lupa",  // 24
        "Skryj",  // 25
        "Zadat limit",  // 26
        "Velikost kroku",  // 27
        "Automaticky roztáhnout histogram (a)",  // 28
        "Hladká interpolace",  // 29
        "Vypnout",  // 30
        "Po kliknutí na obraz",  // 31
        "Zpožděně",  // 32
        "automaticky",  // 33
        "na kliknutí",  // 34
        "vypnuto",  // 35
        "Přesunout vybrané soubory do smazaných (delete)",  // 36
        "Uložit snímek",  // 37
        "Zobrazený výřez",  // 38
        "Celý snímek",  // 39
        "Uložit šachovnici",  // 40
        "Zobraz souřadnice ve snímku",  // 41
        "Vybrat adresář",  // 42
        "Limit histogramu",  // 43
        "Chyba souboru",  // 44
        "Není otevřen soubor",  // 45
        "desetinný",  // 46
        "celočíselný",  // 47
        "Soubor se nepodařilo přesunout!",  // 48
        "Varování",  // 49
        "Přepočet dat",  // 50
        "Načtení dat",  // 51
        "Surová data",  // 52
        "Náhled",  // 53
        "Náhledy",  // 54
        "Nativní systémové",  // 55
        "Vynechej pixely",  // 56
        "Průměruj pixely",  // 57
        "Překreslení",  // 58
        "Jeden snímek",  // 59
        "Upravit řazení",  // 60
        "Vlastní řazení hodnot",  // 61
        "Vlastní",  // 62
        "Odebrat",  // 63
        "Nahoru",  // 64
        "Dolů",  // 65
        "Uložit",  // 66
        "Zavřít",  // 67
        "Přednostní řazení",  // 68
        "Dostupné položky",  // 69
        "Byly provedeny změny, chcete je uložit?",  // 70
        "Uložit",  // 71
        "Vlastní položka",  // 72
        "Název:",  // 73
        "Uložit souřadnice do souboru",  // 74
        "souradnice",  // 75
        "Chyba",  // 76
        "Nelze vytvořit soubor",  // 77
        "Nelze otevřít stávající soubor",  // 78
        "Nelze zapsat do souboru",  // 79
        "Počet souborů",  // 80
        "Individuální histogram",  // 81
        "Nastavený histogram",  // 82
        "Medián",  // 83
        "Minimum",  // 84
        "Maximum",  // 85
        "Spočítat medián",  // 86
        "Přehrávání snímků",  // 87
        "Prodleva",  // 88
        "Editor FITS hlavičky",  // 89
        "Ano",  // 90
        "Ne",  // 91
        "Zrušit",  // 92
        "Uložit změny?",  // 93
        "Uložit",  // 94
        "Není vybráno více souborů",  // 95
        "Přidat",  // 96
        "Upravit",  // 97
        "Obnovit jen aktuální sobor",  // 98
        "Obnovit všechny vybrané soubory",  // 99
        "Obnovit všechny soubory",  // 100
        "Přidat jen do tohoto soboru",  // 101
        "Přidat do všech vybraných souborů",  // 102
        "Uložit změny",  // 103
        "Přidat další",  // 104
        "Hromadná úprava",  // 105
        "Obnovit",  // 106
        "Zavřít",  // 107
        "Editace",  // 108
        "Editor",  // 109
        "Uložit do stávajících souborů",  // 110
        "Vytvořit kopie",  // 111
        "Nastavení",  // 112
        "Předpona",  // 113
        "Přípona",  // 114
        "Adresář pro uložení",  // 115
        "Nelze vytvořit cílový adresář:\\n\"%s\"",  // 116
        "Do adresáře nelze zapisovat!",  // 117
        "Otoč doprava",  // 118
        "Otoč doleva",  // 119
        "Převrať horizontálně",  // 120
        "Převrať vertikálně",  // 121
        "Otoč o 180°",  // 122
        "Aplikovat na všechny snímky",  // 123
        "Ignorovat otočení z EXIFu",  // 124
        "Záznamový program",  // 125
        "SER ID",  // 126
        "Šířka",  // 127
        "Výška",  // 128
        "Počet snímků",  // 129
        "Formát dat",  // 130
        "Barevná hloubka",  // 131
        "Pozorovatel",  // 132
        "Záznamové zařízení",  // 133
        "Dalekohled / objektiv",  // 134
        "Počáteční čas snímání",  // 135
        "Upravený",  // 136
        "Původní",  // 137
        "Metoda překreslení obrázku",  // 138
        "Znovu načíst adresář (F5)",  // 139
        "Barevná schémata",  // 140
        "Výchozí",  // 141
        "Vlastní",  // 142
        "Upravit vlastní schéma",  // 143
        "Náhled",  // 144
        "Pozadí",  // 145
        "Tlačítka",  // 146
        "Vstupní pole",  // 147
        "Písmo",  // 148
        "Hromadné mazání",  // 149
        "Tolerance",  // 150
        "Hodnoty",  // 151
        "Hodnota mediánu",  // 152
        "Přesunuto",  // 153
        "v rozsahu",  // 154
        "mimo rozsah",  // 155
        "Vypočítávám medián",  // 156
        "Připraveno",  // 157
        "Nedostatek paměti",  // 158
        "Podporované",  // 159
        "Otočit nebo převrátit obraz",  // 160
        "Směr řazení",  // 161
        "Karta %s se nevejde do 80 znaků.",  // 162
        "Klíčové slovo %s smí mít nejvýše 8 znaků A–Z, 0–9, - a _.",  // 163
        "Kartu %s nelze měnit, přidat ani smazat: popisuje uložení dat.",  // 164
        "Karta %s smí obsahovat jen znaky ASCII (bez diakritiky).",  // 165
        "Hlavičku souboru nelze přečíst",  // 166
        "Soubor nemá platnou hlavičku FITS",  // 167
        "Soubor se od načtení změnil; načtěte jej znovu.",  // 168
        "Soubor je jen pro čtení",  // 169
        "V cílovém adresáři nelze vytvořit soubor",  // 170
        "Zápis se nezdařil",  // 171
        "Na disku není místo",  // 172
        "Přístup odepřen",  // 173
        "Soubor neexistuje",  // 174
        "Soubor je příliš velký",  // 175
        "Uložení se nezdařilo: %s",  // 176
        "Uložené soubory před chybou: %d. Ostatní soubory zůstaly beze změny a neuložené změny zůstávají v editoru.",  // 177
        "Hlavičku těchto souborů nelze přečíst:",  // 178
        "Ukládání hlaviček",  // 179
        "Nastavení pro ukládání",  // 180
        "První snímek",  // 181
        "Předchozí snímek",  // 182
        "Přehrát / zastavit (mezerník)",  // 183
        "Další snímek",  // 184
        "Poslední snímek",  // 185
        "Obrátit směr přehrávání",  // 186
        "Snímková frekvence přehrávání",  // 187
        "snímků/s",  // 188
        "Zpět na začátek sekvence",  // 189
        "Opakovat od druhého konce",  // 190
        "Prodleva mezi dvěma soubory v sekundách (0: 0,1 s)",  // 191
        "Obraz a jeho hlavička jsou v rozšíření souboru (komprimovaný nebo vícedílný FITS); editor mění jen primární hlavičku",  // 192
        "Automatické roztažení",  // 193
        "percentily",  // 194
        "střední tóny",  // 195
        "Ze souboru",  // 196
        "Hodnoty v jednotkách souboru",  // 197
        "Roztahovat barevné kanály zvlášť",  // 198
        "Soubor je kratší, než udává jeho hlavička: ještě se zapisuje",  // 199
        "Soubor právě upravuje jiný program",  // 200
        "Soubor tohoto jména už existuje",  // 201
        "Zápis byl přerušen; soubor zůstal beze změny",  // 202
        "Tyto soubory už existují:",  // 203
        "Nahradit je, přeskočit je, nebo ukládání zrušit?",  // 204
        "Nahradit",  // 205
        "Přeskočit",  // 206
        "Více souborů by se uložilo pod jedním jménem; nic nebylo zapsáno:",  // 207
        "Kopie by přepsaly původní soubory; nic nebylo zapsáno. Zvolte jiný adresář, předponu nebo příponu:",  // 208
        "Aktualizované soubory: %d v %s",  // 209
        "Zapsané kopie: %d do %s",  // 210
        "přeskočeno: %d",  // 211
        "nelze upravit",  // 212
        "Informace",  // 213
        "Vrátit poslední přesun do smazaných (Ctrl+Z)",  // 214
        "Potvrzení přesunu",  // 215
        "Tyto snímky jsou mimo rozsah a přesunou se i s doprovodnými soubory do složky _smazano_. Odškrtněte ty, které mají zůstat.",  // 216
        "Přesunout (%d)",  // 217
        "Soubor",  // 218
        "Medián mimo rozsah",  // 219
        "Nic nebylo přesunuto",  // 220
        "Tyto soubory zůstávají ve složce _smazano_, protože jejich jméno (nebo jméno jejich snímku) mezitím dostal jiný soubor:",  // 221
        "Tyto soubory už ve složce _smazano_ nejsou:",  // 222
        "Tyto soubory se nepodařilo vrátit:",  // 223
        "Není co vrátit: přesunuté soubory už ve složce _smazano_ nejsou.",  // 224
        "… a dalších %d",  // 225
        "Střední tóny",  // 226
        "Dvojklik: bez křivky (0,5). Bod, který křivka ukáže šedě, zůstane při posunu mezí na své hodnotě.",  // 227
        "Logaritmické počty",  // 228
        "Přiblížit na rozsah mezí",  // 229
        "První řádek nahoře",  // 230
        "První řádek dole (konvence FITS)",  // 231
        "Obrazové HDU %1 z %2",  // 232
        "Předchozí obrazové HDU (Alt+PgUp)",  // 233
        "Další obrazové HDU (Alt+PgDn)",  // 234
        "Hvězdy",  // 235
        "Počet hvězd",  // 236
        "Excentricita",  // 237
        "Pozadí",  // 238
        "Šum",  // 239
        "Skóre",  // 240
        "Měřím hvězdy…",  // 241
        "Složka změřena: %1 z %2",  // 242
        "Hvězdy nelze změřit",  // 243
        "Příliš mnoho jasných pixelů",  // 244
        "zobrazeno %1 fps",  // 245
        "Snímky zobrazené za sekundu; snímky, které nelze zobrazit včas, se přeskočí",  // 246
        "Měřítko",  // 247
        "Zorné pole",  // 248
        "Sever",  // 249
        "Střed",  // 250
        "zrcadlově převrácené",  // 251
        "Souřadnicová síť",  // 252
        "Určit polohu na obloze",  // 253
        "Hledám polohu snímku na obloze…",  // 254
        "Program solve-field není nainstalován (balíček astrometry.net).",  // 255
        "Nejsou nainstalovány žádné indexové soubory (balíčky astrometry-data-tycho2-…).",  // 256
        "Řešení nenalezeno.",  // 257
        "Určení polohy selhalo: %1",  // 258
        "Určení polohy nedoběhlo v časovém limitu.",  // 259
        "Poloha nalezena: %1.\nZapsat karty WCS do hlavičky souboru?",  // 260
        "Karty WCS nelze zapsat: %1",  // 261
        "Polohu lze určit jen u souborů FITS.",  // 262
    },
    {
        "Nebulka",  // 0
        "File is corrupted or has an unsupported format!",  // 1
        "Library LibRAW not found",  // 2
        "Date of build",  // 3
        "Author",  // 4
        "Cannot read file",  // 5
        "File contains extended data",  // 6
        "Resolution",  // 7
        "Smooth interpolation: ",  // 8
        "Open folder",  // 9
        "Don't remember (n)",  // 10
        "Remember (p)",  // 11
        "Automatic (a)",  // 12
        "Stretch histogram",  // 13
        "Scale to window (s)",  // 14
        "Inverted view (i)",  // 15
        "JPG quality",  // 16
        "Show information from FIT (f)",  // 17
        "By name",  // 18
        "By time",  // 19
        "Feature",  // 20
        "Value",  // 21
        "Show...",  // 22
        "Corners and middle",  // 23
        "Loupe",  // 24
        "Hide",  // 25
        "Set limit",  // 26
        "Step size",  // 27
        "Automatically stretch histogram (a)",  // 28
        "Smooth interpolation",  // 29
        "Off",  // 30
        "Click on image",  // 31
        "Delayed",  // 32
        "automatic",  // 33
        "after click",  // 34
        "off",  // 35
        "Move selected files to the deleted folder (delete)",  // 36
        "Save image",  // 37
        "Current view",  // 38
        "Whole image",  // 39
        "Save corners",  // 40
        "Show coordinates in image",  // 41
        "Select directory",  // 42
        "Histogram limit",  // 43
        "File error",  // 44
        "No file opened",  // 45
        "float",  // 46
        "integer",  // 47
        "Failed to move file!",  // 48
        "Caution",  // 49
        "Data processing",  // 50
        "Data load",  // 51
        "Raw data",  // 52
        "Thumbnail",  // 53
        "Thumbnails",  // 54
        "System native",  // 55
        "Skip pixels",  // 56
        "Average pixels",  // 57
        "Redraw",  // 58
        "Single frame",  // 59
        "Customize order",  // 60
        "Custom sort order",  // 61
        "Custom",  // 62
        "Remove",  // 63
        "Up",  // 64
        "Down",  // 65
        "Save",  // 66
        "Close",  // 67
        "Preferred order",  // 68
        "Available items",  // 69
        "Changes were made, would you like to save them?",  // 70
        "Save",  // 71
        "Custom item",  // 72
        "Name:",  // 73
        "Save coordinates to file",  // 74
        "coordinates",  // 75
        "Error",  // 76
        "Cannot create file",  // 77
        "Cannot open the current file",  // 78
        "Cannot write to file",  // 79
        "Number of files",  // 80
        "Individual histogram",  // 81
        "Defined histogram",  // 82
        "Median",  // 83
        "Minimum",  // 84
        "Maximum",  // 85
        "Calculate median",  // 86
        "Image playback",  // 87
        "Delay",  // 88
        "FITS header editor",  // 89
        "Yes",  // 90
        "No",  // 91
        "Cancel",  // 92
        "Save changes?",  // 93
        "Save",  // 94
        "Only one file selected",  // 95
        "Add",  // 96
        "Edit",  // 97
        "Reload current file",  // 98
        "Reload all selected files",  // 99
        "Reload all files",  // 100
        "Add to current file",  // 101
        "Add to all selected files",  // 102
        "Save changes",  // 103
        "Add item",  // 104
        "Batch edit",  // 105
        "Reload",  // 106
        "Close",  // 107
        "Edit",  // 108
        "Editor",  // 109
        "Update current files",  // 110
        "Create copies",  // 111
        "Settings",  // 112
        "Prefix",  // 113
        "Suffix",  // 114
        "Directory for saved files",  // 115
        "Cannot create destination folder:\\n\"%s\"",  // 116
        "The folder is read-only!",  // 117
        "Rotate right",  // 118
        "Rotate left",  // 119
        "Flip horizontally",  // 120
        "Flip vertically",  // 121
        "Rotate 180°",  // 122
        "Apply to all images",  // 123
        "Ignore rotation from EXIF",  // 124
        "Capture program",  // 125
        "SER ID",  // 126
        "Width",  // 127
        "Height",  // 128
        "Frames count",  // 129
        "Data format",  // 130
        "Color depth",  // 131
        "Observer",  // 132
        "Instrument",  // 133
        "Telescope / lens",  // 134
        "Time",  // 135
        "Stretched",  // 136
        "Original",  // 137
        "Image redraw method",  // 138
        "Reload folder (F5)",  // 139
        "Color schemes",  // 140
        "Default",  // 141
        "Custom",  // 142
        "Edit custom scheme",  // 143
        "Preview",  // 144
        "Background",  // 145
        "Buttons",  // 146
        "Editable objects",  // 147
        "Font",  // 148
        "Batch move",  // 149
        "Tolerance",  // 150
        "Values",  // 151
        "Median value for ",  // 152
        "Moved",  // 153
        "in range",  // 154
        "out of range",  // 155
        "Calculating median",  // 156
        "Ready",  // 157
        "Not enough memory",  // 158
        "Supported",  // 159
        "Rotate or flip the image",  // 160
        "Sort direction",  // 161
        "Card %s does not fit into 80 characters.",  // 162
        "Keyword %s may have at most 8 characters A-Z, 0-9, - and _.",  // 163
        "Card %s cannot be changed, added or deleted: it describes how the data are stored.",  // 164
        "Card %s may contain ASCII characters only.",  // 165
        "Cannot read the file's header",  // 166
        "The file has no valid FITS header",  // 167
        "The file has changed since it was read; reload it.",  // 168
        "The file is read-only",  // 169
        "Cannot create a file in the destination folder",  // 170
        "Writing failed",  // 171
        "No space left on the disk",  // 172
        "Permission denied",  // 173
        "The file does not exist",  // 174
        "The file is too large",  // 175
        "Saving failed: %s",  // 176
        "Files saved before the failure: %d. The other files are unchanged and the unsaved changes stay in the editor.",  // 177
        "Cannot read the header of these files:",  // 178
        "Saving headers",  // 179
        "Save options",  // 180
        "First frame",  // 181
        "Previous frame",  // 182
        "Play / pause (Space)",  // 183
        "Next frame",  // 184
        "Last frame",  // 185
        "Reverse playback direction",  // 186
        "Playback frame rate",  // 187
        "frames/s",  // 188
        "Back to the start of the sequence",  // 189
        "Repeat from the other end",  // 190
        "Delay between two files in seconds (0: 0.1 s)",  // 191
        "The image and its header are in an extension of the file (compressed or multi-extension FITS); the editor changes primary headers only",  // 192
        "Automatic stretch",  // 193
        "percentiles",  // 194
        "midtones",  // 195
        "From the file",  // 196
        "Values in the file's units",  // 197
        "Stretch colour channels separately",  // 198
        "The file is shorter than its header announces: it is still being written",  // 199
        "Another program is updating the file",  // 200
        "A file of that name exists already",  // 201
        "Writing was interrupted; the file is unchanged",  // 202
        "These files exist already:",  // 203
        "Replace them, skip them, or cancel the save?",  // 204
        "Replace",  // 205
        "Skip",  // 206
        "Several files would be saved under one name; nothing was written:",  // 207
        "The copies would overwrite the original files; nothing was written. Choose another folder, a prefix or a suffix:",  // 208
        "Files updated: %d in %s",  // 209
        "Copies written: %d to %s",  // 210
        "skipped: %d",  // 211
        "cannot be edited",  // 212
        "Information",  // 213
        "Undo the last move to the deleted folder (Ctrl+Z)",  // 214
        "Confirm the move",  // 215
        "These frames are out of range and will be moved, with their companion files, into the folder _smazano_. Untick those that should stay.",  // 216
        "Move (%d)",  // 217
        "File",  // 218
        "Median out of range",  // 219
        "Nothing was moved",  // 220
        "These files stay in the folder _smazano_ because another file has taken their name (or their frame's name) meanwhile:",  // 221
        "These files are no longer in the folder _smazano_:",  // 222
        "These files could not be moved back:",  // 223
        "Nothing to undo: the moved files are no longer in the folder _smazano_.",  // 224
        "… and %d more",  // 225
        "Midtones",  // 226
        "Double click: no curve (0.5). The value the curve shows mid-grey stays where it is when a limit is moved.",  // 227
        "Logarithmic counts",  // 228
        "Zoom to the limits' range",  // 229
        "First row at the top",  // 230
        "First row at the bottom (FITS convention)",  // 231
        "Image HDU %1 of %2",  // 232
        "Previous image HDU (Alt+PgUp)",  // 233
        "Next image HDU (Alt+PgDn)",  // 234
        "Stars",  // 235
        "Star count",  // 236
        "Eccentricity",  // 237
        "Background",  // 238
        "Noise",  // 239
        "Score",  // 240
        "Measuring stars…",  // 241
        "Folder measured: %1 of %2",  // 242
        "The stars cannot be measured",  // 243
        "Too many bright pixels",  // 244
        "shown %1 fps",  // 245
        "Frames shown per second; frames that cannot be shown in time are skipped",  // 246
        "Scale",  // 247
        "Field of view",  // 248
        "North",  // 249
        "Centre",  // 250
        "mirrored",  // 251
        "Sky grid",  // 252
        "Solve",  // 253
        "Solving the frame's position on the sky…",  // 254
        "solve-field is not installed (package astrometry.net).",  // 255
        "No index files are installed (packages astrometry-data-tycho2-…).",  // 256
        "No solution found.",  // 257
        "Solving failed: %1",  // 258
        "Solving did not finish within the time limit.",  // 259
        "Solved: %1.\nWrite the WCS cards into the file's header?",  // 260
        "The WCS cards cannot be written: %1",  // 261
        "Only FITS files can be solved.",  // 262
    },
};
}  // namespace

// Looks up a text by language and index. Both values are range-checked against the table's
// dimensions, so any pair outside it yields an empty string instead of reading past kTexts.
const char* Text(TLanguage language, int index) {
    // language is compared as an integer, so a value cast into TLanguage outside kCzech..kEnglish,
    // such as 2, also gets the empty string. Index 263 gets it too, since kTextCount is 263 and
    // valid indices run 0..262.
    if (language < 0 || language >= kLanguageCount || index < 0 || index >= kTextCount) return "";
    // The pointer refers to a string literal with static storage: it stays valid for the whole run
    // and must not be freed or written through.
    return kTexts[language][index];
}

}  // namespace nebulka
