// TIFF pages decoded by libtiff from a file held in memory, for the pages
// the program's own TIFF reader cannot decode (compressions, colour models
// and sample layouts it does not know).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One decoded page: 0xAARRGGBB pixels, bottom row first.
struct TiffPagePixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

class TiffDecoder {
public:
    // Opens the bytes (not copied: they must outlive the decoder). Reports
    // and warnings of the library are kept, not shown.
    TiffDecoder(const uint8_t* data, size_t size);
    ~TiffDecoder();
    TiffDecoder(const TiffDecoder&) = delete;
    TiffDecoder& operator=(const TiffDecoder&) = delete;

    bool IsOpen() const;
    // Page `page` (the IFD's place in the chain, from 0) into out. False,
    // with the reason in LastError, when the page is missing, has more than
    // maxPixels pixels or cannot be decoded.
    bool DecodePage(int page, int64_t maxPixels, TiffPagePixels& out);
    const std::string& LastError() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
