/*
 * Writes a model in three runs over its sets: geometries, then materials, then the scene groups
 * that refer to both by name. The runs share one list of names and one test for which sets are
 * written, and that agreement is what makes the references resolve. A geometry's four texts come
 * from four passes over the same faces, all leaving out the same ones, so that line n of each text
 * belongs to the same triangle. Both model kinds end in the same element writer and differ in how
 * a corner finds its normal and texture coordinate. Output goes to a sink, which may be a file
 * stream or a tree in memory.
 */
#include "meshio/DQVWrite.h"

#include <numbers>

#include "geometry/PointList.h"
#include "geometry/PointText.h"
#include "meshio/ExportHeader.h"
#include "meshio/GonsOps.h"
#include "meshio/TextureFiles.h"
#include "meshio/Triangulate.h"
#include "meshio/PolygonsTriangulate.h"
#include "meshio/UniqueNames.h"
#include "meshio/X3DWrite.h"
#include "system/DoubleChars.h"

namespace {

// In the order of DQV_Text: the loops below use one number k both as the position here and as the
// kind of text.
constexpr const wchar_t* kTextNames[4] = {L"coords", L"normals", L"texcoords", L"indices"};

void AppendFloat(std::wstring& line, double value)
{
    line += L'\t';
    // Narrowed to single precision before it is formatted, so digits a float cannot hold are gone:
    // 16777217 is written as 16777216.
    AppendDoubleWStr(line, double(float(value)), 7);
}

// Which index of a corner picks its normal and texture coordinate: its own
// (c.y, c.z) or its vertex index (c.x), for arrays parallel to the points.
enum class CornerIndex { Own, Vertex };

void AppendCorner(std::wstring& line, DQV_Text kind, const GonsCorner& c, const Vector3List& points,
                  const Vector3List& normals, const Vector2List& texCoords, CornerIndex by)
{
    // Texture coordinates have two values and leave early; the code below writes the three values
    // of a point or a normal.
    if (kind == DQV_Text::TexCoords) {
        const Vector2<double> t = Vector2At(texCoords, by == CornerIndex::Vertex ? c.x : c.z);
        AppendFloat(line, t.x);
        AppendFloat(line, t.y);
        return;
    }
    const bool point = kind == DQV_Text::Coords;
    // The condition reads as (point or Vertex) ? c.x : c.y, so a point is found by c.x in both
    // modes. For a corner (4, 7, 2), Own takes point 4, normal 7 and texture coordinate 2, while
    // Vertex takes entry 4 of all three lists.
    const Vector3<double> v = Vector3At(point ? points : normals, point || by == CornerIndex::Vertex ? c.x : c.y);
    AppendFloat(line, v.x);
    AppendFloat(line, v.y);
    AppendFloat(line, v.z);
}

// One text of a geometry, handed to emit in pieces of some thousand
// characters: the four elements follow each other, so each is one pass
// over the faces.
template <typename Emit>
void GeometryText(DQV_Text kind, const Vector3List& points, const Vector3List& normals, const Vector2List& texCoords,
                  const GonsFaceList& faces, CornerIndex by, std::wstring& buffer, Emit emit)
{
    // The buffer has to arrive empty, and emit has to leave it empty; otherwise text already
    // handed over would be written again with the next piece.
    buffer += L"\r\n";
    long long corner = 0;
    for (const GonsFaceCRef face : faces) {
        if (face.size() < 3)
            continue;
        // A fourth corner and those after it are dropped, so a square would lose half its area.
        // The document writers therefore triangulate each set before it gets here.
        for (size_t i = 0; i < 3; ++i) {
            if (kind == DQV_Text::Indices) {
                buffer += L'\t';
                // Corners are not shared between triangles, so the nth corner written owns the nth
                // entry of coords, normals and texcoords, and a running number from 1 serves as
                // the index for all three.
                AppendInt(buffer, ++corner);
                buffer += L'\t';
            } else {
                AppendCorner(buffer, kind, face[i], points, normals, texCoords, by);
            }
        }
        buffer += L"\r\n";
        // Checked after a whole line, so a piece may run past 16384 characters but never ends
        // inside a line.
        if (buffer.size() >= 1 << 14)
            emit(buffer);
    }
    // Hands over the rest. Without a face to write this is the opening CR LF alone, so the text is
    // never quite empty.
    emit(buffer);
}

std::array<std::wstring, 4> GeometryTexts(const Vector3List& points, const Vector3List& normals,
                                          const Vector2List& texCoords, const GonsFaceList& faces, CornerIndex by)
{
    std::array<std::wstring, 4> texts;
    for (int k = 0; k < 4; ++k) {
        std::wstring buffer;
        // The exchange appends the piece and leaves an empty buffer behind, as GeometryText needs.
        GeometryText(DQV_Text(k), points, normals, texCoords, faces, by, buffer,
                     [&](std::wstring& piece) { texts[size_t(k)] += std::exchange(piece, {}); });
    }
    return texts;
}

// "geometry" with the four texts streamed into the sink.
void GeometryElement(Xml_Sink& out, const std::wstring& name, const Vector3List& points, const Vector3List& normals,
                     const Vector2List& texCoords, const GonsFaceList& faces, CornerIndex by)
{
    out.Open(L"geometry");
    out.Attribute(L"name", name);
    out.Attribute(L"type", L"polymesh");
    // One buffer serves all four texts: it is cleared after every piece, so nothing of one element
    // runs into the next, and its storage is used again.
    std::wstring buffer;
    for (int k = 0; k < 4; ++k) {
        out.Open(kTextNames[k]);
        GeometryText(DQV_Text(k), points, normals, texCoords, faces, by, buffer, [&](std::wstring& piece) {
            out.Text(piece);
            piece.clear();
        });
        out.Close();
    }
    out.Close();
}

Xml_E WithText(const wchar_t* name, const std::wstring& text) { return Xml_E(std::wstring_view(name), text); }

Xml_E WithAttribute(const wchar_t* name, const wchar_t* attribute, const std::wstring& value)
{
    Xml_E e(name);
    e.AddAttribute(attribute, value.c_str());
    return e;
}

Vector3<float> ColorTriple(int color)
{
    // The lowest byte becomes the first component and bits above the third byte are masked off:
    // 0xFF8000 gives (0, 0.502, 1).
    return {float((color & 0xFF) / 255.0), float((color >> 8 & 0xFF) / 255.0), float((color >> 16 & 0xFF) / 255.0)};
}

} // namespace

std::array<std::wstring, 4> GonsA_DQV_GeometryTexts(const Vector3List& points, const Vector3List& normals,
                                                    const Vector2List& texCoords, const GonsFaceList& faces)
{
    return GeometryTexts(points, normals, texCoords, faces, CornerIndex::Own);
}

std::array<std::wstring, 4> DQV_GeometryTexts(const Vector3List& points, const Vector3List& normals,
                                              const Vector2List& texCoords, const GonsFaceList& faces)
{
    return GeometryTexts(points, normals, texCoords, faces, CornerIndex::Vertex);
}

Xml_E DQV_Root()
{
    Xml_E root(L"dqv");
    root.AddAttribute(L"version", L"1.0");
    root.AddAttribute(L"type", L"scene");
    return root;
}

void GonsA_ToDQV_Geometry(Xml_Sink& out, const std::wstring& name, const Gons1& set)
{
    GeometryElement(out, name, set.Points(), set.NormalList(), set.TexCoordList(), set.Faces(), CornerIndex::Own);
}

Xml_E GonsA_ToDQV_Geometry(const std::wstring& name, const Gons1& set)
{
    // The tree form runs the stream form into a tree sink, so a change to the element needs to be
    // made in one place.
    Xml_TreeSink tree;
    GonsA_ToDQV_Geometry(tree, name, set);
    return tree.Result();
}

Xml_E DQV_Material(const std::wstring& name, const std::wstring& texture, const Vector3<float>& color, bool lambert)
{
    Xml_E material(L"material");
    material.AddAttribute(L"name", name);
    if (lambert) {
        material.AddAttribute(L"type", L"lambert");
    } else {
        material.AddAttribute(L"type", L"clearcoat");
        material.AddAttribute(L"operation", L"Decal");
        material.AddChild(WithText(L"specular", Float3Text({1, 1, 1}, L" ")));
        material.AddChild(WithText(L"specularRollOff", L"1"));
        material.AddChild(WithText(L"eccentricity", L"0.1"));
    }
    // With a texture the given colour is not written; the fixed grey diffuse below takes its
    // place.
    if (texture.empty()) {
        material.AddChild(WithText(L"diffuse", Float3Text(color, L" ")));
        return material;
    }
    material.AddChild(WithText(L"diffuse", L"0.8 0.8 0.8"));
    Xml_E map = WithAttribute(L"texture", L"type", L"diffuse");
    map.AddAttribute(L"url", texture);
    material.AddChild(std::move(map));
    material.AddChild(WithAttribute(L"projection0", L"type", L"uv"));
    return material;
}

Xml_E DQV_Model(const std::wstring& model, const std::wstring& geometry, const std::wstring& material)
{
    Xml_E shape(L"shape");
    // The references are built from the names as passed, so these must equal the "name" attributes
    // of the geometry and the material, prefixes such as G_ and M_ included.
    shape.AddChild(WithAttribute(L"geometry", L"ref", L"/geometry/" + geometry));
    shape.AddChild(WithAttribute(L"material", L"ref", L"/material/" + material));
    Xml_E e = WithAttribute(L"model", L"name", model);
    e.AddChild(std::move(shape));
    return e;
}

Xml_E DQV_Group(const std::wstring& group, const std::wstring& model, const std::wstring& geometry,
                const std::wstring& material)
{
    Xml_E e = WithAttribute(L"group", L"name", group);
    e.AddChild(DQV_Model(model, geometry, material));
    return e;
}

void GonsA_WriteDQV(Xml_Sink& out, const GonsA& model, const std::wstring& outputPath,
                    const ExportStamps& stamps)
{
    // Taken from the caller's model, so the header describes the sets before they are turned and
    // triangulated.
    const ExportHeaderModel sizes = ExportHeaderModelOf(model, outputPath, stamps);
    // Indexed by the set's place in the model, with sets that are skipped counted too, so names[i]
    // means the same set in all three loops.
    const std::vector<std::wstring> names = GonsA_UniqueNames(model);
    out.OpenWith(DQV_Root());
    Xml_WriteHeaderComments(out, ExportWriter::GonsDqv, sizes);
    out.Open(L"geometries");
    // One set turned at a time, so the model is not held twice.
    for (size_t i = 0; i < model.size(); ++i) {
        // The same test stands in the materials and scene loops. Changing it in one of them would
        // leave groups that refer to a geometry or material that was not written.
        if (model[i].Points().empty())
            continue;
        // The model is const and has to stay as it is, so the turn and the triangulation work on
        // this copy, which is moved on and gone before the next set.
        Gons1 set = model[i];
        Gons1_Rotate(set, {-std::numbers::pi / 2, 0, 0});
        GonsA_ToDQV_Geometry(out, L"G_" + names[i], Gons1_Triangulate(std::move(set)));
    }
    out.Close();
    out.Open(L"materials");
    for (size_t i = 0; i < model.size(); ++i)
        if (!model[i].Points().empty())
            out.Element(DQV_Material(L"M_" + names[i], TexturePathForOutput(outputPath, model[i].GetTexture()),
                                     ColorTriple(model[i].GetColor())));
    out.Close();
    out.Open(L"scene");
    for (size_t i = 0; i < model.size(); ++i) {
        const std::wstring& n = names[i];
        if (!model[i].Points().empty())
            out.Element(DQV_Group(L"Group_" + n, L"Model_" + n, L"G_" + n, L"M_" + n));
    }
    out.Close();
    // The Close before this one ends the scene; this one ends the root opened by OpenWith.
    out.Close();
}

bool GonsA_ToDQV(const GonsA& model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    Xml_OutStream out;
    if (!out.Begin(outputPath))
        return false;
    GonsA_WriteDQV(out, model, outputPath, stamps);
    // Writing the document returns nothing, so whether it reached the file is known from Commit
    // alone.
    return out.Commit();
}

void PgonsA_ToDQV_Geometry(Xml_Sink& out, const std::wstring& name, d3D_Pgons1 set)
{
    Pi3AArray faces;
    P3A normals;
    P2A texCoords;
    const P3A vertices = set.GetAll(&faces, nullptr, &normals, &texCoords);
    // The lists from GetAll run parallel to the vertices, so a corner's vertex index picks its
    // normal and texture coordinate as well.
    GeometryElement(out, name, Vector3ListFromP3A(vertices), Vector3ListFromP3A(normals),
                    Vector2ListFromP2A(texCoords), FaceListFromPi3AArray(faces), CornerIndex::Vertex);
}

Xml_E PgonsA_ToDQV_Geometry(const std::wstring& name, const d3D_Pgons1& set)
{
    Xml_TreeSink tree;
    PgonsA_ToDQV_Geometry(tree, name, set);
    return tree.Result();
}

void PgonsA_WriteDQV(Xml_Sink& out, const d3D_PgonsA& model, const std::wstring& outputPath,
                     const ExportStamps& stamps)
{
    const ExportHeaderModel sizes = ExportHeaderModelOf(model, outputPath, stamps);
    const std::vector<std::wstring> names = PgonsA_UniqueNames(model);
    // Here a set counts by its faces, not by its points as in GonsA_WriteDQV: one with points but
    // no face gets no entry in any of the three parts.
    const auto written = [&model](int i) { return model.ElementAt(i).GetCount() > 0; };
    out.OpenWith(DQV_Root());
    Xml_WriteHeaderComments(out, ExportWriter::PgonsDqv, sizes);
    out.Open(L"geometries");
    // One set copied at a time, so the model is not held twice.
    for (int i = 0; i < model.GetCount(); ++i) {
        if (!written(i))
            continue;
        d3D_Polygons set = model.ElementAt(i);
        set.Rotate(P3(-std::numbers::pi / 2, 0, 0));
        // The geometry element carries neither colour nor texture, so the set built here can do
        // without them; the materials loop reads both from the model.
        PgonsA_ToDQV_Geometry(out, L"G_" + names[size_t(i)],
                              d3D_Pgons1::d3D_Pgons1_Set(Polygons_Triangulate(std::move(set)), 0, L"", L""));
    }
    out.Close();
    out.Open(L"materials");
    for (int i = 0; i < model.GetCount(); ++i) {
        if (!written(i))
            continue;
        const d3D_Pgons1& set = model.ElementAt(i);
        const std::wstring texture = set.GetTexture();
        out.Element(DQV_Material(
            L"M_" + names[size_t(i)],
            TexturePathForOutput(outputPath, texture),
            ColorTriple(set.GetColor())));
    }
    out.Close();
    out.Open(L"scene");
    for (int i = 0; i < model.GetCount(); ++i) {
        // Unlike names[i], the texts made from it carry the prefixes that the two loops above gave
        // to the geometry and the material.
        const std::wstring& n = names[size_t(i)];
        if (written(i))
            out.Element(DQV_Group(L"Group_" + n, L"Model_" + n, L"G_" + n, L"M_" + n));
    }
    out.Close();
    out.Close();
}

bool PgonsA_ToDQV(const d3D_PgonsA& model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    Xml_OutStream out;
    if (!out.Begin(outputPath))
        return false;
    PgonsA_WriteDQV(out, model, outputPath, stamps);
    return out.Commit();
}
