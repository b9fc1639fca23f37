/*
 * Builds a 3DS chunk tree from vector polygon sets. Each set is triangulated, turned into lists
 * where one index serves both point and texture coordinate, and cut into pieces whose counts fit
 * in 16 bits. Each piece then gets a material, an object and a keyframer node that share one name.
 * The chunk builders nest from the small chunks up, and those that carry data fill the payload
 * bytes and the decoded fields side by side, so a change to one needs the same change to the
 * other. Lengths are computed last, on the finished tree.
 */
#include "cad/GonsTo3DS.h"

#include <cstring>
#include <utility>

#include "geometry/FlatMap.h"
#include "geometry/PointIndex.h"
#include "geometry/PointList.h"
#include "meshio/GonsOps.h"
#include "meshio/TextureFiles.h"
#include "meshio/Triangulate.h"
#include "system/Message.h"
#include "system/TextEncoding.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Keeps the low 16 bits only, low byte first on any host: 65535 becomes FF FF, and 65536 becomes
// 00 00.
void PutU16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// The value is narrowed to float before its bits are taken, and the shifts put the low byte first
// whatever the host's byte order. 1.0 is 0x3F800000 and gives 00 00 80 3F.
void PutF32(Bytes& out, double v)
{
    const float f = float(v);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int k = 0; k < 4; ++k)
        out.push_back(uint8_t(bits >> (8 * k)));
}

// The zero byte is what marks the end of the name, because no length is stored and other data can
// follow it in the same payload.
void PutName(Bytes& out, const std::wstring& name)
{
    const std::string utf8 = ToUtf8(name.c_str());
    out.insert(out.end(), utf8.begin(), utf8.end());
    out.push_back(0);
}

Chunk_3DS WithPayload(uint16_t id, Bytes payload)
{
    Chunk_3DS c(id);
    c.SetData(std::move(payload));
    return c;
}

Chunk_3DS NamedChunk(uint16_t id, const std::wstring& name)
{
    Bytes payload;
    PutName(payload, name);
    Chunk_3DS c = WithPayload(id, std::move(payload));
    c.SetName(name);
    return c;
}

// The piece's lists hold the entries its faces use, in first use; a face
// goes to a new piece when the current one would pass the 3DS limits.
class PieceCutter {
public:
    // The mesh is held by reference and must outlive the cutter. m_local gets one slot per point
    // of the whole mesh, so the face indices must lie within its point list.
    explicit PieceCutter(const MeshPiece& whole) : m_whole(whole), m_local(whole.points.size(), -1) {}

    // Faces are taken in order and a piece is never reopened once a later one has begun. Good for
    // one call: the pieces are moved out, while m_local keeps the indices of the last one.
    std::vector<MeshPiece> Cut()
    {
        for (const PntUvFace& f : m_whole.faces) {
            // The empty test has to come first, because Fits reads the last piece.
            if (m_pieces.empty() || !Fits(f))
                Start();
            MeshPiece& piece = m_pieces.back();
            // A braced list is evaluated left to right, so new points are appended in corner
            // order.
            piece.faces.push_back({Local(f[0]), Local(f[1]), Local(f[2]), 0});
        }
        return std::move(m_pieces);
    }

private:
    bool Fits(const PntUvFace& f) const
    {
        const MeshPiece& piece = m_pieces.back();
        size_t added = 0;
        // Counts the corners the piece does not hold yet, each distinct one once. For new corners
        // 7, 7, 9 the second 7 is skipped and added is 2. At 65533 points such a face still fits,
        // reaching 65535, while one with three new corners starts a new piece.
        for (int k = 0; k < 3; ++k)
            if (m_local[size_t(f[k])] < 0 && (k == 0 || f[k] != f[0]) && (k < 2 || f[2] != f[1]))
                ++added;
        return piece.faces.size() < k3DSListMax && piece.points.size() + added <= k3DSListMax;
    }

    void Start()
    {
        // Only the slots the last piece used are reset, so the cost follows the size of the piece,
        // not of the whole mesh. A slot left set would make a face of the new piece use an index
        // of the old one.
        for (int i : m_taken)
            m_local[size_t(i)] = -1;
        m_taken.clear();
        m_pieces.emplace_back();
    }

    // Gives the index in the current piece, copying the entry on first use. Point and texture
    // coordinate are appended together, which keeps the lists aligned. An entry used by two pieces
    // is copied into both.
    int Local(int i)
    {
        int& local = m_local[size_t(i)];
        if (local < 0) {
            MeshPiece& piece = m_pieces.back();
            local = int(piece.points.size());
            piece.points.push_back(m_whole.points[size_t(i)]);
            piece.texCoords.push_back(m_whole.texCoords[size_t(i)]);
            m_taken.push_back(i);
        }
        return local;
    }

    const MeshPiece& m_whole;
    std::vector<int> m_local; // index in the current piece, -1 when not in it
    // Indices into the whole mesh whose m_local slot is set for the current piece.
    std::vector<int> m_taken;
    std::vector<MeshPiece> m_pieces;
};

// The set's mesh, cut where it passes the 3DS limits.
std::vector<MeshPiece> MeshPieces(const Gons1& set)
{
    MeshPiece whole;
    whole.faces = to_pnt_uv(set, whole.points, whole.texCoords);
    return Cut3DSPieces(std::move(whole));
}

// The 3DS names of the pieces' materials: unique, at most 10 characters.
GonsA PieceNames(GonsA&& materials)
{
    GonsA named = GonsA_UniqueName(std::move(materials));
    bool cut = false;
    for (Gons1& set : named) {
        const std::wstring name = set.GetName();
        if (name.size() > 10) {
            set.SetName(name.substr(name.size() - 10));
            cut = true;
        }
    }
    // Cutting can make different names equal: "North_Material01" and "South_Material01" both end
    // up as "Material01". Hence the second pass, needed only when something was cut.
    return cut ? GonsA_UniqueName(std::move(named)) : named;
}

} // namespace

std::vector<MeshPiece> Cut3DSPieces(MeshPiece whole)
{
    if (whole.points.size() <= k3DSListMax && whole.faces.size() <= k3DSListMax) {
        std::vector<MeshPiece> one;
        one.push_back(std::move(whole));
        return one;
    }
    return PieceCutter(whole).Cut();
}

std::vector<PntUvFace> to_pnt_uv(const Gons1& set, Vector3List& points, Vector2List& texCoords)
{
    using Key = point_index::Key<5>;
    points.clear();
    texCoords.clear();
    const GonsFaceList& faces = set.Faces();
    MessageMFC progress(L"3DS 座標の変換中 ...", UINT(faces.size()));
    FlatMap<Key, int, point_index::KeyHash<5>> first;
    // Entries are matched by coordinates, not by index. One point used with two different texture
    // coordinates gives two entries, while equal coordinates stored under different indices share
    // one.
    const auto pair = [&](const GonsCorner& c) {
        const Vector3<double> p = Vector3At(set.Points(), c.x);
        const Vector2<double> t = Vector2At(set.TexCoordList(), c.z);
        Key k{p.x, p.y, p.z, t.x, t.y};
        // A pair with a NaN equals no entry: it is appended each time.
        if (point_index::Normalize<5>(k)) {
            // The index stored is the one the pair will have once it is appended below, so the map
            // entry and both push_backs belong together. A pair already known returns its earlier
            // index and appends nothing.
            const auto [index, added] = first.TryEmplace(k, int(points.size()));
            if (!added)
                return *index;
        }
        points.push_back(p);
        texCoords.push_back(t);
        return int(points.size()) - 1;
    };
    std::vector<PntUvFace> out;
    out.reserve(faces.size());
    for (GonsFaceCRef f : faces) {
        if (f.size() < 3)
            continue;
        // The three are initialised in order, so new entries are numbered in corner order.
        const int a = pair(f[0]), b = pair(f[1]), c = pair(f[2]);
        out.push_back({a, b, c, 0});
        progress.Step();
    }
    return out;
}

Chunk_3DS Chunk3DS_MakeMaterialName(const std::wstring& name) { return NamedChunk(0xA000, name); }

Chunk_3DS Chunk3DS_MakeColor(int color)
{
    const uint32_t c = uint32_t(color);
    // The payload takes the three low bytes, low byte first: 0x00336699 gives 99 66 33. The top
    // byte stays in the 32-bit value but does not reach the payload.
    Chunk_3DS chunk = WithPayload(0x0011, {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    chunk.SetValue32(c);
    return chunk;
}

Chunk_3DS Chunk3DS_MakeDiffuse(int color)
{
    Chunk_3DS chunk(0xA020);
    chunk.AddChild(Chunk3DS_MakeColor(color));
    return chunk;
}

Chunk_3DS Chunk3DS_MakePercent()
{
    Bytes payload;
    PutU16(payload, 100);
    return WithPayload(0x0030, std::move(payload));
}

Chunk_3DS Chunk3DS_MakeMapName(const std::wstring& texture) { return NamedChunk(0xA300, texture); }

Chunk_3DS Chunk3DS_MakeMapOptions()
{
    Bytes payload;
    PutU16(payload, 0x0010);
    return WithPayload(0xA351, std::move(payload));
}

Chunk_3DS Chunk3DS_MakeTexmap(const std::wstring& texture)
{
    Chunk_3DS chunk(0xA200);
    chunk.AddChild(Chunk3DS_MakePercent());
    chunk.AddChild(Chunk3DS_MakeMapName(texture));
    chunk.AddChild(Chunk3DS_MakeMapOptions());
    return chunk;
}

Chunk_3DS Chunk3DS_MakeMaterial(const std::wstring& name, int color, const std::wstring& texture)
{
    Chunk_3DS chunk(0xAFFF);
    chunk.AddChild(Chunk3DS_MakeMaterialName(name));
    chunk.AddChild(Chunk3DS_MakeDiffuse(color));
    if (!texture.empty())
        chunk.AddChild(Chunk3DS_MakeTexmap(texture));
    return chunk;
}

Chunk_3DS Chunk3DS_MakeObject(const std::wstring& name) { return NamedChunk(0x4000, name); }

Chunk_3DS Chunk3DS_MakePoints(const Vector3List& points)
{
    Bytes payload;
    // Two bytes for the count and three 4-byte floats per point: 4 points take 50 bytes.
    payload.reserve(2 + 12 * points.size());
    // The count wraps past 65535 while every point is still written, so a longer list would no
    // longer match its count. GonsA_To3DS cuts its meshes beforehand to keep within the limit.
    PutU16(payload, uint32_t(points.size()));
    for (const Vector3<double>& p : points) {
        PutF32(payload, p.x);
        PutF32(payload, p.y);
        PutF32(payload, p.z);
    }
    Chunk_3DS chunk = WithPayload(0x4110, std::move(payload));
    chunk.SetValue16(uint16_t(points.size()));
    chunk.SetPoints(Vector3ListToFloat(points));
    return chunk;
}

Chunk_3DS Chunk3DS_MakeTexCoords(const Vector2List& texCoords)
{
    Bytes payload;
    // Two bytes for the count and two 4-byte floats per entry.
    payload.reserve(2 + 8 * texCoords.size());
    PutU16(payload, uint32_t(texCoords.size()));
    for (const Vector2<double>& t : texCoords) {
        PutF32(payload, t.x);
        PutF32(payload, t.y);
    }
    Chunk_3DS chunk = WithPayload(0x4140, std::move(payload));
    chunk.SetValue16(uint16_t(texCoords.size()));
    chunk.SetTexCoords(Vector2ListToFloat(texCoords));
    return chunk;
}

Chunk_3DS Chunk3DS_MakeFaceGroup(const std::vector<uint16_t>& indices, const std::wstring& name)
{
    Bytes payload;
    // The order of the bytes is name, zero byte, count, indices. The name "A" with indices 0 and 1
    // gives 41 00 02 00 00 00 01 00.
    PutName(payload, name);
    PutU16(payload, uint32_t(indices.size()));
    for (uint16_t i : indices)
        PutU16(payload, i);
    Chunk_3DS chunk = WithPayload(0x4130, std::move(payload));
    chunk.SetName(name);
    chunk.SetValue16(uint16_t(indices.size()));
    chunk.SetIndexList(indices);
    return chunk;
}

Chunk_3DS Chunk3DS_MakeFaceList(const std::vector<PntUvFace>& faces)
{
    Bytes payload;
    payload.reserve(2 + 8 * faces.size());
    PutU16(payload, uint32_t(faces.size()));
    std::vector<Chunk_3DS::Face> decoded;
    decoded.reserve(faces.size());
    for (const PntUvFace& f : faces) {
        Chunk_3DS::Face d;
        for (int k = 0; k < 4; ++k) {
            // Each number is cut once and the cut value goes to both the decoded face and the
            // payload, so the two agree. Indices within a piece stay below 65535 and pass
            // unchanged.
            d[size_t(k)] = uint16_t(f[size_t(k)]);
            PutU16(payload, d[size_t(k)]);
        }
        decoded.push_back(d);
    }
    Chunk_3DS chunk = WithPayload(0x4120, std::move(payload));
    chunk.SetValue16(uint16_t(faces.size()));
    chunk.SetFaces(std::move(decoded));
    return chunk;
}

Chunk_3DS Chunk3DS_MakeFaces(const std::vector<PntUvFace>& faces, const std::wstring& name)
{
    Chunk_3DS chunk = Chunk3DS_MakeFaceList(faces);
    // The group names each face by its position in the list. Positions are cut to 16 bits too, so
    // they are distinct only while the list stays within the limit.
    std::vector<uint16_t> all(faces.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = uint16_t(i);
    chunk.AddChild(Chunk3DS_MakeFaceGroup(all, name));
    return chunk;
}

Chunk_3DS Chunk3DS_MakeTrimesh(const Vector3List& points, const Vector2List& texCoords,
                               const std::vector<PntUvFace>& faces, const std::wstring& name)
{
    Chunk_3DS chunk(0x4100);
    chunk.AddChild(Chunk3DS_MakePoints(points));
    chunk.AddChild(Chunk3DS_MakeTexCoords(texCoords));
    chunk.AddChild(Chunk3DS_MakeFaces(faces, name));
    return chunk;
}

Chunk_3DS Chunk3DS_MakeNodeHierarchy(const std::wstring& name)
{
    Bytes payload;
    PutName(payload, name);
    // These three words must match the index list set below, which is their decoded form.
    for (uint32_t w : {0u, 0u, 0xFFFFu})
        PutU16(payload, w);
    Chunk_3DS chunk = WithPayload(0xB010, std::move(payload));
    chunk.SetName(name);
    chunk.SetIndexList({0, 0, 0xFFFF});
    return chunk;
}

Chunk_3DS Chunk3DS_MakeKeyNode(const std::wstring& name)
{
    Chunk_3DS chunk(0xB002);
    chunk.AddChild(Chunk3DS_MakeNodeHierarchy(name));
    return chunk;
}

Chunk_3DS GonsA_To3DS(GonsA model, const std::wstring& outputPath)
{
    GonsA sets = To_Triangulate(std::move(model));
    std::vector<MeshPiece> pieces;
    GonsA materials; // one material per piece, no geometry: what the names are made from
    // pieces and materials grow together, so entry i of one belongs to entry i of the other. A set
    // cut into three pieces adds three materials with the same name, colour and texture.
    for (Gons1& set : sets) {
        for (MeshPiece& piece : MeshPieces(set)) {
            pieces.push_back(std::move(piece));
            Gons1 material;
            // Assigns the Material base part alone, so the polygon lists are not copied.
            static_cast<Material&>(material) = static_cast<const Material&>(set);
            materials.push_back(std::move(material));
        }
        set = Gons1(); // its lists live in the pieces now
    }
    // Names are settled once all pieces are known, since the pieces of a cut set start out with
    // the same name. The loop below relies on the order staying as it was.
    materials = PieceNames(std::move(materials));

    Chunk_3DS main(0x4D4D), edit(0x3D3D), keyframer(0xB000);
    MessageMFC progress(L"3DS 変換中 ...", UINT(pieces.size()));
    for (size_t i = 0; i < pieces.size(); ++i) {
        progress.Step();
        const Gons1& m = materials[i];
        const std::wstring name = m.GetName();
        edit.AddChild(Chunk3DS_MakeMaterial(name, m.GetColor(), TexturePathForOutput(outputPath, m.GetTexture())));
        Chunk_3DS object = Chunk3DS_MakeObject(name);
        object.AddChild(Chunk3DS_MakeTrimesh(pieces[i].points, pieces[i].texCoords, pieces[i].faces, name));
        edit.AddChild(std::move(object));
        keyframer.AddChild(Chunk3DS_MakeKeyNode(name));
        pieces[i] = MeshPiece(); // its bytes live in the tree now
    }
    // Both branches are complete before they are moved into the main chunk; anything added to edit
    // or keyframer after this would not reach the tree.
    main.AddChild(std::move(edit));
    main.AddChild(std::move(keyframer));
    // Has to come after the last AddChild, since a chunk's length includes its children. For an
    // empty model the main chunk's 18 bytes are three 6-byte headers: its own and those of its two
    // children.
    main.CalcLength();
    return main;
}
