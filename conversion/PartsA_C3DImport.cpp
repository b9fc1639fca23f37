// Import and export of the converters' parts lists by extension, and the
// efw cache of imported models.
#include <cstdint>
#include <utility>

#include "cad/DxfIn.h"
#include "conversion/PartsA_C3D.h"
#include "geometry/Gons.h"
#include "geometry/LenUnit.h"
#include "geometry/d3D_Polygons.h"
#include "import/MeshImport.h"
#include "meshio/OBJ.h"
#include "meshio/OBJWrite.h"
#include "meshio/X3DWrite.h"
#include "parts/P_A_SVG.h"
#include "parts/Parts.h"
#include "parts/PgonsParts.h"
#include "pattern/BAPat.h"
#include "pattern/MaPat.h"
#include "platform/CodePage.h"
#include "platform/CrtNumbers.h"
#include "productdata/AccessItemND.h"
#include "system/DelFiles.h"
#include "system/FileContents.h"
#include "system/FileTime.h"
#include "system/Files.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/TempFolders.h"
#include "system/TextArchive.h"
#include "system/TextEncoding.h"

namespace {

// Picks the reader or writer of a parts list from its lower-case file extension, through tables of
// member function pointers, and keeps an optional efw text cache of models. Import empties the
// list, diverts to a cached copy if a current one exists, and otherwise runs the reader, then sets
// the name and stores the cache. Export runs the writer and stores the cache as well. The
// product's import tries its own table first and leaves other extensions to the general one.
// Whether a cached copy is current rests on its file time matching the source's.
template <typename Fn> struct ExtRow {
    const wchar_t* ext;
    Fn fn;
};

// Compares exactly, case included, and the first matching row wins. An unknown key gives a null
// member pointer, which callers must test before calling through it.
template <typename Fn, size_t N> Fn FindRow(const ExtRow<Fn> (&rows)[N], const std::wstring& key)
{
    for (const ExtRow<Fn>& row : rows)
        if (key == row.ext)
            return row.fn;
    return nullptr;
}

using C3DReader = bool (PartsA_C3D::*)(const wchar_t*);
using C3DWriter = bool (PartsA_C3D::*)(const wchar_t*);
using C3MReader = bool (PartsA_C3M::*)(const wchar_t*);

// Keys must be lower case because the extension is lowered before the search. efw has no row here,
// so Import reaches its text branch for it.
const ExtRow<C3DReader> kReaders[] = {
    {L"stl", &PartsA_C3D::ReadSTL}, {L"dxf", &PartsA_C3D::ReadDXF}, {L"wrl", &PartsA_C3D::ReadWRL},
    {L"3ds", &PartsA_C3D::Read3DS}, {L"obj", &PartsA_C3D::ReadOBJ}, {L"eqa", &PartsA_C3D::ReadOBJ},
    {L"off", &PartsA_C3D::ReadOFF}, {L"x3d", &PartsA_C3D::ReadX3D}, {L"dqv", &PartsA_C3D::ReadDQV},
    {L"dae", &PartsA_C3D::ReadDAE}, {L"svg", &PartsA_C3D::ReadSVG}, {L"ew7", &PartsA_C3D::ReadEw7},
};

// Root element names keep their case, as XML does: a root X3D matches and x3d does not.
const ExtRow<C3DReader> kRootReaders[] = {
    {L"X3D", &PartsA_C3D::ReadX3D}, {L"dqv", &PartsA_C3D::ReadDQV},   {L"COLLADA", &PartsA_C3D::ReadDAE},
    {L"svg", &PartsA_C3D::ReadSVG}, {L"e_xml_3DS", &PartsA_C3D::ReadEw7},
};

const ExtRow<C3DWriter> kWriters[] = {
    {L"stl", &PartsA_C3D::WriteSTL}, {L"dxf", &PartsA_C3D::WriteDXF}, {L"wrl", &PartsA_C3D::WriteWRL},
    {L"3ds", &PartsA_C3D::Write3DS}, {L"obj", &PartsA_C3D::WriteOBJ},        {L"eqa", &PartsA_C3D::WriteOBJ},
    {L"off", &PartsA_C3D::WriteOFF}, {L"x3d", &PartsA_C3D::WriteX3D},        {L"dqv", &PartsA_C3D::WriteDQV},
    {L"dae", &PartsA_C3D::WriteDAE}, {L"svg", &PartsA_C3D::WriteSVG}, {L"ew7", &PartsA_C3D::WriteEw7},
};

// A pointer to a PartsA_C3D member converts to one of the derived class, so tej can share the OBJ
// reader in this table.
const ExtRow<C3MReader> kProductReaders[] = {
    {L"tvr", &PartsA_C3M::ReadTVR}, {L"upt", &PartsA_C3M::ReadUPT}, {L"tvk", &PartsA_C3M::ReadTVK},
    {L"tvq", &PartsA_C3M::ReadTVQ}, {L"twn", &PartsA_C3M::ReadTWN}, {L"tej", &PartsA_C3D::ReadOBJ},
    {L"t8q", &PartsA_C3M::ReadT8Q},
};

std::wstring ExtOf(const wchar_t* path)
{
    return GetExtLowerCS(path ? path : L"").Std();
}

bool ExtIn(const wchar_t* path, std::initializer_list<const wchar_t*> list)
{
    const std::wstring ext = ExtOf(path);
    for (const wchar_t* e : list)
        if (ext == e)
            return true;
    return false;
}

// The converter's clean-up of an imported model that is a solid not yet cleaned.
void CleanImportedSolid(PartsA& model)
{
    // The face count keeps a model without faces away from the cleaning.
    if (IsUncleanedSolid(model) && model.GetFaceCount() > 0)
        PartsA_CleanSolid(model);
}

// The build folders of the cache, deleted with their contents at exit.
DelFileE& CacheFolders()
{
    static DelFileE folders;
    return folders;
}

} // namespace

// ---- The efw cache ----

CString EfwCacheKey(const wchar_t* path)
{
    // FNV-1a over the bytes of the path text, not of the file's contents. Another spelling of the
    // same path therefore gets another key, and a changed file keeps its key, which is why file
    // times are compared as well.
    const std::string bytes = ToUtf8(path ? path : L"");
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    CString key;
    key.Format(L"%016llx", static_cast<unsigned long long>(hash));
    return key;
}

// Returns the path itself to mean that there is no cache, so callers compare the result with the
// path. A mere lookup also creates the folder.
CString GetEfwCachePath(const wchar_t* path)
{
    const CString temp = GetTempFolderCS();
    // Without a private temporary folder there is no cache.
    if (ExtOf(path) == L"efw" || temp.IsEmpty())
        return CString(path);
    // The build date in the folder name keeps one build from reading what another wrote. A file
    // with extension obj goes under PartsA.tmp, the build date, obj and then its 16-digit key.
    const CString build = temp + L"PartsA.tmp\\" + DoubleToCStr(BuildDateValue(), 15);
    const CString folder = build + L"\\" + CString(ExtOf(path).c_str()) + L"\\" + EfwCacheKey(path);
    if (!FolderExistsW(folder.Std())) {
        // Must be tested before the folders are created, since afterwards the build folder exists.
        // Only the process that finds it absent registers it for deletion.
        if (!FolderExistsW(build.Std()))
            CacheFolders().Add(build);
        CreateFoldersCS(folder);
    }
    return folder + L"\\" + GetFileNameCS(path) + L".efw";
}

bool IsUseCacheEFW()
{
    return Profile(L"").GetInt(L"PartsAry\\Convert3D", L"UseCacheEFW", 0) != 0;
}

CString GetCachedEfwPath(const wchar_t* path)
{
    if (!IsUseCacheEFW())
        return CString(path);
    const CString cache = GetEfwCachePath(path);
    // The source must exist too: its time is needed for the comparison, and a deleted file is not
    // served from the cache.
    if (cache == path || !FileExists(cache) || !FileExists(path))
        return CString(path);
    try {
        RemoveUnlessSameTime(cache, path);
    } catch (const CFileException&) {
        return CString(path);
    }
    // Tested again because the time check may have removed an outdated copy.
    return FileExists(cache) ? cache : CString(path);
}

bool PartsA_C3D::StoreEfwCache(const wchar_t* path)
{
    if (!IsUseCacheEFW())
        return false;
    const CString cache = GetEfwCachePath(path);
    // Equality means an efw source or no temporary folder; going on would overwrite the source
    // file itself.
    if (cache == path || !IsPartsTextExt(cache))
        return false;
    // The faces are cleaned in a copy, so storing the cache leaves this model as it is.
    PartsA_C3D copy;
    copy = *this;
    copy.CleanFaces(false);
    if (!copy.WriteEfw(cache))
        return false;
    // Without the source's time on it, the next lookup would not accept the copy.
    CopyModTime(cache, path);
    return true;
}

// ---- Import ----

PartsA_C3D::Reader PartsA_C3D::ReaderOf(const CString& ext)
{
    return FindRow(kReaders, ext.Std());
}

PartsA_C3D::Reader PartsA_C3D::ReaderOfRoot(const std::wstring& root)
{
    return FindRow(kRootReaders, root);
}

// The name is set after reading because readers may replace the whole list. The cache result is
// ignored, so a failed store does not fail the import.
void PartsA_C3D::AfterImport(const wchar_t* path, const CString& ext)
{
    SetName(path);
    if (ext != L"efw")
        StoreEfwCache(path);
}

bool PartsA_C3D::Import(const wchar_t* path)
{
    // The old parts go first, even when the path is null or the read fails later.
    RemoveAll();
    if (!path)
        return false;
    const CString cached = GetCachedEfwPath(path);
    // Recurses once at most: the cached path ends in efw, and for that extension the lookup
    // returns the path unchanged.
    if (cached != path)
        return Import(cached);
    const CString ext = GetExtLowerCS(path);
    bool ok = false;
    // A known extension settles the matter: if its reader fails, neither the text form nor the XML
    // root is tried.
    if (const Reader read = ReaderOf(ext))
        ok = (this->*read)(path);
    else if (IsPartsTextExt(path))
        ok = FromText(path);
    else if (IsXmlFile(path)) {
        // Lets an XML file with an unlisted extension in by its content: model.xml with root
        // COLLADA goes to ReadDAE.
        const Reader read = ReaderOfRoot(GetXmlRootName(path));
        ok = read && (this->*read)(path);
    }
    if (ok)
        AfterImport(path, ext);
    return ok;
}

bool PartsA_C3D::FromText(const wchar_t* path)
{
    if (!IsPartsTextExt(path))
        return false;
    CString text;
    if (!ReadTextFileCS(path, text))
        return false;
    return PartsA::FromText(text.Std());
}

PartsA OBJ_ToPartsA(const wchar_t* path)
{
    PartsA model = PgonsA_ToPartsA(PgonsA_FromOBJ(path));
    CleanImportedSolid(model);
    return model;
}

// Reads into a local list, so a refused file leaves this one untouched.
bool PartsA_C3D::ReadOBJ(const wchar_t* path)
{
    PartsA read = OBJ_ToPartsA(path);
    // An unreadable file or one without faces is not taken for a model.
    if (read.GetCount() == 0)
        return false;
    PartsA_C3D::operator=(std::move(read));
    return true;
}

bool PartsA_C3D::ReadDXF(const wchar_t* path)
{
    PartsA read;
    {
        // The inner block destroys the drawing before the cleaning starts, so both are not held in
        // memory together.
        Dxf document;
        if (!DxfIn().Read(path, document))
            return false;
        std::move(document).GetPartsA(read);
    }
    CleanImportedSolid(read);
    PartsA_C3D::operator=(std::move(read));
    return true;
}

bool PartsA_C3D::ReadSVG(const wchar_t* path)
{
    PartsA read = SVG_ToPartsA(path);
    if (read.GetCount() == 0)
        return false;
    PartsA::operator=(read);
    return true;
}

// ---- Export ----

bool PartsA_C3D::Export(const wchar_t* path)
{
    if (const C3DWriter write = FindRow(kWriters, ExtOf(path))) {
        if (!(this->*write)(path))
            return false;
        // Stored under the exported file's own path and time, so importing that file later can
        // take the cached copy.
        StoreEfwCache(path);
        return true;
    }
    // efw is written directly and not cached, being the cache's own format.
    return IsPartsTextExt(path) && WriteEfw(path);
}

bool PartsA_C3D::WriteSVG(const wchar_t* path)
{
    return ExtOf(path) == L"svg" && ExportSVG(*this, path);
}

bool PartsA_C3D::WriteX3D(const wchar_t* path)
{
    return GonsA_ToX3D(GonsA::GonsA_Pgons(d3D_PgonsA::d3D_PgonsA_Parts(*this)), path ? path : L"");
}

bool PartsA_C3D::WriteOBJ(const wchar_t* path)
{
    return PgonsA_ToOBJ(d3D_PgonsA::d3D_PgonsA_Parts(*this), path ? path : L"");
}

bool PartsA_C3D::WriteEfw(const wchar_t* path)
{
    return IsPartsTextExt(path) && SaveTextFileCS(path, CString(ToText().c_str()), false);
}

// ---- The product's formats ----

bool PartsA_C3M::Import(const wchar_t* path)
{
    const C3MReader read = FindRow(kProductReaders, ExtOf(path));
    if (!read)
        return PartsA_C3D::Import(path);
    // Needed because ReadTVK and ReadTVQ add to the list instead of replacing it.
    RemoveAll();
    if (!(this->*read)(path))
        return false;
    SetName(path);
    StoreEfwCache(path);
    return true;
}

// The file's own item outranks the profile setting, which outranks def. With def 2 and no setting,
// a t8q file whose item reads 5 gives 5, and one without the item gives 2.
int GetT8qUnit(const wchar_t* path, int def)
{
    int unit = Profile(L"").GetInt(L"Settings", L"G3_P_unit", def);
    if (ExtOf(path) != L"t8q")
        return unit;
    AccessTPG items(path);
    const CString text = items.GetItemData(L"IN_G3toM_P_unit");
    if (!text.IsEmpty())
        unit = int(WinWcstol(text, nullptr, 10));
    return unit;
}

bool PartsA_C3M::ReadT8Q(const wchar_t* path)
{
    const GonsA mesh = GonsA_FromFile(path);
    if (mesh.empty())
        return false;
    // The base operator is named explicitly because the derived class's own assignment hides it.
    PartsA_C3D::operator=(PgonsA_ToPartsA(d3D_PgonsA::d3D_PgonsA_Gons(mesh)));
    SetUnit(WORD(GetT8qUnit(path, 2)));
    return true;
}

bool PartsA_C3M::ReadTVK(const wchar_t* path)
{
    MaPat pattern;
    if (!pattern.Load(path))
        return false;
    pattern.Relink();
    // One form yields a part for each component that has vertices, the other a single part holding
    // the faces.
    if (pattern.NeedsFormat2007()) {
        const PartsA parts = pattern.MakePartsA();
        // Read in place: GetAt copies the whole part.
        for (int i = 0; i < parts.GetCount(); ++i)
            if (const Parts1& part = parts.m_parts.GetData()[i]; part.GetVertexCount() > 0)
                Add(part);
    } else {
        Parts1 faces(pattern.MakePartsFace(true), 0, 2, L"");
        faces.SetPenColor(0x804040);
        faces.SetPenStyle(0);
        // Switches off face drawing for this part only; its faces stay in the model.
        faces.m_draw[Parts::kDrawFaces] = 0;
        Add(faces);
    }
    SetUnit(pattern.GetUnit());
    return true;
}

bool PartsA_C3M::ReadTVQ(const wchar_t* path)
{
    BAPat pattern;
    if (!pattern.Load(path, 2, 1))
        return false;
    // Edges, lines and points become three separate parts, added in this order.
    Parts1 edges(pattern.GetEdgeParts(true), 0, 2, L"");
    edges.m_draw[Parts::kDrawFaces] = 0;
    edges.SetPenStyle(0);
    Add(edges);
    const Parts parts = pattern.GetParts();
    Add(Parts1(parts.LinesToParts(), 0, 2, L""));
    Add(Parts1(parts.PointsToParts(), 0, 2, L""));
    return true;
}

// ---- Extension tests ----

bool PartsA_C3D_CanImport(const wchar_t* path)
{
    // Shorter than the reader table: stl gives false here although Import has a reader for it.
    return ExtIn(path, {L"dxf", L"obj", L"eqa", L"svg", L"efw"});
}

bool PartsA_C3M_CanImport(const wchar_t* path)
{
    return ExtIn(path, {L"tvr", L"tvk", L"tvq"}) || PartsA_C3D_CanImport(path);
}

bool PartsA_C3D_CanExport(const wchar_t* path)
{
    return ExtIn(path, {L"obj", L"eqa", L"svg", L"efw"});
}

// tvq is missing here though the import test accepts it. Extensions added to the general test
// reach this one too.
bool PartsA_C3M_CanExport(const wchar_t* path)
{
    return ExtIn(path, {L"tvr", L"tvk"}) || PartsA_C3D_CanExport(path);
}
