#include "xmlformats/DAEMesh.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "meshio/EqaDump.h"
#include "meshio/RangeNumbersTeam.h"
#include "system/NumberText.h"
#include "xmlformats/DAEDiag.h"

namespace {

const char* const kSpaces = " \t\r\n";

// A reference attribute without its first character; empty when shorter
// than two characters.
std::wstring Reference(const Xml_E& e, const wchar_t* attribute)
{
    const std::wstring value = e.GetAttributeValue(attribute);
    return value.size() >= 2 ? value.substr(1) : std::wstring();
}

int IntAttribute(const Xml_E& e, const wchar_t* attribute)
{
    return ToInt(e.GetAttributeValue(attribute));
}

// A text's numbers read where they stand, without a copy of the text.
template <typename Read> auto FromText(const Xml_E& e, Read read)
{
    const Xml_Text& text = e.TextRef();
    return text.IsWide() ? read(text.Wide()) : read(text.Narrow());
}

template <typename Read> auto FromElementText(const Xml_E* e, Read read)
{
    if (!e)
        return read(std::wstring_view());
    return FromText(*e, read);
}

std::vector<int> Ints(const Xml_E& e)
{
    return FromText(e, [](auto text) { return TeamTextToIntArray(text, kSpaces); });
}

// The sources of a mesh by stride, in document order.
struct MeshSources {
    std::vector<dae_V3A> threes;
    std::vector<dae_V2A> twos;

    const Vector3List* Three(const std::wstring& id) const
    {
        for (const dae_V3A& s : threes)
            if (!id.empty() && s.id == id)
                return &s;
        return nullptr;
    }
    const Vector2List* Two(const std::wstring& id) const
    {
        for (const dae_V2A& s : twos)
            if (!id.empty() && s.id == id)
                return &s;
        return nullptr;
    }
};

// The lists by order and count: the first two three-component sources,
// split by the POSITION id (a later one on the same side wins); the single
// two-component source.
struct ListsByOrder {
    const Vector3List* points = nullptr;
    const Vector3List* normals = nullptr;
    const Vector2List* texCoords = nullptr;
};

ListsByOrder ChooseByOrder(const MeshSources& sources, const DaeVertices& vertices)
{
    ListsByOrder lists;
    for (size_t i = 0; i < sources.threes.size() && i < 2; ++i)
        (sources.threes[i].id == vertices.position ? lists.points : lists.normals) = &sources.threes[i];
    if (sources.twos.size() == 1)
        lists.texCoords = &sources.twos[0];
    return lists;
}

// The lists of one primitive: those its references name, else by order.
ListsByOrder ChooseLists(const MeshSources& sources, const DaeVertices& vertices, const DaePrimitive& primitive,
                         const ListsByOrder& byOrder)
{
    ListsByOrder lists;
    const Vector3List* points = sources.Three(vertices.position);
    lists.points = points ? points : byOrder.points;
    const std::wstring& normalId = primitive.normalOffset >= 0 ? primitive.normalSource : vertices.normalSource;
    const Vector3List* normals = sources.Three(normalId);
    lists.normals = normals ? normals : byOrder.normals;
    const std::wstring& texId = primitive.texOffset >= 0 ? primitive.texSource : vertices.texSource;
    const Vector2List* texCoords = sources.Two(texId);
    lists.texCoords = texCoords ? texCoords : byOrder.texCoords;
    return lists;
}

// Per list, a mark for each entry the corners use (0; -1 for unused), then
// the new number of each used one.
struct CornerUse {
    std::vector<int> points, normals, texCoords;

    CornerUse(size_t p, size_t n, size_t t) : points(p, -1), normals(n, -1), texCoords(t, -1) {}
    void Mark(const GonsCorner& c)
    {
        // Indices are known to lie inside their lists (or be negative).
        if (c.x >= 0)
            points[size_t(c.x)] = 0;
        if (c.y >= 0)
            normals[size_t(c.y)] = 0;
        if (c.z >= 0)
            texCoords[size_t(c.z)] = 0;
    }
    void Renumber(GonsCorner& c) const
    {
        if (c.x >= 0)
            c.x = points[size_t(c.x)];
        if (c.y >= 0)
            c.y = normals[size_t(c.y)];
        if (c.z >= 0)
            c.z = texCoords[size_t(c.z)];
    }
};

// The marked entries, in ascending index order; the marks become their new
// numbers.
template <typename List> List KeepMarked(const List& all, std::vector<int>& renumber)
{
    size_t used = 0;
    for (int& r : renumber)
        if (r == 0)
            r = int(used++);
    List kept;
    kept.reserve(used);
    for (size_t i = 0; i < all.size(); ++i)
        if (renumber[i] >= 0)
            kept.push_back(all[i]);
    return kept;
}

// Faces whose points all lie in the points kept, in place; normal and
// texture indices outside their lists cleared. The entries the faces left
// use are marked.
void CheckFaces(GonsFaceList& faces, size_t points, size_t normals, size_t texCoords, CornerUse& use)
{
    DaeIndexCounts none;
    DaeIndexCounts& counts = DaeCounts() ? *DaeCounts() : none;
    const auto inside = [](int i, size_t n) { return i >= 0 && size_t(i) < n; };
    bool pointsInside = true;
    for (GonsCorner& c : faces.Corners()) {
        if (c.y != -1 && !inside(c.y, normals)) {
            c.y = -1;
            ++counts.clearedNormals;
        }
        if (c.z != -1 && !inside(c.z, texCoords)) {
            c.z = -1;
            ++counts.clearedTexCoords;
        }
        pointsInside = pointsInside && inside(c.x, points);
        if (pointsInside)
            use.Mark(c);
    }
    // Most files drop nothing: the list is then kept as it stands.
    if (pointsInside)
        return;
    const auto whole = [&](GonsFaceCRef face) {
        return std::all_of(face.begin(), face.end(), [&](const GonsCorner& c) { return inside(c.x, points); });
    };
    GonsFaceList kept;
    kept.reserve(faces.size(), faces.CornerCount());
    for (const GonsFaceCRef face : std::as_const(faces)) {
        if (whole(face))
            kept.push_back(face);
        else
            ++counts.droppedFaces;
    }
    faces = std::move(kept);
    use = CornerUse(points, normals, texCoords);
    for (const GonsCorner& c : std::as_const(faces).Corners())
        use.Mark(c);
}

// The set keeps only the entries its faces use, in ascending index order,
// each index renumbered into that list.
Gons1 PrimitiveSet(GonsFaceList faces, const ListsByOrder& lists, const std::wstring& material)
{
    static const Vector3List noPoints;
    static const Vector2List noTexCoords;
    const Vector3List& points = lists.points ? *lists.points : noPoints;
    const Vector3List& normals = lists.normals ? *lists.normals : noPoints;
    const Vector2List& texCoords = lists.texCoords ? *lists.texCoords : noTexCoords;
    CornerUse use(points.size(), normals.size(), texCoords.size());
    CheckFaces(faces, points.size(), normals.size(), texCoords.size(), use);
    Gons1 set;
    set.SetName(material);
    set.SetPoints(KeepMarked(points, use.points));
    set.SetNormals(KeepMarked(normals, use.normals));
    set.SetTexCoords(KeepMarked(texCoords, use.texCoords));
    // Where every entry is kept, each keeps its number.
    const bool renumbered = set.Points().size() < points.size() || set.NormalList().size() < normals.size() ||
                            set.TexCoordList().size() < texCoords.size();
    if (renumbered)
        for (GonsCorner& c : faces.Corners())
            use.Renumber(c);
    set.SetFaces(std::move(faces));
    return set;
}

MeshSources ReadSources(const Xml_E& mesh, DaeVertices& vertices)
{
    MeshSources sources;
    for (const Xml_E& child : mesh.Children()) {
        if (child.Name() == L"source") {
            const int stride = DAE_ReadStride(child);
            if (stride != 3 && stride != 2)
                continue;
            dae_VxA read = DAE_ReadSource(child);
            if (stride == 3) {
                dae_V3A s;
                s.id = read.id;
                static_cast<Vector3List&>(s) = std::move(read.values3);
                sources.threes.push_back(std::move(s));
            } else {
                dae_V2A s;
                s.id = read.id;
                static_cast<Vector2List&>(s) = std::move(read.values2);
                sources.twos.push_back(std::move(s));
            }
        } else if (child.Name() == L"vertices") {
            vertices = DAE_ReadVertices(child);
        }
    }
    return sources;
}

int At(const std::vector<int>& p, int offset, size_t k, size_t w)
{
    if (offset < 0)
        return -1;
    const size_t i = size_t(offset) + k * w;
    return i < p.size() ? p[i] : -1;
}

// The corners of p's tuples of width w: the point, normal and texture
// indices at their offsets (-1 for a negative offset or past p's end).
class TupleCorners {
public:
    TupleCorners(const std::vector<int>& p, size_t w, int v, int n, int t)
        : m_p(p), m_w(w), m_v(v), m_n(n), m_t(t),
          // Tuples whose every offset lies inside p: read without bounds.
          m_whole(size_t(std::max({v, n, t, 0})) < w ? p.size() / w : 0)
    {
    }

    GonsCorner operator()(size_t k) const
    {
        if (k >= m_whole)
            return {At(m_p, m_v, k, m_w), At(m_p, m_n, k, m_w), At(m_p, m_t, k, m_w)};
        const int* tuple = m_p.data() + k * m_w;
        return {m_v >= 0 ? tuple[m_v] : -1, m_n >= 0 ? tuple[m_n] : -1, m_t >= 0 ? tuple[m_t] : -1};
    }

    // The corners first, first + 1, ... of count into out.
    void Fill(GonsCorner* out, size_t first, size_t count) const
    {
        // Tuples of point, normal and texture index in that order are the
        // corners as they stand.
        static_assert(sizeof(GonsCorner) == 3 * sizeof(int));
        if (count == 0)
            return;
        if (m_w == 3 && m_v == 0 && m_n == 1 && m_t == 2 && first + count <= m_whole) {
            std::memcpy(static_cast<void*>(out), m_p.data() + first * 3, count * sizeof(GonsCorner));
            return;
        }
        for (size_t c = 0; c < count; ++c)
            out[c] = (*this)(first + c);
    }

private:
    const std::vector<int>& m_p;
    size_t m_w;
    int m_v, m_n, m_t;
    size_t m_whole;
};

} // namespace

int DAE_ReadStride(const Xml_E& element)
{
    const Xml_E* accessor = element.FindElementRef(L"accessor");
    if (!accessor)
        return 1;
    const std::wstring stride = accessor->GetAttributeValue(L"stride");
    return stride.empty() ? 1 : ToInt(stride);
}

dae_VxA DAE_ReadSource(const Xml_E& source)
{
    dae_VxA read;
    read.id = source.GetAttributeValue(L"id");
    if (source.Name() != L"source")
        return read;
    const Xml_E* array = source.FindElementRef(L"float_array");
    const Xml_E* technique = source.FindElementRef(L"technique_common");
    if (!array || !technique)
        return read;
    const int stride = DAE_ReadStride(*technique);
    if (stride == 3)
        read.values3 = FromText(*array, [](auto text) { return TeamTextToDouble3Array(text, kSpaces); });
    else if (stride == 2)
        read.values2 = FromText(*array, [](auto text) { return TeamTextToDouble2Array(text, kSpaces); });
    return read;
}

DaeVertices DAE_ReadVertices(const Xml_E& vertices)
{
    DaeVertices record;
    for (const Xml_E& input : vertices.Children()) {
        if (input.Name() != L"input")
            continue;
        const std::wstring semantic = input.GetAttributeValue(L"semantic");
        const std::wstring source = input.GetAttributeValue(L"source");
        const std::wstring id = source.empty() ? std::wstring() : source.substr(1);
        if (semantic == L"POSITION") {
            record.position = id;
            record.positionFlag = 0;
        } else if (semantic == L"NORMAL") {
            record.normalSource = id;
            record.normalFlag = 0;
        } else if (semantic == L"TEXCOORD") {
            record.texSource = id;
            record.texFlag = 0;
        }
    }
    return record;
}

DaePrimitive DAE_ReadPrimitive(const Xml_E& primitive)
{
    DaePrimitive record;
    record.count = IntAttribute(primitive, L"count");
    int texSet = 0;
    for (const Xml_E& child : primitive.Children()) {
        const std::wstring& name = child.Name();
        if (name == L"input") {
            const std::wstring semantic = child.GetAttributeValue(L"semantic");
            const int offset = IntAttribute(child, L"offset");
            if (semantic == L"VERTEX") {
                record.vertexOffset = offset;
            } else if (semantic == L"NORMAL") {
                record.normalOffset = offset;
                record.normalSource = Reference(child, L"source");
            } else if (semantic == L"TEXCOORD") {
                // The offset is the last input's; the source the lowest set's.
                const int set = IntAttribute(child, L"set");
                if (record.texOffset < 0 || set < texSet) {
                    record.texSource = Reference(child, L"source");
                    texSet = set;
                }
                record.texOffset = offset;
            }
        } else if (name == L"vcount") {
            record.vcount = Ints(child);
        } else if (name == L"p") {
            record.p = Ints(child);
        }
    }
    return record;
}

GonsFaceList DAE_BuildFaces(const Xml_E& primitive, const DaeVertices& vertices)
{
    return DAE_FacesOf(DAE_ReadPrimitive(primitive), primitive.Name() == L"triangles", vertices);
}

GonsFaceList DAE_FacesOf(const DaePrimitive& record, bool triangles, const DaeVertices& vertices)
{
    GonsFaceList faces;
    if (record.p.empty() || record.vertexOffset < 0)
        return faces;
    const int v = record.vertexOffset;
    const int n = record.normalOffset >= 0 ? record.normalOffset : vertices.normalFlag;
    const int t = record.texOffset >= 0 ? record.texOffset : vertices.texFlag;
    const size_t w = 1 + (record.normalOffset > 0 ? 1 : 0) + (record.texOffset > 0 ? 1 : 0);
    const size_t tuples = (record.p.size() + w - 1) / w;
    const TupleCorners corner(record.p, w, v, n, t);
    if (triangles && record.vcount.empty()) {
        // The count from the file is bounded by the tuples p holds.
        const size_t count = std::min(size_t(std::max(record.count, 0)), tuples / 3);
        corner.Fill(faces.AppendFaces(count, 3), 0, count * 3);
        return faces;
    }
    // Each count takes the tuples that remain of it; a face of fewer than
    // three corners is discarded, its tuples used up all the same.
    const auto taken = [&](int count, size_t next) { return std::min(size_t(std::max(count, 0)), tuples - next); };
    size_t corners = 0, faceCount = 0;
    for (size_t i = 0, next = 0; i < record.vcount.size() && next < tuples; ++i) {
        const size_t k = taken(record.vcount[i], next);
        next += k;
        corners += k >= 3 ? k : 0;
        faceCount += k >= 3 ? 1 : 0;
    }
    faces.reserve(faceCount, corners);
    const std::vector<int>& vcount = record.vcount;
    for (size_t i = 0, next = 0; i < vcount.size() && next < tuples;) {
        // A run of equal counts that p holds whole is appended at once.
        const size_t k = taken(vcount[i], next);
        size_t run = 1;
        if (k > 0 && k == size_t(vcount[i]))
            while (i + run < vcount.size() && vcount[i + run] == vcount[i] && next + (run + 1) * k <= tuples)
                ++run;
        if (k >= 3)
            corner.Fill(faces.AppendFaces(run, k), next, run * k);
        next += run * k;
        i += run;
    }
    return faces;
}

GonsFaceList DAE_ReadPolylist(const Xml_E& polylist, const DaeVertices& vertices)
{
    return polylist.Name() == L"polylist" ? DAE_BuildFaces(polylist, vertices) : GonsFaceList();
}

GonsFaceList DAE_ReadTriangles(const Xml_E& triangles, const DaeVertices& vertices)
{
    return triangles.Name() == L"triangles" ? DAE_BuildFaces(triangles, vertices) : GonsFaceList();
}

GonsA DAE_ReadMesh(const Xml_E& mesh)
{
    GonsA model;
    if (mesh.Name() != L"mesh")
        return model;
    DaeVertices vertices;
    const MeshSources sources = ReadSources(mesh, vertices);
    const ListsByOrder byOrder = ChooseByOrder(sources, vertices);
    for (const Xml_E& child : mesh.Children()) {
        const std::wstring& name = child.Name();
        if (name == L"source" || name == L"vertices")
            continue;
        if (name != L"polylist" && name != L"triangles") {
            DAE_ReportElement(child);
            continue;
        }
        const DaePrimitive record = DAE_ReadPrimitive(child);
        GonsFaceList faces = DAE_FacesOf(record, name == L"triangles", vertices);
        if (faces.empty())
            continue;
        const ListsByOrder lists = ChooseLists(sources, vertices, record, byOrder);
        Gons1 set = PrimitiveSet(std::move(faces), lists, child.GetAttributeValue(L"material"));
        if (!set.Faces().empty())
            model.push_back(std::move(set));
    }
    if (DaeDiagnosticsOn())
        open_dump_eqa(model);
    return model;
}
