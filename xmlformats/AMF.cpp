#include "xmlformats/AMF.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <utility>

#include "image/i_DIB.h"
#include "meshio/CalcNormal.h"
#include "meshio/GonsOps.h"
#include "meshio/ModelShape.h"
#include "platform/CharClass.h"
#include "platform/ZipEngine.h"
#include "system/DelFiles.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/FolderTree.h"
#include "system/LogMessage.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/ReadFailure.h"
#include "system/StrTools.h"
#include "system/TempFolders.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"
#include "system/Xml_Read.h"
#include "system/ZipFiles.h"

namespace {

constexpr COLORREF kVolumeColor = 0xC0C0C0;
constexpr int kCreaseAngle = 30;
constexpr size_t kCountedChildren = 10;
// A picture may always be this large; beyond it only up to 4 pixels a byte
// of its red data.
constexpr int64_t kPictureFreePixels = 1048576;

// The last child of each asked name, null when there is none.
template <size_t N> void LastChildren(const Xml_E& e, const wchar_t* const (&names)[N], const Xml_E* (&found)[N])
{
    std::fill(found, found + N, nullptr);
    for (const Xml_E& c : e.Children())
        for (size_t i = 0; i < N; ++i)
            if (c.Name() == names[i])
                found[i] = &c;
}

double NumberOf(const Xml_E* e) { return e ? ToDouble(e->Text().c_str()) : 0.0; }

Vector3<double> Triple(const Xml_E& e, const wchar_t* const (&names)[3])
{
    const Xml_E* c[3];
    LastChildren(e, names, c);
    return {NumberOf(c[0]), NumberOf(c[1]), NumberOf(c[2])};
}

// A fraction times 255 rounded to the nearest byte; NaN reads 0.
int ChannelByte(double fraction)
{
    const double v = fraction * 255.0;
    if (!(v > 0))
        return 0;
    return v >= 255 ? 255 : int(std::lround(v));
}

// One triangle as read: corner vertex numbers and its texmap, when it has one.
struct TriangleRead {
    int v[3] = {0, 0, 0};
    bool hasTexmap = false;
    AMF_Texmap texmap;
};

TriangleRead ReadTriangle(const Xml_E& triangle)
{
    static const wchar_t* const names[] = {L"v1", L"v2", L"v3", L"texmap", L"map"};
    const Xml_E* c[5];
    LastChildren(triangle, names, c);
    TriangleRead t;
    for (int k = 0; k < 3; ++k)
        t.v[k] = c[k] ? ToIntSz(c[k]->Text().c_str()) : 0;
    const Xml_E* map = c[3] ? c[3] : c[4];
    if (map) {
        t.hasTexmap = true;
        t.texmap = AMF_texmap_To(*map);
    }
    return t;
}

// What the reading of one file noticed in its indices (one log line) and,
// when the reader computes normals once the document is let go, the sets
// that wait for them.
struct ReadState {
    size_t droppedTriangles = 0;
    size_t normalsNone = 0;
    bool deferNormals = false;
    std::vector<size_t> pendingNormals;
};

// The sorted distinct values of the list.
std::vector<int> SortedDistinct(std::vector<int> list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

int RankIn(const std::vector<int>& sorted, int value)
{
    return int(std::lower_bound(sorted.begin(), sorted.end(), value) - sorted.begin());
}

Vector3List Gather(const Vector3List& list, const std::vector<int>& indices)
{
    Vector3List out;
    out.reserve(indices.size());
    for (int i : indices)
        out.push_back(list[size_t(i)]);
    return out;
}

// One volume being built from its children in order.
class VolumeBuild {
public:
    explicit VolumeBuild(const AMF_Vertices& vertices) : m_vertices(vertices) { m_set.SetColor(int(kVolumeColor)); }

    void Color(COLORREF color) { m_set.SetColor(int(color)); }
    void Name(const std::wstring& name) { m_set.SetName(name); }
    // A triangle with a vertex number outside the points is dropped whole.
    void Triangle(const int (&v)[3], const AMF_Texmap* texmap, ReadState& counts)
    {
        const size_t points = m_vertices.GetPoints().size();
        for (int k = 0; k < 3; ++k) {
            if (IndexOrNone(v[k], points) < 0) {
                ++counts.droppedTriangles;
                return;
            }
        }
        for (int k = 0; k < 3; ++k)
            m_corners.push_back(v[k]);
        // Texture indices are held from the first textured triangle on.
        if (!m_tex.empty())
            m_tex.resize(m_corners.size(), -1);
        if (!texmap)
            return;
        if (texmap->IsValid()) {
            m_tex.resize(m_corners.size(), -1);
            const Vector2<double> uv[3] = {texmap->GetUV1(), texmap->GetUV2(), texmap->GetUV3()};
            for (int k = 0; k < 3; ++k) {
                m_tex[m_tex.size() - 3 + size_t(k)] = int(m_uv.size());
                m_uv.push_back(uv[k]);
            }
        }
        if (!m_textured) {
            m_textured = true;
            m_set.SetTexture(texmap->ToText());
        }
    }

    Gons1 Finish(bool onlyVolume, ReadState& counts)
    {
        const Vector3List& normals = m_vertices.GetNormals();
        const bool hasNormals = !normals.empty();
        std::vector<int> used;
        if (onlyVolume) {
            m_set.SetPoints(m_vertices.GetPoints());
            m_set.SetNormals(normals);
        } else {
            used = SortedDistinct(m_corners);
            m_set.SetPoints(Gather(m_vertices.GetPoints(), used));
            const auto inNormals = std::lower_bound(used.begin(), used.end(), int(normals.size()));
            m_set.SetNormals(Gather(normals, std::vector<int>(used.begin(), inNormals)));
        }
        GonsFaceList faces;
        faces.reserve(m_corners.size() / 3, m_corners.size());
        for (size_t i = 0; i < m_corners.size(); i += 3) {
            GonsCorner c[3];
            for (size_t k = 0; k < 3; ++k) {
                const int v = m_corners[i + k];
                int n = hasNormals ? IndexOrNone(v, normals.size()) : -1;
                if (hasNormals && n < 0)
                    ++counts.normalsNone;
                const int p = onlyVolume ? v : RankIn(used, v);
                if (n >= 0 && !onlyVolume)
                    n = p;
                c[k] = GonsCorner{p, n, m_tex.empty() ? -1 : m_tex[i + k]};
            }
            faces.push_back(c, 3);
        }
        std::vector<int>().swap(m_corners);
        m_set.SetFaces(std::move(faces));
        if (!m_uv.empty())
            m_set.SetTexCoords(std::move(m_uv));
        if (!hasNormals && !counts.deferNormals)
            CalcNormal(m_set, kCreaseAngle);
        return std::move(m_set);
    }

private:
    const AMF_Vertices& m_vertices;
    Gons1 m_set;
    std::vector<int> m_corners;
    std::vector<int> m_tex;
    Vector2List m_uv;
    bool m_textured = false;
};

// --- The elements a streaming walk handed out ----------------------------------

const wchar_t* const kHandedNames[] = {L"coordinates", L"normal", L"triangle", L"color", L"metadata", L"texture"};

// A triangle as the walk keeps it: the texmap, when there is one, in a list
// of its own (few documents have any).
struct TriangleRecord {
    int v[3];
    int32_t texmap;
};

// The records of the small elements the walk handed out, each kind in a list
// of its own, and the elements kept whole because meshes or vertex lists lie
// inside them. slot maps a hand-out number to its record.
struct WalkRead {
    static constexpr uint32_t kKept = 0x80000000u;
    std::vector<uint32_t> slot;
    Vector3List vectors;
    std::vector<TriangleRecord> triangles;
    std::vector<AMF_Texmap> texmaps;
    std::vector<COLORREF> colors;
    std::vector<std::wstring> texts;
    std::vector<AMF_Texture> textures;
    std::vector<Xml_E> kept;

    void Take(Xml_E&& e)
    {
        if (e.FindElementRef(L"mesh") || e.FindElementRef(L"vertices")) {
            Add(kKept | uint32_t(kept.size()));
            kept.push_back(std::move(e));
            return;
        }
        const std::wstring& name = e.Name();
        if (name == L"coordinates" || name == L"normal") {
            Add(uint32_t(vectors.size()));
            vectors.push_back(name == L"normal" ? AMF_normal_To(e) : AMF_coordinates_To(e));
        } else if (name == L"triangle") {
            Add(uint32_t(triangles.size()));
            TriangleRead t = ReadTriangle(e);
            triangles.push_back({{t.v[0], t.v[1], t.v[2]}, t.hasTexmap ? int32_t(texmaps.size()) : -1});
            if (t.hasTexmap)
                texmaps.push_back(std::move(t.texmap));
        } else if (name == L"color") {
            Add(uint32_t(colors.size()));
            colors.push_back(AMF_color_To(e));
        } else if (name == L"metadata") {
            Add(uint32_t(texts.size()));
            texts.push_back(e.Text());
        } else {
            Add(uint32_t(textures.size()));
            textures.push_back(AMF_texture_To(e));
        }
    }

    void Add(uint32_t s) { slot.push_back(s); }
};

// An element of the document being read: a plain element (walk null), or
// one of a walk's document, where a stand names a record of the walk.
struct Node {
    const Xml_E* e;
    const WalkRead* walk;

    // The record slot of a stand that is not kept whole, else -1.
    int64_t Record() const
    {
        if (!walk)
            return -1;
        const int n = Xml_HandedOutIndex(*e);
        if (n < 0 || size_t(n) >= walk->slot.size() || (walk->slot[size_t(n)] & WalkRead::kKept))
            return -1;
        return walk->slot[size_t(n)];
    }
};

// The element itself, or the whole element a stand was kept as.
Node Open(const Xml_E& e, const WalkRead* walk)
{
    if (walk) {
        const int n = Xml_HandedOutIndex(e);
        if (n >= 0 && size_t(n) < walk->slot.size() && (walk->slot[size_t(n)] & WalkRead::kKept))
            return {&walk->kept[walk->slot[size_t(n)] & ~WalkRead::kKept], nullptr};
    }
    return {&e, walk};
}

// The first descendant of that name, depth first, through kept elements.
bool FindBelow(Node n, const wchar_t* name, Node& found)
{
    for (const Xml_E& child : n.e->Children()) {
        const Node c = Open(child, n.walk);
        if (c.e->Name() == name) {
            found = c;
            return true;
        }
        if (FindBelow(c, name, found))
            return true;
    }
    return false;
}

Vector3<double> VectorOf(Node n)
{
    const int64_t r = n.Record();
    if (r >= 0)
        return n.walk->vectors[size_t(r)];
    return n.e->Name() == L"normal" ? AMF_normal_To(*n.e) : AMF_coordinates_To(*n.e);
}

AMF_Vertices VerticesOf(Node mesh)
{
    AMF_Vertices out;
    Node vertices{};
    if (!FindBelow(mesh, L"vertices", vertices) || vertices.e->Children().empty())
        return out;
    MessageMFC progress(L"AMF 頂点の読み込み中 ...", UINT(vertices.e->Children().size()));
    for (const Xml_E& child : vertices.e->Children()) {
        progress.Step();
        const Node vertex = Open(child, vertices.walk);
        for (const Xml_E& grandchild : vertex.e->Children()) {
            const Node g = Open(grandchild, vertex.walk);
            if (g.e->Name() == L"coordinates")
                out.Points().push_back(VectorOf(g));
            else if (g.e->Name() == L"normal")
                out.Normals().push_back(VectorOf(g));
        }
    }
    return out;
}

void AddTriangle(VolumeBuild& build, Node n, ReadState& counts)
{
    const int64_t r = n.Record();
    if (r >= 0) {
        const TriangleRecord& t = n.walk->triangles[size_t(r)];
        build.Triangle(t.v, t.texmap >= 0 ? &n.walk->texmaps[size_t(t.texmap)] : nullptr, counts);
        return;
    }
    const TriangleRead t = ReadTriangle(*n.e);
    build.Triangle(t.v, t.hasTexmap ? &t.texmap : nullptr, counts);
}

Gons1 VolumeOf(Node volume, const AMF_Vertices& vertices, bool onlyVolume, ReadState& counts)
{
    VolumeBuild build(vertices);
    MessageMFC progress(L"AMF 面の読み込み中 ...", UINT(volume.e->Children().size()));
    for (const Xml_E& child : volume.e->Children()) {
        progress.Step();
        const Node c = Open(child, volume.walk);
        const std::wstring& name = c.e->Name();
        const int64_t r = c.Record();
        if (name == L"color")
            build.Color(r >= 0 ? c.walk->colors[size_t(r)] : AMF_color_To(*c.e));
        else if (name == L"triangle")
            AddTriangle(build, c, counts);
        else if (name == L"metadata")
            build.Name(r >= 0 ? c.walk->texts[size_t(r)] : c.e->Text());
    }
    return build.Finish(onlyVolume, counts);
}

void MeshOf(GonsA& out, Node mesh, ReadState& counts)
{
    const AMF_Vertices vertices = VerticesOf(mesh);
    size_t volumes = 0;
    for (const Xml_E& child : mesh.e->Children())
        volumes += Open(child, mesh.walk).e->Name() == L"volume";
    MessageMFC progress(L"AMF 形状の読み込み中 ...", UINT(mesh.e->Children().size()));
    for (const Xml_E& child : mesh.e->Children()) {
        progress.Step();
        const Node c = Open(child, mesh.walk);
        if (c.e->Name() != L"volume")
            continue;
        if (counts.deferNormals && vertices.GetNormals().empty())
            counts.pendingNormals.push_back(out.size());
        out.push_back(VolumeOf(c, vertices, volumes == 1, counts));
    }
}

void CollectMeshes(GonsA& out, Node n, ReadState& counts)
{
    if (n.e->Name() == L"mesh")
        MeshOf(out, n, counts);
    const std::vector<Xml_E>& children = n.e->Children();
    if (children.empty())
        return;
    // The search visits every element: a counter for each small one (every
    // vertex) would cost more than its walk, and below 10 steps a counter
    // shows nothing.
    std::optional<MessageMFC> progress;
    if (children.size() >= kCountedChildren)
        progress.emplace(L"AMF 読み込み中 ...", UINT(children.size()));
    for (const Xml_E& child : children) {
        if (progress)
            progress->Step();
        CollectMeshes(out, Open(child, n.walk), counts);
    }
}

std::vector<AMF_Texture> RootTextures(Node root)
{
    std::vector<AMF_Texture> textures;
    for (const Xml_E& child : root.e->Children()) {
        const Node c = Open(child, root.walk);
        if (c.e->Name() != L"texture")
            continue;
        const int64_t r = c.Record();
        textures.push_back(r >= 0 ? c.walk->textures[size_t(r)] : AMF_texture_To(*c.e));
    }
    return textures;
}

double UnitFactor(const std::wstring& unit)
{
    static const std::pair<const wchar_t*, double> units[] = {
        {L"millimeter", 1}, {L"meter", 1000}, {L"inch", 25.4}, {L"feet", 304.8}, {L"micron", 0.001}};
    for (const auto& u : units)
        if (unit == u.first)
            return u.second;
    return 1;
}

// The characters of a document's head that RootUnit looks at.
constexpr size_t kUnitHeadChars = 65536;

// The "unit" of the first "amf" start tag outside comments in the
// document's head: the walk's document keeps no attributes.
std::wstring RootUnit(const std::wstring& head)
{
    const size_t npos = std::wstring::npos;
    for (size_t pos = head.find(L'<'); pos != npos; pos = head.find(L'<', pos + 1)) {
        if (head.compare(pos, 4, L"<!--") == 0) {
            pos = head.find(L"-->", pos + 4);
            if (pos == npos)
                break;
            continue;
        }
        if (head.compare(pos, 4, L"<amf") != 0 || pos + 4 >= head.size())
            continue;
        const wchar_t next = head[pos + 4];
        if (next != L'>' && next != L'/' && !Xml_IsSpace(uint32_t(next)))
            continue;
        // A ">" inside a quoted value does not end the tag.
        wchar_t quote = 0;
        for (size_t end = pos + 4; end < head.size(); ++end) {
            const wchar_t c = head[end];
            if (quote)
                quote = c == quote ? 0 : quote;
            else if (c == L'"' || c == L'\'')
                quote = c;
            else if (c == L'>')
                return Xml_ParseTag(head.substr(pos + 1, end - pos - 1)).GetAttributeValue(L"unit");
        }
        break;
    }
    return {};
}

// Each textured set's texmap text becomes its picture's path; a text that
// gives no picture leaves the set untextured.
void MakePictures(GonsA& model, const std::vector<AMF_Texture>& textures)
{
    for (Gons1& set : model)
        if (!set.GetTexture().empty())
            set.SetTexture(AMF_TexmapToBMP(set.GetTexture(), textures));
}

// The file to read: the path itself, or the first AMF file of the archive
// it names unpacked; empty when there is none.
std::wstring DocumentPath(const std::wstring& path, uint64_t maxBytes, uint64_t* inflated)
{
    std::wstring folder;
    if (!ExtractZipFileIfArchive(path, maxBytes, inflated, folder))
        return path;
    if (folder.empty())
        return {};
    // One listing serves the deletion at exit and the search.
    const WStrVec entries = ListFolderDeep(folder);
    DeleteTreeListed(folder, entries);
    return FirstFileMatchIn(entries, L"*.amf");
}

// A document walked, and then the root's unit: below kXmlFileHeldFrom the
// file is viewed once for both, as Xml_WalkFile would view it for its walk;
// from there on the walk reads the file itself, and the unit its head.
class DocumentWalk {
public:
    Xml_E Walk(const std::wstring& file, WalkRead& read)
    {
        static const std::vector<std::wstring> names(std::begin(kHandedNames), std::end(kHandedNames));
        const auto take = [&read](Xml_E&& e) { read.Take(std::move(e)); };
        m_file = file;
        // A file that is missing (not opened) or cannot be read gives no
        // document, as in Xml_WalkFile.
        if (!FileExistsW(file) || !ReadFileView(file, m_view))
            return Xml_E();
        m_viewed = m_view.Size() < kXmlFileHeldFrom;
        if (!m_viewed) {
            m_view.Close();
            return Xml_WalkFile(file, names, take);
        }
        return Xml_WalkBytes(m_view.Data(), m_view.Size(), names, take);
    }
    // The root's "unit"; the bytes are let go.
    std::wstring Unit()
    {
        const std::wstring head = m_viewed ? TextHeadOfBytes(m_view.Data(), m_view.Size(), kUnitHeadChars)
                                           : LoadTextHead(m_file.c_str(), kUnitHeadChars);
        m_view.Close();
        return RootUnit(head);
    }

private:
    std::wstring m_file;
    FileBytesView m_view;
    bool m_viewed = false;
};

void LogIndexCounts(const std::wstring& path, const ReadState& counts)
{
    if (counts.droppedTriangles == 0 && counts.normalsNone == 0)
        return;
    LogMessage((L"AMF: " + path + L"  triangles dropped (vertex outside its list): " +
                std::to_wstring(counts.droppedTriangles) +
                L"  corners without normal (outside the normal list): " + std::to_wstring(counts.normalsNone))
                   .c_str());
}

int PictureByte(const std::vector<uint8_t>& data, int64_t at)
{
    return at >= 0 && uint64_t(at) < data.size() ? data[size_t(at)] : 255;
}

// The red, green and blue textures the three ids name, with the fallbacks.
std::array<const AMF_Texture*, 3> Channels(const std::wstring& texmapText, const std::vector<AMF_Texture>& textures)
{
    const WStrVec pieces = SplitTokens(texmapText, L" \t\r\n");
    std::wstring ids[3];
    for (size_t i = 0; i < 3; ++i)
        ids[i] = i < pieces.size() ? pieces[i].substr(std::min<size_t>(2, pieces[i].size())) : L"non";
    std::array<const AMF_Texture*, 3> rgb = {nullptr, nullptr, nullptr};
    for (const AMF_Texture& t : textures)
        for (size_t i = 0; i < 3; ++i)
            if (t.GetId() == ids[i])
                rgb[i] = &t;
    if (!rgb[0])
        rgb[0] = rgb[1];
    if (!rgb[1])
        rgb[1] = rgb[2];
    if (!rgb[2])
        rgb[2] = rgb[0];
    for (const AMF_Texture*& c : rgb)
        if (!c)
            c = &textures.front();
    return rgb;
}

std::wstring PictureFileName(const std::wstring& texmapText)
{
    std::wstring name = texmapText;
    for (wchar_t& c : name)
        if (!IsAlnumW(c))
            c = L'_';
    return name + L".bmp";
}

} // namespace

std::wstring AMF_Texmap::ToText() const
{
    return L"R=" + m_ids[0] + L" G=" + m_ids[1] + L" B=" + m_ids[2] + L" a=" + m_ids[3] + L" ";
}

Vector3<double> AMF_coordinates_To(const Xml_E& coordinates)
{
    static const wchar_t* const names[] = {L"x", L"y", L"z"};
    return coordinates.Name() == L"coordinates" ? Triple(coordinates, names) : Vector3<double>{};
}

Vector3<double> AMF_normal_To(const Xml_E& normal)
{
    static const wchar_t* const names[] = {L"nx", L"ny", L"nz"};
    return normal.Name() == L"normal" ? Triple(normal, names) : Vector3<double>{};
}

COLORREF AMF_color_To(const Xml_E& color)
{
    static const wchar_t* const names[] = {L"r", L"g", L"b"};
    if (color.Name() != L"color")
        return COLORREF(-1);
    const Vector3<double> c = Triple(color, names);
    return COLORREF(ChannelByte(c.x) | ChannelByte(c.y) << 8 | ChannelByte(c.z) << 16);
}

AMF_Texmap AMF_texmap_To(const Xml_E& texmap)
{
    AMF_Texmap t;
    if (texmap.Name() != L"texmap" && texmap.Name() != L"map")
        return t;
    t.SetRTexId(texmap.GetAttributeValue(L"rtexid"));
    t.SetGTexId(texmap.GetAttributeValue(L"gtexid"));
    t.SetBTexId(texmap.GetAttributeValue(L"btexid"));
    t.SetATexId(texmap.GetAttributeValue(L"atexid"));
    // u1..u3 then v1..v3, each under its long or short name; the last child
    // of either name counts.
    static const wchar_t* const names[] = {L"utex1", L"u1", L"utex2", L"u2", L"utex3", L"u3",
                                           L"vtex1", L"v1", L"vtex2", L"v2", L"vtex3", L"v3"};
    const Xml_E* value[6] = {};
    for (const Xml_E& c : texmap.Children())
        for (size_t i = 0; i < 12; ++i)
            if (c.Name() == names[i])
                value[i / 2] = &c;
    std::wstring text[6];
    bool valid = true;
    for (size_t i = 0; i < 6; ++i) {
        if (value[i])
            text[i] = value[i]->Text();
        valid = valid && !text[i].empty();
    }
    if (!valid)
        return t;
    t.SetValid(true);
    const auto uv = [&](size_t k) { return Vector2<double>{ToDouble(text[k].c_str()), ToDouble(text[k + 3].c_str())}; };
    t.SetUV1(uv(0));
    t.SetUV2(uv(1));
    t.SetUV3(uv(2));
    return t;
}

AMF_Texture AMF_texture_To(const Xml_E& texture)
{
    AMF_Texture t;
    if (texture.Name() != L"texture")
        return t;
    t.SetId(texture.GetAttributeValue(L"id"));
    t.SetWidth(int32_t(ToUInt(texture.GetAttributeValue(L"width"), 10)));
    t.SetHeight(int32_t(ToUInt(texture.GetAttributeValue(L"height"), 10)));
    const std::string text = ToCp932(texture.Text().c_str());
    t.SetData(Base64Decode(ByteVec(text.begin(), text.end())));
    return t;
}

std::wstring AMF_TexmapToBMP(const std::wstring& texmapText, const std::vector<AMF_Texture>& textures)
{
    if (textures.empty())
        return {};
    const std::array<const AMF_Texture*, 3> rgb = Channels(texmapText, textures);
    const int64_t width = rgb[0]->GetWidth(), height = rgb[0]->GetHeight();
    const int64_t pixels = width * height;
    if (width <= 0 || height <= 0 ||
        (pixels > kPictureFreePixels && pixels > 4 * int64_t(rgb[0]->GetData().size())))
        return {};
    i_DIB picture;
    if (!picture.Create(int(width), int(height)))
        return {};
    std::vector<uint32_t>& bits = picture.Pixels();
    const int64_t w = picture.Width(), h = picture.Height();
    for (int64_t i = 0; i < h; ++i) {
        for (int64_t j = 0; j < w; ++j) {
            const int64_t at = i * width + j;
            bits[size_t(i * w + j)] = 0xFF000000u | uint32_t(PictureByte(rgb[0]->GetData(), at)) << 16 |
                                      uint32_t(PictureByte(rgb[1]->GetData(), at)) << 8 |
                                      uint32_t(PictureByte(rgb[2]->GetData(), at));
        }
    }
    const std::wstring folder = GetConvertFolder(L".amf");
    if (folder.empty())
        return {};
    const std::wstring file = UnifyPathSep(folder + L"\\" + PictureFileName(texmapText), L'\\');
    if (!SaveDIB_BMP32(FlipDIBVertical(picture), file))
        return {};
    DelFF_E_DeleteShared(file);
    DelFF_E_DeleteShared(folder);
    return file;
}

GonsA AMF_ToGonsA(const Xml_E& element)
{
    GonsA out;
    ReadState counts;
    CollectMeshes(out, Node{&element, nullptr}, counts);
    return out;
}

GonsA AMF_mesh_To(const Xml_E& mesh)
{
    GonsA out;
    ReadState counts;
    if (mesh.Name() == L"mesh")
        MeshOf(out, Node{&mesh, nullptr}, counts);
    return out;
}

AMF_Vertices AMF_vertices_To(const Xml_E& mesh) { return VerticesOf(Node{&mesh, nullptr}); }

Gons1 AMF_volume_To(const Xml_E& volume, const AMF_Vertices& vertices, bool onlyVolume)
{
    ReadState counts;
    return VolumeOf(Node{&volume, nullptr}, vertices, onlyVolume, counts);
}

GonsA GonsA_FromAMF(const wchar_t* pathSz, uint64_t maxBytes, uint64_t* inflated)
{
    if (inflated)
        *inflated = 0;
    const std::wstring path = pathSz ? pathSz : L"";
    const std::wstring file = DocumentPath(path, maxBytes, inflated);
    if (file.empty()) {
        ReportReadFailure(L"AMF", L"パッケージ（ZIP）に .amf の文書がありません");
        return {};
    }
    // The bulk (vertices, triangles, textures) is read element by element
    // as the walk meets it; the document keeps names only.
    WalkRead read;
    DocumentWalk walk;
    Xml_E root = walk.Walk(file, read);
    if (root.Name() != L"amf") {
        if (root.Name().empty())
            ReportReadFailure(L"AMF", L"XML の文書ではありません");
        else
            ReportReadFailure(L"AMF", L"最上位の要素が <amf> ではありません", ElementAt(root.Name()));
        return {};
    }
    const double unit = UnitFactor(walk.Unit());
    GonsA model;
    ReadState state;
    state.deferNormals = true;
    for (const Xml_E& child : root.Children())
        CollectMeshes(model, Open(child, &read), state);
    LogIndexCounts(path, state);
    if (!GonsA_HoldsShape(model))
        ReportReadFailure(L"AMF",
                          state.droppedTriangles > 0
                              ? L"三角形 " + std::to_wstring(state.droppedTriangles) + L" 個の頂点番号が頂点の外です"
                              : std::wstring(L"読める三角形がありません"),
                          ElementAt(L"triangle"));
    const std::vector<AMF_Texture> textures = RootTextures(Node{&root, &read});
    // The document goes before the normals take their room.
    root = Xml_E();
    read = WalkRead();
    for (size_t i : state.pendingNormals)
        CalcNormal(model[i], kCreaseAngle);
    MakePictures(model, textures);
    model = GonsA_Scale(std::move(model), {unit, unit, unit});
    model.SetName(path.c_str());
    return model;
}

GonsA GonsA_FromAMF(const wchar_t* path) { return GonsA_FromAMF(path, GetZipLimits().maxBytes, nullptr); }
