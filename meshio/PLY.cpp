#include "meshio/PLY.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include <omp.h>

#include "geometry/WindowedMerge.h"
#include "meshio/CalcNormal.h"
#include "meshio/ModelShape.h"
#include "meshio/RangeNumbers.h"
#include "meshio/ReadThreads.h"
#include "meshio/TextureFiles.h"
#include "platform/CrtNumbers.h"
#include "platform/MappedFile.h"
#include "platform/Prefault.h"
#include "productdata/iDocText.h"
#include "system/ReadFailure.h"
#include "system/TextFiles.h"

namespace {

// The room reserved beyond a list's values faulted in at once: one call
// takes less time than the first writes to each fresh page.
template <typename T> void PrefaultRoom(std::vector<T>& list)
{
    PrefaultForWrite(list.data() + list.size(), (list.capacity() - list.size()) * sizeof(T));
}

template <typename Ch> using TokensOf = std::vector<std::basic_string_view<Ch>>;
using WideTokens = TokensOf<wchar_t>;

void SplitWords(std::wstring_view line, WideTokens& out)
{
    out.clear();
    ForEachRangeToken(line, " \t\r\n", [&](std::wstring_view t) { out.push_back(t); });
}

template <typename Ch> std::basic_string_view<Ch> TokenAt(const TokensOf<Ch>& t, size_t i)
{
    return i < t.size() ? t[i] : std::basic_string_view<Ch>();
}

// An unsigned decimal as WinWcstoul reads it.
template <typename Ch> uint32_t TokenToUInt(std::basic_string_view<Ch> token)
{
    if (!token.empty() && token.size() < 19 &&
        std::all_of(token.begin(), token.end(), [](Ch c) { return c >= Ch('0') && c <= Ch('9'); })) {
        unsigned long long v = 0;
        for (Ch c : token)
            v = v * 10 + unsigned(c - Ch('0'));
        return uint32_t(std::min<unsigned long long>(v, 0xFFFFFFFFull));
    }
    return WinWcstoul(range_numbers::Wide(token).c_str(), nullptr, 10);
}

bool IsFloatType(std::wstring_view type)
{
    return type == L"float" || type == L"double" || type == L"float32" || type == L"float64";
}

template <typename Ch> uint32_t ColorByte(std::basic_string_view<Ch> token, bool fraction)
{
    if (!fraction)
        return TokenToUInt(token) & 0xFF;
    const double v = std::trunc(WordToDouble(token) * 255);
    return v > 0 ? uint32_t(std::min(v, 255.0)) : 0; // NaN gives 0
}

// The words of a line one at a time, as SplitWords cuts them.
template <typename Ch> class WordCursor {
public:
    explicit WordCursor(std::basic_string_view<Ch> line) : m_p(line.data()), m_end(line.data() + line.size())
    {
        SkipBreaks();
    }
    bool More() const { return m_p < m_end; }

    // The next word; only while More().
    std::basic_string_view<Ch> Next()
    {
        const Ch* const start = m_p;
        while (m_p < m_end && !IsBreak(*m_p))
            ++m_p;
        const std::basic_string_view<Ch> word(start, size_t(m_p - start));
        SkipBreaks();
        return word;
    }

    // WordToInt of the next word, read where it stands when it is one to
    // nine digits after an optional minus; only while More().
    int NextInt()
    {
        const bool minus = *m_p == Ch('-');
        const Ch* const digits = m_p + minus;
        const Ch* p = digits;
        unsigned v = 0;
        for (unsigned d; p < m_end && p - digits < 9 && (d = unsigned(*p) - unsigned('0')) <= 9; ++p)
            v = v * 10 + d;
        if (p == digits || (p < m_end && !IsBreak(*p)))
            return WordToInt(Next());
        m_p = p;
        SkipBreaks();
        return minus ? -int(v) : int(v);
    }

    void Skip(size_t words)
    {
        for (; words > 0 && More(); --words)
            Next();
    }

private:
    static bool IsBreak(Ch c) { return c == Ch(' ') || c == Ch('\t') || c == Ch('\r') || c == Ch('\n'); }
    void SkipBreaks()
    {
        while (m_p < m_end && IsBreak(*m_p))
            ++m_p;
    }

    const Ch* m_p;
    const Ch* m_end;
};

// The line from the token on, without the blanks and line break after it:
// a texture file name may hold blanks.
std::wstring_view RestOfLine(std::wstring_view line, std::wstring_view token)
{
    if (token.empty())
        return token;
    std::wstring_view rest = line.substr(size_t(token.data() - line.data()));
    const size_t last = rest.find_last_not_of(L" \t\r\n");
    return rest.substr(0, last + 1);
}

} // namespace

bool PLY_HeaderLine(PLY_Header& header, std::wstring_view line)
{
    WideTokens t;
    SplitWords(line, t);
    if (t.empty())
        return true;
    if (t[0] == L"end_header")
        return false;
    if (t[0] == L"comment" && TokenAt(t, 1) == L"TextureFile")
        header.textures.emplace_back(RestOfLine(line, TokenAt(t, 2)));
    else if (t[0] == L"element")
        header.elements.push_back({std::wstring(TokenAt(t, 1)), TokenToUInt(TokenAt(t, 2)), {}});
    else if (t[0] == L"property" && !header.elements.empty())
        header.elements.back().properties.emplace_back(line);
    return true;
}

PLY_VertexColumns::PLY_VertexColumns(const std::vector<std::wstring>& propertyLines)
{
    static const std::pair<const wchar_t*, Field> kFields[] = {
        {L"x", X},   {L"y", Y},       {L"z", Z},       {L"nx", NX},        {L"ny", NY},
        {L"nz", NZ}, {L"red", Red}, {L"green", Green}, {L"blue", Blue}, {L"alpha", Alpha}};
    WideTokens t;
    int column = 0;
    for (const std::wstring& line : propertyLines) {
        SplitWords(std::wstring_view(line), t);
        if (TokenAt(t, 0) != L"property")
            continue;
        ++column;
        for (const auto& [name, field] : kFields)
            if (TokenAt(t, 2) == name) {
                m_column[field] = column;
                m_fraction[field] = IsFloatType(TokenAt(t, 1));
            }
    }
    for (int f = 0; f < FieldCount; ++f)
        if (m_column[f]) {
            if (size_t(m_column[f]) >= m_fieldAt.size())
                m_fieldAt.resize(size_t(m_column[f]) + 1, -1);
            m_fieldAt[size_t(m_column[f])] = int8_t(f);
        }
}

// Each column names one field at most, so the fields are set in the order
// of their columns, in one pass over the words.
template <typename Ch> PLY_Vertex PLY_VertexColumns::ReadAs(std::basic_string_view<Ch> line) const
{
    WordCursor<Ch> words(line);
    PLY_Vertex v;
    double* const reals[] = {&v.x, &v.y, &v.z, &v.nx, &v.ny, &v.nz};
    for (size_t column = 1; column < m_fieldAt.size() && words.More(); ++column) {
        const std::basic_string_view<Ch> token = words.Next();
        const int f = m_fieldAt[column];
        if (f < 0)
            continue;
        if (f <= NZ) {
            *reals[f] = WordToDouble(token);
            continue;
        }
        const int shift = 8 * (f - Red);
        v.color = (v.color & ~(0xFFu << shift)) | ColorByte(token, m_fraction[f]) << shift;
    }
    return v;
}

PLY_Vertex PLY_VertexColumns::Read(std::wstring_view line) const { return ReadAs(line); }
PLY_Vertex PLY_VertexColumns::Read(std::string_view line) const { return ReadAs(line); }

PLY_FaceColumns::PLY_FaceColumns(const std::vector<std::wstring>& propertyLines)
{
    WideTokens t;
    for (const std::wstring& line : propertyLines) {
        SplitWords(std::wstring_view(line), t);
        if (TokenAt(t, 0) != L"property")
            continue;
        const bool list = TokenAt(t, 1) == L"list";
        m_isList.push_back(list);
        const int column = int(m_isList.size());
        if (list && (TokenAt(t, 4) == L"vertex_indices" || TokenAt(t, 4) == L"vertex_index"))
            m_indices = column;
        else if (list && TokenAt(t, 4) == L"texcoord")
            m_texCoords = column;
        else if (TokenAt(t, 2) == L"texnumber")
            m_texNumber = column;
    }
}

// The words are read in one pass, the line's numbers where they stand.
template <typename Ch> void PLY_FaceColumns::ReadAs(std::basic_string_view<Ch> line, PLY_Face& face) const
{
    WordCursor<Ch> words(line);
    face.indices.clear();
    face.texCoords.clear();
    face.texNumber = -1;
    for (size_t c = 0; c < m_isList.size() && words.More(); ++c) {
        size_t count = 1;
        if (m_isList[c])
            count = TokenToUInt(words.Next()) & 0xFFFF;
        const int column = int(c) + 1;
        if (column == m_indices) {
            for (; count > 0 && words.More(); --count)
                face.indices.push_back(words.NextInt());
        } else if (column == m_texCoords) {
            for (; count >= 2 && words.More(); count -= 2) {
                const std::basic_string_view<Ch> u = words.Next();
                if (words.More())
                    face.texCoords.push_back({WordToDouble(u), WordToDouble(words.Next())});
            }
        } else if (column == m_texNumber && count > 0 && words.More()) {
            face.texNumber = WordToInt(words.Next());
            --count;
        }
        words.Skip(count);
    }
}

void PLY_FaceColumns::Read(std::wstring_view line, PLY_Face& face) const { ReadAs(line, face); }
void PLY_FaceColumns::Read(std::string_view line, PLY_Face& face) const { ReadAs(line, face); }

std::vector<PLY_Vertex> PLY_ReadVertices(const std::vector<std::wstring>& propertyLines,
                                         const std::vector<std::wstring>& vertexLines)
{
    const PLY_VertexColumns columns(propertyLines);
    std::vector<PLY_Vertex> out;
    for (const std::wstring& line : vertexLines)
        out.push_back(columns.Read(line));
    return out;
}

std::vector<PLY_Face> PLY_ReadFaces(const std::vector<std::wstring>& propertyLines,
                                    const std::vector<std::wstring>& faceLines)
{
    const PLY_FaceColumns columns(propertyLines);
    std::vector<PLY_Face> out(faceLines.size());
    for (size_t i = 0; i < faceLines.size(); ++i)
        columns.Read(faceLines[i], out[i]);
    return out;
}

namespace {

// The listed texture name of the key, empty when it names none.
std::wstring TextureOf(int texNumber, const std::vector<std::wstring>& textures)
{
    return texNumber >= 0 && size_t(texNumber) < textures.size() ? textures[size_t(texNumber)] : L"";
}

} // namespace

Gons1 PLY_MakeGons1(PLY_WorkSet&& set, const std::vector<std::wstring>& textures, const std::wstring& path)
{
    Gons1 g;
    g.SetPoints(std::move(set.points));
    g.SetNormals(std::move(set.normals));
    g.SetTexCoords(std::move(set.texCoords));
    g.SetFaces(std::move(set.faces));
    g.SetColor(int(set.color));
    const std::wstring texture = TextureOf(set.texNumber, textures);
    if (!texture.empty()) {
        g.SetTexture(FindTextureFile(path.c_str(), texture.c_str()));
        g.SetColor(-1);
    }
    g.SetName(texture);
    // The value indices are done with; their room goes before the normals'.
    set.pointIndex = {};
    set.normalIndex = {};
    set.texIndex = {};
    if (g.GetCountNormal() == 0)
        CalcNormal(g, 30);
    return g;
}

d3D_Pgons1 PLY_MakePgons1(PLY_WorkSet&& set, const std::vector<std::wstring>& textures, const std::wstring& path)
{
    d3D_Pgons1 p;
    p.SetVertices(P3AFromVector3List(set.points));
    p.SetNormals(P3AFromVector3List(set.normals));
    p.SetTexCoords(P2AFromVector2List(set.texCoords));
    FaceArrayFromFaceList(set.faces, &p.Faces());
    p.SetColor(int(set.color));
    const std::wstring texture = TextureOf(set.texNumber, textures);
    if (!texture.empty()) {
        p.SetTexture(ResolveTexturePath(path, texture));
        p.SetColor(-1);
    }
    p.SetName(texture);
    if (p.GetNormalCount() == 0)
        p.CalcFaceNormals();
    return p;
}

namespace {

// The point and normal index a vertex took in the current set, so that a
// vertex met again skips the search by value (which gives the same index).
// Entries of earlier sets are told apart by the set's number.
class VertexMemo {
public:
    void NewSet() { ++m_set; }
    // The vertices read so far, which the entries index.
    void SetVertexCount(size_t n) { m_vertexCount = n; }

    // The remembered index of vertex m's value, or add(); a value with a NaN
    // (which equals nothing) is added every time.
    template <typename Add> int PointOf(size_t m, bool comparable, Add add)
    {
        return Remember(m_points, m, comparable, add);
    }
    template <typename Add> int NormalOf(size_t m, bool comparable, Add add)
    {
        return Remember(m_normals, m, comparable, add);
    }

private:
    struct Entry {
        uint32_t set = 0;
        int index = -1;
    };

    template <typename Add> int Remember(std::vector<Entry>& memo, size_t m, bool comparable, Add add)
    {
        if (!comparable)
            return add();
        if (m >= memo.size()) {
            // Room for every vertex read so far at once, not by doubling.
            memo.reserve(std::max(m + 1, m_vertexCount));
            memo.resize(m + 1);
        }
        Entry& e = memo[m];
        if (e.set != m_set)
            e = {m_set, add()};
        return e.index;
    }

    uint32_t m_set = 1;
    size_t m_vertexCount = 0;
    std::vector<Entry> m_points, m_normals;
};

bool Comparable(double a, double b, double c) { return !std::isnan(a) && !std::isnan(b) && !std::isnan(c); }

// A corner of vertex v sharing equal values within the set: the memo's
// entries point and normal stand for the values of v's point and normal;
// add(list, index, value) gives the place of a value the memo does not hold
// (a zero normal gives none).
template <typename Add>
GonsCorner SharedCorner(PLY_WorkSet& w, VertexMemo& memo, size_t point, size_t normal, const PLY_Vertex& v,
                        const Vector2<double>* uv, Add add)
{
    const int p = memo.PointOf(point, Comparable(v.x, v.y, v.z),
                               [&] { return add(w.points, w.pointIndex, Vector3<double>{v.x, v.y, v.z}); });
    const bool noNormal = v.nx == 0 && v.ny == 0 && v.nz == 0;
    const int n = noNormal ? -1 : memo.NormalOf(normal, Comparable(v.nx, v.ny, v.nz), [&] {
        return add(w.normals, w.normalIndex, Vector3<double>{v.nx, v.ny, v.nz});
    });
    const int t = uv ? w.texIndex.Add(w.texCoords, *uv) : -1;
    return {p, n, t};
}

// Corners sharing equal values within the set (the GonsA form).
struct SharedCorners {
    using Model = GonsA;
    // The memo remembers vertices; values are searched by hash.
    static GonsCorner Corner(PLY_WorkSet& w, VertexMemo& memo, size_t m, const PLY_Vertex& v,
                             const Vector2<double>* uv)
    {
        return SharedCorner(w, memo, m, m, v, uv, [](Vector3List& list, UniqueIndex<Vector3<double>>& index,
                                                     const Vector3<double>& value) { return index.Add(list, value); });
    }
    static void Emit(GonsA& m, PLY_WorkSet&& w, const std::vector<std::wstring>& tex, const std::wstring& path)
    {
        m.push_back(PLY_MakeGons1(std::move(w), tex, path));
    }
    // Room for a set's faces and corners, and for as many points as the
    // corners or the vertices allow.
    static void Reserve(PLY_WorkSet& w, size_t faces, size_t corners, size_t vertices)
    {
        w.faces.reserve(faces, corners);
        w.points.reserve(std::min(corners, vertices));
        w.pointIndex.Reserve(std::min(corners, vertices));
    }
};

// One point, normal and texture coordinate per corner (the d3D_PgonsA form).
struct CornerCopies {
    using Model = d3D_PgonsA;
    static GonsCorner Corner(PLY_WorkSet& w, VertexMemo&, size_t, const PLY_Vertex& v, const Vector2<double>* uv)
    {
        w.points.push_back({v.x, v.y, v.z});
        const int p = int(w.points.size()) - 1;
        int n = -1, t = -1;
        if (v.nx != 0 || v.ny != 0 || v.nz != 0) {
            w.normals.push_back({v.nx, v.ny, v.nz});
            n = int(w.normals.size()) - 1;
        }
        if (uv) {
            w.texCoords.push_back(*uv);
            t = int(w.texCoords.size()) - 1;
        }
        return {p, n, t};
    }
    static void Emit(d3D_PgonsA& m, PLY_WorkSet&& w, const std::vector<std::wstring>& tex, const std::wstring& path)
    {
        m.Add(PLY_MakePgons1(std::move(w), tex, path));
    }
    static void Reserve(PLY_WorkSet& w, size_t faces, size_t corners, size_t)
    {
        w.faces.reserve(faces, corners);
        w.points.reserve(corners);
    }
};

// Vertices kept in chunks of a fixed size: the list grows without moving
// (or copying) what it holds.
class VertexChunks {
public:
    size_t size() const { return m_size; }
    const PLY_Vertex& operator[](size_t i) const { return m_chunks[i >> kShift][i & kMask]; }
    void push_back(const PLY_Vertex& v)
    {
        if ((m_size & kMask) == 0) {
            // The first chunk grows as it fills (small files stay small).
            m_chunks.emplace_back();
            if (m_size > 0)
                m_chunks.back().reserve(kMask + 1);
        }
        m_chunks.back().push_back(v);
        ++m_size;
    }

private:
    static constexpr size_t kShift = 14, kMask = (size_t(1) << kShift) - 1;
    std::vector<std::vector<PLY_Vertex>> m_chunks;
    size_t m_size = 0;
};

// A face's lists where they are kept.
struct FaceRef {
    const int* indices;
    size_t count;
    const Vector2<double>* texCoords;
    size_t texCount;
    int texNumber;
};

using SetKey = std::pair<uint32_t, int>;

// A face's set key: the colour of its first vertex (0xFFFFFFFF when that
// names no vertex) and its texture number.
template <typename Vertices> SetKey KeyOf(const Vertices& vertices, const FaceRef& f)
{
    const bool keyed = f.count > 0 && uint32_t(f.indices[0]) < vertices.size();
    return {keyed ? vertices[uint32_t(f.indices[0])].color : 0xFFFFFFFFu, f.texNumber};
}

// The corners of a face that name one of `vertices` vertices.
size_t CornersOf(const FaceRef& f, size_t vertices)
{
    return size_t(std::count_if(f.indices, f.indices + f.count, [vertices](int m) { return uint32_t(m) < vertices; }));
}

// Groups faces into sets by key as they come.
template <typename Policy, typename Vertices = std::vector<PLY_Vertex>> class Assembler {
public:
    Assembler(const Vertices& vertices, const std::vector<std::wstring>& textures,
              const std::wstring& path)
        : m_vertices(vertices), m_textures(textures), m_path(path)
    {
    }

    void Add(const PLY_Face& f)
    {
        Add({f.indices.data(), f.indices.size(), f.texCoords.data(), f.texCoords.size(), f.texNumber});
    }

    // Room for the faces and corners of the set the next face opens (when
    // it opens one).
    void ReserveNextSet(size_t faces, size_t corners)
    {
        m_nextFaces = faces;
        m_nextCorners = corners;
    }

    void Add(const FaceRef& f)
    {
        const size_t count = m_vertices.size();
        m_memo.SetVertexCount(count);
        const auto [color, texNumber] = KeyOf(m_vertices, f);
        if (!m_work.faces.empty() && (color != m_work.color || texNumber != m_work.texNumber))
            Emit();
        if (m_work.faces.empty() && m_nextFaces > 0) {
            Policy::Reserve(m_work, m_nextFaces, m_nextCorners, count);
            m_nextFaces = m_nextCorners = 0;
        }
        m_work.color = color;
        m_work.texNumber = texNumber;
        m_work.faces.StartFace();
        for (size_t i = 0; i < f.count; ++i) {
            const uint32_t m = uint32_t(f.indices[i]);
            if (m >= count)
                continue;
            m_work.faces.AddCorner(
                Policy::Corner(m_work, m_memo, m, m_vertices[m], i < f.texCount ? &f.texCoords[i] : nullptr));
        }
    }

    typename Policy::Model Finish()
    {
        m_memo = VertexMemo();
        if (!m_work.faces.empty())
            Emit();
        return std::move(m_model);
    }

private:
    void Emit()
    {
        Policy::Emit(m_model, std::move(m_work), m_textures, m_path);
        m_work = PLY_WorkSet();
        m_memo.NewSet();
    }

    const Vertices& m_vertices;
    const std::vector<std::wstring>& m_textures;
    const std::wstring& m_path;
    PLY_WorkSet m_work;
    VertexMemo m_memo;
    typename Policy::Model m_model;
    size_t m_nextFaces = 0, m_nextCorners = 0;
};

template <typename Policy>
typename Policy::Model Assemble(const std::vector<PLY_Vertex>& vertices, const std::vector<PLY_Face>& faces,
                                const std::vector<std::wstring>& textures, const std::wstring& path)
{
    Assembler<Policy> a(vertices, textures, path);
    for (const PLY_Face& f : faces)
        a.Add(f);
    return a.Finish();
}

enum class Kind : uint8_t { Skip, Vertex, Face };

// The readers of the declared elements: vertex and face elements are read,
// others skipped.
class ElementReaders {
public:
    ElementReaders() = default;
    explicit ElementReaders(const PLY_Header& header)
        : m_vertex(header.elements.size()), m_face(header.elements.size())
    {
        for (size_t i = 0; i < header.elements.size(); ++i) {
            const PLY_Element& e = header.elements[i];
            if (e.name == L"vertex") {
                m_lastVertexElement = int(i);
                m_vertex[i].emplace(e.properties);
            } else if (e.name == L"face") {
                m_face[i].emplace(e.properties);
            }
        }
    }

    Kind KindOf(size_t element) const
    {
        return m_vertex[element] ? Kind::Vertex : m_face[element] ? Kind::Face : Kind::Skip;
    }
    const PLY_VertexColumns& Vertex(size_t element) const { return *m_vertex[element]; }
    const PLY_FaceColumns& Face(size_t element) const { return *m_face[element]; }
    int LastVertexElement() const { return m_lastVertexElement; }
    // Whether a vertex element's columns answer has().
    bool AnyVertex(bool (PLY_VertexColumns::*has)() const) const
    {
        return std::any_of(m_vertex.begin(), m_vertex.end(), [has](const auto& c) { return c && ((*c).*has)(); });
    }

private:
    std::vector<std::optional<PLY_VertexColumns>> m_vertex;
    std::vector<std::optional<PLY_FaceColumns>> m_face;
    int m_lastVertexElement = -1;
};

// Reads the file in one pass (two without "end_header"): data lines go to
// the declared elements in order; faces are grouped as soon as every vertex
// element lies behind them.
template <typename Policy> class PlyFile {
public:
    PlyFile(const std::wstring& path, TextRoad road)
        : m_path(path), m_road(road), m_assembler(m_vertices, m_header.textures, m_path)
    {
    }

    typename Policy::Model Read()
    {
        Scan();
        if (!m_data) {
            // Without "end_header" the header's own lines are the data.
            Start();
            Scan();
        }
        FlushPending();
        // Every face is in: the vertices' room goes before the last set's normals.
        m_vertices = {};
        return m_assembler.Finish();
    }

private:
    // The file's lines: the bytes of an ASCII file on the Auto road, else the
    // decoded text's. Both passes of one read take the same road.
    void Scan()
    {
        const auto line = [this](auto text) {
            if (m_data)
                return DataLine(text);
            HeaderLine(text);
            return true;
        };
        if (m_road == TextRoad::Auto && ScanAsciiLines(m_path, line))
            return;
        m_road = TextRoad::Decoded;
        ScanTextLines(m_path, false, [&line](std::wstring& text) { return line(std::wstring_view(text)); });
    }

    void HeaderLine(std::wstring_view line)
    {
        m_header.ended = !PLY_HeaderLine(m_header, line);
        if (m_header.ended)
            Start();
    }
    void HeaderLine(std::string_view line) { HeaderLine(std::wstring(line.begin(), line.end())); }

    void Start()
    {
        m_data = true;
        m_readers = ElementReaders(m_header);
        m_element = 0;
        m_taken = 0;
    }

    // Counts a non-empty data line to its element; false when every
    // declared element is complete.
    bool NextElement()
    {
        while (m_element < m_header.elements.size() && m_taken >= m_header.elements[m_element].count) {
            ++m_element;
            m_taken = 0;
        }
        if (m_element >= m_header.elements.size())
            return false;
        ++m_taken;
        return true;
    }

    template <typename Ch> bool DataLine(std::basic_string_view<Ch> line)
    {
        if (line.empty())
            return true;
        if (!NextElement())
            return false;
        const Kind kind = m_readers.KindOf(m_element);
        if (kind == Kind::Vertex) {
            m_vertices.push_back(m_readers.Vertex(m_element).Read(line));
        } else if (kind == Kind::Face) {
            m_readers.Face(m_element).Read(line, m_face);
            AddFace(m_element, m_face);
        }
        return true;
    }

    void AddFace(size_t element, const PLY_Face& face)
    {
        if (int(element) > m_readers.LastVertexElement()) {
            FlushPending();
            m_assembler.Add(face);
        } else {
            m_pending.push_back(face);
        }
    }

    void FlushPending()
    {
        for (const PLY_Face& f : m_pending)
            m_assembler.Add(f);
        m_pending.clear();
    }

    std::wstring m_path;
    TextRoad m_road;
    bool m_data = false;
    PLY_Header m_header;
    VertexChunks m_vertices;
    std::vector<PLY_Face> m_pending;
    PLY_Face m_face;
    ElementReaders m_readers;
    size_t m_element = 0;
    uint32_t m_taken = 0;
    Assembler<Policy, VertexChunks> m_assembler;
};

// --- The whole file at once, its lines parsed in parallel ------------------------

// The bytes of a piece of the data read in parallel.
constexpr size_t kPlyPieceBytes = size_t(1) << 18;

// The header from the text's first lines; false without "end_header".
// body: the position after its line.
bool ReadHeader(std::string_view text, PLY_Header& header, size_t& body)
{
    for (size_t pos = 0; pos < text.size();) {
        const std::string_view line = NextLine(text, pos);
        if (!PLY_HeaderLine(header, std::wstring(line.begin(), line.end()))) {
            header.ended = true;
            body = pos;
            return true;
        }
    }
    return false;
}

// The non-empty data lines [start, end) an element takes, the first of them
// at index `first` of the vertices or of the faces.
struct ElementLines {
    size_t start = 0, end = 0, first = 0;
};

// Each element's lines in header order out of `lines` data lines; counts
// of the vertices and faces they hold.
std::vector<ElementLines> LayOut(const PLY_Header& header, const ElementReaders& readers, size_t lines,
                                 size_t& vertexCount, size_t& faceCount)
{
    std::vector<ElementLines> out(header.elements.size());
    vertexCount = faceCount = 0;
    size_t start = 0;
    for (size_t e = 0; e < out.size(); ++e) {
        const size_t take = std::min<size_t>(header.elements[e].count, lines - start);
        const Kind kind = readers.KindOf(e);
        size_t& counter = kind == Kind::Vertex ? vertexCount : faceCount;
        out[e] = {start, start + take, kind == Kind::Skip ? 0 : counter};
        if (kind != Kind::Skip)
            counter += take;
        start += take;
    }
    return out;
}

// The faces of one piece in file order, their lists end to end. Texture
// coordinates and numbers are kept from the first face that has any.
class FaceBlock {
public:
    // Room for the faces of this many lines, each with as many indices as
    // the first face appended, but no more indices than the lines' bytes
    // can hold (the lists grow beyond when they must).
    void Expect(size_t faces, size_t bytes)
    {
        m_expected = faces;
        m_mostIndices = bytes / 2;
    }

    void Append(const PLY_Face& f)
    {
        const size_t face = m_faces++;
        if (face == 0 && m_expected > 0) {
            m_indices.reserve(std::min(m_expected * f.indices.size(), m_mostIndices));
            PrefaultRoom(m_indices);
        }
        m_indices.insert(m_indices.end(), f.indices.begin(), f.indices.end());
        NoteSize(face, f.indices.size());
        if (!f.texCoords.empty() && !m_keepTex) {
            m_texEnds.assign(face, 0);
            m_keepTex = true;
        }
        if (m_keepTex) {
            m_texCoords.insert(m_texCoords.end(), f.texCoords.begin(), f.texCoords.end());
            m_texEnds.push_back(uint32_t(m_texCoords.size()));
        }
        if (f.texNumber != -1 && !m_keepTexNumber) {
            m_texNumbers.assign(face, -1);
            m_keepTexNumber = true;
        }
        if (m_keepTexNumber)
            m_texNumbers.push_back(f.texNumber);
    }

    size_t size() const { return m_faces; }
    bool HasTexCoords() const { return m_keepTex; }
    // The indices of faces [first, last) end to end.
    std::span<const int> Indices(size_t first, size_t last) const
    {
        const uint32_t from = first > 0 ? IndexEnd(first - 1) : 0, to = last > 0 ? IndexEnd(last - 1) : 0;
        return {m_indices.data() + from, m_indices.data() + to};
    }
    FaceRef operator[](size_t i) const
    {
        const uint32_t index = i > 0 ? IndexEnd(i - 1) : 0;
        const uint32_t tex = i > 0 && m_keepTex ? m_texEnds[i - 1] : 0;
        const uint32_t texEnd = m_keepTex ? m_texEnds[i] : 0;
        return {m_indices.data() + index, IndexEnd(i) - index, m_texCoords.data() + tex, texEnd - tex,
                m_keepTexNumber ? m_texNumbers[i] : -1};
    }

private:
    // Where face i's indices end: while every face has the first one's
    // size, no list of ends is kept.
    uint32_t IndexEnd(size_t i) const { return m_indexEnds.empty() ? uint32_t((i + 1) * m_size) : m_indexEnds[i]; }
    void NoteSize(size_t face, size_t size)
    {
        if (face == 0)
            m_size = size;
        if (m_indexEnds.empty()) {
            if (size == m_size)
                return;
            // The first face of another size: the ends of those before it.
            m_indexEnds.reserve(m_expected);
            for (size_t i = 0; i < face; ++i)
                m_indexEnds.push_back(uint32_t((i + 1) * m_size));
        }
        m_indexEnds.push_back(uint32_t(m_indices.size()));
    }

    std::vector<int> m_indices;
    // Each face's end in m_indices, once the faces differ in size.
    std::vector<uint32_t> m_indexEnds, m_texEnds;
    Vector2List m_texCoords;
    std::vector<int> m_texNumbers;
    bool m_keepTex = false, m_keepTexNumber = false;
    size_t m_faces = 0, m_size = 0;
    size_t m_expected = 0, m_mostIndices = 0;
};

// Room for n values of T taken unfilled: its pages are first touched by
// the threads that write them.
template <typename T> class Unfilled {
public:
    static_assert(std::is_trivially_destructible_v<T>);
    explicit Unfilled(size_t n) : m_data(n ? static_cast<T*>(::operator new(n * sizeof(T))) : nullptr), m_size(n) {}
    Unfilled(const Unfilled&) = delete;
    Unfilled& operator=(const Unfilled&) = delete;
    ~Unfilled() { Release(); }

    // Faults in share t of `shares`, for writing.
    void Prefault(size_t t, size_t shares)
    {
        const size_t from = m_size * t / shares, to = m_size * (t + 1) / shares;
        PrefaultForWrite(m_data + from, (to - from) * sizeof(T));
    }

    void Set(size_t i, const T& v) { new (m_data + i) T(v); }
    const T& operator[](size_t i) const { return m_data[i]; }
    void Release()
    {
        ::operator delete(m_data);
        m_data = nullptr;
        m_size = 0;
    }

private:
    T* m_data;
    size_t m_size;
};

// Vertices written in place from several threads, each once before any is
// read. Normals and colours are kept only when a vertex element declares
// them (else every vertex has the defaults).
class VertexRoom {
public:
    VertexRoom(size_t n, bool normals, bool colors)
        : m_normals(normals ? n : 0), m_colors(colors ? n : 0), m_size(n), m_hasNormals(normals), m_hasColors(colors)
    {
        m_points.reserve(n);
    }

    void Set(size_t i, const PLY_Vertex& v)
    {
        m_points[i] = {v.x, v.y, v.z};
        if (m_hasNormals)
            m_normals.Set(i, {v.nx, v.ny, v.nz});
        if (m_hasColors)
            m_colors.Set(i, v.color);
    }
    size_t size() const { return m_size; }
    // Faults in share t of `shares` of the room, for writing; then Open
    // on one thread before any Set.
    void Prefault(size_t t, size_t shares)
    {
        const size_t from = m_size * t / shares, to = m_size * (t + 1) / shares;
        PrefaultForWrite(m_points.data() + from, (to - from) * sizeof(Vector3<double>));
        m_normals.Prefault(t, shares);
        m_colors.Prefault(t, shares);
    }
    void Open() { m_points.resize(m_size); }
    bool HasNormals() const { return m_hasNormals; }
    const Vector3<double>& Point(size_t i) const { return m_points[i]; }
    // Only when the vertices have normals.
    const Vector3<double>& Normal(size_t i) const { return m_normals[i]; }
    PLY_Vertex operator[](size_t i) const
    {
        PLY_Vertex v;
        const Vector3<double>& p = m_points[i];
        v.x = p.x, v.y = p.y, v.z = p.z;
        if (m_hasNormals) {
            const Vector3<double>& n = m_normals[i];
            v.nx = n.x, v.ny = n.y, v.nz = n.z;
        }
        if (m_hasColors)
            v.color = m_colors[i];
        return v;
    }
    void Release()
    {
        Vector3List().swap(m_points);
        m_normals.Release();
        m_colors.Release();
        m_size = 0;
    }
    // The points' list, for the last set to keep its points in; the room
    // is of no other use afterwards.
    Vector3List& Points() { return m_points; }

private:
    Vector3List m_points;
    Unfilled<Vector3<double>> m_normals;
    Unfilled<uint32_t> m_colors;
    size_t m_size;
    bool m_hasNormals, m_hasColors;
};

// Reads a piece's lines into the vertices (at their places) and its block.
void ReadPiece(std::string_view text, const LinePiece& piece, const std::vector<ElementLines>& layout,
               const ElementReaders& readers, VertexRoom& vertices, FaceBlock& block)
{
    size_t line = piece.firstLine;
    size_t e = 0;
    PLY_Face face;
    size_t faceLines = 0;
    for (size_t k = 0; k < layout.size(); ++k)
        if (readers.KindOf(k) == Kind::Face) {
            const size_t from = std::max(layout[k].start, line), to = std::min(layout[k].end, line + piece.lines);
            faceLines += to > from ? to - from : 0;
        }
    block.Expect(faceLines, piece.end - piece.begin);
    ForEachPieceLine(text, piece, [&](std::string_view bytes) {
        while (e < layout.size() && line >= layout[e].end)
            ++e;
        if (e == layout.size())
            return;
        const size_t at = layout[e].first + (line++ - layout[e].start);
        const Kind kind = readers.KindOf(e);
        if (kind == Kind::Vertex) {
            vertices.Set(at, readers.Vertex(e).Read(bytes));
        } else if (kind == Kind::Face) {
            readers.Face(e).Read(bytes, face);
            block.Append(face);
        }
    });
}

// A run of faces of one key (a set): its faces and its corners that name
// a vertex.
struct SetRun {
    SetKey key;
    size_t faces = 0, corners = 0;
};

// Adds a run after the others, joined to the last one of the same key.
void Extend(std::vector<SetRun>& runs, const SetRun& run)
{
    if (!runs.empty() && runs.back().key == run.key) {
        runs.back().faces += run.faces;
        runs.back().corners += run.corners;
    } else {
        runs.push_back(run);
    }
}

// The sets the faces of the blocks form in file order (a new one whenever
// the key changes), the blocks looked at in parallel.
std::vector<SetRun> SetRuns(const VertexRoom& vertices, const std::vector<FaceBlock>& blocks)
{
    std::vector<std::vector<SetRun>> parts(blocks.size());
    const long n = long(blocks.size());
#pragma omp parallel for schedule(dynamic, 1) if (n > 1)
    for (long b = 0; b < n; ++b) {
        const FaceBlock& block = blocks[size_t(b)];
        for (size_t i = 0; i < block.size(); ++i)
            Extend(parts[size_t(b)], {KeyOf(vertices, block[i]), 1, CornersOf(block[i], vertices.size())});
    }
    std::vector<SetRun> out;
    for (const std::vector<SetRun>& part : parts)
        for (const SetRun& run : part)
            Extend(out, run);
    return out;
}

// Faces [first, last) of a block.
struct FaceSpan {
    const FaceBlock* block;
    size_t first, last;
};

// The faces of the blocks in file order; each block's room goes once its
// faces are passed.
class FaceCursor {
public:
    explicit FaceCursor(std::vector<FaceBlock>& blocks) : m_blocks(blocks) {}

    // The next face; there must be one.
    FaceRef Next()
    {
        SkipPassed();
        ReleasePassed();
        return m_blocks[m_block][m_face++];
    }
    // The next n faces (there must be as many) in spans of at most
    // spanFaces, which stay until the next call.
    std::vector<FaceSpan> Take(size_t n, size_t spanFaces)
    {
        ReleasePassed();
        std::vector<FaceSpan> spans;
        while (n > 0) {
            SkipPassed();
            const size_t k = std::min({n, spanFaces, m_blocks[m_block].size() - m_face});
            spans.push_back({&m_blocks[m_block], m_face, m_face + k});
            m_face += k;
            n -= k;
        }
        return spans;
    }
    void Release() { m_blocks = {}; }

private:
    void SkipPassed()
    {
        while (m_face == m_blocks[m_block].size()) {
            ++m_block;
            m_face = 0;
        }
    }
    void ReleasePassed()
    {
        for (; m_released < m_block; ++m_released)
            m_blocks[m_released] = {};
    }

    std::vector<FaceBlock>& m_blocks;
    size_t m_block = 0, m_face = 0, m_released = 0;
};

// A set of at least this many faces has its room taken ahead.
constexpr size_t kLargeSet = 256;

// Groups the faces of the blocks in file order, each large set in room
// taken for it.
template <typename A> void AddFaces(A& assembler, const VertexRoom& vertices, std::vector<FaceBlock>& blocks)
{
    FaceCursor faces(blocks);
    for (const SetRun& set : SetRuns(vertices, blocks)) {
        if (set.faces >= kLargeSet)
            assembler.ReserveNextSet(set.faces, set.corners);
        for (size_t k = 0; k < set.faces; ++k)
            assembler.Add(faces.Next());
    }
    faces.Release();
}

// For each of n values, the lowest index of an equal value (its own when
// it has a NaN). Fewer values than the partitioned search takes threads for
// are looked up in one table of first indices (8 to 16 bytes a value),
// which takes less fresh room than that search's copies of the keys.
template <typename ValueAt> std::vector<uint32_t> EqualValues(size_t n, const ValueAt& valueAt)
{
    using windowed_merge::DoubleKey;
    const auto keyAt = [&valueAt](uint32_t i, DoubleKey& key) { return windowed_merge::DoubleKeyOf(valueAt(i), key); };
    if (n >= windowed_merge::kParallelFrom)
        return windowed_merge::EqualGroups<DoubleKey>(uint32_t(n), keyAt);
    std::vector<uint32_t> group(n);
    FlatTable<IndexSlot> table;
    table.Reset(n);
    DoubleKey key{}, seen{};
    for (uint32_t i = 0; i < uint32_t(n); ++i) {
        group[i] = i;
        if (!keyAt(i, key))
            continue;
        IndexSlot& s = table.Probe(windowed_merge::HashOf(key), [&](const IndexSlot& s) {
            keyAt(s.at, seen);
            return windowed_merge::SameKey(key, seen);
        });
        if (s.Used()) {
            group[i] = s.at;
        } else {
            s.at = i;
            table.Added();
        }
    }
    return group;
}

// A set of at least this many corners is numbered on several threads, in
// spans of at most this many faces.
constexpr size_t kParallelSet = 32768;
constexpr size_t kSpanFaces = 4096;

// Numbers the points and normals of large sets on several threads: a
// value's place in its set is the rank of its set's first corner that uses
// it among the set's corners, the place the walk in file order gives it. A
// value with a NaN takes a place at each corner, a zero normal none.
class FirstUses {
public:
    // groups: for each vertex the lowest index of an equal point (normal);
    // normals empty when the vertices have none.
    FirstUses(const VertexRoom& vertices, const std::vector<uint32_t>& points, const std::vector<uint32_t>& normals)
        : m_vertices(vertices), m_points(points), m_normals(normals)
    {
    }

    // The set's faces, points and normals (texture coordinates on one
    // thread); corners counts its corners that name a vertex.
    void Fill(PLY_WorkSet& w, const std::vector<FaceSpan>& spans, size_t corners);
    void Release()
    {
        m_points.Release();
        m_normals.Release();
    }

private:
    enum class Use : uint8_t { None, First, Later };

    // The values of one kind: each vertex's key (the group of its value,
    // or kNone or kEachUse); per group, the set's stamp above the place of
    // the set's first corner that uses it (older sets' stamps are larger),
    // and its place in the set's list.
    struct Values {
        // Above every group: there are fewer than UINT32_MAX vertices.
        static constexpr uint32_t kNone = UINT32_MAX, kEachUse = UINT32_MAX - 1;

        explicit Values(const std::vector<uint32_t>& groups) : groups(groups) {}
        bool Present() const { return !groups.empty(); }
        void Allocate()
        {
            key.reset(new uint32_t[groups.size()]);
            first.reset(new uint64_t[groups.size()]);
            entry.reset(new uint32_t[groups.size()]);
        }
        // Vertex m's key, given whether its value takes a place and is compared.
        void SetKey(size_t m, bool placed, bool comparable)
        {
            key[m] = !placed ? kNone : comparable ? groups[m] : kEachUse;
            first[m] = UINT64_MAX;
        }
        void Mark(uint32_t m, uint64_t stamped)
        {
            const uint32_t k = Present() ? key[m] : kNone;
            if (k >= kEachUse)
                return;
            std::atomic_ref<uint64_t> at(first[k]);
            for (uint64_t now = at.load(std::memory_order_relaxed);
                 stamped < now && !at.compare_exchange_weak(now, stamped, std::memory_order_relaxed);) {
            }
        }
        Use UseOf(uint32_t m, uint64_t stamped) const
        {
            const uint32_t k = Present() ? key[m] : kNone;
            return k == kNone ? Use::None : k == kEachUse || first[k] == stamped ? Use::First : Use::Later;
        }
        // Vertex m's value took place i at its first use.
        void Placed(uint32_t m, uint32_t i)
        {
            if (key[m] < kEachUse)
                entry[key[m]] = i;
        }
        int PlaceOfLater(uint32_t m) const { return int(entry[key[m]]); }
        // Whether vertex m's value, used before, was first used at or after
        // the stamped place from.
        bool FirstFrom(uint32_t m, uint64_t from) const { return first[key[m]] >= from; }
        void Release()
        {
            key.reset();
            first.reset();
            entry.reset();
        }

        const std::vector<uint32_t>& groups;
        std::unique_ptr<uint32_t[]> key;
        std::unique_ptr<uint64_t[]> first;
        std::unique_ptr<uint32_t[]> entry;
    };

    struct SpanCounts {
        size_t corners = 0, points = 0, normals = 0;
        // Runs of faces of one size: (size, count).
        std::vector<std::pair<uint32_t, size_t>> runs;
        // Corners (place, vertex) whose value was first used in an earlier
        // span (a set's places fit in 32 bits).
        std::vector<std::pair<uint32_t, uint32_t>> later;
    };

    // Calls f(m) for each corner of the span that names a vertex.
    template <typename F> void ForEachCorner(const FaceSpan& span, F f) const
    {
        const size_t n = m_vertices.size();
        for (const int m : span.block->Indices(span.first, span.last))
            if (uint32_t(m) < n)
                f(uint32_t(m));
    }
    void SetKeys(size_t m)
    {
        const Vector3<double>& p = m_vertices.Point(m);
        m_points.SetKey(m, true, Comparable(p.x, p.y, p.z));
        if (m_normals.Present()) {
            const Vector3<double>& v = m_vertices.Normal(m);
            m_normals.SetKey(m, !(v.x == 0 && v.y == 0 && v.z == 0), Comparable(v.x, v.y, v.z));
        }
    }

    // The passes over a span's corners, the first of them at place pos of
    // the set: its corners and runs of face sizes; ...
    void CountSpan(const FaceSpan& span, SpanCounts& c) const;
    // ... each value's first use marked; ...
    void MarkSpan(const FaceSpan& span, size_t pos, uint64_t stamp);
    // ... its count of first uses; ...
    void CountFirstUses(const FaceSpan& span, size_t pos, uint64_t stamp, SpanCounts& c) const;
    // ... its first uses placed from the given places on, and later uses
    // whose first use is in the span (the others kept in c.later); ...
    void PlaceSpan(PLY_WorkSet& w, GonsCorner* out, const FaceSpan& span, size_t pos, size_t point, size_t normal,
                   uint64_t stamp, SpanCounts& c);
    // ... the later uses kept.
    void PlaceLater(GonsCorner* out, uint64_t stamp, const SpanCounts& c) const;
    // Texture coordinates in file order, searched by value.
    void PlaceTexCoords(PLY_WorkSet& w, GonsCorner* out, const std::vector<FaceSpan>& spans,
                        const std::vector<SpanCounts>& counts) const;

    const VertexRoom& m_vertices;
    Values m_points, m_normals;
    uint32_t m_stamp = UINT32_MAX;
};

void FirstUses::CountSpan(const FaceSpan& span, SpanCounts& c) const
{
    for (size_t f = span.first; f < span.last; ++f) {
        const uint32_t size = uint32_t(CornersOf((*span.block)[f], m_vertices.size()));
        c.corners += size;
        if (!c.runs.empty() && c.runs.back().first == size)
            ++c.runs.back().second;
        else
            c.runs.emplace_back(size, 1);
    }
}

void FirstUses::MarkSpan(const FaceSpan& span, size_t pos, uint64_t stamp)
{
    ForEachCorner(span, [&](uint32_t m) {
        const uint64_t stamped = stamp | pos++;
        m_points.Mark(m, stamped);
        m_normals.Mark(m, stamped);
    });
}

void FirstUses::CountFirstUses(const FaceSpan& span, size_t pos, uint64_t stamp, SpanCounts& c) const
{
    ForEachCorner(span, [&](uint32_t m) {
        const uint64_t stamped = stamp | pos++;
        c.points += m_points.UseOf(m, stamped) == Use::First;
        c.normals += m_normals.UseOf(m, stamped) == Use::First;
    });
}

void FirstUses::PlaceSpan(PLY_WorkSet& w, GonsCorner* out, const FaceSpan& span, size_t pos, size_t point,
                          size_t normal, uint64_t stamp, SpanCounts& c)
{
    const uint64_t from = stamp | pos;
    ForEachCorner(span, [&](uint32_t m) {
        const uint64_t stamped = stamp | pos;
        GonsCorner& corner = out[pos];
        corner = {-1, -1, -1};
        const Use p = m_points.UseOf(m, stamped), q = m_normals.UseOf(m, stamped);
        if (p == Use::First) {
            w.points[point] = m_vertices.Point(m);
            m_points.Placed(m, uint32_t(point));
            corner.x = int(point++);
        } else if (p == Use::Later && m_points.FirstFrom(m, from)) {
            corner.x = m_points.PlaceOfLater(m);
        }
        if (q == Use::First) {
            w.normals[normal] = m_vertices.Normal(m);
            m_normals.Placed(m, uint32_t(normal));
            corner.y = int(normal++);
        } else if (q == Use::Later && m_normals.FirstFrom(m, from)) {
            corner.y = m_normals.PlaceOfLater(m);
        }
        if ((p == Use::Later && corner.x < 0) || (q == Use::Later && corner.y < 0))
            c.later.emplace_back(uint32_t(pos), m);
        ++pos;
    });
}

void FirstUses::PlaceLater(GonsCorner* out, uint64_t stamp, const SpanCounts& c) const
{
    for (const auto& [pos, m] : c.later) {
        const uint64_t stamped = stamp | pos;
        if (m_points.UseOf(m, stamped) == Use::Later)
            out[pos].x = m_points.PlaceOfLater(m);
        if (m_normals.UseOf(m, stamped) == Use::Later)
            out[pos].y = m_normals.PlaceOfLater(m);
    }
}

void FirstUses::PlaceTexCoords(PLY_WorkSet& w, GonsCorner* out, const std::vector<FaceSpan>& spans,
                               const std::vector<SpanCounts>& counts) const
{
    size_t pos = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        const FaceSpan& span = spans[i];
        if (!span.block->HasTexCoords()) {
            pos += counts[i].corners;
            continue;
        }
        for (size_t f = span.first; f < span.last; ++f) {
            const FaceRef face = (*span.block)[f];
            for (size_t k = 0; k < face.count; ++k)
                if (uint32_t(face.indices[k]) < m_vertices.size()) {
                    if (k < face.texCount)
                        out[pos].z = w.texIndex.Add(w.texCoords, face.texCoords[k]);
                    ++pos;
                }
        }
    }
}

void FirstUses::Fill(PLY_WorkSet& w, const std::vector<FaceSpan>& spans, size_t corners)
{
    const bool setUp = !m_points.key;
    if (setUp) {
        m_points.Allocate();
        if (m_normals.Present())
            m_normals.Allocate();
    }
    const uint64_t stamp = uint64_t(--m_stamp) << 32;
    const long n = long(spans.size()), vertices = long(m_vertices.size());
    std::vector<SpanCounts> counts(spans.size());
    std::vector<size_t> cornerAt(spans.size() + 1), pointAt(spans.size() + 1), normalAt(spans.size() + 1);
    GonsCorner* out = nullptr;
#pragma omp parallel if (corners >= kParallelSet)
    {
        if (setUp) {
#pragma omp for schedule(static) nowait
            for (long m = 0; m < vertices; ++m)
                SetKeys(size_t(m));
        }
#pragma omp for schedule(static)
        for (long i = 0; i < n; ++i)
            CountSpan(spans[size_t(i)], counts[size_t(i)]);
#pragma omp single
        for (size_t i = 0; i < counts.size(); ++i)
            cornerAt[i + 1] = cornerAt[i] + counts[i].corners;
        // The faces laid out on one thread while the others mark first uses.
#pragma omp single nowait
        {
            for (const SpanCounts& c : counts)
                for (const auto& [size, faces] : c.runs)
                    w.faces.AppendFaces(faces, size);
            out = w.faces.Corners().data();
        }
#pragma omp for schedule(dynamic, 1)
        for (long i = 0; i < n; ++i)
            MarkSpan(spans[size_t(i)], cornerAt[size_t(i)], stamp);
#pragma omp for schedule(static)
        for (long i = 0; i < n; ++i)
            CountFirstUses(spans[size_t(i)], cornerAt[size_t(i)], stamp, counts[size_t(i)]);
#pragma omp single
        {
            for (size_t i = 0; i < counts.size(); ++i) {
                pointAt[i + 1] = pointAt[i] + counts[i].points;
                normalAt[i + 1] = normalAt[i] + counts[i].normals;
            }
            w.points.resize(pointAt.back());
            w.normals.resize(normalAt.back());
        }
#pragma omp for schedule(static)
        for (long i = 0; i < n; ++i) {
            const size_t k = size_t(i);
            PlaceSpan(w, out, spans[k], cornerAt[k], pointAt[k], normalAt[k], stamp, counts[k]);
        }
#pragma omp for schedule(static)
        for (long i = 0; i < n; ++i)
            PlaceLater(out, stamp, counts[size_t(i)]);
    }
    PlaceTexCoords(w, out, spans, counts);
}

// The next count faces of a set in file order, each value numbered at its
// first use through the memo of the vertices' groups. With sources, the
// set's points are not copied: the vertex of each is listed there instead.
void WalkSet(PLY_WorkSet& w, FaceCursor& faces, size_t count, VertexMemo& memo, const VertexRoom& vertices,
             const std::vector<uint32_t>& points, const std::vector<uint32_t>& normals,
             std::vector<uint32_t>* sources = nullptr)
{
    uint32_t m = 0;
    // The memo stands for the groups, so a value it lacks is new to the set.
    const auto append = [&](Vector3List& list, UniqueIndex<Vector3<double>>&, const Vector3<double>& value) {
        if (sources && &list == &w.points) {
            sources->push_back(m);
            return int(sources->size()) - 1;
        }
        list.push_back(value);
        return int(list.size()) - 1;
    };
    for (size_t k = 0; k < count; ++k) {
        const FaceRef f = faces.Next();
        w.faces.StartFace();
        for (size_t i = 0; i < f.count; ++i) {
            m = uint32_t(f.indices[i]);
            if (m < vertices.size())
                w.faces.AddCorner(SharedCorner(w, memo, points[m], normals.empty() ? 0 : normals[m], vertices[m],
                                               i < f.texCount ? &f.texCoords[i] : nullptr, append));
        }
    }
}

// Place p of the list takes the value at sources[p] (the first
// sources.size() places, the rest left as they are), moved where it lies;
// false, nothing changed, when a place is listed twice. A place no other
// place takes from ends a chain that is moved down from it; what is left
// are cycles.
bool GatherInPlace(Vector3List& list, const std::vector<uint32_t>& sources)
{
    const size_t n = sources.size();
    std::vector<bool> taken(list.size()), done(n);
    for (const uint32_t q : sources) {
        if (taken[q])
            return false;
        taken[q] = true;
    }
    for (size_t p = 0; p < n; ++p)
        for (size_t j = p; !taken[p] && !done[j]; j = sources[j]) {
            list[j] = list[sources[j]];
            done[j] = true;
            if (sources[j] >= n)
                break;
        }
    for (size_t p = 0; p < n; ++p) {
        if (done[p])
            continue;
        const Vector3<double> first = list[p];
        size_t j = p;
        for (; sources[j] != p; j = sources[j]) {
            list[j] = list[sources[j]];
            done[j] = true;
        }
        list[j] = first;
        done[j] = true;
    }
    return true;
}

// The set's points, each the vertex's that sources lists at its place:
// the vertices' point list itself, its values moved to their places, when
// no vertex is listed twice; else copied out of it. The vertices' points
// are of no use afterwards.
void TakePoints(PLY_WorkSet& w, VertexRoom& vertices, const std::vector<uint32_t>& sources)
{
    Vector3List& room = vertices.Points();
    if (!GatherInPlace(room, sources)) {
        w.points.reserve(sources.size());
        for (const uint32_t q : sources)
            w.points.push_back(room[q]);
        return;
    }
    room.resize(sources.size());
    if (room.size() < room.capacity() - room.capacity() / 8)
        room.shrink_to_fit();
    w.points = std::move(room);
}

// The GonsA sets of the blocks' faces: equal points and equal normals of
// the vertices are found at once (on several threads), then one walk in
// file order numbers each value in its set at first use, which is the
// place the search by value gives.
GonsA SharedSets(VertexRoom& vertices, std::vector<FaceBlock>& blocks, const std::vector<std::wstring>& textures,
                 const std::wstring& path)
{
    const std::vector<SetRun> sets = SetRuns(vertices, blocks);
    const size_t n = vertices.size();
    std::vector<uint32_t> points = EqualValues(n, [&vertices](uint32_t i) { return vertices.Point(i); });
    std::vector<uint32_t> normals;
    if (vertices.HasNormals())
        normals = EqualValues(n, [&vertices](uint32_t i) { return vertices.Normal(i); });
    VertexMemo memo;
    memo.SetVertexCount(n);
    FaceCursor faces(blocks);
    GonsA model;
    FirstUses firstUses(vertices, points, normals);
    std::vector<uint32_t> sources;
    for (size_t s = 0; s < sets.size(); ++s) {
        const bool last = s + 1 == sets.size();
        PLY_WorkSet w;
        std::tie(w.color, w.texNumber) = sets[s].key;
        w.faces.reserve(sets[s].faces, sets[s].corners);
        // Large sets on several threads where there are; a set of more
        // corners than a face list holds fails in the walk.
        if (sets[s].corners >= kParallelSet && sets[s].corners <= UINT32_MAX && omp_get_max_threads() > 1) {
            firstUses.Fill(w, faces.Take(sets[s].faces, kSpanFaces), sets[s].corners);
        } else if (last) {
            // The last set keeps its points in the vertices' room.
            sources.reserve(std::min(sets[s].corners, n));
            PrefaultRoom(w.faces.Corners());
            WalkSet(w, faces, sets[s].faces, memo, vertices, points, normals, &sources);
            TakePoints(w, vertices, sources);
        } else {
            w.points.reserve(std::min(sets[s].corners, n));
            PrefaultRoom(w.faces.Corners());
            PrefaultRoom(w.points);
            WalkSet(w, faces, sets[s].faces, memo, vertices, points, normals);
        }
        memo.NewSet();
        if (last) {
            // Every face is in: the working room goes before the last set's normals.
            faces.Release();
            firstUses.Release();
            vertices.Release();
            std::vector<uint32_t>().swap(sources);
            std::vector<uint32_t>().swap(points);
            std::vector<uint32_t>().swap(normals);
            memo = VertexMemo();
        }
        SharedCorners::Emit(model, std::move(w), textures, path);
    }
    return model;
}

// The model of the blocks' faces; the vertices' and blocks' room goes
// before the last set's normals.
template <typename Policy>
typename Policy::Model AssembleBlocks(VertexRoom& vertices, std::vector<FaceBlock>& blocks,
                                      const std::vector<std::wstring>& textures, const std::wstring& path)
{
    if constexpr (std::is_same_v<Policy, SharedCorners>)
        if (vertices.size() < UINT32_MAX)
            return SharedSets(vertices, blocks, textures, path);
    Assembler<Policy, VertexRoom> assembler(vertices, textures, path);
    AddFaces(assembler, vertices, blocks);
    vertices.Release();
    return assembler.Finish();
}

// The model of an ASCII file whose lines split at LF alone (see
// CutAsciiLines) with "end_header": the vertex and face lines of pieces of
// the data are read in parallel into their places, then every face is
// grouped in file order. Nothing for any other file.
template <typename Policy> std::optional<typename Policy::Model> ReadInPieces(const std::wstring& path)
{
    FileBytesView file;
    if (!ReadFileView(path, file) || file.Size() == 0)
        return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(file.Data()), file.Size());
    PLY_Header header;
    size_t body = 0;
    std::vector<LinePiece> pieces;
    if (!ReadHeader(text, header, body) || !CutAsciiLines(text, body, kPlyPieceBytes, pieces))
        return std::nullopt;
    // A block counts its lists in 32 bits.
    for (const LinePiece& p : pieces)
        if (p.end - p.begin > UINT32_MAX)
            return std::nullopt;
    const ElementReaders readers(header);
    const size_t lines = pieces.empty() ? 0 : pieces.back().firstLine + pieces.back().lines;
    size_t vertexCount = 0, faceCount = 0;
    const std::vector<ElementLines> layout = LayOut(header, readers, lines, vertexCount, faceCount);
    VertexRoom vertices(vertexCount, readers.AnyVertex(&PLY_VertexColumns::HasNormals),
                        readers.AnyVertex(&PLY_VertexColumns::HasColors));
    std::vector<FaceBlock> blocks(pieces.size());
    const long n = long(pieces.size());
#pragma omp parallel if (n > 1)
    {
        // The vertices' room faulted in a share a thread.
        vertices.Prefault(size_t(omp_get_thread_num()), size_t(omp_get_num_threads()));
#pragma omp barrier
#pragma omp single
        vertices.Open();
#pragma omp for schedule(dynamic, 1)
        for (long i = 0; i < n; ++i)
            ReadPiece(text, pieces[size_t(i)], layout, readers, vertices, blocks[size_t(i)]);
    }
    return AssembleBlocks<Policy>(vertices, blocks, header.textures, path);
}

// The model on the given road.
template <typename Policy> typename Policy::Model ReadModel(const std::wstring& path, TextRoad road)
{
    if (road == TextRoad::Auto)
        if (std::optional<typename Policy::Model> model = ReadInPieces<Policy>(path))
            return std::move(*model);
    return PlyFile<Policy>(path, road).Read();
}

} // namespace

GonsA PLY_AssembleGons(const std::vector<PLY_Vertex>& vertices, const std::vector<PLY_Face>& faces,
                       const std::vector<std::wstring>& textures, const std::wstring& path)
{
    return Assemble<SharedCorners>(vertices, faces, textures, path);
}

d3D_PgonsA PLY_AssemblePgons(const std::vector<PLY_Vertex>& vertices, const std::vector<PLY_Face>& faces,
                             const std::vector<std::wstring>& textures, const std::wstring& path)
{
    return Assemble<CornerCopies>(vertices, faces, textures, path);
}

namespace {

GonsA Finished(GonsA model, const std::wstring& path)
{
    model.SetName(path.c_str());
    model.SetFlag(true);
    return model;
}

d3D_PgonsA Finished(d3D_PgonsA model, const std::wstring& path)
{
    model.SetName(path.c_str());
    return model;
}

bool HoldsFace(const GonsA& model) { return GonsA_HoldsShape(model); }

bool HoldsFace(const d3D_PgonsA& model)
{
    for (int i = 0; i < model.GetCount(); ++i)
        if (model.ElementAt(i).GetCount() > 0)
            return true;
    return false;
}

template <typename Policy> typename Policy::Model ReadFinished(const wchar_t* pathSz, TextRoad road)
{
    const FileReadThreads threads(pathSz);
    const std::wstring path = pathSz ? pathSz : L"";
    typename Policy::Model model = ReadModel<Policy>(path, road);
    if (!HoldsFace(model))
        PLY_ReportWhyNoFaces(pathSz);
    return Finished(std::move(model), path);
}

template <typename Policy> std::optional<typename Policy::Model> ReadFinishedInPieces(const wchar_t* pathSz)
{
    const FileReadThreads threads(pathSz);
    const std::wstring path = pathSz ? pathSz : L"";
    std::optional<typename Policy::Model> model = ReadInPieces<Policy>(path);
    if (model)
        *model = Finished(std::move(*model), path);
    return model;
}

} // namespace

GonsA PLY_ReadGonsA(const wchar_t* path, TextRoad road) { return ReadFinished<SharedCorners>(path, road); }

d3D_PgonsA PLY_ReadPgonsA(const wchar_t* path, TextRoad road) { return ReadFinished<CornerCopies>(path, road); }

std::optional<GonsA> PLY_ReadGonsAInPieces(const wchar_t* path) { return ReadFinishedInPieces<SharedCorners>(path); }

std::optional<d3D_PgonsA> PLY_ReadPgonsAInPieces(const wchar_t* path)
{
    return ReadFinishedInPieces<CornerCopies>(path);
}

GonsA GonsA_FromPLY(const wchar_t* path) { return PLY_ReadGonsA(path, TextRoad::Auto); }

d3D_PgonsA PgonsA_FromPLY(const wchar_t* path) { return PLY_ReadPgonsA(path, TextRoad::Auto); }

namespace {

// The data of a PLY file walked for the first fault that leaves it without
// a face: its line reports it (lines counted from 1).
class PlyFaultFinder {
public:
    explicit PlyFaultFinder(std::string_view text) : m_text(text) {}

    void Report()
    {
        PLY_Header header;
        if (!Header(header))
            return;
        const auto vertex = std::find_if(header.elements.begin(), header.elements.end(),
                                         [](const PLY_Element& e) { return e.name == L"vertex"; });
        if (vertex == header.elements.end())
            return Fail(L"element vertex がありません", {});
        for (const PLY_Element& e : header.elements)
            if (!Element(e, vertex->count))
                return;
        const bool faces = std::any_of(header.elements.begin(), header.elements.end(),
                                       [](const PLY_Element& e) { return e.name == L"face" && e.count > 0; });
        Fail(faces ? L"読める面がありません" : L"面がありません（element face がないか 0 個です）", {});
    }

private:
    bool NextLine(std::string_view& line)
    {
        if (m_pos >= m_text.size())
            return false;
        line = ::NextLine(m_text, m_pos);
        ++m_line;
        return true;
    }
    // The next line with a word; false at the end.
    bool NextDataLine(WideTokens& words)
    {
        std::string_view line;
        while (NextLine(line)) {
            // The words are views into the widened line.
            m_wide.assign(line.begin(), line.end());
            SplitWords(m_wide, words);
            if (!words.empty())
                return true;
        }
        return false;
    }
    void Fail(const std::wstring& what, const std::wstring& where) { ReportReadFailure(L"PLY", what, where); }

    bool Header(PLY_Header& header)
    {
        std::string_view line;
        if (!NextLine(line) || line.substr(0, 3) != "ply") {
            Fail(L"PLY ではありません（先頭の行が ply ではありません）", LineAt(1));
            return false;
        }
        WideTokens t;
        while (NextLine(line)) {
            const std::wstring wide(line.begin(), line.end());
            SplitWords(wide, t);
            if (TokenAt(t, 0) == L"format" && TokenAt(t, 1) != L"ascii") {
                Fail(L"バイナリの PLY（" + std::wstring(TokenAt(t, 1)) + L"）は読み込みません", LineAt(m_line));
                return false;
            }
            if (!PLY_HeaderLine(header, wide))
                return true;
        }
        Fail(L"ヘッダーが end_header の前で終わっています", LineAt(m_line));
        return false;
    }

    // The element's lines: there are as many as it counts, and a face names
    // only vertices there are.
    bool Element(const PLY_Element& e, uint32_t vertices)
    {
        WideTokens t;
        for (uint32_t i = 0; i < e.count; ++i) {
            if (!NextDataLine(t)) {
                Fail(L"element " + e.name + L" の " + std::to_wstring(e.count) + L" 行のうち " + std::to_wstring(i) +
                         L" 行でファイルが終わっています",
                     LineAt(m_line));
                return false;
            }
            if (e.name == L"face" && !FaceNamesVertices(t, vertices))
                return false;
        }
        return true;
    }

    bool FaceNamesVertices(const WideTokens& t, uint32_t vertices)
    {
        const uint32_t n = TokenToUInt(TokenAt(t, 0));
        if (size_t(n) + 1 > t.size()) {
            Fail(L"面の頂点の数 " + std::to_wstring(n) + L" に番号が足りません", LineAt(m_line));
            return false;
        }
        for (size_t k = 1; k <= n; ++k) {
            const std::wstring word(TokenAt(t, k));
            const long long index = std::wcstoll(word.c_str(), nullptr, 10);
            if (index < 0 || index >= (long long)vertices) {
                Fail(L"面の頂点番号 " + word + L" が頂点の数 " + std::to_wstring(vertices) + L" の外です", LineAt(m_line));
                return false;
            }
        }
        return true;
    }

    std::string_view m_text;
    size_t m_pos = 0;
    uint64_t m_line = 0;
    std::wstring m_wide;
};

} // namespace

void PLY_ReportWhyNoFaces(const wchar_t* path)
{
    FileBytesView file;
    if (!path || !ReadFailureWanted() || !ReadFileView(path, file) || file.Size() == 0)
        return;
    PlyFaultFinder(std::string_view(reinterpret_cast<const char*>(file.Data()), file.Size())).Report();
}
