// The small operations on vector polygon sets that the mesh readers and
// writers run while building or before writing a model: packing, appending,
// extents, rotation, scaling and unique material names. The Gons1 forms
// change the set they are given; the GonsA forms return a changed copy.
#pragma once

#include <utility>
#include <vector>

#include "geometry/EdgePairs.h"
#include "geometry/Gons.h"
#include "system/Xml_E.h"

// Rebuilds the point, normal and texture-coordinate lists from what the
// faces and lines use, each exact value once in first-use order (faces, then
// lines; -0 equals 0, NaN equals nothing). A corner index that is negative,
// or whose list is empty, stays -1; an index beyond its list reads the zero
// value. Line indices always read a point (a negative one the zero point).
// Progress "Pack ...". True.
bool Gons1_Pack(Gons1& set);
// The same; without normals, the normal list and indices stay as they are
// (for a caller that packs them its own way).
bool Gons1_PackLists(Gons1& set, bool normals);
// Appends the other's five lists; the other's non-negative indices move up
// by this set's counts of their kind. A set without points becomes a copy of
// the other's lists. The material stays. True.
bool Gons1_Append(Gons1& set, const Gons1& other);
// The box of the points; the zero box without points.
Box3 Gons1_GetExtent(const Gons1& set);
// The union of the boxes of the sets that have points; the zero box when
// no set has any.
Box3 GonsA_GetExtent(const GonsA& model);
// Points and normals turned about X, then Y, then Z (radians, about the
// origin); nothing changes when all angles are 0. True.
bool Gons1_Rotate(Gons1& set, const Vector3<double>& angles);
GonsA GonsA_Rotate(GonsA model, const Vector3<double>& angles);
// Points scaled per axis. With a negative factor the normals are scaled and
// made unit again, and an odd count of them (a mirror) reverses every
// face's corners. Factors of exactly (1, 1, 1) change nothing. True.
bool Gons1_Scale(Gons1& set, const Vector3<double>& factors);
GonsA GonsA_Scale(GonsA model, const Vector3<double>& factors);
// Every set a material name: empty names become "Gons_" and the set's number
// from 1 (three digits at least); unless all were empty, names go 7-bit and
// a name equal to one of the last 10000 names given takes "_" and its
// number, as often as it meets an equal one. Progress "unique name ...".
GonsA GonsA_UniqueName(const GonsA& model);
// The same on a model handed over.
GonsA GonsA_UniqueName(GonsA&& model);

// The line and edge conversions of the polygon sets: one implementation, in
// EdgePairs.h.
inline std::vector<Vector2<int>> Lines_ToEdges(const std::vector<std::vector<int>>& lines)
{
    return LinesToEdgePairs(lines);
}
inline std::vector<std::vector<int>> Edges_ToLines(const std::vector<Vector2<int>>& pairs)
{
    return EdgePairsToLines(pairs);
}

// When the element, of the given name, stands for one that an Xml_WalkFile
// handed out: moves the sets read from it (handedOut, by its number; each
// number stands once in the walk's document) to the list and gives true.
// False for any other element or without handedOut.
bool GonsA_AppendHandedOut(GonsA& list, const Xml_E& element, const wchar_t* name,
                           std::vector<GonsA>* handedOut);

// The index when it lies inside a list of count items, else -1 (none).
inline int IndexOrNone(int n, size_t count) { return n >= 0 && size_t(n) < count ? n : -1; }
// The faces without their corners whose point index lies outside
// 0..points-1; a face keeps its place (emptied when no corner is left), so
// face numbers hold. The list comes back unchanged when every corner lies
// inside.
GonsFaceList DropCornersOutside(GonsFaceList faces, size_t points);
// The lines without their indices outside 0..points-1; each line keeps its
// place.
GonsLineList DropLineIndicesOutside(GonsLineList lines, size_t points);
// Every corner and line index of every set is -1 or inside its own list (the
// readers' promise).
bool GonsA_IndicesInside(const GonsA& model);

// The runs of an index list between its -1 entries, each entry of a run made
// by item(i, run) from its place i in the list and the number of runs before
// it. Every -1 ends a run, an empty one too; a last run without its -1
// counts when it is not empty.
template <typename Item, typename MakeItem>
std::vector<std::vector<Item>> SplitIndexRuns(const std::vector<int>& list, MakeItem item)
{
    std::vector<std::vector<Item>> runs;
    std::vector<Item> run;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == -1)
            runs.push_back(std::exchange(run, {}));
        else
            run.push_back(item(i, runs.size()));
    }
    if (!run.empty())
        runs.push_back(std::move(run));
    return runs;
}

// The same runs as faces, each corner made by corner(i, run).
template <typename MakeCorner> GonsFaceList SplitFaceRuns(const std::vector<int>& list, MakeCorner corner)
{
    GonsFaceList faces;
    size_t runs = 0, corners = 0;
    for (size_t i = 0; i < list.size(); ++i)
        list[i] == -1 ? ++runs : ++corners;
    if (!list.empty() && list.back() != -1)
        ++runs;
    faces.reserve(runs, corners);
    bool open = false;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == -1) {
            if (!open)
                faces.StartFace();
            open = false;
        } else {
            if (!open)
                faces.StartFace();
            faces.AddCorner(corner(i, faces.size() - 1));
            open = true;
        }
    }
    return faces;
}
