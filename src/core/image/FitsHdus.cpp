/*
 * Reads the headers of a FITS file block by block with pread and never reads a data unit. Walk
 * drives the file: for each HDU it reads 2880-byte blocks up to the END card, passes every card to
 * Interpret to fill an HduHeader, hands the result to a visitor, then uses DataBytes to jump past
 * the data to the next block boundary. ScanImageHdus's visitor lists the image HDUs.
 * ReadHduCards's visitor only stops at the wanted index, while Walk collects that HDU's cards.
 */
#include "core/image/FitsHdus.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace nebulka {

namespace {

// The FITS block size: every header and data unit starts on a multiple of it, and each block holds
// 36 cards of 80 bytes.
constexpr std::int64_t kBlock = 2880;
constexpr int kCard = 80;
constexpr int kMaxAxes = 999;

/// An open file, closed on every way out; only regular files are read.
struct ReadOnlyFile {
    int fd = -1;
    std::int64_t size = 0;
    explicit ReadOnlyFile(const std::string& path) {
        // O_NONBLOCK keeps open from waiting on a FIFO before the regular-file check below rejects
        // it.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd);
            fd = -1;
        }
        // On any failure fd stays -1 and size 0, and Walk treats that as a file with no HDU.
        if (fd >= 0) size = static_cast<std::int64_t>(st.st_size);
    }
    ~ReadOnlyFile() {
        if (fd >= 0) ::close(fd);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool ReadBlock(std::int64_t at, char* block) const {
        std::size_t done = 0;
        // pread may return fewer bytes than asked for, so it is repeated until the block is whole;
        // 0 (end of file) or any error other than EINTR fails the block.
        while (done < std::size_t(kBlock)) {
            const ssize_t n = ::pread(fd, block + done, std::size_t(kBlock) - done, at + std::int64_t(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += std::size_t(n);
        }
        return true;
    }
};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || static_cast<unsigned char>(s.back()) < 32)) s.remove_suffix(1);
    return s;
}

/// The value field of a card ("KEY     = value / comment"), empty without "= ".
std::string_view ValueOf(std::string_view card) {
    // Only the '=' at index 8 is checked; the value field starts at index 10.
    if (card.size() < 10 || card[8] != '=') return {};
    return card.substr(10);
}

/// A FITS integer value; false for anything else.
bool IntegerValue(std::string_view card, std::int64_t& out) {
    std::string_view v = Trim(ValueOf(card));
    const auto slash = v.find('/');
    // A comment after '/' is dropped, so "16 / bits" gives 16.
    if (slash != std::string_view::npos) v = Trim(v.substr(0, slash));
    // from_chars rejects a leading '+', so it is removed first; "16.0" still fails because the
    // parse must reach the end of the value.
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty()) return false;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

/// A FITS string value without its quotes and trailing blanks.
std::string StringValue(std::string_view card) {
    std::string_view v = Trim(ValueOf(card));
    // An unquoted value is returned trimmed, as it stands.
    if (v.empty() || v.front() != '\'') return std::string(v);
    std::string out;
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (v[i] == '\'') {
            // A doubled apostrophe stands for one, so "'O''Neil'" gives O'Neil; a string without a
            // closing quote takes the rest of the field.
            if (i + 1 < v.size() && v[i + 1] == '\'') {
                out += '\'';
                ++i;
                continue;
            }
            break;
        }
        out += v[i];
    }
    return std::string(Trim(out));
}

bool LogicalTrue(std::string_view card) {
    const std::string_view v = Trim(ValueOf(card));
    // Only the first character is checked: "T" gives true, and anything else, including an empty
    // value, gives false.
    return !v.empty() && v.front() == 'T';
}

/// Axis number of "NAXISn" / "ZNAXISn" after `prefix`, 0 for another key.
int AxisOf(std::string_view key, std::string_view prefix) {
    // "NAXIS" itself, "NAXIS0", "NAXISA" and "NAXIS1000" all give 0, so they are not treated as
    // axis cards.
    if (key.size() <= prefix.size() || key.substr(0, prefix.size()) != prefix) return 0;
    int n = 0;
    const auto r = std::from_chars(key.data() + prefix.size(), key.data() + key.size(), n);
    if (r.ec != std::errc() || r.ptr != key.data() + key.size() || n < 1 || n > kMaxAxes) return 0;
    return n;
}

/// What one header says.
struct HduHeader {
    bool first = false;       ///< SIMPLE (HDU 0) or XTENSION (the others) as first card
    std::string xtension;
    std::int64_t bitpix = 0, naxis = -1, pcount = 0, gcount = 1;
    // Index 0 is unused, so the axis number indexes the array directly.
    std::int64_t axes[4] = {0, 0, 0, 0};  ///< NAXIS1..3 (index 1..3)
    std::vector<std::int64_t> allAxes;     ///< NAXIS1..NAXISn for the data size
    bool groups = false;
    bool zimage = false;
    std::int64_t zbitpix = 0, znaxis = -1, zaxes[4] = {0, 0, 0, 0};
    std::string extname;
    bool bad = false;         ///< a structural card the data size depends on is unusable
};

void Interpret(std::string_view card, HduHeader& h) {
    const std::string_view key = Trim(card.substr(0, 8));
    std::int64_t v = 0;
    if (key == "BITPIX") {
        if (!IntegerValue(card, h.bitpix)) h.bad = true;
    } else if (key == "NAXIS") {
        // allAxes is sized from NAXIS, so a later NAXIS card resets any axes already read, and
        // NAXISn with n above NAXIS is left out of the data size.
        if (!IntegerValue(card, h.naxis) || h.naxis < 0 || h.naxis > kMaxAxes) h.bad = true;
        else h.allAxes.assign(std::size_t(h.naxis), 0);
    } else if (const int a = AxisOf(key, "NAXIS")) {
        if (!IntegerValue(card, v) || v < 0) {
            h.bad = true;
            return;
        }
        if (a <= 3) h.axes[a] = v;
        if (std::size_t(a) <= h.allAxes.size()) h.allAxes[std::size_t(a - 1)] = v;
    } else if (key == "PCOUNT") {
        if (!IntegerValue(card, h.pcount) || h.pcount < 0) h.bad = true;
    } else if (key == "GCOUNT") {
        if (!IntegerValue(card, h.gcount) || h.gcount < 0) h.bad = true;
    } else if (key == "GROUPS") {
        h.groups = LogicalTrue(card);
    } else if (key == "XTENSION") {
        h.xtension = StringValue(card);
    } else if (key == "EXTNAME") {
        h.extname = StringValue(card).substr(0, 68);
    } else if (key == "ZIMAGE") {
        h.zimage = LogicalTrue(card);
    } else if (key == "ZBITPIX") {
        // The Z keywords never set bad, because the table's data size does not depend on them; a
        // value that does not parse leaves its default, and a ZNAXIS of -1 fails ImageAxes.
        IntegerValue(card, h.zbitpix);
    } else if (key == "ZNAXIS") {
        IntegerValue(card, h.znaxis);
    } else if (const int z = AxisOf(key, "ZNAXIS")) {
        if (z <= 3 && IntegerValue(card, v)) h.zaxes[z] = v;
    }
}

bool KnownBitpix(std::int64_t b) {
    return b == 8 || b == 16 || b == 32 || b == 64 || b == -32 || b == -64;
}

/// Bytes of the data unit, -1 when the header does not say or the size
/// passes any file.
std::int64_t DataBytes(const HduHeader& h, bool primary) {
    if (!KnownBitpix(h.bitpix) || h.naxis < 0 || h.bad) return -1;
    if (h.naxis == 0) return 0;
    __int128 product = 1;
    // Random groups: in the primary HDU, GROUPS = T with NAXIS1 = 0 skips that axis. For example,
    // BITPIX 16, NAXIS2 3, NAXIS3 4, PCOUNT 2 and GCOUNT 10 give 2 x 10 x (2 + 12) = 280 bytes. In
    // any other HDU a zero axis makes the product 0.
    const bool randomGroups = primary && h.groups && !h.allAxes.empty() && h.allAxes[0] == 0;
    for (std::size_t i = randomGroups ? 1 : 0; i < h.allAxes.size(); ++i) {
        product *= h.allAxes[i];
        // The 128-bit product is checked after each axis, so it cannot overflow, and 2^62 is
        // beyond any real file.
        if (product > (__int128(1) << 62)) return -1;
    }
    // For example, BITPIX -32 with 100 x 50 axes, PCOUNT 0 and GCOUNT 1 gives 4 x 1 x 5000 = 20000
    // bytes; GCOUNT 0 gives 0.
    const __int128 bytes = __int128(h.bitpix < 0 ? -h.bitpix : h.bitpix) / 8 * h.gcount * (h.pcount + product);
    if (bytes > (__int128(1) << 62)) return -1;
    return static_cast<std::int64_t>(bytes);
}

bool ImageAxes(std::int64_t naxis, const std::int64_t* axes) {
    // The axes are read at positions 1..3, as HduHeader stores them.
    return (naxis == 2 || naxis == 3) && axes[1] > 0 && axes[2] > 0 && (naxis == 2 || axes[3] > 0);
}

/// Walks the HDUs; `visit(index, header, headerStart, cards)` is called for
/// every header read whole and returns false to stop. `keepCards` names the
/// HDU whose cards are collected (-1: none).
template <class Visit>
bool Walk(const ReadOnlyFile& file, const THduScanLimits& limits, int keepCards, std::vector<std::string>* cards,
          Visit visit) {
    // A file shorter than one block yields no HDU but is not reported as stopped.
    if (file.fd < 0 || file.size < kBlock) return true;
    std::int64_t pos = 0;
    char block[kBlock];
    for (int index = 0; pos < file.size; ++index) {
        if (index >= limits.MaxHdus) return false;
        HduHeader h;
        bool end = false;
        std::int64_t at = pos;
        for (int b = 0; b < limits.MaxHeaderBlocks && !end; ++b, at += kBlock) {
            if (at + kBlock > file.size || !file.ReadBlock(at, block)) return false;
            for (int c = 0; c < kBlock / kCard && !end; ++c) {
                const std::string_view card(block + c * kCard, kCard);
                if (b == 0 && c == 0) {
                    const std::string_view key = Trim(card.substr(0, 8));
                    // HDU 0 must begin with SIMPLE and every later HDU with XTENSION.
                    h.first = index == 0 ? key == "SIMPLE" : key == "XTENSION";
                    // Whatever follows the last HDU that is not a header ends the file.
                    if (!h.first) return index > 0;
                }
                // END is checked before Interpret, so it is never collected; the padding cards
                // after it in the block are skipped.
                if (Trim(card.substr(0, 8)) == "END") {
                    end = true;
                    break;
                }
                Interpret(card, h);
                if (index == keepCards && cards) cards->emplace_back(card);
            }
        }
        // A header with no END within MaxHeaderBlocks ends the walk as stopped.
        if (!end) return false;
        // The visitor sees the header before the data size is checked; when the visitor asks to
        // stop, the walk counts as complete.
        if (!visit(index, h, at)) return true;
        const std::int64_t bytes = DataBytes(h, index == 0);
        if (bytes < 0) return false;
        // at already points past the last header block.
        const std::int64_t dataEnd = at + bytes;  // at: the data start, a block boundary
        if (dataEnd > file.size) return false;
        // The next header starts at the following block boundary: 20000 data bytes from 5760 end
        // at 25760, so the next header is at 28800.
        pos = (dataEnd + kBlock - 1) / kBlock * kBlock;
    }
    return true;
}

}  // namespace

THduScan ScanImageHdus(const std::string& path, const THduScanLimits& limits) {
    THduScan scan;
    const ReadOnlyFile file(path);
    bool full = false;
    const bool whole = Walk(file, limits, -1, nullptr, [&](int index, const HduHeader& h, std::int64_t dataStart) {
        ++scan.HdusSeen;
        TImageHdu image;
        image.Index = index;
        bool isImage = false;
        // Either the primary HDU or an IMAGE extension with two or three positive axes, or a
        // binary table with ZIMAGE = T, which is described by its Z keywords.
        if ((index == 0 || h.xtension == "IMAGE") && ImageAxes(h.naxis, h.axes)) {
            isImage = true;
            image.Width = h.axes[1];
            image.Height = h.axes[2];
            image.Planes = h.naxis == 3 ? h.axes[3] : 1;
            image.Bitpix = static_cast<int>(h.bitpix);
        } else if (h.xtension == "BINTABLE" && h.zimage && ImageAxes(h.znaxis, h.zaxes)) {
            isImage = true;
            image.Compressed = true;
            image.Width = h.zaxes[1];
            image.Height = h.zaxes[2];
            image.Planes = h.znaxis == 3 ? h.zaxes[3] : 1;
            image.Bitpix = static_cast<int>(h.zbitpix);
        }
        if (isImage) {
            const std::int64_t bytes = DataBytes(h, index == 0);
            // The size is compared with the bytes left instead of being added to dataStart. Walk
            // then stops at such an HDU, but the image is still listed.
            image.DataInFile = bytes >= 0 && bytes <= file.size - dataStart;
            image.ExtName = h.extname;
            scan.Images.push_back(std::move(image));
            // Reaching MaxImages stops the walk; full marks the scan as stopped, because Walk
            // reports a stop made by the visitor as complete.
            if (int(scan.Images.size()) >= limits.MaxImages) {
                full = true;
                return false;
            }
        }
        return true;
    });
    scan.Stopped = !whole || full;
    return scan;
}

int ImageHduPosition(const std::vector<TImageHdu>& images, int index) {
    for (std::size_t i = 0; i < images.size(); ++i)
        if (images[i].Index == index) return static_cast<int>(i);
    return -1;
}

bool ReadHduCards(const std::string& path, int index, std::vector<std::string>& cards, const THduScanLimits& limits) {
    cards.clear();
    if (index < 0) return false;
    const ReadOnlyFile file(path);
    bool found = false;
    // Walk collects the cards of `index` while reading its header, and the visitor stops once that
    // header is complete; if Walk stops first (limit, missing END, bad data size), found stays
    // false.
    Walk(file, limits, index, &cards, [&](int i, const HduHeader&, std::int64_t) {
        if (i != index) return true;
        found = true;
        return false;
    });
    // Cards from a header that was only partly read are discarded.
    if (!found) cards.clear();
    return found;
}

}  // namespace nebulka
