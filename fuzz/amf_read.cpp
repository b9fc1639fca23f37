// AMF input on arbitrary bytes, read as a bare document (or an archive, when
// the bytes are one) and packed as the member of an archive, with the
// archive bounds lowered. Every index lies inside its list; the pictures and
// unpacked files of one input are removed before the next.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/MeshFuzz.h"
#include "fuzz/common/StoredZip.h"
#include "platform/ZipEngine.h"
#include "system/DelFiles.h"
#include "system/FileContents.h"
#include "system/Paths.h"
#include "xmlformats/AMF.h"

namespace {

void ReadAndClean(const std::wstring& path)
{
    const GonsA model = GonsA_FromAMF(path.c_str());
    FuzzCheck(GonsA_IndicesInside(model));
    for (const Gons1& set : model) {
        if (set.GetTexture().empty())
            continue;
        DeleteTreeNow(DelLastSep(GetFolder(set.GetTexture())));
    }
    // Only an archive is unpacked; an empty unpack folder is listed for
    // less than the look at the file's signature would cost.
    RemoveUnpacked();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetZipLimits({1 << 20, 2000});
    const std::wstring bare = WriteFuzzInput(L"read.amf", data, size);
    if (bare.empty())
        return 0;
    ReadAndClean(bare);
    // Stored, as a compressor's cost on every run would only slow the target.
    static const std::wstring archive = FuzzInputPath(L"packed.amf");
    if (WriteFileBytes(archive, StoredZip({{"read.amf", data, size}})))
        ReadAndClean(archive);
    return 0;
}
