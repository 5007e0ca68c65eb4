/*
 * Writes PictureView pictures as JPEG files through TurboJPEG or as PNG files through libpng. A
 * view is either 4-byte B, G, R, X/A pixels or one-byte grey pixels, with a stride in bytes.
 * ViewOf builds a view from either bitmap kind. WritePictureFile chooses the encoder by the path's
 * extension. Both encoders refuse a one-byte view unless it is grey and without alpha.
 */
#include "core/view/PictureWriter.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/processing/DisplayBitmap.h"

namespace nebulka {

PictureView ViewOf(const DisplayBitmap& bitmap) {
    // The view holds the bitmap's pixel pointer, so the bitmap must outlive the view.
    return PictureView{bitmap.Bytes(), bitmap.Width(), bitmap.Height(), bitmap.BytesPerLine(), bitmap.Grey()};
}

PictureView ViewOf(const GreyBitmap& bitmap) {
    PictureView view{bitmap.Bytes(), bitmap.Width(), bitmap.Height(), bitmap.BytesPerLine(), true};
    view.OneByte = true;
    return view;
}

bool EncodeJpeg(const PictureView& p, int quality, std::vector<std::uint8_t>& jpeg) {
    jpeg.clear();
    if (!p.Pixels || p.Width == 0 || p.Height == 0 || (p.OneByte && (!p.Grey || p.Alpha))) return false;
    tjhandle handle = tjInitCompress();
    if (!handle) return false;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Grey pictures use grey subsampling, giving a one-component JPEG; colour pictures use 4:2:0.
    // Quality is held within 1..100.
    const int rc = tjCompress2(handle, p.Pixels, int(p.Width), int(p.StrideBytes), int(p.Height), p.OneByte ? TJPF_GRAY : TJPF_BGRX, &buffer,
                               &size, p.Grey ? TJSAMP_GRAY : TJSAMP_420, std::clamp(quality, 1, 100), 0);
    // The encoded bytes are copied out before TurboJPEG's buffer is freed.
    if (rc == 0 && buffer) jpeg.assign(buffer, buffer + size);
    tjFree(buffer);
    tjDestroy(handle);
    return rc == 0 && !jpeg.empty();
}

bool WriteBytesToFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close result counts too, since buffered bytes may reach the file only at close.
    return std::fclose(f) == 0 && ok;
}

bool WriteJpegFile(const std::string& path, const PictureView& picture, int quality) {
    std::vector<std::uint8_t> jpeg;
    return EncodeJpeg(picture, quality, jpeg) && WriteBytesToFile(path, jpeg);
}

namespace {
// libpng reports errors by longjmp; nothing with a destructor lives in this
// frame. `row`: scratch of 3 bytes a pixel for a picture of one byte a pixel.
bool WritePngRows(std::FILE* f, const PictureView& p, png_bytep row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // A libpng error jumps back here; the structures are destroyed and false is returned, and the
    // caller closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, p.Width, p.Height, 8, p.Alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (p.OneByte) {
        // Written as the RGB picture of the same grey levels, row by row.
        for (std::uint32_t y = 0; y < p.Height; ++y) {
            const std::uint8_t* in = p.Pixels + std::size_t(y) * p.StrideBytes;
            // Each grey byte is repeated into R, G and B of the scratch row.
            for (std::uint32_t x = 0; x < p.Width; ++x) std::memset(row + 3 * std::size_t(x), in[x], 3);
            png_write_row(png, row);
        }
    } else {
        png_set_bgr(png);                                        // memory holds B, G, R
        // Without alpha, the fourth byte of each pixel is dropped; with alpha, the four bytes are
        // written as RGBA.
        if (!p.Alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);  // and a fourth byte to drop
        for (std::uint32_t y = 0; y < p.Height; ++y)
            png_write_row(png, const_cast<png_bytep>(p.Pixels + std::size_t(y) * p.StrideBytes));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
}  // namespace

bool WritePngFile(const std::string& path, const PictureView& picture) {
    if (!picture.Pixels || picture.Width == 0 || picture.Height == 0 ||
        (picture.OneByte && (!picture.Grey || picture.Alpha)))
        return false;
    // The scratch row is allocated here, outside the frame libpng may jump through, so its
    // destructor always runs. Allocation failure returns false before any file is created.
    std::unique_ptr<png_byte[]> row;
    if (picture.OneByte) {
        row.reset(new (std::nothrow) png_byte[3 * std::size_t(picture.Width)]);
        if (!row) return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = WritePngRows(f, picture, row.get());
    return std::fclose(f) == 0 && ok;
}

bool WritePictureFile(const std::string& path, const PictureView& picture, int jpegQuality) {
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    // The extension is taken after the last dot and lower-cased, so "x.JPEG" picks JPEG. A path
    // without a dot, or with any other extension, returns false and writes nothing.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == "jpg" || ext == "jpeg") return WriteJpegFile(path, picture, jpegQuality);
    if (ext == "png") return WritePngFile(path, picture);
    return false;
}

}  // namespace nebulka
