#include "import/MeshImport.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "cad/Chunk3DSToGons.h"
#include "cad/EW7.h"
#include "import/ZAE.h"
#include "meshio/AC3D.h"
#include "meshio/DQV.h"
#include "meshio/EFK.h"
#include "meshio/MQO.h"
#include "meshio/OBJ.h"
#include "meshio/PLY.h"
#include "meshio/STL.h"
#include "meshio/WRL.h"
#include "meshio/X3D.h"
#include "platform/PathResolve.h"
#include "platform/ZipEngine.h"
#include "system/DelFiles.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/StrTools.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"
#include "system/Xml_Read.h"
#include "system/ZipFiles.h"
#include "xmlformats/AMF.h"
#include "xmlformats/ThreeMFRead.h"
#include "xmlformats/DAEToGons.h"

namespace {

GonsA EFKWithoutFill(const wchar_t* path)
{
    return GonsA_FromEFK(path, false);
}

using BoundedReader = GonsA (*)(const wchar_t* path, uint64_t maxBytes, uint64_t* inflated);
template <BoundedReader read> GonsA InBudget(const wchar_t* path);

struct ReaderRow {
    const wchar_t* name;
    MeshReader read;
};

// One row per extension row or sniffed reader name, each with its reader; a
// name of no row gives the empty result (ReadBy).
const ReaderRow kReaders[] = {
    {L"obj", GonsA_FromOBJ},
    {L"eqa", GonsA_FromOBJ},
    {L"x3d", GonsA_FromX3D},
    {L"wrl", GonsA_FromWRL},
    {L"x3dv", GonsA_FromWRL},
    {L"ac", GonsA_FromAC3D},
    {L"dqv", GonsA_FromDQV},
    {L"amf", InBudget<GonsA_FromAMF>},
    {L"3mf", InBudget<GonsA_From3MFBounded>},
    {L"model", InBudget<GonsA_From3MFBounded>},
    {L"3ds", GonsA_From3DS},
    {L"ew7", GonsA_FromEW7},
    {L"dae", GonsA_FromDAE},
    {L"zae", GonsA_FromZAE},
    {L"stl", GonsA_FromSTL},
    {L"efk", EFKWithoutFill},
    {L"ply", GonsA_FromPLY},
    {L"mqo", GonsA_FromMQO},
};

// The extensions read by their row, in the table's order.
const wchar_t* const kExtensionRows[] = {L"obj", L"eqa", L"x3d", L"wrl", L"x3dv", L"ac", L"dqv", L"amf",
                                         L"3mf", L"model", L"3ds", L"ew7", L"dae", L"zae", L"stl", L"efk"};

struct NamePair {
    const wchar_t* key;
    const wchar_t* reader;
};

const NamePair kXmlRoots[] = {{L"X3D", L"x3d"}, {L"COLLADA", L"dae"}, {L"dqv", L"dqv"},
                              {L"e_xml_3DS", L"ew7"}, {L"amf", L"amf"}, {L"model", L"3mf"}};
const NamePair kSniffed[] = {{L"obj", L"obj"}, {L"wrl", L"wrl"}, {L"ac3", L"ac"},
                             {L"stl", L"stl"}, {L"ply", L"ply"}, {L"mqo", L"mqo"}};

GonsA ReadBy(const std::wstring& reader, const wchar_t* path)
{
    const MeshReader read = MeshReaderOf(reader);
    return read ? read(path) : GonsA();
}

template <size_t N> std::wstring ReaderFor(const NamePair (&table)[N], const std::wstring& key)
{
    for (const NamePair& p : table)
        if (key == p.key)
            return p.reader;
    return {};
}

// The budget of one import: archive levels on the current road and the
// inflated bytes left. The outermost call of a thread opens it; nested
// calls (archive members, the zae reader's members) share it.
struct ImportBudget {
    int depth = 0;
    uint64_t bytesLeft = 0;
};
thread_local ImportBudget* t_budget = nullptr;

class ImportScope {
public:
    ImportScope()
    {
        if (!t_budget) {
            m_own.bytesLeft = GetZipLimits().maxBytes;
            t_budget = &m_own;
            m_owner = true;
        }
    }
    ~ImportScope()
    {
        if (m_owner)
            t_budget = nullptr;
    }
    ImportBudget& Budget() { return *t_budget; }

private:
    ImportBudget m_own;
    bool m_owner = false;
};

// A reader of a zipped format within the import's budget: its archive is
// one more level on the road, its inflated bytes count against the bytes left.
template <BoundedReader read> GonsA InBudget(const wchar_t* path)
{
    ImportScope scope;
    ImportBudget& budget = scope.Budget();
    uint64_t inflated = 0;
    GonsA model = read(path, budget.depth >= kMaxArchiveDepth ? 0 : budget.bytesLeft, &inflated);
    budget.bytesLeft -= std::min(inflated, budget.bytesLeft);
    return model;
}

// The root element's name from the first 65536 characters.
std::wstring ReadXmlHead(const wchar_t* path)
{
    return Xml_RootName(LoadTextHead(path, 65536));
}

// The reader a text file names by its XML root or its opening words; empty
// for none.
std::wstring TextReaderName(const wchar_t* path)
{
    if (IsXmlFile(path))
        return ReaderFor(kXmlRoots, ReadXmlHead(path));
    return ReaderFor(kSniffed, SniffMeshText(path));
}

GonsA FromText(const wchar_t* path)
{
    return ReadBy(TextReaderName(path), path);
}

// The lower-case text after the last dot of a file name; none without a dot.
std::optional<std::wstring> LowerExtOf(const std::wstring& name)
{
    const std::wstring lower = ToLower(name);
    const size_t dot = lower.rfind(L'.');
    if (dot == std::wstring::npos)
        return std::nullopt;
    return lower.substr(dot + 1);
}

// The first file of each extension in the folder's listing, by the folded
// text after the last dot of its name: for an extension without a dot, the
// file ListFilesMatch(folder, "*.<ext>") names first.
std::unordered_map<std::wstring, std::wstring> FirstFileOfEachExt(const std::wstring& folder)
{
    std::unordered_map<std::wstring, std::wstring> first;
    for (const std::wstring& entry : ListFolder(folder, true)) {
        // Folders end with a backslash.
        if (entry.empty() || entry.back() == L'\\')
            continue;
        if (const auto ext = LowerExtOf(GetFileName(entry)))
            first.try_emplace(*ext, entry);
    }
    return first;
}

GonsA FromFirstOf(const std::wstring& folder, const wchar_t* const* exts, size_t count)
{
    if (folder.empty())
        return {};
    // One listing for every extension: an archive may hold many thousand files.
    const std::unordered_map<std::wstring, std::wstring> first = FirstFileOfEachExt(folder);
    for (size_t i = 0; i < count; ++i) {
        const auto file = first.find(exts[i]);
        if (file == first.end())
            continue;
        GonsA model = GonsA_FromFile(file->second.c_str());
        if (!model.empty())
            return model;
    }
    return {};
}

using Unpacker = std::function<std::wstring(const std::wstring& archive, uint64_t maxBytes, uint64_t* inflated)>;

// An archive read within the import's budget: a folder read by readFolder
// as it stands; a file unpacked by unpack within the bytes left and its
// folder read by readUnpacked, one archive level deeper.
GonsA FromArchiveBy(const wchar_t* path, FolderReader readFolder, const Unpacker& unpack,
                    const std::function<GonsA(const std::wstring&)>& readUnpacked)
{
    if (!path)
        return {};
    ImportScope scope;
    if (IsFolderW(path))
        return readFolder(path);
    if (!FileExistsW(path))
        return {};
    ImportBudget& budget = scope.Budget();
    if (budget.depth >= kMaxArchiveDepth || budget.bytesLeft == 0)
        return {};
    uint64_t inflated = 0;
    const std::wstring folder = unpack(path, budget.bytesLeft, &inflated);
    budget.bytesLeft -= std::min(inflated, budget.bytesLeft);
    if (folder.empty())
        return {};
    DeleteTree(folder);
    ++budget.depth;
    GonsA model = readUnpacked(folder);
    --budget.depth;
    return model;
}

// The index of the file GonsA_FromFirstDAE would read among top-level
// names: the first ".dae" (any case) in the folder listing's order.
int FirstDaeOf(const std::vector<std::wstring>& names)
{
    int first = -1;
    std::wstring firstFolded;
    for (size_t i = 0; i < names.size(); ++i) {
        if (LowerExtOf(names[i]) != L"dae")
            continue;
        std::wstring folded = FoldCase(names[i]);
        if (first < 0 || std::tie(folded, names[i]) < std::tie(firstFolded, names[size_t(first)])) {
            first = int(i);
            firstFolded = std::move(folded);
        }
    }
    return first;
}

// The held .dae read from memory as the file it stands for in the unpacked
// folder (taken from what was read while it was unpacked when that read it
// whole). When that gives no model, the file is written where unpacking
// puts it and the folder read as GonsA_FromFirstDAE reads it, so every
// other outcome stays that road's.
GonsA FromHeldDAE(const std::wstring& folder, const ZipHeld& held, DaeFilled& filled)
{
    const std::wstring file = folder + L"\\" + held.name;
    GonsA model = filled.whole ? GonsA_FromFilledDAE(std::move(filled), file.c_str())
                               : GonsA_FromDAEBytes(held.bytes.data(), held.bytes.size(), file.c_str());
    if (!model.empty())
        return model;
    return WriteFileBytes(file, ByteVec(held.bytes.begin(), held.bytes.end())) ? GonsA_FromFirstDAE(folder) : GonsA();
}

} // namespace

const wchar_t* const kModelPriority[21] = {L"eqa", L"dae", L"3ds", L"obj",   L"x3d", L"x3dv", L"ply",
                                           L"ac",  L"mqo", L"dqv", L"eqa",   L"ew7", L"wrl",  L"amf",
                                           L"3mf", L"model", L"stl", L"dxf", L"efw", L"tvr",  L"tvk"};

MeshReader MeshReaderOf(const std::wstring& name)
{
    for (const ReaderRow& r : kReaders)
        if (name == r.name)
            return r.read;
    return nullptr;
}

bool IsMeshExtensionRow(const std::wstring& extLower)
{
    for (const wchar_t* e : kExtensionRows)
        if (extLower == e)
            return true;
    return false;
}

std::wstring SniffMeshText(const wchar_t* path)
{
    const std::wstring head = ReadHeadText(path ? path : L"", 16384);
    const auto has = [&](const wchar_t* word) { return head.find(word) != std::wstring::npos; };
    const auto starts = [&](const wchar_t* word) { return head.compare(0, std::wcslen(word), word) == 0; };
    if (has(L"Metasequoia") && has(L"vertex"))
        return L"mqo";
    if (has(L"ply") && has(L"ascii"))
        return L"ply";
    if (has(L"mtllib"))
        return L"obj";
    if (starts(L"#VRML") || starts(L"#X3D") || starts(L"#Inventor"))
        return L"wrl";
    if (starts(L"AC3Db"))
        return L"ac3";
    if (starts(L"solid"))
        return L"stl";
    return L"non";
}

GonsA GonsA_FromFile(const wchar_t* path)
{
    if (!path)
        return {};
    ImportScope scope;
    const std::wstring ext = GetExtLower(path);
    GonsA model;
    if (IsMeshExtensionRow(ext))
        model = ReadBy(ext, path);
    else if (IsZipFile(path) || IsFolderW(path))
        model = GonsA_FromArchive(path);
    const bool text = model.empty() && IsTextFile(path);
    if (text)
        model = FromText(path);
    if (text && model.empty() && ext == L"mqo")
        model = ReadBy(L"mqo", path);
    // A binary PLY file has no reader: the user hears why.
    if (model.empty() && ext == L"ply")
        PLY_ReportWhyNoFaces(path);
    return model;
}

bool HasMeshReader(const wchar_t* path)
{
    if (!path)
        return false;
    const std::wstring ext = GetExtLower(path);
    if (IsMeshExtensionRow(ext) ? MeshReaderOf(ext) != nullptr : IsZipFile(path) || IsFolderW(path))
        return true;
    return IsTextFile(path) && (MeshReaderOf(TextReaderName(path)) || ext == L"mqo");
}

GonsA GonsA_FromArchive(const wchar_t* path)
{
    return GonsA_FromArchiveWith(path, GonsA_FromFirstModel);
}

GonsA GonsA_FromArchiveWith(const wchar_t* path, FolderReader readFolder)
{
    const auto unpack = [](const std::wstring& archive, uint64_t maxBytes, uint64_t* inflated) {
        return ExtractZipFile(archive, maxBytes, inflated);
    };
    return FromArchiveBy(path, readFolder, unpack, readFolder);
}

GonsA GonsA_FromArchiveFirstDAE(const wchar_t* path)
{
    ZipHeld held;
    DaeFilled filled;
    // The held document is read while the archive is inflated.
    const auto unpack = [&](const std::wstring& archive, uint64_t maxBytes, uint64_t* inflated) {
        return ExtractZipFileHoldingWhile(archive, maxBytes, inflated, FirstDaeOf, held,
                                          [&filled](FillingBytes& bytes) { filled = DaeFilled::Read(bytes); });
    };
    const auto read = [&](const std::wstring& folder) {
        return held.name.empty() ? GonsA_FromFirstDAE(folder) : FromHeldDAE(folder, held, filled);
    };
    return FromArchiveBy(path, GonsA_FromFirstDAE, unpack, read);
}

GonsA GonsA_FromFirstModel(const std::wstring& folder)
{
    ImportScope scope;
    return FromFirstOf(folder, kModelPriority, 21);
}

GonsA GonsA_FromFirstDAE(const std::wstring& folder)
{
    static const wchar_t* const dae[] = {L"dae"};
    ImportScope scope;
    return FromFirstOf(folder, dae, 1);
}
