/*
 * Loads a model file into two parallel forms, polygon sets in m_pgons and parts in m_parts, and
 * writes them out again. A read clears both, tries ReadMesh, and makes the parts from the sets
 * when a mesh was found; otherwise ReadParts fills what is missing. KeepIfDrawn then rejects a
 * model that draws nothing before title images and the parts cache are made. ReadToParts may hand
 * the sets to a background task, which Clear waits for. Write chooses by extension between the
 * writers of the sets and those of the parts.
 */
#include "app/Convert3D.h"

#include <algorithm>
#include <array>
#include <memory>
#include <system_error>
#include <set>
#include <utility>
#include <vector>

#include "app/PartsTitleEMF.h"
#include "cad/D3dsIn.h"
#include "cad/EW7Write.h"
#include "cad/PgonsTo3DS.h"
#include "conversion/EdgeModes.h"
#include "conversion/FacePipeline.h"
#include "draw2d/TitleCache.h"
#include "geometry/Gons.h"
#include "geometry/PgonsFromMesh.h"
#include "image/ImageAlpha.h"
#include "import/MeshExport.h"
#include "import/MeshImport.h"
#include "meshio/AC3D.h"
#include "meshio/CalcNormal.h"
#include "meshio/DQVWrite.h"
#include "meshio/MQO.h"
#include "meshio/OBJ.h"
#include "meshio/OBJWrite.h"
#include "meshio/PLY.h"
#include "meshio/PgonsTextWrite.h"
#include "meshio/Triangulate.h"
#include "meshio/WRL.h"
#include "meshio/WRLWrite.h"
#include "meshio/X3DWrite.h"
#include "outline/OutlineSets.h"
#include "outline/PLFFileParts.h"
#include "parts/PgonsParts.h"
#include "platform/SettingsSnapshot.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/ReadFailure.h"
#include "web/GonsPage.h"
#include "web/PgonsPage.h"
#include "xmlformats/AMFWrite.h"
#include "xmlformats/DAEWriteCS.h"
#include "xmlformats/TexturePrep.h"
#include "xmlformats/ThreeMFPackage.h"

// The title images of one read: an image the read already made from the
// same form of the same model with the same flag is not rendered again;
// under another cache name it is copied.
class Convert3D::TitleImages {
public:
    std::wstring Pgons(const d3D_PgonsA& sets, const std::wstring& path, int flag)
    {
        return Make('g', flag, path, [&] { return MakePgonsTitleImage(sets, path, flag); });
    }
    std::wstring Parts(const PartsA& parts, const std::wstring& path)
    {
        return Make('p', 0, path, [&] { return MakePartsTitleImage(parts, path); });
    }
    // The form changed: its images no longer show it.
    void Forget(int kind)
    {
        // Only the record goes, not the file: the next request for this form renders again instead
        // of reusing the old picture.
        std::erase_if(m_made, [kind](const Made& m) { return m.kind == kind; });
    }

private:
    struct Made {
        int kind;
        int flag;
        std::wstring name;
    };
    // Looks for an earlier picture of the same kind and flag. One already under the wanted name is
    // reused as it is, otherwise it is copied there; a failed copy tries the next record and in
    // the end renders.
    template <typename Render> std::wstring Make(int kind, int flag, const std::wstring& path, Render render)
    {
        const std::wstring name(TitleMFCacheNameImage(path.c_str(), 0));
        for (const Made& m : m_made) {
            if (m.kind != kind || m.flag != flag)
                continue;
            if (m.name == name || CopyFileMkDir(m.name, name, false))
                return name;
        }
        const std::wstring made = render();
        // The renderers return the cache name even when no picture could be written, so only a
        // file that exists is recorded as a source for copies.
        if (FileExistsW(made))
            m_made.push_back({kind, flag, made});
        return made;
    }
    std::vector<Made> m_made;
};

namespace {

using LineKey = std::array<double, 6>;

// A line's ends in a fixed order, the same either way round.
LineKey KeyOfLine(const P3& a, const P3& b)
{
    // Arrays compare element by element, so (1,0,0)-(0,0,0) and its reverse both give
    // {0,0,0,1,0,0}. The coordinates must match exactly; there is no tolerance.
    LineKey one{a.x, a.y, a.z, b.x, b.y, b.z}, two{b.x, b.y, b.z, a.x, a.y, a.z};
    return std::min(one, two);
}

// The solid clean-up rebuilds each part from its faces; the model's own line
// segments beside them are put back after it, each once.
void CleanSolidKeepingLines(PartsA& model)
{
    std::vector<Parts> lines;
    // Taken before the clean-up, one entry for each part, so that index i can find its lines again
    // afterwards.
    for (int i = 0; i < model.GetCount(); ++i)
        lines.push_back(model.m_parts.GetData()[i].LinesToParts());
    PartsA_CleanSolid(model);
    // With another number of parts the indices no longer pair up, and lines could land on the
    // wrong part; none are put back then.
    if (model.GetCount() != int(lines.size()))
        return;
    for (int i = 0; i < model.GetCount(); ++i) {
        Parts1& part = model.m_parts.GetData()[i];
        std::set<LineKey> kept;
        // Seeded with the lines that survived, so a saved line is added only when neither it nor
        // its reverse is there yet.
        for (int k = 0; k < part.GetLineCount(); ++k)
            kept.insert(KeyOfLine(part.GetLineStart(k), part.GetLineEnd(k)));
        for (int k = 0; k < lines[i].GetLineCount(); ++k) {
            const P3 a = lines[i].GetLineStart(k), b = lines[i].GetLineEnd(k);
            if (kept.insert(KeyOfLine(a, b)).second)
                part.AddLine(a, b);
        }
    }
}

} // namespace

bool Convert3D::Clear()
{
    // Waits before anything else, so the last read's drawing task is finished before another read
    // can write the same cache names.
    WaitTitleImages();
    m_parts.RemoveAll();
    m_pgons.Clear();
    return true;
}

const PartsA_C3M& Convert3D::Parts()
{
    // The converted parts stay in m_parts, so later calls do not convert again.
    if (m_parts.GetCount() == 0)
        static_cast<PartsA_C3D&>(m_parts) = PgonsA_ToPartsA(m_pgons);
    // Once edges exist this step is skipped, which also protects edges that came with the file.
    // Joining comes first, so the edges are made from the joined faces.
    if (!IsFlatExtent(m_parts.GetExtent()) && m_parts.GetEdgeCount() == 0 && m_parts.GetFaceCount() > 0) {
        PartsA_JoinFaces(m_parts);
        PartsA_MakeEdges(m_parts, 'h');
    }
    return m_parts;
}

PartsA_C3M Convert3D::ToPartsA() { return Parts(); }

bool Convert3D::Read(const std::wstring& path, bool complete) { return ReadForms(path, complete, true); }

bool Convert3D::ReadToParts(const std::wstring& path) { return ReadForms(path, false, false); }

bool Convert3D::ReadForms(const std::wstring& path, bool complete, bool keepSets)
{
    Clear();
    if (path.empty())
        return false;
    // The stages read the same settings part by part.
    const SettingsSnapshot settings;
    TitleImages titles;
    const std::wstring ext = GetExtLower(path);
    const bool meshFound = ReadMesh(path, ext);
    // ReadMesh can answer true with no sets, when a direct reader read nothing. The file then goes
    // on to ReadParts, while meshFound still reaches KeepPartsCache.
    const bool fromMesh = meshFound && m_pgons.GetCount() > 0;
    // The short road is taken only when at least one face is sure to become a part face; other
    // meshes keep their sets and take the full road below.
    if (fromMesh && !keepSets && !complete && HasPartFaces(m_pgons))
        return PartsGivingUpSets(path, ext, titles);
    m_pgons = d3D_PgonsA::WithTexCoords(std::move(m_pgons), false);
    if (fromMesh) {
        static_cast<PartsA_C3D&>(m_parts) = PgonsA_ToPartsA(m_pgons);
        CleanSolidKeepingLines(m_parts);
    } else if (!ReadParts(path, ext)) {
        return false;
    }
    // The readers give an empty set for a shape they do not read: a file of
    // such shapes is no model, and gets neither title image nor cache.
    if (!KeepIfDrawn(ext))
        return false;
    bool flat = false;
    if (fromMesh) {
        titles.Pgons(m_pgons, path, 1);
    } else {
        // Measured only for files that did not come in as a mesh, so a flat mesh still gets its
        // picture from the sets unless the read is complete.
        flat = IsFlatExtent(m_parts.GetExtent());
        titles.Parts(m_parts, path);
    }
    KeepPartsCache(path, meshFound, complete, titles);
    if (m_pgons.GetCount() == 0 && m_parts.GetCount() == 0)
        return false;
    // Settles which form the final picture shows. For an ordinary mesh this repeats the request
    // made above, and titles answers it without rendering again.
    if (complete || flat || !PgonsA_HasFaces(m_pgons)) {
        titles.Parts(m_parts, path);
    } else {
        titles.Pgons(m_pgons, path, 1);
    }
    MaterialTitleImages(m_pgons, path, ext, titles);
    return true;
}

bool Convert3D::KeepIfDrawn(const std::wstring& ext)
{
    if (PartsA_HasOutlines(m_parts))
        return true;
    CString format(ext.c_str());
    // The reason is worked out from both forms, so it has to be reported before Clear empties
    // them.
    ReportReadFailure(format.MakeUpper(), NothingDrawnReason(m_pgons, m_parts));
    Clear();
    return false;
}

void Convert3D::WaitTitleImages()
{
    // A picture that could not be drawn (no memory left for it) is left out
    // as a failed write is: the cache draws it again when asked.
    if (m_titleImages.valid())
        m_titleImages.wait();
    // Waiting does not rethrow what the task threw, as get would. The emptied future makes a
    // second call return at once.
    m_titleImages = {};
}

bool Convert3D::PartsGivingUpSets(const std::wstring& path, const std::wstring& ext, TitleImages& titles)
{
    // Read draws every title image of such a model from the sets: cache
    // files the view does not wait for, drawn on a thread of their own from
    // the sets as read, which nobody changes while both threads read them;
    // the last reader lets them go. The pictures are drawn without
    // texturing, so these sets get no texture coordinates.
    auto sets = std::make_shared<const d3D_PgonsA>(std::move(m_pgons));
    // A moved-from object need not be empty. ToPgonsA rebuilds the sets only when their count is
    // 0, so they are cleared explicitly.
    m_pgons.Clear();
    // Path and extension are captured by value because the task can outlive this call. It uses its
    // own TitleImages, as the caller's has no locking and ends with the read.
    const auto draw = [path, ext](const d3D_PgonsA& drawn) {
        TitleImages own;
        own.Pgons(drawn, path, 1);
        MaterialTitleImages(drawn, path, ext, own);
    };
    try {
        // The task holds its own reference to the sets. The future of std::async also blocks in
        // its destructor, so destroying the object waits for the pictures too.
        m_titleImages = std::async(std::launch::async, [sets, draw] { draw(*sets); });
    } catch (const std::system_error&) {
        // No thread to spare: drawn here.
        draw(*sets);
    }
    static_cast<PartsA_C3D&>(m_parts) = PgonsA_ToPartsA(*sets);
    // Drops this thread's share before the clean-up; a task still drawing keeps the sets alive
    // through its own reference.
    sets.reset();
    CleanSolidKeepingLines(m_parts);
    // On failure this clears both forms and so waits for the drawing task as well.
    if (!KeepIfDrawn(ext))
        return false;
    KeepPartsCache(path, true, false, titles);
    return true;
}

// For "model.obj" the candidates are "model.obj.mtl" and "model.mtl". When titles already holds a
// picture of the sets, each existing one gets a copy instead of a new rendering.
void Convert3D::MaterialTitleImages(const d3D_PgonsA& sets, const std::wstring& path, const std::wstring& ext,
                                    TitleImages& titles)
{
    if (ext == L"obj")
        for (const std::wstring& mtl : {path + L".mtl", DelExt(path) + L".mtl"})
            if (FileExistsW(mtl))
                titles.Pgons(sets, mtl, 1);
}

// Tries the general mesh import first and goes on to the direct readers only when that gave no
// sets at all. These are chosen by extension, then by the kind of text found in the file.
bool Convert3D::ReadMesh(const std::wstring& path, const std::wstring& ext)
{
    m_pgons = PgonsA_FromMesh(GonsA_CalcNormal(GonsA_FromFile(path.c_str()), false));
    if (PgonsA_HasFaces(m_pgons))
        return true;
    // Sets without a single face are no mesh, but they stay in m_pgons, where ReadParts turns them
    // into parts.
    if (m_pgons.GetCount() > 0)
        return false;
    if (ext == L"obj" || ext == L"eqa")
        m_pgons = PgonsA_FromOBJ(path.c_str());
    else if (ext == L"3ds")
        m_pgons = PgonsA_From3DS(path.c_str());
    else if (ext == L"ac")
        m_pgons = PgonsA_FromAC3D(path.c_str());
    else if (ext == L"wrl" || ext == L"x3dv")
        m_pgons = PgonsA_FromWRL(path.c_str());
    else if (IsXmlFile(path.c_str()))
        return false;
    else {
        const std::wstring kind = SniffText3D(path);
        if (kind == L"obj")
            m_pgons = PgonsA_FromOBJ(path.c_str());
        else if (kind == L"ply")
            m_pgons = PgonsA_FromPLY(path.c_str());
        else if (kind == L"mqo")
            m_pgons = PgonsA_FromMQO(path.c_str());
        else if (kind == L"wrl")
            m_pgons = PgonsA_FromWRL(path.c_str());
        else if (kind == L"ac3")
            m_pgons = PgonsA_FromAC3D(path.c_str());
        else
            return false;
    }
    // True says that a direct reader was chosen, not that it found anything; the caller checks the
    // count itself.
    return true;
}

bool Convert3D::ReadParts(const std::wstring& path, const std::wstring& ext)
{
    // Sets without faces left by ReadMesh are used before any importer is tried.
    if (m_pgons.GetCount() > 0) {
        static_cast<PartsA_C3D&>(m_parts) = PgonsA_ToPartsA(m_pgons);
        return true;
    }
    if (ext == L"efk")
        static_cast<PartsA_C3D&>(m_parts) = efk_To_PartsA(path);
    else if (ext == L"eud")
        static_cast<PartsA_C3D&>(m_parts) = eud_To_PartsA(path, -1, -1);
    else if (!m_parts.Import(path.c_str()))
        return false;
    // Makes the second form at once, so both are filled after a read by the parts importers.
    m_pgons = d3D_PgonsA::d3D_PgonsA_Parts(m_parts);
    return true;
}

void Convert3D::KeepPartsCache(const std::wstring& path, bool meshFound, bool complete, TitleImages& titles)
{
    // The usual case: parts are there, so they are cleaned and stored. Everything below deals with
    // a read that has none.
    if (m_parts.GetCount() > 0) {
        m_parts.CleanFaces(false);
        m_parts.StoreEfwCache(path.c_str());
        return;
    }
    bool fromCache = false;
    if (IsUseCacheEFW()) {
        const std::wstring cached(GetCachedEfwPath(path.c_str()));
        // A path that is its own cache file is not imported a second time.
        if (cached != path && m_parts.Import(cached.c_str())) {
            titles.Forget('p');
            titles.Parts(m_parts, path);
            fromCache = true;
        }
        // For a mesh, each set should have its part. A cache with 3 parts beside 5 sets does not
        // fit and is replaced by parts made from the sets; so is a failed import that left none.
        if (m_parts.GetCount() != m_pgons.GetCount() && meshFound) {
            static_cast<PartsA_C3D&>(m_parts) = PgonsA_ToPartsA(m_pgons);
            titles.Forget('p');
            m_parts.StoreEfwCache(path.c_str());
        }
    }
    // A complete read fills whichever form is empty from the other and forgets that form's
    // pictures, since they show its earlier state.
    if (complete) {
        if (m_parts.GetCount() == 0) {
            static_cast<PartsA_C3D&>(m_parts) = PgonsA_ToPartsA(m_pgons);
            titles.Forget('p');
        } else if (m_pgons.GetCount() == 0) {
            m_pgons = d3D_PgonsA::d3D_PgonsA_Parts(m_parts);
            titles.Forget('g');
        }
    }
    // Parts that came from the cache are not cleaned and stored again.
    if (!fromCache) {
        m_parts.CleanFaces(false);
        if (m_parts.GetCount() > 0)
            m_parts.StoreEfwCache(path.c_str());
    }
}

namespace {

// A writer of the polygon sets by extension.
using PgonsWriter = bool (*)(const d3D_PgonsA& sets, const std::wstring& path);

// These adapters give the writers one signature so that the table can hold them. PgonsA_To3DS
// returns a number, tested against 0, and PgonsA_ToHTML takes its arguments the other way round.
bool ToDAE(const d3D_PgonsA& sets, const std::wstring& path) { return PgonsA_ToDAE(sets, path); }
bool ToOBJ(const d3D_PgonsA& sets, const std::wstring& path) { return PgonsA_ToOBJ(sets, path); }
bool To3DS(const d3D_PgonsA& sets, const std::wstring& path) { return PgonsA_To3DS(sets, path, true) != 0; }
bool To3MF(const d3D_PgonsA& sets, const std::wstring& path) { return PgonsA_Save3MF(sets, path); }
bool ToAMF(const d3D_PgonsA& sets, const std::wstring& path) { return PgonsA_ToAMF(sets, path); }
bool ToPLY(const d3D_PgonsA& sets, const std::wstring& path) { return PgonsA_ToPLY(sets, path); }
bool ToAC3D(const d3D_PgonsA& sets, const std::wstring& path) { return PgonsA_ToAC3D(sets, path); }
bool ToMQO(const d3D_PgonsA& sets, const std::wstring& path) { return PgonsA_ToMQO(sets, path); }
bool ToHTML(const d3D_PgonsA& sets, const std::wstring& path) { return PgonsA_ToHTML(path, sets); }
bool ToWRL(const d3D_PgonsA& sets, const std::wstring& path) { return PgonsA_ToWRL(sets, path); }
bool ToX3D(const d3D_PgonsA& sets, const std::wstring& path) { return PgonsA_ToX3D(sets, path); }
bool ToDQV(const d3D_PgonsA& sets, const std::wstring& path) { return PgonsA_ToDQV(sets, path); }
bool ToEW7(const d3D_PgonsA& sets, const std::wstring& path) { return PgonsA_ToEW7(sets, path); }

// The extension is lower case without a dot, because PgonsRowOf compares it exactly with what
// GetExtLower returns.
struct PgonsRow {
    const wchar_t* ext;
    PgonsWriter write;
};

// The extensions the polygon-set writers own; every other goes to the parts
// writers.
const PgonsRow kPgonsRows[] = {
    {L"html", ToHTML}, {L"htm", ToHTML}, {L"obj", ToOBJ},   {L"eqa", ToOBJ}, {L"3ds", To3DS}, {L"ply", ToPLY},
    {L"ac", ToAC3D},   {L"wrl", ToWRL}, {L"x3dv", ToWRL}, {L"mqo", ToMQO}, {L"x3d", ToX3D}, {L"dae", ToDAE},
    {L"dqv", ToDQV},  {L"ew7", ToEW7}, {L"amf", ToAMF}, {L"3mf", To3MF},
};

const PgonsRow* PgonsRowOf(const std::wstring& ext)
{
    for (const PgonsRow& row : kPgonsRows)
        if (ext == row.ext)
            return &row;
    return nullptr;
}

// The textures made ready where the written model looks for them, the sets
// pointed at them. Their results are not used: a texture that could not be
// prepared is left as it was named.
void PrepareTextures(d3D_PgonsA& sets, const std::wstring& ext, const std::wstring& path)
{
    // Every writer that names its textures finds them beside its file; the
    // page's model file copies its own.
    static const wchar_t* const copied[] = {L"3ds", L"obj", L"ply", L"ac",  L"wrl", L"x3dv", L"mqo",
                                            L"eqa", L"x3d", L"dae", L"dqv", L"ew7"};
    // Extensions in neither group, such as html or those of the parts writers, leave the sets
    // untouched.
    if (ext == L"amf" || ext == L"3mf")
        PgonsA_PrepareTextures(sets, path);
    else if (std::find(std::begin(copied), std::end(copied), ext) != std::end(copied))
        PgonsA_CopyTexture(sets, path, L"png");
}

} // namespace

// Uses both forms as they stand and makes neither from the other. After ReadToParts has given up
// the sets, ToPgonsA must be called before writing a format made from them.
bool Convert3D::Write(const std::wstring& path, bool meshRoute)
{
    const std::wstring ext = GetExtLower(path);
    // Works on m_pgons itself, so the object keeps the changed texture names after the write.
    PrepareTextures(m_pgons, ext, path);
    // Null sends the model to the parts writers. Both html and htm have rows, so the page branch
    // can use the row without a check.
    const PgonsRow* row = PgonsRowOf(ext);
    // A refused extension or a failed save falls through to the ordinary writers below.
    if (meshRoute && IsGonsAExportType(path) && GonsA_Save(To_Triangulate(GonsA::GonsA_Pgons(m_pgons)), path, GonsA_ToHTML)) {
        MakePgonsTitleImage(m_pgons, path, 1);
        return true;
    }
    // The page writer makes the page's title image itself.
    if (ext == L"html" || ext == L"htm")
        return row->write(m_pgons, path);
    if (row) {
        if (!row->write(m_pgons, path))
            return false;
        TitleImages titles;
        // Both calls share one TitleImages: with a "model.mtl" present the sets are rendered for
        // it, and the model's own picture can then be a copy.
        MaterialTitleImages(m_pgons, path, ext, titles);
        titles.Pgons(m_pgons, path, 1);
        return true;
    }
    std::wstring failure;
    if (!m_parts.Export(path.c_str(), &failure)) {
        // The parts writers leave telling the user to their caller.
        if (!failure.empty())
            LogMessageBox(failure.c_str(), MB_OK);
        return false;
    }
    MakePartsTitleImage(m_parts, path);
    m_parts.StoreEfwCache(path.c_str());
    return true;
}

std::wstring Convert3D::MakeTitleImage(const std::wstring& path)
{
    // Returned unchanged when the model has neither faces nor parts; no picture is made then.
    std::wstring name(TitleMFCacheNameImage(path.c_str(), 0));
    // Besides returning copies, these two calls fill an empty form in the object and may add edges
    // to its parts.
    const PartsA_C3M parts = ToPartsA();
    const d3D_PgonsA sets = ToPgonsA();
    if (IsFlatExtent(parts.GetExtent()))
        name = MakePartsTitleImage(parts, path);
    else if (PgonsA_HasFaces(sets))
        name = MakePgonsTitleImage(sets, path, 1);
    else if (parts.GetCount() > 0)
        name = MakePartsTitleImage(parts, path);
    return name;
}

d3D_PgonsA Convert3D::ToPgonsA()
{
    if (m_pgons.GetCount() == 0)
        m_pgons = d3D_PgonsA::d3D_PgonsA_Parts(m_parts);
    return m_pgons;
}

void PgonsA_LetNormalsGo(d3D_PgonsA& sets)
{
    for (int i = 0; i < sets.GetCount(); ++i)
        sets.At(i).Normals() = P3A();
}

bool HasPartFaces(const d3D_PgonsA& sets)
{
    for (int i = 0; i < sets.GetCount(); ++i) {
        const d3D_Pgons1& set = sets.ElementAt(i);
        const int points = set.Vertices().GetSize();
        // Indices start at 0: in a set of 4 points a corner naming point 4 fails, and so does a
        // negative one, which rules out the whole face.
        const auto named = [points](const Pi3& c) { return c.v >= 0 && c.v < points; };
        for (const Pi3A& face : set.Faces())
            if (face.GetSize() >= 3 && std::all_of(face.begin(), face.end(), named))
                return true;
    }
    return false;
}

bool PgonsA_HasFaces(const d3D_PgonsA& sets)
{
    for (int i = 0; i < sets.GetCount(); ++i)
        if (sets.ElementAt(i).GetCount() > 0)
            return true;
    return false;
}

// The first case that holds decides, so a model with circles and collapsed faces reports the
// circles.
std::wstring NothingDrawnReason(const d3D_PgonsA& sets, const PartsA& parts)
{
    if (parts.GetCircleCount() > 0)
        return L"円のほかに描けるものがありません（円は取り込みません）";
    if (PgonsA_HasFaces(sets) || parts.GetCount() > 0)
        return L"描ける面も線もありません（面の角が 3 つに満たないか、面がつぶれているか、頂点がありません）";
    return L"描ける面も線もありません";
}

std::wstring SniffText3D(const std::wstring& path)
{
    // The mesh import's sniffing, without its STL rule.
    const std::wstring kind = SniffMeshText(path.c_str());
    return kind == L"stl" ? L"non" : kind;
}

void SetUseCacheEFW(int value) { Profile(L"").WriteInt(L"PartsAry\\Convert3D", L"UseCacheEFW", value); }

// The flag does not change the picture; it serves only as part of the key by which TitleImages
// tells its records apart.
std::wstring MakePgonsTitleImage(const d3D_PgonsA& sets, const std::wstring& path, int /*flag*/)
{
    const std::wstring name(TitleMFCacheNameImage(path.c_str(), 0));
    MakeThumbnailEMF(path, name, sets);
    return name;
}

std::wstring MakePartsTitleImage(const PartsA& parts, const std::wstring& path)
{
    return std::wstring(PartsTitleEMF(path, parts));
}

bool IsFlatExtent(const Box3& box)
{
    // The test is exact: a box of 10 x 5 x 0 is flat, one of 10 x 5 x 0.001 is not. A single line
    // along an axis counts as flat too.
    return box.max.x - box.min.x == 0 || box.max.y - box.min.y == 0 || box.max.z - box.min.z == 0;
}
