// Writes small SER videos of every colour layout and depth into a folder: the
// starting corpus of the SER fuzz target.
#include <cstdio>
#include <fstream>
#include <string>

#include "support/SerTestFile.h"

using namespace nebulka::test;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: ser_fuzz_seeds DIR\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    int n = 0;
    bool ok = true;
    for (int colour : {0, 8, 11, 100, 101}) {
        for (int depth : {8, 12, 16}) {
            for (int written : {0, 1, 3}) {
                SerTestFile f;
                f.ColourId = colour;
                f.BitDepth = depth;
                f.Width = 5;
                f.Height = 3;
                f.HeaderFrames = 2;
                f.FramesWritten = written;
                std::ofstream out(dir + "/seed" + std::to_string(n++) + ".ser", std::ios::binary);
                out << SerTestBytes(f);
                ok = bool(out) && ok;
            }
        }
    }
    return ok ? 0 : 1;
}
