#include "meshio/X3D.h"

#include <cmath>
#include <unordered_map>
#include <utility>

#include "meshio/CalcNormal.h"
#include "meshio/GonsOps.h"
#include "meshio/ModelNumbers.h"
#include "meshio/ModelShape.h"
#include "meshio/RangeNumbers.h"
#include "meshio/ReadThreads.h"
#include "meshio/TextureFiles.h"
#include "system/NumberText.h"
#include "system/ReadFailure.h"
#include "system/StrTools.h"
#include "system/Xml_Read.h"

namespace {

const wchar_t* const kSeparators = L", \t\r\n";

const char* const kSeparatorBytes = ", \t\r\n";

// The first element so named in the subtree (the shape itself first); null
// when there is none.
const Xml_E* Find(const Xml_E& shape, const wchar_t* name) { return shape.FindElementRef(name); }

// An attribute's number list read from the element's own text (as the
// value's ToIntArray, ToDouble2Array or ToDouble3Array gives it).
template <typename Read> auto FromAttribute(const Xml_E& e, const wchar_t* attribute, Read read)
{
    const Xml_Text* text = e.AttributeText(attribute);
    if (!text)
        return read(std::wstring_view());
    return text->IsWide() ? read(text->Wide()) : read(text->Narrow());
}

Vector3List Points3(const Xml_E& e, const wchar_t* attribute)
{
    return FromAttribute(e, attribute, [](auto text) { return TextToDouble3Array(text, kSeparatorBytes); });
}

std::vector<int> Ints(const Xml_E& e, const wchar_t* attribute)
{
    return FromAttribute(e, attribute, [](auto text) { return TextToIntArray(text, kSeparatorBytes); });
}

int At(const std::vector<int>& list, size_t i, int otherwise) { return i < list.size() ? list[i] : otherwise; }

// The faces of an IndexedFaceSet with their normal and texture indices.
struct FaceWalk {
    std::vector<int> coord, tex, normal;
    bool perVertex = true;
    size_t points = 0, normals = 0, texCoords = 0;

    GonsFaceList Faces() const
    {
        const auto corner = [&](size_t i, size_t f) {
            const int n = perVertex ? At(normal, i, coord[i]) : At(normal, f, int(f));
            return GonsCorner{coord[i], IndexOrNone(n, normals), IndexOrNone(At(tex, i, -1), texCoords)};
        };
        // Corners are dropped once the faces stand: normals and texture
        // coordinates are looked up by the corner's place in the list.
        return DropCornersOutside(SplitFaceRuns(coord, corner), points);
    }
};

GonsLineList Polylines(const std::vector<int>& coord, size_t points)
{
    return DropLineIndicesOutside(SplitIndexRuns<int>(coord, [&](size_t i, size_t) { return coord[i]; }), points);
}

bool AnyNormal(const GonsFaceList& faces)
{
    for (const GonsCorner& c : faces.Corners())
        if (c.y >= 0)
            return true;
    return false;
}

} // namespace

namespace {

// X3D_ReadShape's lists, before normals are computed.
Gons1 ShapeLists(const Xml_E& shape)
{
    Gons1 set;
    const Xml_E* e = Find(shape, L"Coordinate");
    if (!e)
        return set;
    set.SetPoints(Points3(*e, L"point"));
    if ((e = Find(shape, L"Normal")))
        set.SetNormals(Points3(*e, L"vector"));
    if ((e = Find(shape, L"TextureCoordinate")))
        set.SetTexCoords(
            FromAttribute(*e, L"point", [](auto text) { return TextToDouble2Array(text, kSeparatorBytes); }));
    set.SetName(shape.GetAttributeValue(L"DEF"));
    if ((e = Find(shape, L"Material"))) {
        const Vector3<double> c = ToDouble3(e->GetAttributeValue(L"diffuseColor"), kSeparators);
        set.SetColor(ColorFromFractions255(c.x, c.y, c.z));
    }
    if ((e = Find(shape, L"ImageTexture")))
        set.SetTexture(TextureNameOfUrl(UnquoteW(e->GetAttributeValue(L"url"))));
    if ((e = Find(shape, L"IndexedFaceSet"))) {
        FaceWalk walk{Ints(*e, L"coordIndex"), Ints(*e, L"texCoordIndex"), Ints(*e, L"normalIndex"),
                      e->GetAttributeValue(L"normalPerVertex") != L"false", set.Points().size(),
                      set.NormalList().size(), set.TexCoordList().size()};
        set.SetFaces(walk.Faces());
    }
    if ((e = Find(shape, L"IndexedLineSet")))
        set.SetLines(Polylines(Ints(*e, L"coordIndex"), set.Points().size()));
    return set;
}

// Normals computed for a set none of whose corners has one.
void ShapeNormals(Gons1& set)
{
    if (!AnyNormal(set.Faces()))
        CalcNormal(set, 30);
}

// X3D_CollectShapes, the normals left to the caller when `normals` is false.
void CollectShapes(GonsA& list, const Xml_E& element, std::vector<GonsA>* handedOut, bool normals)
{
    if (GonsA_AppendHandedOut(list, element, L"Shape", handedOut))
        return;
    if (element.Name() == L"Shape") {
        list.push_back(ShapeLists(element));
        if (normals)
            ShapeNormals(list.back());
    }
    for (const Xml_E& child : element.Children())
        CollectShapes(list, child, handedOut, normals);
}

} // namespace

Gons1 X3D_ReadShape(const Xml_E& shape)
{
    Gons1 set = ShapeLists(shape);
    ShapeNormals(set);
    return set;
}

bool X3D_CollectShapes(GonsA& list, const Xml_E& element, std::vector<GonsA>* handedOut)
{
    CollectShapes(list, element, handedOut, true);
    return true;
}

GonsA X3D_ReadScene(const Xml_E& root, std::vector<GonsA>* handedOut)
{
    GonsA model;
    if (root.Name() != L"X3D")
        return model;
    const Xml_E scene = root.FindElement(L"Scene");
    if (scene.Name() == L"Scene")
        for (const Xml_E& child : scene.Children())
            X3D_CollectShapes(model, child, handedOut);
    model = GonsA_Rotate(std::move(model), {M_PI / 2, 0, 0});
    return GonsA_Scale(std::move(model), {1000, 1000, 1000});
}

namespace {

// What the walk saw of the shapes: their count and the first geometry
// node of a shape that is read as no face or line.
struct ShapesSeen {
    size_t shapes = 0;
    std::wstring unread;

    void Note(const Xml_E& shape)
    {
        ++shapes;
        for (const Xml_E& child : shape.Children()) {
            const std::wstring& name = child.Name();
            if (unread.empty() && name != L"Appearance" && name != L"IndexedFaceSet" && name != L"IndexedLineSet" &&
                name.compare(0, 8, L"Metadata") != 0)
                unread = name;
        }
    }
    // Why the file of this root shows nothing.
    void Report(const Xml_E& root) const
    {
        if (root.Name().empty())
            ReportReadFailure(L"X3D", L"XML の文書ではありません");
        else if (root.Name() != L"X3D")
            ReportReadFailure(L"X3D", L"最上位の要素が <X3D> ではありません", ElementAt(root.Name()));
        else if (shapes == 0)
            ReportReadFailure(L"X3D", L"形がありません", ElementAt(L"Shape"));
        else if (!unread.empty())
            ReportReadFailure(L"X3D", L"IndexedFaceSet と IndexedLineSet のほかの形は読みません",
                              ElementAt(unread));
        else
            ReportReadFailure(L"X3D", L"coordIndex が点を一つも指していません", ElementAt(L"IndexedFaceSet"));
    }
};

// The sets read so far by the name (DEF) of their points.
using NamedPoints = std::unordered_map<std::wstring, size_t>;

// A Shape of lines alone on the points an earlier shape named (the writers
// put a set's lines beside its faces so) adds them to that shape's set;
// true when it did.
bool JoinLinesToNamedPoints(const Xml_E& shape, const NamedPoints& named, std::vector<GonsA>& shapes)
{
    const Xml_E* lines = Find(shape, L"IndexedLineSet");
    const Xml_E* coord = lines ? Find(*lines, L"Coordinate") : nullptr;
    if (!coord || Find(shape, L"IndexedFaceSet"))
        return false;
    const auto at = named.find(coord->GetAttributeValue(L"USE"));
    if (at == named.end() || shapes[at->second].size() != 1)
        return false;
    Gons1& set = shapes[at->second].front();
    GonsLineList joined = set.Lines();
    for (GonsLine& line : Polylines(Ints(*lines, L"coordIndex"), set.Points().size()))
        joined.push_back(std::move(line));
    set.SetLines(std::move(joined));
    return true;
}

} // namespace

GonsA GonsA_FromX3D(const wchar_t* pathSz)
{
    const FileReadThreads threads(pathSz);
    const std::wstring path = pathSz ? pathSz : L"";
    // Each Shape is read as soon as the walk has it; only names are kept
    // of the rest of the document.
    std::vector<GonsA> shapes;
    ShapesSeen seen;
    NamedPoints named;
    const Xml_E root = Xml_WalkFile(path, {L"Shape"}, [&shapes, &seen, &named](Xml_E&& shape) {
        seen.Note(shape);
        GonsA sets;
        if (JoinLinesToNamedPoints(shape, named, shapes)) {
            shapes.push_back(std::move(sets));
            return;
        }
        // The element's texts go before the normals take their room.
        Xml_E element = std::move(shape);
        CollectShapes(sets, element, nullptr, false);
        if (const Xml_E* coord = Find(element, L"Coordinate"); coord && sets.size() == 1)
            if (std::wstring def = coord->GetAttributeValue(L"DEF"); !def.empty())
                named.emplace(std::move(def), shapes.size());
        element = Xml_E();
        for (Gons1& set : sets)
            ShapeNormals(set);
        shapes.push_back(std::move(sets));
    });
    if (root.Name() != L"X3D") {
        seen.Report(root);
        return GonsA();
    }
    GonsA model = X3D_ReadScene(root, &shapes);
    if (!GonsA_HoldsShape(model))
        seen.Report(root);
    model.SetName(path.c_str());
    return GonsA_ResolveTextures(std::move(model));
}
