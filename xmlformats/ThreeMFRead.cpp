/*
 * Reads a 3MF package, or a bare model document, into shape sets with textures, normals and sizes
 * in millimetres. An archive is unpacked and its start part found; the XML is then walked as
 * events, with ModelWalker keeping a stack of roles that decides what an element means. Raw meshes
 * are gathered per object and turned into coloured sets when their resources element closes.
 * Placed then moves or copies the sets to where the build puts them, and has to run before the
 * problem counts are read. Prefix scopes are kept in step by pairing Enter with Leave.
 */
#include "xmlformats/ThreeMFRead.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <numeric>
#include <unordered_map>

#include "meshio/CalcNormal.h"
#include "meshio/GonsOps.h"
#include "meshio/ModelShape.h"
#include "meshio/RangeNumbers.h"
#include "meshio/TextureFiles.h"
#include "system/DelFiles.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/FolderTree.h"
#include "system/LogMessage.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/ReadFailure.h"
#include "system/Xml_Read.h"
#include "system/Xml_Walk.h"
#include "system/ZipFiles.h"

namespace {

// These texts are compared exactly, case included, by SpaceOfUri. Both core texts count as core,
// but only the 2015 one makes Placed follow the build element.
const wchar_t kCore2015[] = L"http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
const wchar_t kCore2013[] = L"http://schemas.microsoft.com/3dmanufacturing/2013/01";
const wchar_t kMaterials[] = L"http://schemas.microsoft.com/3dmanufacturing/material/2015/02";
const wchar_t kModelRelationship[] = L"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel";
// Build items stand at depth 0, so a chain may run through depths 0 to 32 before Place refuses the
// next component.
constexpr int kMaxComponentDepth = 32;
// Items and components may name one object many times over: the copies a
// document can ask for are bounded, so that a small file cannot demand
// without end.
constexpr size_t kMaxPlacements = size_t(1) << 20;
// Tested before an object is added, so the total may pass this bound by the triangles of one
// object, but no further object is placed after that.
constexpr size_t kMaxPlacedTriangles = size_t(1) << 26;
// Runs of at least so many corners are checked and copied on the team.
constexpr size_t kTeamCorners = size_t(1) << 15;

// --- Attribute values -----------------------------------------------------------

template <class F> auto OnText(const Xml_Text& t, F f) { return t.IsWide() ? f(t.Wide()) : f(t.Narrow()); }

// The text may be held wide or narrow; the generic lambda parses either form in place, without
// converting it to a wide string first.
double ValueDouble(const Xml_Attribute& a)
{
    return OnText(a.ValueText(), [](auto v) { return RangeTokenToDouble(v); });
}

int ValueInt(const Xml_Attribute& a)
{
    return OnText(a.ValueText(), [](auto v) { return RangeTokenToInt(v); });
}

// The value into a text kept between calls (no fresh allocation once grown).
void AssignValue(std::wstring& to, const Xml_Text& t)
{
    // Assigning from a range of characters widens narrow text one unit at a time and reuses the
    // capacity the string already has.
    OnText(t, [&to](auto v) {
        to.assign(v.begin(), v.end());
        return 0;
    });
}

std::wstring Attr(const Xml_E& e, const wchar_t* name) { return e.GetAttributeValue(name); }

// The bytes of a plain value as a walked value's narrow text holds them.
std::basic_string_view<unsigned char> Bytes(std::string_view v)
{
    // Both routes of reading, the walk and the runs parsed in pieces, thus give the number parsers
    // the same character type, and a number reads alike on either one. The view owns nothing and
    // lasts as long as v does.
    return {reinterpret_cast<const unsigned char*>(v.data()), v.size()};
}

// Works for wide and narrow names alike, since only ASCII literals are compared, character by
// character. The size test comes first, so std::equal cannot run past the end of n.
template <class S> bool NameIs(const S& n, std::string_view s)
{
    return n.size() == s.size() && std::equal(s.begin(), s.end(), n.begin());
}

// The coordinate a vertex attribute sets (its place in axes), -1 for others.
template <class S> int CoordinateOf(const S& n, const char* axes)
{
    // With axes "xyz" the name "y" gives 1; a longer name such as "xy" fails the size test at once
    // and gives -1.
    for (int k = 0; n.size() == 1 && axes[k]; ++k)
        if (n[0] == axes[k])
            return k;
    return -1;
}

double& Axis(Vector3<double>& p, int k) { return k == 0 ? p.x : k == 1 ? p.y : p.z; }
double& Axis(Vector2<double>& p, int k) { return k == 0 ? p.x : p.y; }

// A vertex (or texture vertex) of its attributes named by axes.
template <class P> P PointOf(const Xml_E& e, const char* axes)
{
    // Value-initialised, so a coordinate whose attribute is absent stays 0.
    P p{};
    for (const Xml_Attribute& a : e.Attributes())
        if (const int k = CoordinateOf(a.Name(), axes); k >= 0)
            Axis(p, k) = ValueDouble(a);
    return p;
}

// What a triangle attribute sets: 0..2 the vertices (v1..v3), 3..5 the
// colour indices (cv1..cv3), then the texts.
enum TriangleField { kPid = 6, kColor, kP2, kP3, kIgnored };

template <class S> int TriangleFieldOf(const S& n)
{
    // "v2" gives 1 and "cv3" gives 5, so the result serves directly as an index into six corner
    // numbers. Anything below kPid is such a number; from kPid on, the result less kPid picks one
    // of four texts.
    if (n.size() == 2 && n[0] == 'v' && n[1] >= '1' && n[1] <= '3')
        return int(n[1] - '1');
    if (n.size() == 3 && n[0] == 'c' && n[1] == 'v' && n[2] >= '1' && n[2] <= '3')
        return 3 + int(n[2] - '1');
    if (NameIs(n, "pid"))
        return kPid;
    // Both names fill one slot, because a run's colour is named either way; if a triangle carries
    // both, the one read last stays.
    if (NameIs(n, "colorid") || NameIs(n, "p1"))
        return kColor;
    if (NameIs(n, "p2"))
        return kP2;
    return NameIs(n, "p3") ? kP3 : kIgnored;
}

bool EqualsNoCase(const std::wstring& a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i])))
            return false;
    // Equal only when both texts end together; a text that is merely the beginning of the other
    // fails here.
    return i == a.size() && !b[i];
}

// Millimetres per unit of the document; 1 for anything else, case included.
double UnitFactor(const std::wstring& unit)
{
    static const std::pair<const wchar_t*, double> units[] = {{L"millimeter", 1},  {L"centimeter", 10},
                                                              {L"meter", 1000},    {L"inch", 25.4},
                                                              {L"foot", 304.8},    {L"micron", 0.001}};
    for (const auto& u : units)
        if (unit == u.first)
            return u.second;
    return 1;
}

// --- What the walk collects -----------------------------------------------------------

// Triangle corners gathered as they are read: the first block grows as a
// vector does, later ones are made whole, so that growing never moves the
// corners already held (a run may hold millions).
class CornerBlocks {
public:
    void PushTriangle(const GonsCorner (&c)[3])
    {
        // Adopted blocks count too: a triangle pushed after one joins it while it holds fewer than
        // kBlock corners, otherwise a new block is started. Since kBlock is a multiple of three
        // and corners arrive in threes, no triangle is split between two blocks, which
        // CheckedTriangles relies on.
        if (m_blocks.empty() || m_blocks.back().size() >= kBlock) {
            m_blocks.emplace_back();
            if (m_blocks.size() > 1)
                m_blocks.back().reserve(kBlock);
        }
        m_blocks.back().insert(m_blocks.back().end(), c, c + 3);
        m_size += 3;
    }
    // Whole triangles made elsewhere, after those held.
    void AdoptBlock(std::vector<GonsCorner>&& block)
    {
        // The size is read before the move, which leaves the source vector without its corners.
        m_size += block.size();
        m_blocks.push_back(std::move(block));
    }
    bool empty() const { return m_size == 0; }
    size_t size() const { return m_size; }
    std::vector<std::vector<GonsCorner>>& Blocks() { return m_blocks; }

private:
    // 3 << 13 is 24576 corners, or 8192 triangles.
    static constexpr size_t kBlock = 3 << 13; // whole triangles
    std::vector<std::vector<GonsCorner>> m_blocks;
    size_t m_size = 0;
};

// One run of triangles: its colour id, whether it carries "p2", and its
// corners (three a face; vertex, -1, texture-coordinate index).
struct Run {
    std::wstring colorId;
    bool textured = false;
    CornerBlocks corners;
};

struct Component {
    std::wstring objectId;
    tMF_Transform transform;
};

// An object while its resources element is open.
struct ObjectData {
    // The id texts stay as written in the document and are resolved against the materials only
    // when the resources element closes.
    std::wstring id, materialId, colorId;
    bool hasMesh = false, trianglesSeen = false;
    Vector3List points;
    Vector2List texVerts;
    std::vector<Run> runs;
    std::vector<Component> components;
    // The run being read: the previous triangle's texts and pending corners.
    std::wstring prevPid, prevColor, prevP2;
    CornerBlocks pending;
};

// Ends the run being read: its corners become a run of the object.
void CloseRun(ObjectData& o)
{
    // Without pending corners no run is made, so an empty triangles element adds no set, and
    // closing twice does no harm.
    if (o.pending.empty())
        return;
    Run run;
    run.colorId = o.prevColor;
    run.textured = !o.prevP2.empty();
    run.corners = std::move(o.pending);
    // A moved-from CornerBlocks gives up its blocks but keeps its count, as m_size is a plain
    // number. Without this reset empty() would go on saying that corners are held.
    o.pending = CornerBlocks();
    o.runs.push_back(std::move(run));
}

// The ids of a triangle read: a run goes on unless pid changes, or the
// colour changes on a triangle without p2.
void NextTriangleIds(ObjectData& o, const std::wstring& pid, const std::wstring& color, const std::wstring& p2)
{
    // With p2 present the colour slot holds a texture-coordinate index, which differs from
    // triangle to triangle and so must not break the run. Example: pid 5 with p1 0, p2 1 and then
    // pid 5 with p1 2, p2 3 is one run, while two triangles without p2 and with colours 0 and 2
    // make two.
    const bool continues = pid == o.prevPid && (!p2.empty() || color == o.prevColor);
    // Closing comes before the new ids are stored, since CloseRun takes the colour and the
    // textured mark from the previous ones.
    if (!continues && !o.pending.empty())
        CloseRun(o);
    o.prevPid = pid;
    o.prevColor = color;
    o.prevP2 = p2;
}

// Vertices or texture vertices (P) of a run parsed in pieces and appended
// to a list.
template <class P>
class PointRun : public Xml_RunTaker {
public:
    // Only the pointer is kept, so axes must outlive this object; the string literals used for the
    // members do.
    explicit PointRun(const char* axes) : m_axes(axes) {}
    void Target(std::vector<P>* list) { m_list = list; }
    // One list per piece: Parse touches only the list of its own piece, so pieces share no
    // container while they are being parsed.
    void Begin(size_t pieces) override { m_pieces.assign(pieces, {}); }
    bool Parse(size_t piece, const Xml_PlainAttribute* attributes, size_t count) override
    {
        P p{};
        for (size_t i = 0; i < count; ++i)
            if (const int k = CoordinateOf(attributes[i].name, m_axes); k >= 0)
                Axis(p, k) = RangeTokenToDouble(Bytes(attributes[i].value));
        m_pieces[piece].push_back(p);
        return true;
    }
    void Join(size_t pieces) override
    {
        // The total is summed first so that the list grows at most once, and the pieces are
        // appended in their order. That order matters because triangles name vertices by position.
        size_t total = m_list->size();
        for (size_t k = 0; k < pieces; ++k)
            total += m_pieces[k].size();
        m_list->reserve(total);
        for (size_t k = 0; k < pieces; ++k)
            m_list->insert(m_list->end(), m_pieces[k].begin(), m_pieces[k].end());
        m_pieces.clear();
    }

private:
    const char* m_axes;
    std::vector<P>* m_list = nullptr;
    std::vector<std::vector<P>> m_pieces;
};

// Triangles of a run parsed in pieces, those with ids left to the walk.
class TriangleRun : public Xml_RunTaker {
public:
    void Target(ObjectData* o) { m_object = o; }
    void Begin(size_t pieces) override { m_pieces.assign(pieces, {}); }
    bool Parse(size_t piece, const Xml_PlainAttribute* attributes, size_t count) override
    {
        // Three vertex numbers, then three texture indices; -1 marks one that is not given. A
        // missing vertex is thus found later by CheckedTriangles and its triangle dropped.
        int c[6] = {-1, -1, -1, -1, -1, -1};
        for (size_t i = 0; i < count; ++i) {
            const int field = TriangleFieldOf(attributes[i].name);
            if (field < kPid)
                c[field] = attributes[i].value.empty() ? -1 : RangeTokenToInt(Bytes(attributes[i].value));
            else if (field != kIgnored)
                return false;
        }
        std::vector<GonsCorner>& corners = m_pieces[piece];
        for (int k = 0; k < 3; ++k)
            corners.push_back({c[k], -1, c[3 + k]});
        return true;
    }
    void Join(size_t pieces) override
    {
        for (size_t k = 0; k < pieces; ++k) {
            if (m_pieces[k].empty())
                continue;
            // Triangles parsed here carry no ids, so they count as one with empty texts: a run
            // with ids that is still pending is closed first, and one without ids goes on.
            NextTriangleIds(*m_object, {}, {}, {});
            m_object->pending.AdoptBlock(std::move(m_pieces[k]));
        }
        m_pieces.clear();
    }

private:
    ObjectData* m_object = nullptr;
    std::vector<std::vector<GonsCorner>> m_pieces;
};

// An object with its sets made.
struct DoneObject {
    std::wstring id;
    std::vector<Gons1> sets;
    std::vector<Component> components;
};

// Held apart for every open resources element. The order is given on opening because a nested
// element closes before the one around it, and Placed sorts by it later.
struct ResourcesData {
    size_t order = 0; // place among the resources elements in document order
    std::vector<tMF_Texture> textures;
    std::vector<tMF_Color> colors;
    std::vector<tMF_Material> materials;
    tMF_Texture2d group;
    std::vector<ObjectData> objects;
};

// Counted while sets are made and placed, then used for the log line and to choose the reason
// reported when no shape comes out.
struct Problems {
    size_t droppedTriangles = 0;
    size_t texIndices = 0;
    size_t refusedComponents = 0;
};

// --- Sets of one object -----------------------------------------------------------

// A 3MF colour as a material colour: alpha 0xFF is opaque, an ordinary colour.
int MaterialColor(uint32_t color)
{
    // 0xFF123456 becomes 0x00123456, while 0x80123456 keeps its high byte.
    return (color >> 24) == 0xFF ? int(color & 0x00FFFFFF) : int(color);
}

void ApplyColor(Gons1& set, const tMF_Color& color)
{
    set.SetColor(MaterialColor(color.GetColor()));
    set.SetTexture(color.GetText());
}

// The run's triangles as faces, without those whose vertex lies outside
// the list, texture indices outside theirs made -1. The blocks are counted,
// then copied to their places and freed, on the team when there are many.
GonsFaceList CheckedTriangles(CornerBlocks& corners, size_t points, size_t texCoords, Problems& problems)
{
    // Needs three corners from t on; the loops guarantee them with f + 3 <= block.size().
    const auto inside = [points](const GonsCorner* t) {
        return IndexOrNone(t[0].x, points) >= 0 && IndexOrNone(t[1].x, points) >= 0 && IndexOrNone(t[2].x, points) >= 0;
    };
    std::vector<std::vector<GonsCorner>>& blocks = corners.Blocks();
    const long long count = (long long)blocks.size();
    const bool team = corners.size() >= kTeamCorners;
    // kept[b]: the triangles kept before block b.
    std::vector<size_t> kept(blocks.size() + 1, 0), cleared(blocks.size(), 0);
#pragma omp parallel for schedule(dynamic) if (team)
    // An iteration writes only its own entry of kept, so the counting needs no lock.
    for (long long b = 0; b < count; ++b) {
        const std::vector<GonsCorner>& block = blocks[size_t(b)];
        for (size_t f = 0; f + 3 <= block.size(); f += 3)
            kept[size_t(b) + 1] += inside(&block[f]) ? 1 : 0;
    }
    std::partial_sum(kept.begin(), kept.end(), kept.begin());
    // Has to come before the second loop and the reset of corners, while the size still tells how
    // many triangles were read.
    problems.droppedTriangles += corners.size() / 3 - kept.back();
    GonsFaceList faces;
    // One allocation of the final size. The blocks then fill separate stretches of it, which lets
    // the team copy without locks and still keep the order of the document.
    GonsCorner* const out = kept.back() == 0 ? nullptr : faces.AppendFaces(kept.back(), 3);
#pragma omp parallel for schedule(dynamic) if (team && out)
    // The loop also runs when nothing was kept and out is null: the inner loop is then skipped and
    // the blocks are only freed.
    for (long long b = 0; b < count; ++b) {
        std::vector<GonsCorner>& block = blocks[size_t(b)];
        GonsCorner* to = out + 3 * kept[size_t(b)];
        for (size_t f = 0; out && f + 3 <= block.size(); f += 3) {
            if (!inside(&block[f]))
                continue;
            for (size_t k = f; k < f + 3; ++k) {
                GonsCorner c = block[k];
                // An index of -1 means none was given and is not counted as a problem; only a
                // given index outside the list is cleared and counted. The triangle itself stays,
                // just without a texture coordinate there.
                if (c.z != -1 && IndexOrNone(c.z, texCoords) < 0) {
                    ++cleared[size_t(b)];
                    c.z = -1;
                }
                *to++ = c;
            }
        }
        // Swapping with an empty vector gives the memory back at once, which clear() would not do,
        // so source and result are not both held in full until the end.
        std::vector<GonsCorner>().swap(block);
    }
    problems.texIndices += std::accumulate(cleared.begin(), cleared.end(), size_t(0));
    // The blocks are empty by now but the count is not; the reset brings the two back into step.
    corners = CornerBlocks();
    return faces;
}

// Renumbers one kind of index (member) of the corners to the items they use,
// in ascending order of the old numbers; slot is -1 for every item on entry
// and on return.
template <class T, int GonsCorner::*member>
std::vector<T> KeepUsed(std::vector<GonsCorner>& corners, const std::vector<T>& items, std::vector<int>& slot)
{
    // Corners using 7, 2, 7 give used = 7, 2, sorted to 2, 7. The slots then map 2 to 0 and 7 to
    // 1, the corners become 1, 0, 1, and the result holds items 2 and 7. Indices must already lie
    // inside items, which CheckedTriangles sees to.
    std::vector<int> used;
    for (const GonsCorner& c : corners)
        if (c.*member >= 0 && slot[size_t(c.*member)] < 0) {
            // Any value from 0 up serves as a mark that the item was seen, so that it enters used
            // once; its real new number is set after sorting.
            slot[size_t(c.*member)] = 0;
            used.push_back(c.*member);
        }
    std::sort(used.begin(), used.end());
    std::vector<T> kept;
    kept.reserve(used.size());
    for (int i : used) {
        slot[size_t(i)] = int(kept.size());
        kept.push_back(items[size_t(i)]);
    }
    for (GonsCorner& c : corners)
        if (c.*member >= 0)
            c.*member = slot[size_t(c.*member)];
    // Only the slots touched are put back, so a run costs by what it uses rather than by the
    // length of the whole vertex list, and the next run finds the table ready.
    for (int i : used)
        slot[size_t(i)] = -1;
    return kept;
}

// The sets of an object: one a run, coloured (and textured) by the run; a
// single set takes the object's own colour.
std::vector<Gons1> ObjectSets(ObjectData& o, const tMF_Materials& materials, Problems& problems)
{
    std::vector<Gons1> sets;
    const tMF_Texture2d& group = materials.Texture2d();
    bool groupCoords = false;
    std::vector<int> pointSlot, texSlot;
    // With one run the whole point list can be moved into its set and no renumbering table is
    // needed. With several, each set gets its own cut of the shared points, so o.points must stay
    // intact through the loop.
    const bool several = o.runs.size() > 1;
    if (several)
        pointSlot.assign(o.points.size(), -1);
    for (Run& run : o.runs) {
        Gons1 set;
        ApplyColor(set, materials.FindColor(run.colorId));
        if (run.textured) {
            // Follows ApplyColor, which sets the texture as well and would otherwise replace the
            // group's path with the text of the colour.
            set.SetTexture(group.GetPath());
            groupCoords = groupCoords || !group.Coords().empty();
        }
        const Vector2List& tex = groupCoords ? group.Coords() : o.texVerts;
        GonsFaceList faces = CheckedTriangles(run.corners, o.points.size(), tex.size(), problems);
        if (several) {
            // Made anew for every run because tex may have changed from the object's own list to
            // the group's, which can differ in length.
            texSlot.assign(tex.size(), -1);
            set.SetPoints(KeepUsed<Vector3<double>, &GonsCorner::x>(faces.Corners(), o.points, pointSlot));
            set.SetTexCoords(KeepUsed<Vector2<double>, &GonsCorner::z>(faces.Corners(), tex, texSlot));
        } else {
            set.SetPoints(std::move(o.points));
            set.SetTexCoords(tex);
        }
        set.SetFaces(std::move(faces));
        sets.push_back(std::move(set));
    }
    if (sets.size() == 1) {
        // The material comes first and the object's colour id second, so colorid wins where both
        // are given. With several sets the colours of the runs stand and neither is used.
        if (!o.materialId.empty())
            ApplyColor(sets[0], materials.ColorOfMaterial(o.materialId));
        if (!o.colorId.empty())
            ApplyColor(sets[0], materials.FindColor(o.colorId));
    }
    return sets;
}

// --- The walk -----------------------------------------------------------

class ModelWalker : public Xml_Walker {
public:
    bool Start(const Xml_E& tag) override;
    void End() override;
    void Take(Xml_E&& e) override;
    Xml_RunTaker* RunTaker() override;

    // The sets placed: by the build for a core document that has one, else
    // every object's in the order of its resources element.
    std::vector<Gons1> Placed();
    double Unit() const { return m_unit; }
    // The last top-level element was a model.
    bool SawModel() const { return m_model; }
    const Problems& GetProblems() const { return m_problems; }
    // The first other model part a build item or component names (the
    // production extension's "path"), which is not read; else empty.
    const std::wstring& OtherPart() const { return m_otherPart; }

private:
    // The role of an open element, which settles what its children may mean. Other marks an
    // element that is walked through without a meaning of its own.
    enum class Role { Other, Model, Resources, Object, Mesh, Vertices, TexVerts, Triangles, Build, Components };
    // What kind of element is being taken whole, as opposed to walked into. None leads to
    // OpenRole.
    enum class Kind { None, Texture, Color, Material, ColorGroup, TexGroup, Vertex, TexVert, Triangle, Item, Component };

    void Reset();
    Role Parent() const { return m_roles.empty() ? Role::Other : m_roles.back(); }
    bool Core(const Xml_E& tag, const wchar_t* local) const { return m_names.Is(tag.Name(), tMF_Names::kCore, local); }
    bool Mat(const Xml_E& tag, const wchar_t* local) const
    {
        return m_names.Is(tag.Name(), tMF_Names::kMaterial, local);
    }
    Kind ResourceKind(const Xml_E& tag) const;
    Role OpenRole(const Xml_E& tag);
    void OpenObject(const Xml_E& tag);
    void AddTriangle(const Xml_E& e);
    void NoteOtherPart(const Xml_E& e);
    void CloseResources();
    struct Placement {
        DoneObject* object;
        tMF_Transform transform;
    };
    // Appends the placements of the object and its components, depth first.
    void Place(const std::wstring& id, const tMF_Transform& t, int depth, std::vector<std::wstring>& path,
               std::vector<Placement>& out);

    tMF_Names m_names;
    std::vector<Role> m_roles;
    // Set by Start and left standing after Take, since RunTaker reads it to choose the list a run
    // goes to.
    Kind m_taking = Kind::None;
    double m_unit = 1;
    bool m_core2015 = false, m_build = false, m_model = false;
    size_t m_resourcesSeen = 0;
    std::vector<ResourcesData> m_resources;
    // A stack, not a single object: a resources element is accepted at any depth, so an object can
    // be open inside another. The innermost one is at the back.
    std::vector<ObjectData> m_objects;
    std::vector<std::pair<size_t, std::vector<DoneObject>>> m_done;
    std::vector<Component> m_items;
    // Points into the lists held by m_done, which must not grow or shrink once this has been
    // filled.
    std::unordered_map<std::wstring, DoneObject*> m_byId; // the first object of each id
    size_t m_placements = 0, m_placedTriangles = 0;
    Problems m_problems;
    std::wstring m_otherPart;
    std::wstring m_pid, m_color, m_p2, m_p3;
    PointRun<Vector3<double>> m_vertexRun{"xyz"};
    PointRun<Vector2<double>> m_texVertRun{"uv"};
    TriangleRun m_triangleRun;
};

void ModelWalker::Reset()
{
    *this = ModelWalker();
}

ModelWalker::Kind ModelWalker::ResourceKind(const Xml_E& tag) const
{
    // An object is not listed here, so it gives None and is walked into, which keeps a large mesh
    // from being built as one element tree.
    if (Core(tag, L"texture") || Mat(tag, L"texture2d"))
        return Kind::Texture;
    if (Core(tag, L"color"))
        return Kind::Color;
    if (Core(tag, L"material"))
        return Kind::Material;
    if (Mat(tag, L"colorgroup"))
        return Kind::ColorGroup;
    if (Mat(tag, L"texture2dgroup"))
        return Kind::TexGroup;
    return Kind::None;
}

void ModelWalker::OpenObject(const Xml_E& tag)
{
    ObjectData o;
    o.id = Attr(tag, L"id");
    o.materialId = Attr(tag, L"materialid");
    o.colorId = Attr(tag, L"colorid");
    m_objects.push_back(std::move(o));
}

// The role of an element walked into, from its name and where it stands.
ModelWalker::Role ModelWalker::OpenRole(const Xml_E& tag)
{
    const Role parent = Parent();
    if (m_roles.empty()) {
        if (!Core(tag, L"model"))
            return Role::Other;
        m_unit = UnitFactor(Attr(tag, L"unit"));
        // The namespace text itself is asked for, because a name without any declaration also
        // passes as core. Such a model does not count as 2015, and all its objects are placed as
        // they stand.
        m_core2015 = m_names.UriOfName(tag.Name()) == kCore2015;
        m_model = true;
        return Role::Model;
    }
    if (Core(tag, L"resources")) {
        m_resources.emplace_back();
        m_resources.back().order = m_resourcesSeen++;
        return Role::Resources;
    }
    if (parent == Role::Resources && Core(tag, L"object")) {
        OpenObject(tag);
        return Role::Object;
    }
    if (parent == Role::Model && Core(tag, L"build")) {
        m_build = true;
        return Role::Build;
    }
    if (parent == Role::Object && Core(tag, L"components"))
        return Role::Components;
    // The first mesh below an open object counts, even when other elements stand between them; a
    // further one gets the role Other, so its contents are passed over.
    if (Core(tag, L"mesh") && !m_objects.empty() && !m_objects.back().hasMesh) {
        m_objects.back().hasMesh = true;
        return Role::Mesh;
    }
    if (parent == Role::Mesh) {
        ObjectData& o = m_objects.back();
        if (Core(tag, L"vertices")) {
            // If a mesh has several vertices elements, the last one replaces those before it.
            o.points.clear();
            return Role::Vertices;
        }
        if (Core(tag, L"texturevertices")) {
            o.texVerts.clear();
            return Role::TexVerts;
        }
        // Only the first triangles element of an object is read, unlike vertices, where a later
        // one starts the list afresh.
        if (Core(tag, L"triangles") && !o.trianglesSeen) {
            o.trianglesSeen = true;
            return Role::Triangles;
        }
    }
    return Role::Other;
}

bool ModelWalker::Start(const Xml_E& tag)
{
    // No open role means a new top-level element, so whatever an earlier one left is discarded.
    // This must precede Enter, or the namespaces just declared would be lost as well.
    if (m_roles.empty())
        Reset();
    // Comes before any name is tested, because an element's own xmlns attributes already apply to
    // its own name.
    m_names.Enter(tag);
    const Role parent = Parent();
    m_taking = Kind::None;
    if (parent == Role::Resources)
        m_taking = ResourceKind(tag);
    else if (parent == Role::Vertices && Core(tag, L"vertex"))
        m_taking = Kind::Vertex;
    else if (parent == Role::TexVerts && Core(tag, L"texturevertex"))
        m_taking = Kind::TexVert;
    else if (parent == Role::Triangles && Core(tag, L"triangle"))
        m_taking = Kind::Triangle;
    else if (parent == Role::Build && Core(tag, L"item"))
        m_taking = Kind::Item;
    else if (parent == Role::Components && Core(tag, L"component"))
        m_taking = Kind::Component;
    // A taken element pushes no role, so Take and not End has to balance the Enter above.
    if (m_taking != Kind::None)
        return true;
    m_roles.push_back(OpenRole(tag));
    return false;
}

void ModelWalker::End()
{
    // The role is popped before it is acted on, while the data belonging to it still sits at the
    // back of its own stack.
    const Role role = m_roles.back();
    m_roles.pop_back();
    m_names.Leave();
    if (role == Role::Triangles) {
        // The last run has no following triangle to end it, so the closing tag does.
        CloseRun(m_objects.back());
    } else if (role == Role::Object) {
        m_resources.back().objects.push_back(std::move(m_objects.back()));
        m_objects.pop_back();
    } else if (role == Role::Resources) {
        CloseResources();
    }
}

void ModelWalker::Take(Xml_E&& e)
{
    switch (m_taking) {
    case Kind::Texture: m_resources.back().textures.push_back(tMF_texture_To(e)); break;
    // A colour that names a texture is resolved now, against the textures read so far in this
    // resources element. The same holds for the texture group below.
    case Kind::Color: m_resources.back().colors.push_back(tMF_color_To(e, m_resources.back().textures)); break;
    case Kind::Material: m_resources.back().materials.push_back(tMF_material_To(e)); break;
    case Kind::ColorGroup: m_resources.back().colors = tMF_colorgroup_To(e, m_names); break;
    case Kind::TexGroup:
        m_resources.back().group = tMF_texture2dgroup_To(e, m_resources.back().textures, m_names);
        break;
    case Kind::Vertex: m_objects.back().points.push_back(PointOf<Vector3<double>>(e, "xyz")); break;
    case Kind::TexVert: m_objects.back().texVerts.push_back(PointOf<Vector2<double>>(e, "uv")); break;
    case Kind::Triangle: AddTriangle(e); break;
    case Kind::Item:
    case Kind::Component: {
        NoteOtherPart(e);
        Component c{Attr(e, L"objectid"), tMF_ParseTransform(Attr(e, L"transform"))};
        (m_taking == Kind::Item ? m_items : m_objects.back().components).push_back(std::move(c));
        break;
    }
    case Kind::None: break;
    }
    // Left only after the conversion, since the group readers look up the names of children
    // through prefixes that the group element itself may declare.
    m_names.Leave();
}

Xml_RunTaker* ModelWalker::RunTaker()
{
    // The target is set anew on each request: objects move when the stack grows or when they
    // close, so an address from an earlier request may be stale.
    switch (m_taking) {
    case Kind::Vertex: m_vertexRun.Target(&m_objects.back().points); return &m_vertexRun;
    case Kind::TexVert: m_texVertRun.Target(&m_objects.back().texVerts); return &m_texVertRun;
    case Kind::Triangle: m_triangleRun.Target(&m_objects.back()); return &m_triangleRun;
    default: return nullptr;
    }
}

void ModelWalker::AddTriangle(const Xml_E& e)
{
    int v[3] = {-1, -1, -1}, cv[3] = {-1, -1, -1};
    // The four texts are members, so clearing them keeps their memory from one triangle to the
    // next; without clearing, an absent attribute would keep the value of the triangle before.
    m_pid.clear();
    m_color.clear();
    m_p2.clear();
    m_p3.clear();
    std::wstring* const texts[] = {&m_pid, &m_color, &m_p2, &m_p3};
    for (const Xml_Attribute& a : e.Attributes()) {
        const int field = TriangleFieldOf(a.Name());
        if (field < kPid)
            (field < 3 ? v[field] : cv[field - 3]) = a.ValueText().Empty() ? -1 : ValueInt(a);
        else if (field != kIgnored)
            AssignValue(*texts[field - kPid], a.ValueText());
    }
    ObjectData& o = m_objects.back();
    NextTriangleIds(o, m_pid, m_color, m_p2);
    // With p2 present, p1 to p3 are texture-coordinate indices and override cv1 to cv3: p1 4, p2
    // 5, p3 6 gives the corners 4, 5, 6. Without p2, p1 is only the colour id of the run, and the
    // cv values stand.
    if (!m_p2.empty()) {
        if (!m_color.empty())
            cv[0] = ToInt(m_color);
        cv[1] = ToInt(m_p2);
        if (!m_p3.empty())
            cv[2] = ToInt(m_p3);
    }
    const GonsCorner corners[3] = {{v[0], -1, cv[0]}, {v[1], -1, cv[1]}, {v[2], -1, cv[2]}};
    o.pending.PushTriangle(corners);
}

void ModelWalker::NoteOtherPart(const Xml_E& e)
{
    // The first name found is kept, so the report points to the earliest reference.
    if (!m_otherPart.empty())
        return;
    for (const Xml_Attribute& a : e.Attributes()) {
        const std::wstring name = a.Name();
        // Any prefix is accepted, but there must be one: a plain "path" fails the size test.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, L":path") == 0) {
            m_otherPart = a.Value();
            return;
        }
    }
}

void ModelWalker::CloseResources()
{
    // Moved off the stack first, so that a surrounding resources element, if there is one, is at
    // the back again.
    ResourcesData r = std::move(m_resources.back());
    m_resources.pop_back();
    // Sets are made only now that the element is complete, so an object may stand before the
    // colours and materials it refers to.
    tMF_Materials materials;
    materials.SetTextures(std::move(r.textures));
    materials.SetColors(std::move(r.colors));
    materials.SetMaterials(std::move(r.materials));
    materials.SetTexture2d(std::move(r.group));
    std::vector<DoneObject> done;
    for (ObjectData& o : r.objects) {
        done.push_back(DoneObject{o.id, ObjectSets(o, materials, m_problems), std::move(o.components)});
        // Frees the raw points and corners before the next object is worked on, which keeps the
        // peak of memory down.
        o = ObjectData();
    }
    m_done.emplace_back(r.order, std::move(done));
}

void ModelWalker::Place(const std::wstring& id, const tMF_Transform& t, int depth, std::vector<std::wstring>& path,
                        std::vector<Placement>& out)
{
    // path holds the ids from the build item down to here, so only a true cycle is refused: A
    // naming B naming A stops at the second A, while A naming B twice places B twice.
    if (depth > kMaxComponentDepth || std::find(path.begin(), path.end(), id) != path.end() ||
        m_placements >= kMaxPlacements || m_placedTriangles >= kMaxPlacedTriangles) {
        ++m_problems.refusedComponents;
        return;
    }
    // Counted before the lookup, so references to unknown ids use up the allowance as well and
    // cannot keep the recursion going for free.
    ++m_placements;
    const auto found = m_byId.find(id);
    if (found == m_byId.end())
        return;
    DoneObject* object = found->second;
    for (const Gons1& set : object->sets)
        m_placedTriangles += set.Faces().size();
    out.push_back({object, t});
    path.push_back(id);
    // The component's own transform applies first and that of its parent after it, hence the order
    // of the arguments.
    for (const Component& c : object->components)
        Place(c.objectId, tMF_Combine(c.transform, t), depth + 1, path, out);
    // Removes the id again so that siblings may place the same object.
    path.pop_back();
}

std::vector<Gons1> ModelWalker::Placed()
{
    // Elements were stored in the order they closed; sorting by the order they opened restores
    // that of the document. It comes before the ids are entered, since the first object of an id
    // is the one that counts.
    std::stable_sort(m_done.begin(), m_done.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Gons1> out;
    if (m_core2015 && m_build) {
        for (auto& [order, objects] : m_done)
            for (DoneObject& o : objects)
                m_byId.try_emplace(o.id, &o);
        std::vector<std::wstring> path;
        std::vector<Placement> placements;
        for (const Component& item : m_items)
            Place(item.objectId, item.transform, 0, path, placements);
        // An object's last placement takes its sets over; earlier ones copy.
        std::unordered_map<const DoneObject*, size_t> uses;
        for (const Placement& p : placements)
            ++uses[p.object];
        // An object placed three times has a count of 3: two placements copy its sets, and the
        // third brings the count to 0 and takes them over. Placed therefore empties the objects
        // and can give its result only once.
        for (const Placement& p : placements) {
            const bool last = --uses[p.object] == 0;
            for (Gons1& source : p.object->sets) {
                Gons1 set = last ? std::move(source) : source;
                // Untransformed sets skip the pass over their points. Only the points are changed
                // here; ReadDocument calculates the normals afterwards, from where the points end
                // up.
                if (p.transform != tMF_Identity()) {
                    Vector3List points = set.TakePoints();
                    for (Vector3<double>& v : points)
                        v = tMF_Apply(p.transform, v);
                    set.SetPoints(std::move(points));
                }
                out.push_back(std::move(set));
            }
        }
        return out;
    }
    for (auto& [order, objects] : m_done)
        for (DoneObject& o : objects)
            for (Gons1& set : o.sets)
                out.push_back(std::move(set));
    return out;
}

// --- Packages and texture names -----------------------------------------------------------

bool ClimbsOut(const std::wstring& path)
{
    size_t from = 0;
    while (from <= path.size()) {
        // Both separators split the path and only a whole segment of two dots counts: "a/../b"
        // climbs out, "a..b" does not.
        size_t to = path.find_first_of(L"/\\", from);
        if (to == std::wstring::npos)
            to = path.size();
        if (path.compare(from, to - from, L"..") == 0)
            return true;
        from = to + 1;
    }
    return false;
}

// A package path ("/3D/a.png" or "3D/a.png") as a file below the root; empty
// when it would climb out.
std::wstring PackageFile(const std::wstring& root, std::wstring name)
{
    while (!name.empty() && name[0] == L'/')
        name.erase(0, 1);
    // A colon is refused because on Windows it can name a drive or a stream instead of a plain
    // file below the root.
    if (name.empty() || ClimbsOut(name) || name.find(L':') != std::wstring::npos)
        return {};
    return AddLastSep(root, L'\\') + UnifyPathSep(name, L'\\');
}

std::wstring TexturePath(const std::wstring& name, const std::wstring& base, const std::wstring& root)
{
    // Expects a name that is not empty, which the caller checks. A leading slash means the root of
    // the package; other names are looked for from base.
    if (name[0] == L'/')
        return PackageFile(root, name);
    return FindTextureFile(base.c_str(), name.c_str());
}

void LogProblems(const wchar_t* path, const Problems& p)
{
    // A document without problems writes nothing to the log.
    if (p.droppedTriangles == 0 && p.texIndices == 0 && p.refusedComponents == 0)
        return;
    WriteLogLine(std::wstring(L"3MF ") + path + L": " + std::to_wstring(p.droppedTriangles) +
                 L" triangles with a vertex outside dropped, " + std::to_wstring(p.texIndices) +
                 L" texture indices outside cleared, " + std::to_wstring(p.refusedComponents) +
                 L" components in a cycle, too deep or past the copies allowed left out");
}

void ReportNoModel(const Xml_E& top, const std::wstring& document)
{
    // Two cases are told apart by the start of the file: one that does not begin as markup is
    // reported as neither archive nor XML, and otherwise the top-level element is named.
    if (top.Name().empty() || !StartsAsMarkup(LoadTextHead(document.c_str(), 4096)))
        ReportReadFailure(L"3MF", L"3MF パッケージ（ZIP）でも XML の文書でもありません");
    else
        ReportReadFailure(L"3MF", L"最上位の要素が <model> ではありません", ElementAt(top.Name()));
}

void ReportNoShape(const ModelWalker& walker)
{
    const Problems& p = walker.GetProblems();
    // Tested first, since a reference to another part explains missing shapes better than the
    // counts that follow.
    if (!walker.OtherPart().empty())
        ReportReadFailure(L"3MF", L"製造拡張の参照が指す別の部品 " + walker.OtherPart() + L" は読みません");
    else if (p.droppedTriangles > 0)
        ReportReadFailure(L"3MF", L"三角形 " + std::to_wstring(p.droppedTriangles) + L" 個の頂点番号が頂点の外です",
                          ElementAt(L"triangle"));
    else if (p.refusedComponents > 0)
        ReportReadFailure(L"3MF", L"部品の参照が循環しているか深すぎます", ElementAt(L"component"));
    else
        ReportReadFailure(L"3MF", L"置かれた三角形がありません");
}

// The model document read: base is the path the texture names are found
// against, root the folder a "/" path is joined to.
GonsA ReadDocument(const wchar_t* path, const std::wstring& document, const std::wstring& base,
                   const std::wstring& root)
{
    ModelWalker walker;
    const Xml_E top = Xml_WalkFileEvents(document, walker);
    if (top.Name().empty() || !walker.SawModel()) {
        ReportNoModel(top, document);
        return {};
    }
    GonsA model;
    // Placed comes before the problem counts are used, because refused components are counted only
    // while it runs.
    for (Gons1& set : walker.Placed())
        model.push_back(std::move(set));
    // An empty result is reported but does not end the read; the remaining steps go on with what
    // there is.
    if (!GonsA_HoldsShape(model))
        ReportNoShape(walker);
    for (Gons1& set : model)
        if (!set.GetTexture().empty())
            set.SetTexture(TexturePath(set.GetTexture(), base, root));
    LogProblems(path, walker.GetProblems());
    model = GonsA_CalcNormal(std::move(model), false);
    const double unit = walker.Unit();
    // Scaling comes after placement because translations are given in document units too. In an
    // inch document a point at 1 moved by 1 lies at 2 and ends at 50.8. The same factor on all
    // axes leaves the directions of the normals as they are.
    model = GonsA_Scale(std::move(model), {unit, unit, unit});
    model.SetName(path);
    return model;
}

} // namespace

// --- Names -----------------------------------------------------------

void tMF_Names::Enter(const Xml_E& tag)
{
    // The depth goes up even when nothing is declared, so that Leave can tell which bindings
    // belong to the element being left.
    ++m_depth;
    for (const Xml_Attribute& a : tag.Attributes()) {
        const std::wstring& n = a.Name();
        // The test of the first letter dismisses most attributes cheaply, as this runs for every
        // element entered. A name such as "xmlnsfoo" gets past it and is turned away below.
        if (n.size() < 5 || n[0] != L'x' || n.compare(0, 5, L"xmlns") != 0)
            continue;
        // The default namespace is stored under an empty prefix, the same key that names without a
        // colon are looked up by.
        if (n.size() == 5)
            m_bindings.push_back({L"", a.Value(), m_depth, kOther});
        else if (n.compare(0, 6, L"xmlns:") == 0)
            m_bindings.push_back({n.substr(6), a.Value(), m_depth, kOther});
        else
            continue;
        m_bindings.back().space = SpaceOfUri(m_bindings.back().uri);
    }
}

void tMF_Names::Leave()
{
    // Bindings are stored in order of depth, so those of the element being left are all at the
    // end, and outer ones of the same prefix come into force again.
    while (!m_bindings.empty() && m_bindings.back().depth == m_depth)
        m_bindings.pop_back();
    if (m_depth > 0)
        --m_depth;
}

std::wstring tMF_Names::UriOfName(const std::wstring& qname) const
{
    const size_t colon = qname.find(L':');
    return UriOf(colon == std::wstring::npos ? std::wstring_view() : std::wstring_view(qname).substr(0, colon));
}

std::wstring tMF_Names::UriOf(std::wstring_view prefix) const
{
    // Searched from the back so that the innermost declaration of a prefix hides the outer ones.
    for (size_t i = m_bindings.size(); i-- > 0;)
        if (m_bindings[i].prefix == prefix)
            return m_bindings[i].uri;
    return {};
}

tMF_Names::Space tMF_Names::SpaceOfUri(std::wstring_view uri)
{
    // The names are arrays taken by reference, so their size is known without scanning; 1 is taken
    // off for the closing null.
    const auto is = [&uri](const auto& name) { return uri == std::wstring_view(name, std::size(name) - 1); };
    if (is(kMaterials))
        return kMaterial;
    if (is(kCore2015) || is(kCore2013))
        return kCore;
    return kOther;
}

tMF_Names::Space tMF_Names::SpaceOf(const std::wstring& qname, std::wstring_view* local) const
{
    const size_t colon = qname.find(L':');
    const std::wstring_view prefix = colon == std::wstring::npos ? std::wstring_view() : std::wstring_view(qname).substr(0, colon);
    if (local)
        *local = colon == std::wstring::npos ? std::wstring_view(qname) : std::wstring_view(qname).substr(colon + 1);
    // Each binding's namespace was classified when it came into scope: no
    // namespace texts are compared for every element.
    const Binding* bound = nullptr;
    for (size_t i = m_bindings.size(); i-- > 0 && !bound;)
        if (m_bindings[i].prefix == prefix)
            bound = &m_bindings[i];
    // Reached with kOther when the prefix is bound to a namespace not known here. A name without
    // prefix still counts as core then, while a prefixed one, "m" included, is foreign.
    if (bound && bound->space != kOther)
        return bound->space;
    if (prefix.empty())
        return kCore;
    // Earlier files of this program write the materials under "m" undeclared.
    if (prefix == L"m" && !bound)
        return kMaterial;
    return kOther;
}

bool tMF_Names::Is(const std::wstring& qname, Space space, std::wstring_view local) const
{
    std::wstring_view own;
    return SpaceOf(qname, &own) == space && own == local;
}

// --- Resource elements -----------------------------------------------------------

tMF_Texture tMF_texture_To(const Xml_E& e)
{
    tMF_Texture t;
    t.SetId(Attr(e, L"id"));
    t.SetPath(Attr(e, L"path"));
    return t;
}

tMF_Color tMF_color_To(const Xml_E& e, const std::vector<tMF_Texture>& textures)
{
    tMF_Color c;
    c.SetId(Attr(e, L"id"));
    const std::wstring value = Attr(e, L"value");
    if (value.empty())
        return c;
    // A value starting with # is a colour; anything else is taken as a reference to a texture,
    // whose path becomes the colour's text. An empty value leaves the colour with only its id.
    if (value[0] == L'#')
        c.SetColor(tMF_HexToColor(value.substr(1)));
    else
        c.SetText(tMF_TexturePath(textures, tMF_TextureRefId(value)));
    return c;
}

tMF_Material tMF_material_To(const Xml_E& e)
{
    tMF_Material m;
    m.SetId(Attr(e, L"id"));
    m.SetColorId(Attr(e, L"colorid"));
    m.SetName(Attr(e, L"name"));
    return m;
}

std::vector<tMF_Color> tMF_colorgroup_To(const Xml_E& e, const tMF_Names& names)
{
    std::vector<tMF_Color> colors;
    for (const Xml_E& child : e.Children()) {
        if (!names.Is(child.Name(), tMF_Names::kMaterial, L"color"))
            continue;
        const std::wstring text = Attr(child, L"color");
        if (text.empty() || text[0] != L'#')
            continue;
        tMF_Color c;
        c.SetColor(tMF_HexToColor(text.substr(1)));
        // The id is the colour's place among those kept, as text, so that p1="1" on a triangle
        // finds the second one in the same way as an ordinary colour id.
        c.SetId(std::to_wstring(colors.size()));
        colors.push_back(std::move(c));
    }
    return colors;
}

tMF_Texture2d tMF_texture2dgroup_To(const Xml_E& e, const std::vector<tMF_Texture>& textures, const tMF_Names& names)
{
    tMF_Texture2d group;
    Vector2List coords;
    for (const Xml_E& child : e.Children()) {
        if (!names.Is(child.Name(), tMF_Names::kMaterial, L"tex2coord"))
            continue;
        // A missing u or v stays 0, and the pair is still stored: triangles name coordinates by
        // position, so leaving one out would shift all that follow.
        Vector2<double> uv{0, 0};
        if (const Xml_Text* u = child.AttributeText(L"u"))
            uv.x = OnText(*u, [](auto v) { return RangeTokenToDouble(v); });
        if (const Xml_Text* v = child.AttributeText(L"v"))
            uv.y = OnText(*v, [](auto t) { return RangeTokenToDouble(t); });
        coords.push_back(uv);
    }
    group.SetId(Attr(e, L"id"));
    group.SetCoords(std::move(coords));
    group.SetPath(tMF_TexturePath(textures, Attr(e, L"texid")));
    return group;
}

// --- Transforms -----------------------------------------------------------

tMF_Transform tMF_Identity()
{
    // Twelve numbers in four rows of three: the first three rows are the 3 x 3 part, and places 9
    // to 11 hold the translation.
    return {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
}

tMF_Transform tMF_ParseTransform(const std::wstring& text)
{
    const std::vector<double> v = ToDoubleArray(text, L" \t\r\n");
    // Any other count, including that of an empty text, means no transform instead of a partly
    // filled one.
    if (v.size() != 12)
        return tMF_Identity();
    tMF_Transform t;
    std::copy(v.begin(), v.end(), t.begin());
    return t;
}

tMF_Transform tMF_Combine(const tMF_Transform& a, const tMF_Transform& b)
{
    // Rows of a times the 3 x 3 of b, translation of a carried through b.
    tMF_Transform r{};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) {
            // Only the translation row takes in the translation of b, as its unwritten fourth
            // entry is 1 and that of the other rows is 0. Example: a moves x by 1 and b doubles,
            // so r[9] = 0 + 1 * 2 = 2; the point is moved first and then doubled.
            double s = row == 3 ? b[9 + col] : 0;
            for (int k = 0; k < 3; ++k)
                s += a[row * 3 + k] * b[k * 3 + col];
            r[row * 3 + col] = s;
        }
    return r;
}

Vector3<double> tMF_Apply(const tMF_Transform& t, const Vector3<double>& p)
{
    // The point is a row to the left of the matrix, so x runs along t[0] to t[2]. This agrees with
    // tMF_Combine: applying the combination of a and b equals applying a and then b.
    return {p.x * t[0] + p.y * t[3] + p.z * t[6] + t[9], p.x * t[1] + p.y * t[4] + p.z * t[7] + t[10],
            p.x * t[2] + p.y * t[5] + p.z * t[8] + t[11]};
}

// --- Entry points -----------------------------------------------------------

std::wstring tMF_StartPart(const std::wstring& packageRoot)
{
    const std::wstring rels = AddLastSep(packageRoot, L'\\') + L"_rels\\.rels";
    if (FileExistsW(rels)) {
        const Xml_E root = Xml_ReadFile(rels);
        for (const Xml_E& r : root.Children()) {
            const std::wstring& n = r.Name();
            const size_t colon = n.find(L':');
            // The name is compared from behind its prefix, if it has one, so the prefix chosen for
            // the relationships namespace does not matter.
            if (n.compare(colon == std::wstring::npos ? 0 : colon + 1, std::wstring::npos, L"Relationship") != 0 ||
                !EqualsNoCase(Attr(r, L"Type"), kModelRelationship))
                continue;
            // The first model relationship decides. If it points outside the package or to no
            // usable file, the loop ends and the search for a *.model file below takes over.
            if (EqualsNoCase(Attr(r, L"TargetMode"), L"External"))
                break;
            const std::wstring file = PackageFile(packageRoot, Attr(r, L"Target"));
            if (!file.empty() && FileExistsW(file) && !IsFolderW(file))
                return file;
            break;
        }
    }
    return FirstFileMatchDeep(packageRoot, L"*.model");
}

GonsA GonsA_From3MFBounded(const wchar_t* path, uint64_t maxBytes, uint64_t* inflated)
{
    if (!path || !FileExistsW(path))
        return {};
    std::wstring folder;
    // A file that is not an archive is read as the model document itself, with its own folder as
    // the root for "/" paths.
    if (!ExtractZipFileIfArchive(path, maxBytes, inflated, folder))
        return ReadDocument(path, path, path, GetFolder(path));
    // The file was an archive but gave no folder to read from, so the result is empty.
    if (folder.empty())
        return {};
    DeleteTree(folder);
    const std::wstring part = tMF_StartPart(folder);
    if (part.empty()) {
        ReportReadFailure(L"3MF", L"パッケージにモデルの部品（.model）がありません");
        return {};
    }
    // Relative texture names start from the folder of the model part, those with a leading slash
    // from the root of the package. The original path is passed along for the log and as the name
    // of the model.
    return ReadDocument(path, part, GetFolder(part), folder);
}

GonsA GonsA_From3MF(const wchar_t* path)
{
    // Sets the largest possible limit on the unpacked bytes and asks for no count of them.
    return GonsA_From3MFBounded(path, UINT64_MAX, nullptr);
}
