#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nebulka::cli {

using Args = std::vector<std::string>;

int RunInfo(const Args& args);
int RunSynth(const Args& args);
int RunRender(const Args& args);
int RunMedian(const Args& args);
int RunBench(const Args& args);

/// Benchmark sections, each in its own file; RunBench calls them in order.
/// Each prints its own lines and returns non-zero on failure.
int BenchLoad(const Args& args);
int BenchDisplay(const Args& args);
int BenchOrientation(const Args& args);
int BenchRender(const Args& args);

/// Text of a JSON string literal for `s` (UTF-8 passes through).
std::string JsonString(const std::string& s);

/// The generated star field of `synth --size WxH` (one star per 3000 pixels,
/// at most 20000), which the benchmarks load as well.
std::vector<float> StarFieldOfSize(std::uint32_t width, std::uint32_t height);

}  // namespace nebulka::cli
