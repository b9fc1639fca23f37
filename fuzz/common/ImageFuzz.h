// Set-up shared by the image fuzz targets: a lowered pixel bound, notices
// taken instead of shown, and a loading archive over the input bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/ImageLimits.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"

inline void ImageFuzzSetUp()
{
    SetImagePixelLimit(int64_t(1) << 20);
    SetImageNoticeSink([](const wchar_t*, DWORD, ImageNoticeKind) {});
}

// Runs f with a loading archive over the bytes as a file of the name.
template <typename F> void WithInputArchive(const uint8_t* data, size_t size, const wchar_t* name, F f)
{
    CMemFile file(std::vector<BYTE>(data, data + size));
    file.SetFilePath(name);
    CArchive ar(&file, CArchive::load);
    f(ar);
}
