#include <cstdio>
#include <sys/stat.h>

#include "Commands.h"
#include "app/jazyk.h"
#include "image/Loader.h"

namespace nebulka::cli {

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += char(c);
                }
        }
    }
    return out + "\"";
}

namespace {
const char* SourceName(int kind) {
    switch (kind) {
        case 1: return "FITS";
        case 2: return "RAW";
        case 3: return "SER";
        default: return "unsupported";
    }
}
}  // namespace

int RunInfo(const Args& args) {
    std::string path;
    bool json = false;
    for (const auto& a : args) {
        if (a == "--json") json = true;
        else if (path.empty()) path = a;
    }
    if (path.empty()) {
        std::fputs("usage: nebulka-cli info FILE [--json]\n", stderr);
        return 2;
    }
    struct stat st {};
    const long long fileBytes = ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
    const auto slash = path.rfind('/');
    const int source = SourceKindOfName(slash == std::string::npos ? path : path.substr(slash + 1));

    LoadedImage image;
    std::vector<TFitHeaderLine> header;
    const std::uint8_t code = LoadImageFile(path, {}, image, header);
    const std::string errorText = code ? Text(kEnglish, LoadErrorTextIndex(code)) : "";

    if (json) {
        std::printf("{\n  \"file\": %s,\n  \"kind\": \"%s\",\n  \"file_bytes\": %lld,\n", JsonString(path).c_str(),
                    SourceName(source), fileBytes);
        std::printf("  \"error_code\": %u,\n  \"error\": %s", unsigned(code), JsonString(errorText).c_str());
        if (code == 0) {
            std::printf(",\n  \"width\": %u,\n  \"height\": %u,\n  \"data_kind\": %d,\n  \"range_class\": %d",
                        image.ImageWidth, image.ImageHeight, image.DataKind, image.RangeClass);
        }
        std::printf("\n}\n");
    } else {
        std::printf("file:       %s\nkind:       %s\nfile bytes: %lld\n", path.c_str(), SourceName(source), fileBytes);
        if (code == 0) {
            std::printf("size:       %u x %u\ndata kind:  %d\nrange:      %d\n", image.ImageWidth, image.ImageHeight,
                        image.DataKind, image.RangeClass);
        }
        std::printf("load:       %u %s\n", unsigned(code), code ? errorText.c_str() : "OK");
    }
    return code == 0 ? 0 : 1;
}

}  // namespace nebulka::cli
