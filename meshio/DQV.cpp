/*
 * Reads the XML in one streaming walk: every geometry is turned into polygon sets as soon as it is
 * complete, and the sets wait in a list until the root's name is known. A second walk over what is
 * left of the document then moves them into the result in document order. The two walks are tied
 * by position: the nth geometry handed out owns the nth entry of that list. The finished model is
 * turned once, at the end.
 */
#include "meshio/DQV.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "meshio/CalcNormal.h"
#include "meshio/GonsOps.h"
#include "meshio/ModelNumbers.h"
#include "meshio/ReadThreads.h"
#include "system/NumberText.h"
#include "system/Xml_Read.h"

namespace {

const wchar_t* const kDqvBlanks = L" \t\r\n";

// The text of the first descendant so named; false when there is none.
bool TextOf(const Xml_E& element, const wchar_t* name, std::wstring& text)
{
    const Xml_E found = element.GetElement(name);
    // A found element of another name means there is no such descendant; text then keeps its old
    // value, so callers read it after true alone.
    if (found.Name() != name)
        return false;
    text = found.GetText();
    return true;
}

// A triangle with a corner outside the points is left out; a normal or
// texture coordinate outside its list is none.
GonsFaceList Triangles(const std::vector<int>& indices, const Gons& set)
{
    const size_t points = set.Points().size(), normals = set.NormalList().size(),
                 tex = set.TexCoordList().size();
    GonsFaceList faces;
    // One or two indices left over at the end form no triangle: 8 indices give triangles at 0 and
    // 3, and 6 + 3 > 8 ends the loop.
    for (size_t i = 0; i + 3 <= indices.size(); i += 3) {
        const int k[3] = {FromOneBased(indices[i]), FromOneBased(indices[i + 1]), FromOneBased(indices[i + 2])};
        if (std::any_of(k, k + 3, [points](int n) { return IndexOrNone(n, points) < 0; }))
            continue;
        faces.StartFace();
        for (int n : k)
            faces.AddCorner({n, IndexOrNone(n, normals), IndexOrNone(n, tex)});
    }
    return faces;
}

} // namespace

Gons1 DQV_ReadGeometry(const Xml_E& element, const std::wstring&)
{
    Gons1 set;
    std::wstring text;
    if (element.Name() != L"geometry" || !TextOf(element, L"coords", text))
        return set;
    set.SetPoints(ToDouble3Array(text, kDqvBlanks));
    if (TextOf(element, L"normals", text))
        set.SetNormals(ToDouble3Array(text, kDqvBlanks));
    if (TextOf(element, L"texcoords", text))
        set.SetTexCoords(ToDouble2Array(text, kDqvBlanks));
    set.SetName(element.GetAttributeValue(L"name"));
    // Comes after the points, normals and texture coordinates are set, because Triangles checks
    // every index against the sizes of those lists.
    if (TextOf(element, L"indices", text))
        set.SetFaces(Triangles(ToIntArray(text, kDqvBlanks), set));
    if (set.GetCountNormal() == 0)
        CalcNormal(set, 30);
    return set;
}

void DQV_CollectGeometry(GonsA& result, const Xml_E& element, const std::wstring& path,
                         std::vector<GonsA>* handedOut)
{
    // No descent after a handed-out geometry: its nested ones were collected together with it.
    if (GonsA_AppendHandedOut(result, element, L"geometry", handedOut))
        return;
    if (element.Name() == L"geometry")
        result.push_back(DQV_ReadGeometry(element, path));
    for (const Xml_E& child : element.Children())
        DQV_CollectGeometry(result, child, path, handedOut);
}

GonsA GonsA_FromDQV(const wchar_t* pathSz)
{
    const FileReadThreads threads(pathSz);
    const std::wstring path = pathSz ? pathSz : L"";
    // Each geometry is read as soon as the walk has it; only names are kept
    // of the rest of the document.
    std::vector<GonsA> handed;
    const Xml_E root = Xml_WalkFile(path, {L"geometry"}, [&](Xml_E&& geometry) {
        GonsA sets;
        DQV_CollectGeometry(sets, geometry, path);
        // Pushed even when no set came out, so that positions keep matching the geometries'
        // numbers.
        handed.push_back(std::move(sets));
    });
    if (root.Name() != L"dqv")
        return GonsA();
    GonsA result;
    for (const Xml_E& child : root.Children())
        DQV_CollectGeometry(result, child, path, &handed);
    // Undoes the writer's turn by -pi/2: a point (1, 2, 3) is written as (1, 3, -2) and comes back
    // as (1, 2, 3).
    result = GonsA_Rotate(std::move(result), {M_PI / 2, 0, 0});
    result.SetName(path.c_str());
    return result;
}
