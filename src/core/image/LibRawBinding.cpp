/*
 * Opens the camera raw library at run time and fills TLibRawApi from it. Bind keeps the first name
 * that opens, counts which of the 47 listed symbols exist, and then resolves the required entry
 * points; any missing one leaves Loaded false. Three optional entry points are resolved without
 * affecting that result. One function-local binding serves the whole program: it is bound on first
 * use, and RebindLibRaw binds the same object again.
 */
#include "core/image/LibRawBinding.h"

#include <dlfcn.h>

#include <utility>

#include "core/platform/DynamicLibrary.h"

namespace nebulka {

namespace {

// Every entry point the binding looks for; the program calls the ones that
// TLibRawApi names.
constexpr const char* kSymbols[] = {
    "libraw_version", "libraw_versionNumber", "libraw_init", "libraw_open_file", "libraw_open_file_ex",
    "libraw_open_buffer", "libraw_unpack", "libraw_unpack_thumb", "libraw_recycle_datastream", "libraw_recycle",
    "libraw_close", "libraw_subtract_black", "libraw_raw2image", "libraw_free_image", "libraw_cameraList",
    "libraw_cameraCount", "libraw_unpack_function_name", "libraw_get_decoder_info", "libraw_COLOR",
    "libraw_capabilities", "libraw_adjust_sizes_info_only", "libraw_dcraw_ppm_tiff_writer",
    "libraw_dcraw_thumb_writer", "libraw_dcraw_process", "libraw_dcraw_make_mem_image",
    "libraw_dcraw_make_mem_thumb", "libraw_dcraw_clear_mem", "libraw_set_demosaic", "libraw_set_output_color",
    "libraw_set_user_mul", "libraw_set_output_bps", "libraw_set_gamma", "libraw_set_no_auto_bright",
    "libraw_set_bright", "libraw_set_highlight", "libraw_set_fbdd_noiserd", "libraw_get_raw_height",
    "libraw_get_raw_width", "libraw_get_iheight", "libraw_get_iwidth", "libraw_get_cam_mul", "libraw_get_pre_mul",
    "libraw_get_rgb_cam", "libraw_get_color_maximum", "libraw_get_iparams", "libraw_get_lensinfo",
    "libraw_get_imgother"};
// Keeps the list at the 47 entries that ResolvedCount is described against.
static_assert(sizeof kSymbols / sizeof kSymbols[0] == 47);

}  // namespace

bool TLibRawBinding::Bind(const std::vector<std::string>& names) {
    Unbind();
    // Never unmapped, even by dlclose: the library's worker threads (OpenMP)
    // outlive its handles and would run into unmapped code.
    handle_ = OpenFirstLibrary(names, RTLD_NODELETE, &name_);
    if (!handle_) return false;

    // Every listed symbol found is counted and kept in others_, including those also resolved into
    // api_ below.
    for (const char* s : kSymbols)
        if (void* p = dlsym(handle_, s)) {
            ++resolved_;
            others_.push_back(p);
        }
    TLibRawApi& a = api_;
    // Uses &= rather than && so that every required symbol is still resolved after one fails.
    bool all = true;
    all &= ResolveSymbol(handle_, "libraw_version", a.version);
    all &= ResolveSymbol(handle_, "libraw_versionNumber", a.versionNumber);
    all &= ResolveSymbol(handle_, "libraw_init", a.init);
    all &= ResolveSymbol(handle_, "libraw_open_buffer", a.open_buffer);
    all &= ResolveSymbol(handle_, "libraw_unpack", a.unpack);
    all &= ResolveSymbol(handle_, "libraw_unpack_thumb", a.unpack_thumb);
    all &= ResolveSymbol(handle_, "libraw_dcraw_process", a.dcraw_process);
    all &= ResolveSymbol(handle_, "libraw_dcraw_make_mem_image", a.dcraw_make_mem_image);
    all &= ResolveSymbol(handle_, "libraw_dcraw_make_mem_thumb", a.dcraw_make_mem_thumb);
    all &= ResolveSymbol(handle_, "libraw_dcraw_clear_mem", a.dcraw_clear_mem);
    all &= ResolveSymbol(handle_, "libraw_set_output_bps", a.set_output_bps);
    all &= ResolveSymbol(handle_, "libraw_set_no_auto_bright", a.set_no_auto_bright);
    all &= ResolveSymbol(handle_, "libraw_set_output_color", a.set_output_color);
    all &= ResolveSymbol(handle_, "libraw_free_image", a.free_image);
    all &= ResolveSymbol(handle_, "libraw_close", a.close);
    // These three do not take part in `all`: their absence leaves loaded_ unaffected.
    ResolveSymbol(handle_, "libraw_set_output_tif", a.set_output_tif);
    ResolveSymbol(handle_, "libraw_set_dataerror_handler", a.set_dataerror_handler);
    ResolveSymbol(handle_, "libraw_set_progress_handler", a.set_progress_handler);
    loaded_ = all;
    return loaded_;
}

void TLibRawBinding::Unbind() {
    // The entry points are cleared before the library is closed, so no pointer into a closed
    // handle remains in api_.
    api_ = TLibRawApi{};
    others_.clear();
    loaded_ = false;
    resolved_ = 0;
    name_.clear();
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

std::string TLibRawBinding::VersionText() const {
    if (!loaded_) return "";
    // The library's version text may be null; that gives "" as well.
    const char* v = api_.version();
    return v ? v : "";
}

int TLibRawBinding::VersionNumber() const { return loaded_ ? api_.versionNumber() : 0; }

// The thread-safe build comes first, with numbered names tried from 99 down. The reserve is
// exactly 1 + 99 + 1 + 99 + 99 = 299 names.
std::vector<std::string> LibRawSearchNames() {
    std::vector<std::string> names;
    names.reserve(1 + 99 * 3 + 1);
    names.push_back("libraw_r.so");
    for (int n = 99; n >= 1; --n) names.push_back("libraw_r.so." + std::to_string(n));
    names.push_back("libraw.so");
    for (int n = 99; n >= 1; --n) names.push_back("libraw.so." + std::to_string(n) + ".0.0");
    for (int n = 99; n >= 1; --n) names.push_back("libraw.so." + std::to_string(n));
    return LibraryNames("NEBULKA_LIBRAW", std::move(names));
}

namespace {
// The static initialiser runs the lambda once, even when several threads make the first call
// together. A failed Bind is not an error here; it shows only as Loaded() being false.
TLibRawBinding& Program() {
    static TLibRawBinding binding;
    static const bool bound = [] {
        binding.Bind(LibRawSearchNames());
        return true;
    }();
    (void)bound;
    return binding;
}
}  // namespace

const TLibRawBinding& LibRaw() { return Program(); }

bool LibRawLoaded() { return Program().Loaded(); }

// Bind starts with Unbind, so the old library's entry points are cleared before the new names are
// tried.
void RebindLibRaw(const std::vector<std::string>& names) { Program().Bind(names); }

}  // namespace nebulka
