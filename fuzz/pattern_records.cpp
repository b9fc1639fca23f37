// The seven pattern records built from one TVK line of arbitrary text (the
// first byte picks the kind, the rest is UTF-8), then their lines rebuilt:
// parsing never fails and never reads outside the line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "pattern/MaRecords.h"
#include "platform/Utf8.h"

namespace {

template <typename T> void Parse(const CString& line)
{
    T record(line);
    T copy(record);
    copy.MakeText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    if (size == 0)
        return 0;
    const CString line(Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1)));
    switch (data[0] % 7) {
    case 0: Parse<MaComp>(line); break;
    case 1: Parse<MaFace>(line); break;
    case 2: Parse<MaVarS>(line); break;
    case 3: Parse<MaSizP>(line); break;
    case 4: Parse<MaMeji>(line); break;
    case 5: Parse<MaVert>(line); break;
    default: Parse<MaEdge>(line); break;
    }
    return 0;
}
