// The X3D reader the straightforward way, kept as the oracle of the reading
// road: the whole document tree, every attribute as a wide text, the text
// helpers' number lists, faces split into lists of their own and the
// straightforward normals.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "meshio/GonsOps.h"
#include "meshio/ModelNumbers.h"
#include "meshio/TextureFiles.h"
#include "system/NumberText.h"
#include "system/StrTools.h"
#include "system/Xml_Read.h"
#include "tests/meshio/MeshOracles.h"

namespace oracle {

// Reads one Shape by looking up each element by name below it. A lookup that finds nothing is
// recognised by the name of what it returns, hence the comparison after each find. Points, normals
// and texture coordinates have to be set before the faces, because the sizes of those lists decide
// which indices are kept.
inline Gons1 PlainX3DShape(const Xml_E& shape)
{
    const std::wstring sep = L", \t\r\n";
    const auto find = [&](const wchar_t* name) { return shape.FindElement(name); };
    const auto at = [](const std::vector<int>& l, size_t i, int otherwise) { return i < l.size() ? l[i] : otherwise; };
    // The sign is tested before the cast, since a negative n turned into size_t would become a
    // huge number.
    const auto inList = [](int n, size_t count) { return n >= 0 && size_t(n) < count ? n : -1; };
    Gons1 set;
    const Xml_E coord = find(L"Coordinate");
    // Without coordinates the set stays wholly empty, its name and colour included.
    if (coord.Name() != L"Coordinate")
        return set;
    set.SetPoints(ToDouble3Array(coord.GetAttributeValue(L"point"), sep));
    Xml_E e = find(L"Normal");
    if (e.Name() == L"Normal")
        set.SetNormals(ToDouble3Array(e.GetAttributeValue(L"vector"), sep));
    if ((e = find(L"TextureCoordinate")).Name() == L"TextureCoordinate")
        set.SetTexCoords(ToDouble2Array(e.GetAttributeValue(L"point"), sep));
    set.SetName(shape.GetAttributeValue(L"DEF"));
    if ((e = find(L"Material")).Name() == L"Material") {
        const Vector3<double> c = ToDouble3(e.GetAttributeValue(L"diffuseColor"), sep);
        set.SetColor(ColorFromFractions255(c.x, c.y, c.z));
    }
    if ((e = find(L"ImageTexture")).Name() == L"ImageTexture")
        set.SetTexture(UnquoteW(e.GetAttributeValue(L"url")));
    if ((e = find(L"IndexedFaceSet")).Name() == L"IndexedFaceSet") {
        const std::vector<int> c = ToIntArray(e.GetAttributeValue(L"coordIndex"), sep);
        const std::vector<int> t = ToIntArray(e.GetAttributeValue(L"texCoordIndex"), sep);
        const std::vector<int> n = ToIntArray(e.GetAttributeValue(L"normalIndex"), sep);
        // Anything but the exact text "false" means per vertex, a missing attribute too.
        const bool perVertex = e.GetAttributeValue(L"normalPerVertex") != L"false";
        const size_t normals = set.NormalList().size(), texCoords = set.TexCoordList().size();
        const size_t points = set.Points().size();
        GonsFaceList faces;
        // Here i is the position in the whole coordIndex, -1 entries counted, and f the face
        // number. In "0 1 2 -1 2 1 0" the second face has i = 4 to 6 and f = 1. Without a
        // normalIndex entry the normal is the vertex index per vertex, or f per face.
        for (GonsFace& face : SplitIndexRuns<GonsCorner>(c, [&](size_t i, size_t f) {
                 const int k = perVertex ? at(n, i, c[i]) : at(n, f, int(f));
                 return GonsCorner{c[i], inList(k, normals), inList(at(t, i, -1), texCoords)};
             })) {
            // Corners go after the split, so positions and face numbers still match the index
            // lists; a face may end up empty but keeps its place.
            std::erase_if(face, [&](const GonsCorner& k) { return inList(k.x, points) < 0; });
            faces.push_back(face);
        }
        set.SetFaces(faces);
    }
    if ((e = find(L"IndexedLineSet")).Name() == L"IndexedLineSet") {
        const std::vector<int> c = ToIntArray(e.GetAttributeValue(L"coordIndex"), sep);
        GonsLineList lines = SplitIndexRuns<int>(c, [&](size_t i, size_t) { return c[i]; });
        for (GonsLine& line : lines)
            std::erase_if(line, [&](int k) { return inList(k, set.Points().size()) < 0; });
        set.SetLines(lines);
    }
    bool anyNormal = false;
    // One corner with a normal is enough to leave the others at -1. Faces must be in place by now.
    for (const GonsCorner& k : set.Faces().Corners())
        anyNormal = anyNormal || k.y >= 0;
    if (!anyNormal)
        PlainCalcNormal(set, 30);
    return set;
}

// Parent before children, and a Shape's own children are walked as well, so a nested Shape follows
// the one around it.
inline void PlainX3DShapes(GonsA& model, const Xml_E& element)
{
    if (element.Name() == L"Shape")
        model.push_back(PlainX3DShape(element));
    for (const Xml_E& child : element.Children())
        PlainX3DShapes(model, child);
}

inline GonsA PlainX3D(const std::wstring& path)
{
    const Xml_E root = Xml_ReadFile(path);
    // A different document element, even one differing in case, gives a nameless empty model.
    if (root.Name() != L"X3D")
        return GonsA();
    GonsA model;
    const Xml_E scene = root.FindElement(L"Scene");
    if (scene.Name() == L"Scene")
        for (const Xml_E& child : scene.Children())
            PlainX3DShapes(model, child);
    // The quarter turn about x takes 0 1 0 to 0 0 1, and the scale makes it 0 0 1000.
    model = GonsA_Scale(GonsA_Rotate(std::move(model), {M_PI / 2, 0, 0}), {1000, 1000, 1000});
    // The name comes first: it is all that carries the file's path into GonsA_ResolveTextures.
    model.SetName(path.c_str());
    return GonsA_ResolveTextures(std::move(model));
}

} // namespace oracle
