#include "core/editor/HeaderWriter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/image/FitsReader.h"
#include "core/platform/SafeFile.h"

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

std::int64_t AnnouncedDataBytes(const std::vector<TFitHeaderLine>& header) {
    auto number = [&](const std::string& key, std::int64_t absent) -> std::int64_t {
        for (const auto& line : header) {
            if (line.Key != key) continue;
            const char* p = line.Value.c_str();
            char* end = nullptr;
            errno = 0;
            const long long v = std::strtoll(p, &end, 10);
            if (end == p || errno != 0) return -1;
            return v;
        }
        return absent;
    };
    const std::int64_t bitpix = number("BITPIX", -1);
    const std::int64_t naxis = number("NAXIS", -1);
    if (bitpix == -1 || naxis < 0 || naxis > 999) return -1;
    const std::int64_t sampleBytes = (bitpix < 0 ? -bitpix : bitpix) / 8;
    if (sampleBytes <= 0) return -1;
    if (naxis == 0) return 0;
    constexpr std::int64_t kLimit = std::int64_t(1) << 62;
    std::int64_t samples = 1;
    for (std::int64_t i = 1; i <= naxis; ++i) {
        const std::int64_t n = number("NAXIS" + std::to_string(i), -1);
        if (n < 0) return -1;
        if (n != 0 && samples > kLimit / n) return -1;
        samples *= n;
    }
    const std::int64_t pcount = number("PCOUNT", 0);
    const std::int64_t gcount = number("GCOUNT", 1);
    if (pcount < 0 || gcount < 0 || samples > kLimit - pcount) return -1;
    samples += pcount;
    if (gcount != 0 && samples > kLimit / gcount / sampleBytes) return -1;
    return samples * gcount * sampleBytes;
}

namespace {

/// What is remembered of the source when it is read, to see at the end
/// whether another program changed it meanwhile.
struct SourceState {
    struct stat st {};
    std::string head;  ///< the header's bytes, up to the data
};

bool ReadExactly(int fd, std::string& out, std::size_t bytes, off_t at) {
    out.assign(bytes, '\0');
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::pread(fd, out.data() + done, bytes - done, at + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

/// True when `fd` is still the file `path` names, of the size, time of
/// change and header bytes it had when it was read.
bool Unchanged(int fd, const std::string& path, const SourceState& was) {
    struct stat now {}, named {};
    if (::fstat(fd, &now) != 0 || ::stat(path.c_str(), &named) != 0) return false;
    if (named.st_dev != was.st.st_dev || named.st_ino != was.st.st_ino) return false;
    if (now.st_size != was.st.st_size || now.st_mtim.tv_sec != was.st.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != was.st.st_mtim.tv_nsec)
        return false;
    std::string head;
    return ReadExactly(fd, head, was.head.size(), 0) && head == was.head;
}

}  // namespace

HeaderWriteResult WriteHeaderFile(const std::string& source, const std::string& destination,
                                  const THlavickaSouboru& cards, const HeaderWriteOptions& options) {
    std::string block;
    if (HeaderWriteResult r = BuildHeaderBlock(cards, block); !r.Ok()) return r;
    // SIGTERM, SIGHUP and SIGINT stop the write between two steps.
    TerminationGuard guard;

    // Only regular files, opened without blocking (a FIFO would wait for a writer).
    Fd in;
    in.fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in.fd < 0) return Failure(WriteProblem::SourceUnreadable, errno);
    SourceState was;
    if (::fstat(in.fd, &was.st) != 0) return Failure(WriteProblem::SourceUnreadable, errno);
    if (!S_ISREG(was.st.st_mode)) return Failure(WriteProblem::NotFits);

    // The destination is the source itself when it names the same file:
    // then the real file (not a link to it) is replaced.
    bool inPlace = false;
    std::string target = destination;
    struct stat dst {};
    const bool destinationExists = ::stat(destination.c_str(), &dst) == 0;
    if (destinationExists && dst.st_dev == was.st.st_dev && dst.st_ino == was.st.st_ino) {
        inPlace = true;
        char real[PATH_MAX];
        if (::realpath(source.c_str(), real)) target = real;
        if (::access(target.c_str(), W_OK) != 0) {
            HeaderWriteResult r = Failure(WriteProblem::ReadOnlyFile, errno);
            r.InPlace = true;
            return r;
        }
    }
    // Two updates of one file never run at once; a copy waits for no one but
    // is not made while the file is being updated.
    if (::flock(in.fd, (inPlace ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
        return Failure(errno == EWOULDBLOCK ? WriteProblem::Busy : WriteProblem::SourceUnreadable, errno);

    TFitsReader reader(in.fd);
    if (!reader.IsOpen()) return Failure(WriteProblem::SourceUnreadable, errno);
    reader.ReadHeader();
    if (reader.DataOffset == 0 || reader.Header.empty() || reader.Header.front().Key != "SIMPLE")
        return Failure(WriteProblem::NotFits);
    if (!SameCards(reader, cards)) return Failure(WriteProblem::SourceChanged);
    if (!ReadExactly(in.fd, was.head, std::size_t(reader.DataOffset), 0))
        return Failure(WriteProblem::SourceUnreadable, errno ? errno : EIO);
    // The bytes kept for the last look are those the cards were read from.
    for (std::size_t i = 0; i < reader.Header.size(); ++i)
        if (was.head.compare(i * kCardWidth, kCardWidth, reader.Header[i].Card) != 0)
            return Failure(WriteProblem::SourceChanged);
    const std::int64_t announced = AnnouncedDataBytes(reader.Header);
    const std::int64_t size = std::int64_t(was.st.st_size);
    if (announced > 0 && announced > size - reader.DataOffset) return Failure(WriteProblem::StillBeingWritten);
    if (destinationExists && !inPlace && !options.ReplaceExisting) return Failure(WriteProblem::DestinationExists, EEXIST);

    SafeFileWriter out(target);
    if (inPlace) {
        // The updated file stays what it was: its owner, group and mode.
        out.SetOwner(was.st.st_uid, was.st.st_gid);
        out.SetPermissions(was.st.st_mode & 07777);
    } else if (destinationExists) {
        // A replaced copy keeps the replaced file's owner, group and mode.
        out.SetOwner(dst.st_uid, dst.st_gid);
        out.SetPermissions(dst.st_mode & 07777);
    } else {
        // A new copy gets the source's permission bits.
        out.SetPermissions(was.st.st_mode & 07777);
    }
    if (!out.Open()) return Failure(WriteProblem::CannotCreate, out.Errno());
    HeaderWriteResult done;
    done.InPlace = inPlace;
    if (!out.Write(block.data(), block.size())) return Failure(WriteProblem::WriteFailed, out.Errno());

    // Exactly the bytes the file had when it was read; a file that grows
    // meanwhile is refused below.
    std::vector<char> chunk(kCopyChunk);
    const std::int64_t total = size - reader.DataOffset;
    for (std::int64_t at = reader.DataOffset; at < size;) {
        if (TerminationGuard::Requested()) return Failure(WriteProblem::Interrupted);
        const std::size_t want = std::size_t(std::min<std::int64_t>(std::int64_t(chunk.size()), size - at));
        const ssize_t n = ::pread(in.fd, chunk.data(), want, off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Failure(WriteProblem::SourceUnreadable, errno);
        if (n == 0) return Failure(WriteProblem::SourceChanged);  // cut short meanwhile
        if (!out.Write(chunk.data(), static_cast<std::size_t>(n))) return Failure(WriteProblem::WriteFailed, out.Errno());
        at += n;
        if (options.Progress && !options.Progress(at - reader.DataOffset, total))
            return Failure(WriteProblem::Interrupted);
    }
    if (TerminationGuard::Requested()) return Failure(WriteProblem::Interrupted);
    if (!Unchanged(in.fd, source, was)) return Failure(WriteProblem::SourceChanged);
    const bool committed = inPlace || options.ReplaceExisting ? out.Commit() : out.CommitAsNew(target);
    if (!committed) {
        if (out.Errno() == EEXIST && !inPlace) return Failure(WriteProblem::DestinationExists, EEXIST);
        return Failure(WriteProblem::WriteFailed, out.Errno());
    }
    return done;
}

SaveClashes FindSaveClashes(const std::vector<SaveItem>& items, bool copies) {
    SaveClashes clashes;
    if (!copies) return clashes;
    // A file is known by its device and inode when it exists, else by its
    // path with the links of its folders resolved.
    auto identity = [](const std::string& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0)
            return "i" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
        std::error_code ec;
        const auto p = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
        return "p" + (ec ? path : p.string());
    };
    std::set<std::string> sources;
    for (const auto& item : items) sources.insert(identity(item.Source));
    std::map<std::string, std::vector<std::size_t>> byTarget;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string id = identity(items[i].Destination);
        byTarget[id].push_back(i);
        struct stat st {};
        if (sources.count(id))
            clashes.Originals.push_back(items[i].Destination);
        else if (::lstat(items[i].Destination.c_str(), &st) == 0)
            clashes.Existing.push_back(items[i].Destination);
    }
    for (const auto& [id, which] : byTarget)
        if (which.size() > 1) clashes.SameTarget.push_back(items[which.front()].Destination);
    return clashes;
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
