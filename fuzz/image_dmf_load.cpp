// ImageDMF::Load of arbitrary bytes named .emf or .wmf (the first byte
// picks): a load either fails or gives pixels of its size within the
// pixel bound, and a loaded image saves as PNG through MFtoDIB.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/MeshFuzz.h"
#include "image/ImageDMF.h"
#include "image/ImageLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    SetImagePixelLimit(1 << 18);
    const wchar_t* name = data[0] & 1 ? L"in.wmf" : L"in.emf";
    const std::wstring path = WriteFuzzInput(name, data + 1, size - 1);
    if (path.empty())
        return 0;
    ImageDMF image;
    if (image.Load(path.c_str())) {
        FuzzCheck(image.GetPixelCount() > 0 && image.GetPixelCount() <= (1 << 18));
        FuzzCheck(int64_t(image.Pixels().size()) == image.GetPixelCount());
        FuzzCheck(image.GetMetaFilePath() == CString(path));
        image.Save(FuzzPath(L"out.png").c_str());
    }
    return 0;
}
