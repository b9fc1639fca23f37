/*
 * Lets libtiff read a TIFF out of a byte range through client callbacks and turns one page at a
 * time into 32-bit pixels. The constructor hands the library the Impl as its handle, so the read
 * position and the last error text live there between calls. DecodePage selects the directory,
 * checks the dimensions and the format before it allocates, then decodes and reorders the
 * channels.
 */
#include "platform/TiffDecode.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// No single buffer of the library may pass this (it reads strip by strip).
constexpr tmsize_t kMaxSingleAlloc = tmsize_t(512) << 20;

} // namespace

struct TiffDecoder::Impl {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t pos = 0;
    TIFF* tiff = nullptr;
    std::string error;

    static tmsize_t Read(thandle_t h, void* buffer, tmsize_t count)
    {
        Impl& m = *static_cast<Impl*>(h);
        // The test on pos also keeps size - pos from wrapping, since Seek may leave pos beyond the
        // end. With size 100 and pos 90, a request for 20 bytes copies 10.
        if (count <= 0 || m.pos >= m.size)
            return 0;
        const uint64_t n = std::min<uint64_t>(uint64_t(count), m.size - m.pos);
        std::memcpy(buffer, m.data + m.pos, size_t(n));
        m.pos += n;
        return tmsize_t(n);
    }
    static tmsize_t Write(thandle_t, void*, tmsize_t) { return 0; }
    static toff_t Seek(thandle_t h, toff_t offset, int whence)
    {
        Impl& m = *static_cast<Impl*>(h);
        // SEEK_SET keeps base 0. The offset is unsigned, so a negative one works by wrapping: pos
        // 100 plus the 64-bit form of -20 gives 80.
        uint64_t base = 0;
        if (whence == SEEK_CUR)
            base = m.pos;
        else if (whence == SEEK_END)
            base = m.size;
        // Past the end is allowed (reads then give nothing), as for a file.
        m.pos = base + offset;
        return m.pos;
    }
    // Nothing to release: the bytes belong to the caller and the Impl to the decoder.
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t h) { return static_cast<Impl*>(h)->size; }
    static int Map(thandle_t, void**, toff_t*) { return 0; }
    static void Unmap(thandle_t, void*, toff_t) {}
    static int Report(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
    {
        // Longer messages are cut to 511 characters, and each report replaces the one before.
        char text[512];
        std::vsnprintf(text, sizeof text, fmt, ap);
        static_cast<Impl*>(user)->error = std::string(module ? module : "") + ": " + text;
        return 1;
    }
    // A non-zero result tells the library that the message is handled, so its global handler is
    // not called as well.
    static int Ignore(TIFF*, void*, const char*, const char*, va_list) { return 1; }
};

TiffDecoder::TiffDecoder(const uint8_t* data, size_t size) : m_impl(std::make_unique<Impl>())
{
    m_impl->data = data;
    m_impl->size = size;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(options, &Impl::Report, m_impl.get());
    TIFFOpenOptionsSetWarningHandlerExtR(options, &Impl::Ignore, m_impl.get());
    // "m": no mapping; "h": the header only, directories are read on demand.
    m_impl->tiff = TIFFClientOpenExt("memory", "rmh", m_impl.get(), &Impl::Read, &Impl::Write, &Impl::Seek,
                                     &Impl::Close, &Impl::Size, &Impl::Map, &Impl::Unmap, options);
    TIFFOpenOptionsFree(options);
}

TiffDecoder::~TiffDecoder()
{
    if (m_impl->tiff)
        TIFFClose(m_impl->tiff);
}

bool TiffDecoder::IsOpen() const
{
    return m_impl->tiff != nullptr;
}

const std::string& TiffDecoder::LastError() const
{
    return m_impl->error;
}

bool TiffDecoder::DecodePage(int page, int64_t maxPixels, TiffPagePixels& out)
{
    // Emptied first and filled only at the end, so a failed call leaves no old pixels behind.
    out = TiffPagePixels();
    TIFF* tiff = m_impl->tiff;
    if (!tiff || page < 0 || page > 65535 || !TIFFSetDirectory(tiff, tdir_t(page))) {
        if (m_impl->error.empty())
            m_impl->error = "no such page";
        return false;
    }
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    // One factor is widened to 64 bits so that the product is exact: two sides of at most
    // 0x7FFFFFFF stay below 2^62. The test must come before the raster is allocated.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF
        || int64_t(width) * height > maxPixels) {
        m_impl->error = "page size refused";
        return false;
    }
    char message[1024] = "";
    if (!TIFFRGBAImageOK(tiff, message)) {
        m_impl->error = message;
        return false;
    }
    std::vector<uint32_t> raster(size_t(width) * height);
    // The last argument, 0, lets the library go on past damaged data where it can. The orientation
    // gives the bottom row first, as TiffPagePixels promises.
    if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_BOTLEFT, 0))
        return false;
    // ABGR (red in the low byte) to 0xAARRGGBB.
    for (uint32_t& p : raster)
        p = (p & 0xFF00FF00u) | (p >> 16 & 0xFF) | (p & 0xFF) << 16;
    out.width = int(width);
    out.height = int(height);
    out.pixels = std::move(raster);
    return true;
}
