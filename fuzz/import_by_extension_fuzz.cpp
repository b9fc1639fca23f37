// The converter's import by extension on arbitrary bytes: the same bytes as
// a parts text (efw), a pattern (tvk), a placed pattern (tvq), an SVG
// drawing, an OBJ model and a file of unknown extension routed by its XML
// root.
#include <cstddef>
#include <cstdint>

#include "conversion/PartsA_C3D.h"
#include "fuzz/common/MeshFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const wchar_t* name : {L"in.efw", L"in.tvk", L"in.tvq", L"in.svg", L"in.obj", L"in.xyz"}) {
        const std::wstring path = WriteFuzzInput(name, data, size);
        if (path.empty())
            return 0;
        PartsA_C3M model;
        const bool ok = model.Import(path.c_str());
        // A failed import names nothing; a read one is named after its file.
        FuzzCheck(!ok || model.GetName() == CString(path.c_str()));
    }
    return 0;
}
