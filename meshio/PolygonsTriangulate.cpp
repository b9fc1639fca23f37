/*
 * Splits the faces of a polygon set into triangles and rebuilds its arrays so that equal corners
 * share one entry. Polygons_Triangulate gathers each face's corner values, TriangulateFaceCorners
 * cuts the face into triangles of indices into those values, and SharedArrays turns each triangle
 * corner into an index of the result. That last step goes through the FindOrAdd functions, which
 * look up point, normal and texture coordinate as one key in hash tables kept in a
 * SharedCornerIndex. The tables persist between calls and catch up with the arrays on each lookup.
 * Lookups over several arrays need them equally long, which SharedArrays ensures by padding.
 */
#include "meshio/PolygonsTriangulate.h"

#include <algorithm>

#include "parts/Pgon.h"
#include "system/LogMessage.h"

namespace {

template <size_t N> using Key = point_index::Key<N>;

Key<3> KeyOf(const P3& p) { return {p.x, p.y, p.z}; }
Key<2> KeyOf(const P2& t) { return {t.x, t.y}; }

template <size_t A, size_t B> Key<A + B> Join(const Key<A>& a, const Key<B>& b)
{
    Key<A + B> k;
    std::copy(a.begin(), a.end(), k.begin());
    std::copy(b.begin(), b.end(), k.begin() + A);
    return k;
}

// The identity and change stamp of the arrays a table stands on.
struct ListIds {
    // Slots beyond the lists in use stay null and 0, so they compare equal and don't force a
    // rebuild.
    std::array<const void*, 3> lists{};
    std::array<uint64_t, 3> stamps{};
};

// Takes at most three lists, the size of the arrays in ListIds. Their addresses are kept, so each
// must be the caller's own array and not a temporary.
template <typename... Lists> ListIds IdsOf(const Lists&... lists)
{
    ListIds ids;
    size_t i = 0;
    ((ids.lists[i] = &lists, ids.stamps[i] = lists.ChangeStamp(), ++i), ...);
    return ids;
}

// Brings the table up to the arrays' first count entries; keyAt(j) is the
// key of entry j.
template <size_t N, typename KeyAt>
void Sync(SharedCornerIndex::Table<N>& table, const ListIds& ids, int count, KeyAt keyAt)
{
    // Another array, a changed stamp or fewer entries than already covered means the stored
    // indices may be wrong, so the table starts over. Otherwise only the entries past covered are
    // added.
    if (table.lists != ids.lists || table.stamps != ids.stamps || count < table.covered) {
        table = SharedCornerIndex::Table<N>();
        table.lists = ids.lists;
        table.stamps = ids.stamps;
    }
    table.firstOf.Reserve(size_t(count));
    // TryEmplace leaves an existing key alone, so among equal entries the lowest index wins: for
    // A, B, A the key A stays at 0.
    for (; table.covered < count; ++table.covered) {
        Key<N> k = keyAt(table.covered);
        // A NaN entry is equal to nothing, so no lookup may find it.
        if (point_index::Normalize<N>(k))
            table.firstOf.TryEmplace(k, table.covered);
    }
}

// The first entry equal to key, else append() and the new entry's index.
template <size_t N, typename KeyAt, typename Append>
int FindOrAdd(SharedCornerIndex::Table<N>& table, const ListIds& ids, int count, Key<N> key, KeyAt keyAt,
              Append append)
{
    // Comes before the lookup, so that entries added to the arrays by other means are found too.
    Sync(table, ids, count, keyAt);
    // The key gets the same Normalize as the stored ones, so both are compared in one form. A key
    // holding a NaN skips lookup and table and is appended each time.
    const bool comparable = point_index::Normalize<N>(key);
    if (comparable)
        if (const int* j = table.firstOf.Find(key))
            return *j;
    const int i = append();
    if (comparable)
        table.firstOf.TryEmplace(key, i);
    // Marks the new entry as covered, also when its key was not stored. This relies on append
    // adding exactly one entry at the end and returning its index.
    table.covered = i + 1;
    return i;
}

// Reads straight from the data, so j must be below the list's size; Sync asks only for entries
// below count.
const P3& PointAt(const P3A& list, int j) { return list.GetData()[j]; }
const P2& TexAt(const P2A& list, int j) { return list.GetData()[j]; }

} // namespace

int FindOrAddPoint(P3A& V, const P3& p, SharedCornerIndex& index)
{
    const P3A& v = V;
    return FindOrAdd<3>(
        index.point, IdsOf(v), v.GetSize(), KeyOf(p), [&v](int j) { return KeyOf(PointAt(v, j)); },
        [&] { return V.Add(p); });
}

int FindOrAddPointNormal(P3A& V, P3A& N, const P3& p, const P3& n, SharedCornerIndex& index)
{
    const P3A &v = V, &nn = N;
    // Lists of unequal length give 0 and nothing is added. As 0 is also a valid index, the caller
    // has to make the lengths equal beforehand.
    if (v.GetSize() != nn.GetSize())
        return 0;
    return FindOrAdd<6>(
        index.pointNormal, IdsOf(v, nn), v.GetSize(), Join(KeyOf(p), KeyOf(n)),
        [&](int j) { return Join(KeyOf(PointAt(v, j)), KeyOf(PointAt(nn, j))); },
        [&] {
            // Each list gains one entry, so the index returned for V holds for N as well.
            N.Add(n);
            return V.Add(p);
        });
}

int FindOrAddPointTexCoord(P3A& V, P2A& T, const P3& p, const P2& t, SharedCornerIndex& index)
{
    const P3A& v = V;
    const P2A& tt = T;
    if (v.GetSize() != tt.GetSize())
        return 0;
    return FindOrAdd<5>(
        index.pointTexCoord, IdsOf(v, tt), v.GetSize(), Join(KeyOf(p), KeyOf(t)),
        [&](int j) { return Join(KeyOf(PointAt(v, j)), KeyOf(TexAt(tt, j))); },
        [&] {
            T.Add(t);
            return V.Add(p);
        });
}

int FindOrAddPointNormalTexCoord(P3A& V, P3A& N, P2A& T, const P3& p, const P3& n, const P2& t,
                                 SharedCornerIndex& index)
{
    const P3A &v = V, &nn = N;
    const P2A& tt = T;
    if (v.GetSize() != nn.GetSize() || v.GetSize() != tt.GetSize())
        return 0;
    // The key is eight numbers, three each for point and normal and two for the texture
    // coordinate; corners share an entry only when all of them match.
    return FindOrAdd<8>(
        index.pointNormalTexCoord, IdsOf(v, nn, tt), v.GetSize(), Join(Join(KeyOf(p), KeyOf(n)), KeyOf(t)),
        [&](int j) { return Join(Join(KeyOf(PointAt(v, j)), KeyOf(PointAt(nn, j))), KeyOf(TexAt(tt, j))); },
        [&] {
            N.Add(n);
            T.Add(t);
            return V.Add(p);
        });
}

namespace {

// The face's point index of each point of a division piece, -1 for a point
// that matches no face point; false for a piece of other than three points.
bool PieceCorners(const P3A& piece, const P3A& points, EndsIndex<P3>& index, int corners[3])
{
    if (piece.GetSize() != 3)
        return false;
    for (int c = 0; c < 3; ++c) {
        corners[c] = index.FindFirst(points.GetData(), points.GetSize(), piece.GetData()[c]);
        if (corners[c] < 0)
            return false;
    }
    return true;
}

} // namespace

bool TriangulateFaceCorners(const P3A& points, const P3A& normals, const P2A& texCoords, Pi3AArray& triangles)
{
    // Fewer than three points return false and leave triangles untouched.
    const int count = points.GetSize();
    if (count < 3)
        return false;
    // Values are used only when there is one per point; otherwise the corners get -1 for that
    // kind.
    const bool hasNormals = normals.GetSize() == count;
    const bool hasTexCoords = texCoords.GetSize() == count;
    auto add = [&](const int (&corners)[3]) {
        Pi3A triangle;
        for (int i : corners)
            triangle.Add(Pi3(i, hasNormals ? i : -1, hasTexCoords ? i : -1));
        triangles.Add(triangle);
    };
    // Three points, or four with the last repeating the first, already are a triangle and need no
    // division.
    if (count == 3 || (count == 4 && points.GetAt(3) == points.GetAt(0))) {
        add({0, 1, 2});
        return true;
    }
    // The pieces come back as points without indices, so each is matched to the face's points
    // again to recover its normals and texture coordinates.
    Pgon pgon(points);
    pgon.Divide(Pgon::kTriangles);
    EndsIndex<P3> index;
    P3A piece;
    int dropped = 0;
    for (int k = 0; k < pgon.GetPieceCount(); ++k) {
        int corners[3];
        if (pgon.GetPiece(k, piece) && PieceCorners(piece, points, index, corners))
            add(corners);
        else
            ++dropped;
    }
    if (dropped > 0)
        WriteLogLine(L"TriangulateFaceCorners: " + std::to_wstring(dropped) + L" of " +
                     std::to_wstring(pgon.GetPieceCount()) +
                     L" pieces dropped (not three points, or a point off the face)");
    // True even when pieces were dropped, so triangles may have gained fewer than expected, or
    // none.
    return true;
}

namespace {

// One face's corner values: the points of the corners with a vertex, and
// their normals and texture coordinates when every such corner has one.
struct FaceValues {
    P3A points;
    P3A normals;
    P2A texCoords;
};

FaceValues GatherFace(const Pi3A& face, const P3A& vertices, const P3A& normals, const P2A& texCoords)
{
    FaceValues f;
    bool allNormals = true, allTexCoords = true;
    for (const Pi3& c : face) {
        // Skipped corners close up the lists, so an index into FaceValues is not the corner's
        // place in the original face.
        if (c.v < 0)
            continue;
        f.points.Add(vertices.GetAt(c.v));
        if (c.n >= 0)
            f.normals.Add(normals.GetAt(c.n));
        else
            allNormals = false;
        if (c.t >= 0)
            f.texCoords.Add(texCoords.GetAt(c.t));
        else
            allTexCoords = false;
    }
    // One corner without a normal discards them all: 3 normals for 4 points could no longer be
    // matched by index. Texture coordinates follow the same rule.
    if (!allNormals)
        f.normals.RemoveAll();
    if (!allTexCoords)
        f.texCoords.RemoveAll();
    return f;
}

// The shared arrays being built. Normals and texture coordinates stay empty
// until a face carries them; from then on they are kept as long as the
// vertices, so that the multi-array lookups never see unequal lengths and a
// corner's one index is valid in every array it names.
struct SharedArrays {
    P3A V, N;
    P2A T;
    Pi3AArray F;
    SharedCornerIndex index;
    bool usesN = false, usesT = false;

    void Pad() { Pad(V.GetSize()); }
    // The length is passed in because Polygons_Triangulate pads once more after V has been moved
    // out.
    void Pad(int count)
    {
        while (usesN && N.GetSize() < count)
            N.Add(P3());
        while (usesT && T.GetSize() < count)
            T.Add(P2());
    }

    // The flags only ever switch on. When the first face with normals arrives, the vertices
    // already present get default normals here, before any lookup compares lengths.
    void UseFor(const FaceValues& f)
    {
        usesN = usesN || !f.normals.IsEmpty();
        usesT = usesT || !f.texCoords.IsEmpty();
        Pad();
    }

    // The lookup uses just the values the corner has, and the others stay -1. A corner without a
    // normal may thus land on a vertex that has one, but does not refer to it.
    Pi3 Corner(const FaceValues& f, const Pi3& c)
    {
        const P3& p = f.points.GetData()[c.v];
        Pi3 out;
        if (c.n < 0 && c.t < 0) {
            const int i = FindOrAddPoint(V, p, index);
            out = Pi3(i, -1, -1);
        } else if (c.t < 0) {
            const int i = FindOrAddPointNormal(V, N, p, f.normals.GetData()[c.n], index);
            out = Pi3(i, i, -1);
        } else if (c.n < 0) {
            const int i = FindOrAddPointTexCoord(V, T, p, f.texCoords.GetData()[c.t], index);
            out = Pi3(i, -1, i);
        } else {
            const int i =
                FindOrAddPointNormalTexCoord(V, N, T, p, f.normals.GetData()[c.n], f.texCoords.GetData()[c.t], index);
            out = Pi3(i, i, i);
        }
        // A lookup may have extended V but not every list in use: with 5 vertices and normals, a
        // new point without a normal leaves 6 and 5 until this evens them out.
        Pad();
        return out;
    }

    void AddFace(const FaceValues& f)
    {
        Pi3AArray triangles;
        if (!TriangulateFaceCorners(f.points, f.normals, f.texCoords, triangles))
            return;
        // Must precede the Corner calls, whose lookups need lists of equal length.
        UseFor(f);
        for (int k = 0; k < triangles.GetSize(); ++k) {
            Pi3A shared;
            for (const Pi3& c : triangles[k])
                shared.Add(Corner(f, c));
            F.Add(shared);
        }
    }
};

} // namespace

d3D_Polygons Polygons_Triangulate(d3D_Polygons set)
{
    d3D_Polygons result;
    if (set.GetCount() == 0)
        return result;
    Pi3AArray faces;
    Pi2A edges;
    P3A normals;
    P2A texCoords;
    const P3A vertices = set.GetAll(&faces, &edges, &normals, &texCoords);
    SharedArrays shared;
    // One SharedArrays serves all faces, so neighbouring faces with equal corners end up on the
    // same vertex.
    for (int i = 0; i < faces.GetSize(); ++i)
        shared.AddFace(GatherFace(faces[i], vertices, normals, texCoords));
    // The vertices move in first because AddEdge works on the result.
    result.Vertices() = std::move(shared.V);
    // Edges are passed on as points, since the old vertex indices don't hold for the rebuilt list.
    for (const Pi2& e : edges)
        result.AddEdge(vertices.GetAt(e.a), vertices.GetAt(e.b));
    // Edge ends may have added vertices: the arrays stay parallel.
    shared.Pad(result.GetVertexCount());
    result.Normals() = std::move(shared.N);
    result.TexCoords() = std::move(shared.T);
    result.Faces() = std::move(shared.F);
    return result;
}
