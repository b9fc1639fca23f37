// STL input on arbitrary file bytes: the length against the count at byte
// 80, then the text test, picks the ASCII or the binary reader, and both
// readers also run on the bytes directly. A file of exactly the counted
// length reads as binary; a cut one to its last whole record. Every part
// the solid makes indexes only its own points and normals; the bytes of an
// ASCII file give the model its decoded text gives, and the model read
// straight equals the solid's model merged facet by facet.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/FuzzSettings.h"
#include "fuzz/common/MeshFuzz.h"
#include "meshio/STL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HoldSettingsSnapshot();
    const std::wstring path = WriteFuzzInput(L"read.stl", data, size);
    if (path.empty())
        return 0;
    const GonsA model = GonsA_FromSTL(path.c_str());
    FuzzCheck(GonsA_IndicesInside(model));
    const STL_solid binary = STL_Read_Binary(path.c_str());
    FuzzCheck(binary.size() <= size / 50);
    FuzzCheck(GonsA_IndicesInside(STL_ToGonsA(binary)));
    FuzzCheck(GonsA_IndicesInside(STL_ToGonsA(STL_Read_ASCII(path.c_str()))));
    FuzzCheck(SameModel(model, STL_ReadGonsA(path.c_str(), TextRoad::Decoded)));
    const STL_solid read = STL_Read(path.c_str());
    FuzzCheck(SameModel(model, STL_ToGonsA(read)));
    if (size >= 84) {
        const uint64_t count =
            uint64_t(data[80]) | uint64_t(data[81]) << 8 | uint64_t(data[82]) << 16 | uint64_t(data[83]) << 24;
        if (size == 84 + 50 * count)
            FuzzCheck(read.size() == count || size < 134);
        if (STL_IsCut(path.c_str()))
            FuzzCheck(size < 84 + 50 * count && read.size() == (size < 134 ? 0 : (size - 84) / 50));
    }
    return 0;
}
