// An unpacked archive's first model in a folder of 100,000 entries
// (QUELT_FIRST_MODEL_ENTRIES for another count; files that are no model and
// one small STL, whose extension comes late in the priority):
// GonsA_FromFirstModel, which lists the folder once for every extension,
// against the form it replaced, one listing per priority extension, in
// the same run. Both must find the same model.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/PrivateFolders.h"
#include "bench/Stopwatch.h"
#include "import/MeshImport.h"
#include "platform/MsvcFormat.h"
#include "platform/SysPath.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"

namespace {

std::wstring Top() { return GetTempFolder() + L"FirstModelBench"; }

// The reference: the folder listed once per extension of the priority.
GonsA PerExtensionListing(const std::wstring& folder)
{
    for (const wchar_t* ext : kModelPriority) {
        const std::vector<std::wstring> files = ListFilesMatch(folder, std::wstring(L"*.") + ext);
        if (files.empty())
            continue;
        GonsA model = GonsA_FromFile(files.front().c_str());
        if (!model.empty())
            return model;
    }
    return {};
}

size_t FaceCount(const GonsA& model)
{
    size_t faces = 0;
    for (const Gons1& s : model)
        faces += s.Faces().size();
    return faces;
}

} // namespace

int main()
{
    const char* env = std::getenv("QUELT_FIRST_MODEL_ENTRIES");
    const int entries = std::max(2, env ? std::atoi(env) : 100000);
    const std::string root = UsePrivateFolders();
    const std::wstring folder = Top();
    CreateFolders(folder);
    // Made straight through the system: the layer's file creation takes
    // its time for every file, the listing is what is measured.
    const std::string sysFolder = ToSysPath(folder);
    for (int i = 0; i + 1 < entries; ++i)
        std::ofstream(sysFolder + FormatText("/entry%06d.txt", i));
    const std::string stl = "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                            "endloop\nendfacet\nendsolid t\n";
    WriteFileBytes(folder + L"\\model.stl", ByteVec(stl.begin(), stl.end()));

    GonsA once, perExt;
    const double tOnce = Seconds([&] { once = GonsA_FromFirstModel(folder); });
    const double tPerExt = Seconds([&] { perExt = PerExtensionListing(folder); });
    std::printf("first model of a folder of %d entries: one listing %.3f s, one listing per extension %.3f s, "
                "per extension / one listing = %.1f; faces %zu and %zu%s\n",
                entries, tOnce, tPerExt, tOnce > 0 ? tPerExt / tOnce : 0.0, FaceCount(once), FaceCount(perExt),
                FaceCount(once) == FaceCount(perExt) && FaceCount(once) > 0 ? "" : " MODELS DIFFER");
    DeleteTree(folder);
    RemovePrivateFolders(root);
    return 0;
}
