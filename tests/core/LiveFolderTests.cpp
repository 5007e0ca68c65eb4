// Following a folder while frames are written into it: when a file is whole,
// and a writer that writes frames in slow pieces, renames them into place,
// replaces and deletes them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/browse/LiveFolder.h"
#include "core/platform/System.h"
#include "support/FitsTestFile.h"
#include "support/SerTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;
using namespace nebulka::test;

namespace {

/// A 16-bit FITS image of w x h samples, padded.
std::string FitsImage(int w, int h) {
    std::string data(std::size_t(w) * std::size_t(h) * 2, '\x01');
    return FitsHeader(FitsImageCards(16, w, h)) + FitsPadData(data);
}

/// An empty primary HDU and the image in an extension.
std::string FitsInExtension(int w, int h) {
    const std::string primary =
        FitsHeader({FitsCard("SIMPLE", "T"), FitsCard("BITPIX", "8"), FitsCard("NAXIS", "0"), FitsCard("EXTEND", "T")});
    const std::string ext = FitsHeader({FitsCard("XTENSION", "'IMAGE'"), FitsCard("BITPIX", "16"), FitsCard("NAXIS", "2"),
                                        FitsCard("NAXIS1", std::to_string(w)), FitsCard("NAXIS2", std::to_string(h)),
                                        FitsCard("PCOUNT", "0"), FitsCard("GCOUNT", "1")});
    return primary + ext + FitsPadData(std::string(std::size_t(w) * std::size_t(h) * 2, '\x02'));
}

std::int64_t NowMs() { return MonotonicUs() / 1000; }

}  // namespace

TEST(LiveFolder, WholenessFollowsTheStructure) {
    TempDir dir;
    const std::string fits = FitsImage(40, 30);            // 2880 header + 2400 data -> 5760
    const std::string ext = FitsInExtension(40, 30);       // 2880 + 2880 + 2880
    SerTestFile video;
    video.Width = 8;
    video.Height = 4;
    video.BitDepth = 16;
    video.HeaderFrames = 3;
    video.FramesWritten = 3;                                 // 64-byte frames
    const std::string ser = SerTestBytes(video);
    SerTestFile capturing = video;
    capturing.HeaderFrames = 0;                              // the count written at the end
    capturing.FramesWritten = 1;
    struct Case {
        const char* name;
        std::string file, bytes;
        TWholeness expected;
    } cases[] = {
        {"empty FITS", "a.fits", "", TWholeness::Growing},
        {"half a header", "a.fits", fits.substr(0, 1000), TWholeness::Growing},
        {"the header alone", "a.fits", fits.substr(0, 2880), TWholeness::Growing},
        {"the data not padded", "a.fits", fits.substr(0, 2880 + 2400), TWholeness::Growing},
        {"padded", "a.fits", fits, TWholeness::Whole},
        {"the extension's header cut", "b.fit", ext.substr(0, 2880 + 1600), TWholeness::Growing},
        {"the extension's data missing", "b.fit", ext.substr(0, 5760), TWholeness::Growing},
        {"with its extension", "b.fit", ext, TWholeness::Whole},
        {"not a FITS file", "c.fits", std::string(6000, 'x'), TWholeness::ByStability},
        {"SER header alone", "v.ser", ser.substr(0, 178), TWholeness::Growing},
        {"SER two of three frames and a half", "v.ser", ser.substr(0, 178 + 64 * 2 + 30), TWholeness::Growing},
        {"SER all frames", "v.ser", ser, TWholeness::Whole},
        {"SER being captured, one frame", "v.ser", SerTestBytes(capturing), TWholeness::Whole},
        {"raw file", "r.cr2", std::string(5000, 'r'), TWholeness::ByStability},
        {"empty raw file", "r.cr2", "", TWholeness::Growing},
    };
    for (const Case& c : cases) {
        const std::string path = dir.WriteFile(c.file, c.bytes);
        EXPECT_EQ(int(FileWholeness(path)), int(c.expected)) << c.name;
    }
    EXPECT_EQ(int(FileWholeness(dir.Path() + "missing.fits")), int(TWholeness::Growing));
}

// A writer thread writes frames in slow pieces (pauses inside the header and
// the data), writes one under a hidden name and renames it into place,
// replaces one, deletes one and writes a file that is no frame. Every version
// of a frame is handed over exactly once and only when whole, and what is
// known at the end is what the folder holds.
TEST(LiveFolder, AWriterInSlowPiecesIsFollowed) {
    TempDir dir;
    LiveFolder live(dir.Path());
    FolderWatch watch;
    ASSERT_TRUE(watch.Open(dir.Path()));
    live.TakeStock();

    const std::string a = FitsImage(300, 200), b = FitsImage(100, 80), c1 = FitsImage(50, 50), c2 = FitsImage(60, 70);
    SerTestFile video;
    video.Width = 64;
    video.Height = 48;
    video.BitDepth = 16;
    video.HeaderFrames = 4;
    video.FramesWritten = 4;
    const std::string ser = SerTestBytes(video);
    auto slowly = [&](const std::string& name, const std::string& bytes, std::vector<std::size_t> cuts) {
        const int fd = ::open((dir.Path() + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::size_t at = 0;
        cuts.push_back(bytes.size());
        for (std::size_t cut : cuts) {
            ASSERT_EQ(::write(fd, bytes.data() + at, cut - at), ssize_t(cut - at));
            at = cut;
            if (at < bytes.size()) std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        ::close(fd);
    };
    std::atomic<bool> done{false};
    std::thread writer([&] {
        slowly("a.fits", a, {1000, 2880, 40000, 100000});  // pauses in the header and the data
        slowly(".b.fits.part", b, {3000});
        ::rename((dir.Path() + ".b.fits.part").c_str(), (dir.Path() + "b.fits").c_str());
        slowly("c.fits", c1, {2000});
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        slowly(".c.new", c2, {});
        ::rename((dir.Path() + ".c.new").c_str(), (dir.Path() + "c.fits").c_str());  // replaced
        slowly("v.ser", ser, {100, 178 + 6144, 178 + 6144 * 3 + 10});
        slowly("notes.txt", "clear sky", {});
        slowly("e.fits", b, {});
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        ::unlink((dir.Path() + "e.fits").c_str());
        done = true;
    });

    std::map<std::string, std::vector<std::int64_t>> handed;  // sizes of the versions handed over
    std::vector<std::string> removed, notWhole;
    std::int64_t quietSince = -1;
    for (;;) {
        pollfd p{watch.Fd(), POLLIN, 0};
        ::poll(&p, 1, 20);
        const std::int64_t now = NowMs();
        ASSERT_TRUE(watch.Drain(live, now));
        for (const TLiveChange& ch : live.Tick(now)) {
            if (ch.What == TLiveChange::Removed) {
                removed.push_back(ch.Name);
                continue;
            }
            handed[ch.Name].push_back(ch.Size);
            if (FileWholeness(dir.Path() + ch.Name) != TWholeness::Whole) notWhole.push_back(ch.Name);
        }
        if (done && !live.Waiting()) {
            if (quietSince < 0) quietSince = now;
            if (now - quietSince > 500) break;
        } else {
            quietSince = -1;
        }
    }
    writer.join();
    EXPECT_TRUE(notWhole.empty()) << notWhole.front();
    EXPECT_EQ(handed["a.fits"], std::vector<std::int64_t>{std::int64_t(a.size())});
    EXPECT_EQ(handed["b.fits"], std::vector<std::int64_t>{std::int64_t(b.size())});
    EXPECT_EQ(handed["c.fits"], (std::vector<std::int64_t>{std::int64_t(c1.size()), std::int64_t(c2.size())}));
    EXPECT_EQ(handed["v.ser"], std::vector<std::int64_t>{std::int64_t(ser.size())});
    EXPECT_EQ(handed["e.fits"], std::vector<std::int64_t>{std::int64_t(b.size())});
    EXPECT_EQ(handed.size(), 5u);  // neither the hidden names nor the text file
    EXPECT_EQ(removed, std::vector<std::string>{"e.fits"});
    EXPECT_EQ(live.Known(), (std::vector<std::string>{"a.fits", "b.fits", "c.fits", "v.ser"}));
}

// Files there before are known, not handed over; events lost are made up
// for by looking at the folder again.
TEST(LiveFolder, StockAndRescan) {
    TempDir dir;
    dir.WriteFile("old.fits", FitsImage(10, 10));
    LiveFolder live(dir.Path(), {0, 0, 0});
    live.TakeStock();
    EXPECT_TRUE(live.Tick(NowMs()).empty());
    dir.WriteFile("new.fits", FitsImage(10, 10));
    ::unlink((dir.Path() + "old.fits").c_str());
    live.Rescan(NowMs());
    const auto changes = live.Tick(NowMs());
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].What, TLiveChange::Removed);
    EXPECT_EQ(changes[0].Name, "old.fits");
    EXPECT_EQ(changes[1].What, TLiveChange::Ready);
    EXPECT_EQ(changes[1].Name, "new.fits");
}
