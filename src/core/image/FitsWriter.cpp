/*
 * Writes a plain one-HDU FITS file. Cards are formatted into 80-byte records and the header is
 * padded with blanks to a whole 2880-byte block. The caller's native-order samples are then copied
 * through a 1 MiB chunk, byte-swapped there and written. The data are padded with zeros to a
 * 2880-byte boundary. Commit runs only when every write before it succeeded.
 */
#include "core/image/FitsWriter.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "core/image/FitsConvert.h"
#include "core/platform/SafeFile.h"

namespace nebulka {

// The key is cut to 8 characters and blank-padded to them. COMMENT, HISTORY, END and keyless cards
// take their value text from column 9 with no "= ". The final resize pads a short card, or cuts a
// long one (a long comment), to exactly 80 bytes.
std::string FormatFitsCard(const FitsCard& card) {
    std::string s = card.Key.substr(0, 8);
    s.resize(8, ' ');
    if (card.Key == "END" || card.Key == "COMMENT" || card.Key == "HISTORY" || card.Key.empty()) {
        s += card.Value;
    } else {
        s += "= ";
        std::string v = card.Value;
        // An unquoted value shorter than 20 gets blanks in front so that it ends in column 30. For
        // example, "T" becomes 19 blanks and "T". Quoted, empty or long values are left as they
        // are.
        if (!v.empty() && v[0] != '\'' && v.size() < 20) v = std::string(20 - v.size(), ' ') + v;
        s += v;
        if (!card.Comment.empty()) s += " / " + card.Comment;
    }
    s.resize(80, ' ');
    return s;
}


bool WriteFits(const std::string& path, int bitpix, std::uint32_t width, std::uint32_t height, int planes,
               const void* samples, const std::vector<FitsCard>& extraCards) {
    // BITPIX 8, 16, -32 and -64 give 1, 2, 4 and 8 bytes. Values that give another byte count are
    // refused before anything is opened.
    const int bytes = (bitpix < 0 ? -bitpix : bitpix) / 8;
    if (bytes != 1 && bytes != 2 && bytes != 4 && bytes != 8) return false;
    std::string header;
    header += FormatFitsCard({"SIMPLE", "T", "conforms to FITS standard"});
    header += FormatFitsCard({"BITPIX", std::to_string(bitpix), ""});
    header += FormatFitsCard({"NAXIS", planes > 1 ? "3" : "2", ""});
    header += FormatFitsCard({"NAXIS1", std::to_string(width), ""});
    header += FormatFitsCard({"NAXIS2", std::to_string(height), ""});
    if (planes > 1) header += FormatFitsCard({"NAXIS3", std::to_string(planes), ""});
    for (const auto& c : extraCards) header += FormatFitsCard(c);
    header += FormatFitsCard({"END", "", ""});
    // Rounds the header up to whole 2880-byte blocks. For example, seven cards (560 bytes) become
    // 2880.
    header.resize((header.size() + 2879) / 2880 * 2880, ' ');

    // A planes value of 1 or less counts as one plane, matching the NAXIS choice above.
    const std::size_t count = std::size_t(width) * height * std::size_t(planes > 1 ? planes : 1);
    const std::size_t dataBytes = count * std::size_t(bytes);

    SafeFileWriter out(path);
    if (!out.Open()) return false;
    bool ok = out.Write(header.data(), header.size());
    // Convert in chunks so that the caller's buffer stays untouched.
    std::vector<std::uint8_t> chunk(1 << 20);
    const auto* src = static_cast<const std::uint8_t*>(samples);
    for (std::size_t done = 0; ok && done < dataBytes;) {
        // The chunk size is a multiple of 8 and dataBytes is a multiple of the sample size, so
        // each chunk holds only whole samples.
        const std::size_t n = std::min(chunk.size(), dataBytes - done);
        std::memcpy(chunk.data(), src + done, n);
        if (bytes > 1) fits::SwapToNative(chunk.data(), n / std::size_t(bytes), std::size_t(bytes));  // the swap is its own inverse
        ok = out.Write(chunk.data(), n);
        done += n;
    }
    // For example, 5760 data bytes need no padding, while 100 bytes get 2780 zeros.
    const std::size_t pad = (2880 - dataBytes % 2880) % 2880;
    if (ok && pad) {
        std::vector<std::uint8_t> zeros(pad, 0);
        ok = out.Write(zeros.data(), pad);
    }
    // On any failed write, Commit is never reached and false is returned.
    return ok && out.Commit();
}

}  // namespace nebulka
