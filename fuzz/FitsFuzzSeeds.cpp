// Writes small FITS files of every sample type into a folder: the starting
// corpus of the FITS fuzz target.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/FitsTestFile.h"

using namespace nebulka::test;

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
                const std::size_t bytes = std::size_t(3 * 2 * (planes ? planes : 1) * (bitpix < 0 ? -bitpix : bitpix) / 8);
                std::string data(bytes, '\0');
                for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 37 + 11);
                ok = write(FitsHeader(cards) + FitsPadData(data)) && ok;
            }
        }
    }
    std::vector<std::string> ext = {FitsCard("SIMPLE", "T"), FitsCard("BITPIX", "8"), FitsCard("NAXIS", "0"),
                                    FitsCard("EXTEND", "T"), FitsCard("NEXTEND", "2")};
    ok = write(FitsHeader(ext)) && ok;
    return ok ? 0 : 1;
}
