// nebulka-cli icon DIR: the program's icon in the layout of an icon theme,
// DIR/hicolor/scalable/apps/nebulka.svg and DIR/hicolor/NxN/apps/nebulka.png.
#include <filesystem>
#include <fstream>

#include "cli/Commands.h"
#include "core/view/Logo.h"
#include "core/view/PictureWriter.h"

namespace nebulka::cli {

namespace {
void IconUsage(std::FILE* out) {
    std::fputs(
        "usage: nebulka-cli icon DIR\n"
        "  writes the program's icon as DIR/hicolor/scalable/apps/nebulka.svg and\n"
        "  DIR/hicolor/NxN/apps/nebulka.png for N = 16, 22, 24, 32, 48, 64, 128, 256, 512\n",
        out);
}
}  // namespace

// Takes exactly one non-option argument, the theme root; a second one or any option is a usage
// error with code 2.
int RunIcon(const Args& args) {
    std::string dir;
    for (const auto& a : args) {
        if (IsHelpFlag(a)) {
            IconUsage(stdout);
            return 0;
        }
        if (IsOptionLike(a) || !dir.empty()) {
            std::fprintf(stderr, "icon: unexpected argument '%s'\n", TerminalText(a).c_str());
            IconUsage(stderr);
            return 2;
        }
        dir = a;
    }
    if (dir.empty()) {
        IconUsage(stderr);
        return 2;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path theme = fs::path(dir) / "hicolor";
    // A failed create_directories is noticed below together with the stream state, after the write
    // has been tried.
    fs::create_directories(theme / "scalable" / "apps", ec);
    std::ofstream svg(theme / "scalable" / "apps" / "nebulka.svg", std::ios::binary | std::ios::trunc);
    svg << LogoSvg();
    svg.close();
    if (ec || !svg) {
        std::fprintf(stderr, "icon: cannot write into %s\n", TerminalText(dir).c_str());
        return 1;
    }
    // A missing or unwritable folder stops the command at the first size that fails; the sizes
    // written before it stay.
    for (const std::uint32_t n : {16u, 22u, 24u, 32u, 48u, 64u, 128u, 256u, 512u}) {
        const std::string size = std::to_string(n) + "x" + std::to_string(n);
        const fs::path folder = theme / size / "apps";
        // With the error_code overload ec is cleared on success, so each size checks only its own
        // folder.
        fs::create_directories(folder, ec);
        const std::vector<std::uint8_t> pixels = DrawLogo(n);
        PictureView view;
        view.Pixels = pixels.data();
        view.Width = view.Height = n;
        // Rows are n pixels of 4 bytes with no padding, e.g. 128 pixels give 512 bytes a row.
        view.StrideBytes = std::size_t(n) * 4;
        view.Alpha = true;
        if (ec || !WritePngFile((folder / "nebulka.png").string(), view)) {
            std::fprintf(stderr, "icon: cannot write %s\n", TerminalText((folder / "nebulka.png").string()).c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace nebulka::cli
