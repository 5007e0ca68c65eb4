// Writes small FITS files of every sample type into a folder: the starting
// corpus of the FITS fuzz target. Beside plain files: images in an extension
// of a multi-extension file, and tile-compressed files made by fpack (from
// the Debian package libcfitsio-bin) when it is installed, so that the
// loading of both is fuzzed from valid files on.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/FitsTestFile.h"

using namespace nebulka::test;

namespace {

/// Samples of a small picture: every byte different, with a gradient so that
/// the compressors have something to find.
std::string Samples(int bitpix, int width, int height, int planes) {
    const std::size_t bytes = std::size_t(width * height * (planes ? planes : 1) * (bitpix < 0 ? -bitpix : bitpix) / 8);
    std::string data(bytes, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 37 + 11 + i / 7);
    return data;
}

/// The header of an IMAGE extension.
std::string ImageExtension(int bitpix, int width, int height, int planes, const std::string& name) {
    std::vector<std::string> cards = {FitsCard("XTENSION", "'IMAGE   '"), FitsCard("BITPIX", std::to_string(bitpix)),
                                      FitsCard("NAXIS", planes ? "3" : "2"), FitsCard("NAXIS1", std::to_string(width)),
                                      FitsCard("NAXIS2", std::to_string(height))};
    if (planes) cards.push_back(FitsCard("NAXIS3", std::to_string(planes)));
    cards.push_back(FitsCard("PCOUNT", "0"));
    cards.push_back(FitsCard("GCOUNT", "1"));
    if (bitpix == 16) cards.push_back(FitsCard("BZERO", "32768"));
    cards.push_back(FitsCard("EXTNAME", "'" + name + "'"));
    return FitsHeader(cards);
}

std::string FindFpack() {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
        const std::string p = std::string(dir) + "fpack";
        if (std::filesystem::exists(p)) return p;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: fits_fuzz_seeds DIR\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    int n = 0;
    auto write = [&](const std::string& bytes) {
        std::ofstream f(dir + "/seed" + std::to_string(n++) + ".fits", std::ios::binary);
        f << bytes;
        return bool(f);
    };
    bool ok = true;
    const std::vector<std::pair<std::string, std::string>> scalings = {
        {"", ""}, {"1", "32768"}, {"1", "-128"}, {"1", "2147483648"}, {"2", "5"}, {"0.5", "1.5E+3 / comment"},
        {"1", "9223372036854775808"}};
    for (int bitpix : {8, 16, 32, 64, -32, -64}) {
        for (int planes : {0, 3}) {
            for (const auto& [bscale, bzero] : scalings) {
                auto cards = FitsImageCards(bitpix, 3, 2, planes);
                if (!bscale.empty()) cards.push_back(FitsCard("BSCALE", bscale));
                if (!bzero.empty()) cards.push_back(FitsCard("BZERO", bzero));
                ok = write(FitsHeader(cards) + FitsPadData(Samples(bitpix, 3, 2, planes))) && ok;
            }
        }
    }
    const std::string primary = FitsHeader({FitsCard("SIMPLE", "T"), FitsCard("BITPIX", "8"), FitsCard("NAXIS", "0"),
                                            FitsCard("EXTEND", "T"), FitsCard("NEXTEND", "2")});
    ok = write(primary) && ok;

    // The image in an extension: straight after the primary header, and
    // after a table (the first image HDU is the one shown).
    const std::string table = FitsHeader({FitsCard("XTENSION", "'BINTABLE'"), FitsCard("BITPIX", "8"),
                                          FitsCard("NAXIS", "2"), FitsCard("NAXIS1", "4"), FitsCard("NAXIS2", "2"),
                                          FitsCard("PCOUNT", "0"), FitsCard("GCOUNT", "1"), FitsCard("TFIELDS", "1"),
                                          FitsCard("TFORM1", "'1J'")}) +
                              FitsPadData(std::string(8, '\1'));
    for (int bitpix : {8, 16, 32, -32, -64}) {
        for (int planes : {0, 3}) {
            const std::string image =
                ImageExtension(bitpix, 4, 3, planes, "SCI") + FitsPadData(Samples(bitpix, 4, 3, planes));
            ok = write(primary + image) && ok;
            if (planes == 0) ok = write(primary + table + image) && ok;
        }
    }

    // Tile-compressed copies of small plain frames: Rice and both gzip
    // forms, floats quantised and lossless.
    const std::string fpack = FindFpack();
    if (fpack.empty()) {
        std::fputs("fits_fuzz_seeds: fpack not found (libcfitsio-bin), no tile-compressed seeds\n", stderr);
        return ok ? 0 : 1;
    }
    struct Packed {
        int bitpix, planes;
        const char* options;
    };
    const Packed packed[] = {{8, 0, "-r"},  {16, 0, "-r"}, {16, 0, "-g"},       {16, 0, "-g2"},
                             {32, 0, "-r"}, {16, 3, "-r"}, {-32, 0, "-g -q 0"}, {-32, 0, "-r -q 4"},
                             {-64, 0, "-g -q 0"}};
    for (const Packed& p : packed) {
        const std::string plain = dir + "/plain" + std::to_string(n) + ".fits";
        std::vector<std::string> cards = FitsImageCards(p.bitpix, 16, 12, p.planes);
        if (p.bitpix == 16) cards.push_back(FitsCard("BZERO", "32768"));
        std::string data = Samples(p.bitpix, 16, 12, p.planes);
        if (p.bitpix < 0) {
            // Finite floats: a ramp of small numbers, big-endian.
            std::vector<float> f32;
            std::vector<double> f64;
            for (int i = 0; i < 16 * 12; ++i) {
                f32.push_back(float(i % 50) * 1.5f);
                f64.push_back(double(i % 50) * 2.25);
            }
            data = p.bitpix == -32 ? BigEndianBytes(f32) : BigEndianBytes(f64);
        }
        {
            std::ofstream f(plain, std::ios::binary);
            f << FitsHeader(cards) + FitsPadData(data);
            ok = bool(f) && ok;
        }
        const std::string out = dir + "/seed" + std::to_string(n++) + ".fits.fz";
        const std::string cmd = fpack + " " + p.options + " -O '" + out + "' '" + plain + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "fits_fuzz_seeds: %s failed\n", cmd.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
