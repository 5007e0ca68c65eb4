#pragma once
#include <string>
#include <vector>

namespace nebulka::cli {

using Args = std::vector<std::string>;

int RunInfo(const Args& args);
int RunSynth(const Args& args);

/// Text of a JSON string literal for `s` (UTF-8 passes through).
std::string JsonString(const std::string& s);

}  // namespace nebulka::cli
