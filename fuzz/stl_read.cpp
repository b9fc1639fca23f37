// STL input on arbitrary file bytes: the text test picks the ASCII or the
// binary reader, and both readers also run on the bytes directly. Every part
// the solid makes indexes only its own points and normals; the bytes of an
// ASCII file give the model its decoded text gives, and the model read
// straight equals the solid's model merged facet by facet.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/MeshFuzz.h"
#include "meshio/STL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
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
    FuzzCheck(SameModel(model, STL_ToGonsA(STL_Read(path.c_str()))));
    return 0;
}
