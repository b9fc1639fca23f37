#include "meshio/PLY.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "meshio/CalcNormal.h"
#include "meshio/RangeNumbers.h"
#include "meshio/TextureFiles.h"
#include "platform/CrtNumbers.h"
#include "productdata/iDocText.h"

namespace {

template <typename Ch> using TokensOf = std::vector<std::basic_string_view<Ch>>;
using Tokens = TokensOf<wchar_t>;

void SplitWords(std::wstring_view line, Tokens& out)
{
    out.clear();
    ForEachRangeToken(line, " \t\r\n", [&](std::wstring_view t) { out.push_back(t); });
}

void SplitWords(std::string_view line, TokensOf<char>& out) { AsciiWords(line, out, false); }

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

// The tokens of the line being read, one list per thread and character type.
template <typename Ch> TokensOf<Ch>& LineTokens()
{
    thread_local TokensOf<Ch> t;
    return t;
}

} // namespace

bool PLY_HeaderLine(PLY_Header& header, std::wstring_view line)
{
    Tokens t;
    SplitWords(line, t);
    if (t.empty())
        return true;
    if (t[0] == L"end_header")
        return false;
    if (t[0] == L"comment" && TokenAt(t, 1) == L"TextureFile")
        header.textures.emplace_back(TokenAt(t, 2));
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
    Tokens t;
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
}

template <typename Ch> PLY_Vertex PLY_VertexColumns::ReadAs(std::basic_string_view<Ch> line) const
{
    TokensOf<Ch>& t = LineTokens<Ch>();
    SplitWords(line, t);
    PLY_Vertex v;
    const auto value = [&](Field f) {
        return m_column[f] ? TokenAt(t, size_t(m_column[f] - 1)) : std::basic_string_view<Ch>();
    };
    double* const reals[] = {&v.x, &v.y, &v.z, &v.nx, &v.ny, &v.nz};
    for (int f = X; f <= NZ; ++f)
        if (!value(Field(f)).empty())
            *reals[f] = WordToDouble(value(Field(f)));
    for (int f = Red; f <= Alpha; ++f) {
        const std::basic_string_view<Ch> token = value(Field(f));
        if (token.empty())
            continue;
        const int shift = 8 * (f - Red);
        v.color = (v.color & ~(0xFFu << shift)) | ColorByte(token, m_fraction[f]) << shift;
    }
    return v;
}

PLY_Vertex PLY_VertexColumns::Read(std::wstring_view line) const { return ReadAs(line); }
PLY_Vertex PLY_VertexColumns::Read(std::string_view line) const { return ReadAs(line); }

PLY_FaceColumns::PLY_FaceColumns(const std::vector<std::wstring>& propertyLines)
{
    Tokens t;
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

template <typename Ch> void PLY_FaceColumns::ReadAs(std::basic_string_view<Ch> line, PLY_Face& face) const
{
    TokensOf<Ch>& t = LineTokens<Ch>();
    SplitWords(line, t);
    face.indices.clear();
    face.texCoords.clear();
    face.texNumber = -1;
    size_t pos = 0;
    for (size_t c = 0; c < m_isList.size() && pos < t.size(); ++c) {
        size_t first = pos, count = 1;
        if (m_isList[c]) {
            const size_t wanted = TokenToUInt(t[pos++]) & 0xFFFF;
            first = pos;
            count = std::min(wanted, t.size() - pos);
        }
        pos = first + count;
        const int column = int(c) + 1;
        if (column == m_indices)
            for (size_t k = first; k < pos; ++k)
                face.indices.push_back(WordToInt(t[k]));
        else if (column == m_texCoords)
            for (size_t k = first; k + 1 < pos; k += 2)
                face.texCoords.push_back({WordToDouble(t[k]), WordToDouble(t[k + 1])});
        else if (column == m_texNumber && count > 0)
            face.texNumber = WordToInt(t[first]);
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

// Corners sharing equal values within the set (the GonsA form).
struct SharedCorners {
    using Model = GonsA;
    static GonsCorner Corner(PLY_WorkSet& w, VertexMemo& memo, size_t m, const PLY_Vertex& v,
                             const Vector2<double>* uv)
    {
        const int p = memo.PointOf(m, Comparable(v.x, v.y, v.z),
                                   [&] { return w.pointIndex.Add(w.points, {v.x, v.y, v.z}); });
        const bool noNormal = v.nx == 0 && v.ny == 0 && v.nz == 0;
        const int n = noNormal ? -1 : memo.NormalOf(m, Comparable(v.nx, v.ny, v.nz), [&] {
            return w.normalIndex.Add(w.normals, {v.nx, v.ny, v.nz});
        });
        const int t = uv ? w.texIndex.Add(w.texCoords, *uv) : -1;
        return {p, n, t};
    }
    static void Emit(GonsA& m, PLY_WorkSet&& w, const std::vector<std::wstring>& tex, const std::wstring& path)
    {
        m.push_back(PLY_MakeGons1(std::move(w), tex, path));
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
        const size_t count = m_vertices.size();
        m_memo.SetVertexCount(count);
        const bool keyed = !f.indices.empty() && uint32_t(f.indices[0]) < count;
        const uint32_t color = keyed ? m_vertices[uint32_t(f.indices[0])].color : 0xFFFFFFFFu;
        if (!m_work.faces.empty() && (color != m_work.color || f.texNumber != m_work.texNumber))
            Emit();
        m_work.color = color;
        m_work.texNumber = f.texNumber;
        m_work.faces.StartFace();
        for (size_t i = 0; i < f.indices.size(); ++i) {
            const uint32_t m = uint32_t(f.indices[i]);
            if (m >= count)
                continue;
            m_work.faces.AddCorner(
                Policy::Corner(m_work, m_memo, m, m_vertices[m], i < f.texCoords.size() ? &f.texCoords[i] : nullptr));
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
    enum class Kind : uint8_t { Skip, Vertex, Face };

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
        m_lastVertexElement = -1;
        m_vertexColumns.assign(m_header.elements.size(), std::nullopt);
        m_faceColumns.assign(m_header.elements.size(), std::nullopt);
        for (size_t i = 0; i < m_header.elements.size(); ++i) {
            const PLY_Element& e = m_header.elements[i];
            if (e.name == L"vertex") {
                m_lastVertexElement = int(i);
                m_vertexColumns[i].emplace(e.properties);
            } else if (e.name == L"face") {
                m_faceColumns[i].emplace(e.properties);
            }
        }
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

    Kind KindOf(size_t element) const
    {
        return m_vertexColumns[element] ? Kind::Vertex : m_faceColumns[element] ? Kind::Face : Kind::Skip;
    }

    template <typename Ch> bool DataLine(std::basic_string_view<Ch> line)
    {
        if (line.empty())
            return true;
        if (!NextElement())
            return false;
        const Kind kind = KindOf(m_element);
        if (kind == Kind::Vertex) {
            m_vertices.push_back(m_vertexColumns[m_element]->Read(line));
        } else if (kind == Kind::Face) {
            m_faceColumns[m_element]->Read(line, m_face);
            AddFace(m_element, m_face);
        }
        return true;
    }

    void AddFace(size_t element, const PLY_Face& face)
    {
        if (int(element) > m_lastVertexElement) {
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
    std::vector<std::optional<PLY_VertexColumns>> m_vertexColumns;
    std::vector<std::optional<PLY_FaceColumns>> m_faceColumns;
    size_t m_element = 0;
    uint32_t m_taken = 0;
    int m_lastVertexElement = -1;
    Assembler<Policy, VertexChunks> m_assembler;
};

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

GonsA PLY_ReadGonsA(const wchar_t* pathSz, TextRoad road)
{
    const std::wstring path = pathSz ? pathSz : L"";
    GonsA model = PlyFile<SharedCorners>(path, road).Read();
    model.SetName(path.c_str());
    model.SetFlag(true);
    return model;
}

d3D_PgonsA PLY_ReadPgonsA(const wchar_t* pathSz, TextRoad road)
{
    const std::wstring path = pathSz ? pathSz : L"";
    d3D_PgonsA model = PlyFile<CornerCopies>(path, road).Read();
    model.SetName(path.c_str());
    return model;
}

GonsA GonsA_FromPLY(const wchar_t* path) { return PLY_ReadGonsA(path, TextRoad::Auto); }

d3D_PgonsA PgonsA_FromPLY(const wchar_t* path) { return PLY_ReadPgonsA(path, TextRoad::Auto); }
