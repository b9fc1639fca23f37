// 3MF input on arbitrary bytes: read as the file itself (a package when it
// starts with a ZIP signature, else a bare model document) and packed as the
// model part of a package. Every index lies inside its list. The archive
// bounds are lowered so that a package past them is refused quickly.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/FuzzSettings.h"
#include "fuzz/common/MeshFuzz.h"
#include "fuzz/common/StoredZip.h"
#include "platform/ZipEngine.h"
#include "xmlformats/ThreeMFRead.h"

namespace {

// The bytes as 3D/3dmodel.model of a package named by the root
// relationship, its entries stored; the package's path, empty when it cannot
// be written.
std::wstring PackAsModel(const uint8_t* data, size_t size)
{
    static const char kRels[] =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Target=\"/3D/3dmodel.model\" Id=\"r\" "
        "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/></Relationships>";
    static const std::wstring archive = FuzzInputPath(L"pack.3mf");
    const ByteVec zip = StoredZip({{"3D/3dmodel.model", data, size},
                                   {"_rels/.rels", reinterpret_cast<const uint8_t*>(kRels), sizeof kRels - 1}});
    return WriteFileBytes(archive, zip) ? archive : std::wstring();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HoldSettingsSnapshot();
    SetZipLimits({uint64_t(1) << 20, 64});
    ReadChecked(L"read.3mf", data, size, GonsA_From3MF);
    const std::wstring package = PackAsModel(data, size);
    if (!package.empty())
        FuzzCheck(GonsA_IndicesInside(GonsA_From3MF(package.c_str())));
    RemoveUnpacked();
    return 0;
}
