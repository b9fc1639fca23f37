// Straightforward forms of the face joining, the vertex table order and the
// variable sort: the yardsticks that the differential tests and the
// benchmarks compare the faster forms with.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "conversion/FacePipeline.h"
#include "parts/Pgon.h"
#include "platform/UtfBytes.h"

namespace oracle {

// b rotated to start at the corner of the first side q -> p, by a scan.
inline int RotateToEdge(P3A& bc, const P3A& b, const P3& p, const P3& q)
{
    // bc has to be b closed, so that the side from the last corner back to the first is scanned
    // too. It is overwritten only on a match, so after -1 the caller can try further sides with
    // the same bc.
    for (int k = 1; k < bc.GetSize(); ++k)
        if (bc.GetAt(k) == p && bc.GetAt(k - 1) == q) {
            P3A rotated;
            for (int i = k; i < b.GetSize(); ++i)
                rotated.Add(b.GetAt(i));
            for (int i = 0; i < k && i < b.GetSize(); ++i)
                rotated.Add(b.GetAt(i));
            bc = rotated;
            return k;
        }
    return -1;
}

// Joins b into a at the first side of a that b runs through in the opposite direction and returns
// 0, or returns 1 when there is none. With a = A B C and b = B A D, side A -> B matches, bc
// becomes A D B, out collects A D B B C and ends as A D B C.
inline int JoinAtSharedEdge(const P3A& a, const P3A& b, P3A& out)
{
    P3A ac(a), bc(b);
    CloseP3A(ac);
    CloseP3A(bc);
    out.RemoveAll();
    for (int k = 1; k < ac.GetSize(); ++k) {
        const P3 p = ac.GetAt(k - 1), q = ac.GetAt(k);
        if (RotateToEdge(bc, b, p, q) < 0) {
            out.Add(p);
            continue;
        }
        out.Add(p);
        // The rotated bc runs from p to q, and both ends are left out because they are added
        // separately.
        for (int i = 1; i + 1 < bc.GetSize(); ++i)
            out.Add(bc.GetAt(i));
        out.Add(q);
        // For an open a, corner k is q again, and the repeat is removed below. If the shared side
        // is the closing one, nothing remains to copy and out ends on its first corner when
        // OpenP3A is called.
        for (int i = k; i < a.GetSize(); ++i)
            out.Add(a.GetAt(i));
        if (out.GetSize() > 2) {
            P3A clean;
            clean.Add(out.GetAt(0));
            for (int i = 1; i < out.GetSize(); ++i)
                if (!(out.GetAt(i) == clean.GetAt(clean.GetSize() - 1)))
                    clean.Add(out.GetAt(i));
            out = clean;
            OpenP3A(out);
        }
        return 0;
    }
    return 1;
}

// One pass as the plain walk over every pair, rebuilding the part.
inline int JoinPass(Parts1& part)
{
    const int f = part.GetFaceCount();
    if (f < 2)
        return 0;
    P3AArray polygons, out;
    P3A normals;
    Parts_GetFacePolygons(part, polygons, normals);
    CArray<int, int> attrs;
    bool joined = false;
    auto keep = [&](int i) {
        out.Add(polygons[i]);
        attrs.Add(part.GetFace(i).m_attr);
    };
    // Only neighbours in face order are tried. A joined pair is used up for this pass, so its
    // outline can grow further only in the next one.
    for (int i = 0, j = 1; j < f; ++i, ++j) {
        P3A c;
        bool join = normals.GetAt(i).IsNear(normals.GetAt(j)) && JoinAtSharedEdge(polygons[i], polygons[j], c) == 0;
        // An outline that is not both planar and convex is given up: face i stays as it was, and
        // face j is tried with its successor.
        if (join) {
            Pgon outline(c);
            join = outline.m_planar && outline.m_convex;
        }
        if (join) {
            joined = true;
            OpenP3A(c);
            out.Add(c);
            attrs.Add(c.GetSize() > 4 ? 1 : 0);
            ++i, ++j;
            // With three faces and the first two joined, j is now 2 and the loop is about to end,
            // so the last face must be kept here.
            if (j == f - 1)
                keep(j);
            continue;
        }
        keep(i);
        if (j == f - 1)
            keep(j);
    }
    RebuildFromFaces(part, out, attrs);
    return joined ? 1 : 0;
}

// The two runs of passes, each pass a full walk and rebuild.
inline int JoinCoplanarFaces(Parts1& part, int* passes = nullptr)
{
    // The face count is read again before each pass, so the limit shrinks as faces join. A run can
    // therefore stop before a pass finds nothing, and the second run carries on from there. passes
    // is added to, not reset.
    for (int run = 0; run < 2; ++run)
        for (int counter = 0; counter < part.GetFaceCount(); ++counter) {
            if (passes)
                ++*passes;
            if (JoinPass(part) == 0)
                break;
        }
    return 1;
}

// A vertex of the plain vertex-table model.
struct Vert {
    int comp = -1;
    P3 point;
    // When false, MergeSame drops the vertex and maps it to -1.
    bool refsSet = true;
    // A protected vertex is passed over when OrderVertices looks for the reference points.
    bool isProtected = false;
};

// MergeSameVertices by comparing each vertex with every kept one: the old
// index of each kept vertex, the map, and the merged reference vertices.
inline std::vector<int> MergeSame(const std::vector<Vert>& v, int r, std::vector<int>& map, int& merged)
{
    std::vector<int> kept;
    map.assign(v.size(), -1);
    merged = 0;
    for (size_t a = 0; a < v.size(); ++a) {
        if (!v[a].refsSet)
            continue;
        int found = -1;
        for (size_t i = 0; i < kept.size() && found < 0; ++i)
            if (v[size_t(kept[i])].comp == v[a].comp && v[size_t(kept[i])].point == v[a].point)
                found = int(i);
        if (found >= 0) {
            map[a] = found;
            // merged counts the dropped duplicates among the first r entries. For points A, B, A
            // of one comp and r = 3, kept is 0 1, map is 0 1 0 and merged is 1.
            merged += int(a) < r ? 1 : 0;
        } else {
            map[a] = int(kept.size());
            kept.push_back(int(a));
        }
    }
    return kept;
}

inline bool Within(const P3& a, const P3& b)
{
    return std::fabs(a.x - b.x) < 1e-7 && std::fabs(a.y - b.y) < 1e-7 && std::fabs(a.z - b.z) < 1e-7;
}

// OrderVertices by scans: the old index of each final vertex, the final
// reference count, and old index -> final index (-1 dropped).
inline std::vector<int> OrderVertices(const std::vector<Vert>& v, int r, const std::vector<P3>& points,
                                      int& count, std::vector<int>& finalOf)
{
    const int n = int(v.size());
    std::vector<int> order, map(size_t(n) + points.size(), -1);
    for (int i = 0; i < r && i < n; ++i) {
        map[size_t(i)] = int(order.size());
        order.push_back(i);
    }
    // The first unprotected match is taken even if it already has a place. It then stands in order
    // twice, map names the later position, and MergeSame folds the two. With r = 1 and three
    // distinct vertices, points at vertices 0 and 2 give order 0 0 2 1, which ends as 0 2 1 with a
    // count of 2.
    for (const P3& p : points)
        for (int i = 0; i < n; ++i)
            if (!v[size_t(i)].isProtected && Within(v[size_t(i)].point, p)) {
                map[size_t(i)] = int(order.size());
                order.push_back(i);
                break;
            }
    for (int i = 0; i < n; ++i)
        if (map[size_t(i)] < 0) {
            map[size_t(i)] = int(order.size());
            order.push_back(i);
        }
    std::vector<Vert> ordered;
    for (int i : order)
        ordered.push_back(v[size_t(i)]);
    int reference = std::min(r + int(points.size()), 65535), merged = 0;
    std::vector<int> mergeMap;
    const std::vector<int> kept = MergeSame(ordered, reference, mergeMap, merged);
    reference -= merged;
    count = std::min(reference, int(kept.size()));
    finalOf.assign(size_t(n), -1);
    // Two steps lead to the final index: old index to position in order, then that position to its
    // merged one.
    for (int i = 0; i < n; ++i)
        finalOf[size_t(i)] = mergeMap[size_t(map[size_t(i)])];
    std::vector<int> result;
    for (int k : kept)
        result.push_back(order[size_t(k)]);
    return result;
}

// A variable of the plain variable-table model.
struct Var {
    std::wstring name;
    int direction = 0;
    std::wstring formula;
    double value = 0;
};

// Empty names and names starting with "$" count as unnamed, except those starting with "$@".
inline bool IsNamedVar(const Var& v) { return (!v.name.empty() && v.name[0] != L'$') || v.name.rfind(L"$@", 0) == 0; }

// Directions 1 to 3 become the letters X to Z, so 1 and 'X' sort as equal; other values stay as
// they are.
inline int DirectionKey(int d) { return d >= 1 && d <= 3 ? d - 1 + 'X' : d; }

// High byte first, the bytes compare in the order of UTF-16 code units, which differs from
// comparing 32-bit wchar_t values for characters above U+FFFF.
inline std::string Units(const std::wstring& s) { return WideToUtf16(s, ByteOrder::BigEndian); }

// The "@" tokens of a formula by a plain scan of name characters.
inline std::vector<std::wstring> AtNames(const std::wstring& f)
{
    std::vector<std::wstring> names;
    // In "2*@a+b@c+$@d" only "@a" is a token, since the other two "@" follow a name character and
    // a "$".
    for (size_t i = 0; i < f.size(); ++i)
        if (f[i] == L'@' && (i == 0 || !(iswalnum(f[i - 1]) || f[i - 1] == L'_' || f[i - 1] == L'@' || f[i - 1] == L'$'))) {
            size_t e = i + 1;
            while (e < f.size() && (iswalnum(f[e]) || f[e] == L'_' || f[e] == L'@'))
                ++e;
            names.push_back(f.substr(i, e - i));
            i = e - 1;
        }
    return names;
}

// SortVars by the selection loops: the old indices in their new order.
inline std::vector<int> SortVars(const std::vector<Var>& v, bool newOrder,
                                 std::vector<std::wstring> (*tokens)(const std::wstring&) = AtNames)
{
    const int n = int(v.size());
    std::vector<int> placed;
    std::vector<char> is(size_t(n), 0);
    auto place = [&](int i) {
        placed.push_back(i);
        is[size_t(i)] = 1;
    };
    // Variable 0 keeps the first place whatever its name; all later loops start at 1.
    if (n > 0)
        place(0);
    auto each = [&](auto test) {
        for (int i = 1; i < n; ++i)
            if (!is[size_t(i)] && test(v[size_t(i)]))
                place(i);
    };
    auto plain = [](const Var& x) { return !x.name.empty() && x.name[0] != L'$'; };
    auto input = [](const Var& x) { return x.name.rfind(L"$@", 0) == 0; };
    if (newOrder) {
        each([&](const Var& x) { return plain(x) && x.name[0] != L'@'; });
        each(input);
        // Only names starting with "@" are still open among the named ones. Each round places
        // those whose tokens are all names already placed, and a placement counts at once for
        // later i. Circular or unknown references make a round place nothing, which ends the
        // search.
        for (int j = 1; j < n; ++j) {
            if (is[size_t(j)])
                continue;
            bool any = false;
            for (int i = 1; i < n; ++i) {
                if (is[size_t(i)] || !IsNamedVar(v[size_t(i)]))
                    continue;
                bool ok = true;
                if (v[size_t(i)].formula.find(L'@') != std::wstring::npos)
                    for (const std::wstring& t : tokens(v[size_t(i)].formula)) {
                        bool found = false;
                        for (int k : placed)
                            found = found || v[size_t(k)].name == t;
                        ok = ok && found;
                    }
                if (ok) {
                    place(i);
                    any = true;
                }
            }
            if (!any)
                break;
        }
    } else {
        each(plain);
        each(input);
    }
    // Picks up, in old order, the named variables whose references were never resolved.
    each(IsNamedVar);
    // Selection sort of the unnamed rest by direction, then by formula or value. It repeats until
    // j itself is placed, and since only a strictly smaller entry replaces best, equal ones keep
    // their old order.
    for (int j = 1; j < n; ++j)
        while (!is[size_t(j)] && !IsNamedVar(v[size_t(j)])) {
            int best = j;
            for (int k = 1; k < n; ++k) {
                if (is[size_t(k)] || IsNamedVar(v[size_t(k)]))
                    continue;
                const int kb = DirectionKey(v[size_t(best)].direction), kk = DirectionKey(v[size_t(k)].direction);
                const bool smaller = newOrder ? Units(v[size_t(k)].formula) < Units(v[size_t(best)].formula)
                                              : v[size_t(k)].value < v[size_t(best)].value;
                if (kk < kb || (kk == kb && smaller))
                    best = k;
            }
            place(best);
        }
    return placed;
}

} // namespace oracle
