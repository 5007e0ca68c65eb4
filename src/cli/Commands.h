#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace nebulka::cli {

using Args = std::vector<std::string>;

/// Exit codes: 0 done, 1 the file could not be loaded or written, 2 wrong
/// arguments, 3 not enough memory (the file itself may be fine).
constexpr int kExitNoMemory = 3;
/// --help or -h: a command prints its usage to stdout and ends with 0.
inline bool IsHelpFlag(const std::string& a) { return a == "--help" || a == "-h"; }
/// An argument that starts with '-' is an option, never a file or folder name:
/// one a command does not know is refused.
inline bool IsOptionLike(const std::string& a) { return !a.empty() && a[0] == '-'; }

int RunInfo(const Args& args);
int RunSynth(const Args& args);
int RunRender(const Args& args);
int RunMedian(const Args& args);
/// Star figures of frames: count, HFR, FWHM, eccentricity, background, noise.
int RunStars(const Args& args);
int RunBench(const Args& args);
int RunIcon(const Args& args);
/// FITS header cards: list them, or set and delete them in place or into copies.
int RunHeader(const Args& args);
/// Sky coordinates from the header's world coordinate cards.
int RunWcs(const Args& args);
/// A headless monitor of a capture folder: figures of every new whole frame.
int RunWatch(const Args& args);
/// Plate solving with solve-field; optionally writes the solution into the header.
int RunSolve(const Args& args);

/// Benchmark sections, each in its own file; RunBench calls them in order.
/// Each prints its own lines and returns non-zero on failure.
int BenchLoad(const Args& args);
int BenchDisplay(const Args& args);
int BenchOrientation(const Args& args);
int BenchRender(const Args& args);
int BenchMedian(const Args& args);
int BenchStars(const Args& args);
/// The sky coordinates: the header read, a pointer read-out, the grid.
int BenchSky(const Args& args);

/// Resident memory figures of this process in kB ("VmRSS", "VmHWM"); -1 unknown.
long StatusKb(const char* field);
/// Resets the peak resident size to the current one (Linux); false when refused.
bool ResetPeak();
int BenchThumbs(const Args& args);
int BenchStarsFolder(const Args& args);
int BenchFolder(const Args& args);
int BenchSer(const Args& args);
int BenchRaw(const Args& args);

/// --hdu N: the 0-based HDU index as FITS tools count it (0 the primary).
/// False for anything but a non-negative integer.
bool ParseHdu(const std::string& text, int& hdu);
/// 0 when `path` is a FITS file whose HDU `hdu` holds an image (with
/// `anyHdu`: exists at all); otherwise says why on stderr, prefixed by
/// `command`, names the file's image HDUs, and returns 1.
int CheckImageHdu(const char* command, const std::string& path, int hdu, bool anyHdu = false);
/// A child process's wall time (fork to exit), processor time, peak resident size and success.
struct ChildRun {
    double Ms = 0;
    double CpuMs = 0;  ///< user and system time of the child
    long PeakKb = 0;
    bool Ok = false;
};
/// Runs argv[0] with the arguments in `folder`, output thrown away, and waits
/// for it; the time is the wall time from fork to the end of the child.
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& folder);
/// The full path of an executable on PATH, or "".
std::string FindOnPath(const std::string& name);

/// Text of a JSON string literal for `s`: valid UTF-8 passes through;
/// control characters and every byte that is not valid UTF-8 are written as
/// \u escapes (a byte 0xFF as \u00ff), so the text is always valid JSON.
std::string JsonString(const std::string& s);
/// `s` safe to print on a terminal: control characters (C0, DEL, and the
/// C1 range U+0080..U+009F) and bytes that are not valid UTF-8 are written
/// as \xNN or \uNNNN.
std::string TerminalText(const std::string& s);

/// The generated star field of `synth --size WxH` (one star per 3000 pixels,
/// at most 20000), which the benchmarks load as well.
std::vector<float> StarFieldOfSize(std::uint32_t width, std::uint32_t height);

}  // namespace nebulka::cli
