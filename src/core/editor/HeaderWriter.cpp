#include "editor/HeaderWriter.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "image/FitsReader.h"
#include "platform/SafeFile.h"

namespace nebulka {

namespace {

constexpr std::size_t kBlock = 2880;
constexpr std::size_t kCardWidth = 80;
constexpr std::size_t kCopyChunk = 1 << 20;

std::string TrimmedText(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

HeaderWriteResult Failure(WriteProblem p, int error = 0) {
    HeaderWriteResult r;
    r.Problem = p;
    r.Errno = error;
    return r;
}

/// Closes a file descriptor when it goes.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

/// True when the source's header still holds exactly the cards read before.
bool SameCards(const TFitsReader& reader, const THlavickaSouboru& cards) {
    std::size_t i = 0;
    for (const auto& z : cards.Zaznamy) {
        if (z.Added()) continue;
        if (i >= reader.Header.size() || reader.Header[i].Card != z.Obraz) return false;
        ++i;
    }
    return i == reader.Header.size();
}

}  // namespace

HeaderWriteResult BuildHeaderBlock(const THlavickaSouboru& cards, std::string& block) {
    std::string out;
    out.reserve((cards.Zaznamy.size() + 1) * kCardWidth + kBlock);
    for (const auto& z : cards.Zaznamy) {
        // Keywords put or renamed to a structural one are refused by FormatCard.
        if (z.Changed() && z.Structural()) {
            HeaderWriteResult r = Failure(WriteProblem::BadCard);
            r.Card = CardProblem::KeyStructural;
            r.Key = z.PuvodniKlic;
            return r;
        }
        if (z.Smazat) continue;
        if (!z.Changed()) {
            out += z.Obraz;
            continue;
        }
        std::string card;
        if (const CardProblem p = FormatCard(z.Klic, z.Hodnota, card); p != CardProblem::None) {
            HeaderWriteResult r = Failure(WriteProblem::BadCard);
            r.Card = p;
            r.Key = NormalisedKey(z.Klic);
            return r;
        }
        out += card;
    }
    std::string end = "END";
    end.resize(kCardWidth, ' ');
    out += end;
    out.resize((out.size() + kBlock - 1) / kBlock * kBlock, ' ');
    block = std::move(out);
    return {};
}

HeaderWriteResult WriteHeaderFile(const std::string& source, const std::string& destination,
                                  const THlavickaSouboru& cards) {
    std::string block;
    if (HeaderWriteResult r = BuildHeaderBlock(cards, block); !r.Ok()) return r;

    Fd in;
    in.fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) return Failure(WriteProblem::SourceUnreadable, errno);
    struct stat src {};
    if (::fstat(in.fd, &src) != 0) return Failure(WriteProblem::SourceUnreadable, errno);
    if (!S_ISREG(src.st_mode)) return Failure(WriteProblem::NotFits);

    TFitsReader reader(source);
    if (!reader.IsOpen()) return Failure(WriteProblem::SourceUnreadable, errno);
    reader.ReadHeader();
    if (reader.DataOffset == 0 || reader.Header.empty() || reader.Header.front().Key != "SIMPLE")
        return Failure(WriteProblem::NotFits);
    if (!SameCards(reader, cards)) return Failure(WriteProblem::SourceChanged);

    // The destination is the source itself when it names the same file:
    // then the real file (not a link to it) is replaced.
    bool inPlace = false;
    std::string target = destination;
    struct stat dst {};
    if (::stat(destination.c_str(), &dst) == 0 && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
        inPlace = true;
        char real[PATH_MAX];
        if (::realpath(source.c_str(), real)) target = real;
        if (::access(target.c_str(), W_OK) != 0) {
            HeaderWriteResult r = Failure(WriteProblem::ReadOnlyFile, errno);
            r.InPlace = true;
            return r;
        }
    }

    SafeFileWriter out(target);
    // A new copy gets the source's permission bits; a replaced file keeps its own.
    if (::stat(target.c_str(), &dst) != 0) out.SetPermissions(src.st_mode & 07777);
    if (!out.Open()) return Failure(WriteProblem::CannotCreate, out.Errno());
    HeaderWriteResult done;
    done.InPlace = inPlace;
    if (!out.Write(block.data(), block.size())) return Failure(WriteProblem::WriteFailed, out.Errno());

    std::vector<char> chunk(kCopyChunk);
    for (off_t at = static_cast<off_t>(reader.DataOffset);;) {
        const ssize_t n = ::pread(in.fd, chunk.data(), chunk.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Failure(WriteProblem::SourceUnreadable, errno);
        if (n == 0) break;
        if (!out.Write(chunk.data(), static_cast<std::size_t>(n))) return Failure(WriteProblem::WriteFailed, out.Errno());
        at += n;
    }
    if (!out.Commit()) return Failure(WriteProblem::WriteFailed, out.Errno());
    return done;
}

std::string DestinationPath(const std::string& sourceFolder, const std::string& name, const SaveTarget& target) {
    auto joined = [](const std::string& folder, const std::string& file) {
        if (folder.empty()) return file;
        return folder.back() == '/' ? folder + file : folder + "/" + file;
    };
    if (!target.Copies) return joined(sourceFolder, name);
    const auto dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    const std::string prefix = TrimmedText(target.Prefix);
    const std::string suffix = TrimmedText(target.Suffix);
    return joined(target.Folder, (prefix.empty() ? "" : prefix + "_") + stem + (suffix.empty() ? "" : "_" + suffix) + ext);
}

bool EnsureFolder(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}

}  // namespace nebulka
