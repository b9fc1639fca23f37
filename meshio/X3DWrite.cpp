#include "meshio/X3DWrite.h"

#include <numbers>
#include <optional>

#include "geometry/PointText.h"
#include "meshio/ExportHeader.h"
#include "meshio/GonsOps.h"
#include "meshio/TextureFiles.h"
#include "meshio/UniqueNames.h"
#include "system/DoubleChars.h"
#include "system/Message.h"

namespace {

// A builder's tree: its sink form run into a tree sink.
template <typename Write> Xml_E AsTree(Write write)
{
    Xml_TreeSink tree;
    write(tree);
    return tree.Result();
}

// A list attribute starts with CR LF before its first line.
void OpenList(Xml_Sink& out, const wchar_t* name, Xml_Pieces& value)
{
    out.AttributeBegin(name);
    value.Buffer() += L"\r\n";
}

void EndLine(Xml_Pieces& value)
{
    value.Buffer() += L"\r\n";
    value.Pass();
}

void AppendCoords(std::wstring& line, const Vector3<double>& p)
{
    AppendDoubleWStr(line, p.x, 15);
    line += L'\t';
    AppendDoubleWStr(line, p.y, 15);
    line += L'\t';
    AppendDoubleWStr(line, p.z, 15);
}

void AppendCoords(std::wstring& line, const Vector2<double>& t)
{
    AppendDoubleWStr(line, t.x, 15);
    line += L'\t';
    AppendDoubleWStr(line, t.y, 15);
}

// The element with its list attribute "point": one point a line, its
// numbers tab-separated; an empty list still gives its CR LF pair. A null
// title shows no progress; a DEF names the element.
template <typename List>
void PointListElement(Xml_Sink& out, const wchar_t* element, const wchar_t* title, const List& list,
                      const std::wstring& def = {})
{
    std::optional<MessageMFC> progress;
    if (title)
        progress.emplace(title, UINT(list.size()));
    out.Open(element);
    if (!def.empty())
        out.Attribute(L"DEF", def);
    Xml_Pieces value(out, Xml_Pieces::AttributeValue);
    OpenList(out, L"point", value);
    for (const auto& point : list) {
        AppendCoords(value.Buffer(), point);
        EndLine(value);
        if (progress)
            progress->Step();
    }
    if (list.empty())
        value.Buffer() += L"\r\n";
    value.End();
    out.Close();
}

bool IsWrittenFace(const GonsFaceCRef& face) { return face.size() >= 3; }

// A geometry node's points: written and named by def when another shape
// uses them, or taken by use from the shape that named them.
struct PointsRef {
    std::wstring def, use;
};

const wchar_t* const kCoordinateTitle = L"X3D 座標の書き込み中 ...";

void CoordinateElement(Xml_Sink& out, const Vector3List& points, bool progress, const PointsRef& ref)
{
    if (ref.use.empty()) {
        PointListElement(out, L"Coordinate", progress ? kCoordinateTitle : nullptr, points, ref.def);
        return;
    }
    out.Open(L"Coordinate");
    out.Attribute(L"USE", ref.use);
    out.Close();
}

// One index line: every index followed by a tab, then -1 and a tab.
template <typename Index> void AppendIndexLine(std::wstring& line, size_t count, Index index)
{
    for (size_t i = 0; i < count; ++i) {
        AppendInt(line, index(i));
        line += L'\t';
    }
    line += L"-1\t";
}

void FaceIndexAttribute(Xml_Sink& out, const wchar_t* name, const GonsFaceList& faces, bool texture,
                        MessageMFC* progress)
{
    Xml_Pieces value(out, Xml_Pieces::AttributeValue);
    OpenList(out, name, value);
    for (const GonsFaceCRef face : faces) {
        if (!IsWrittenFace(face))
            continue;
        // A corner without texture coordinate points at the first, so the
        // list keeps the faces of coordIndex.
        AppendIndexLine(value.Buffer(), face.size(),
                        [&](size_t i) { return texture ? std::max(face[i].z, 0) : face[i].x; });
        EndLine(value);
        if (progress)
            progress->Step();
    }
    value.End();
}

// The face set whatever its faces: coordIndex, texCoordIndex with texture
// coordinates, then the point lists (shown in progress when progress is
// given).
void FaceSetElement(Xml_Sink& out, const Vector3List& points, const GonsFaceList& faces, const Vector2List& texCoords,
                    MessageMFC* progress, const PointsRef& ref = {})
{
    out.Open(L"IndexedFaceSet");
    FaceIndexAttribute(out, L"coordIndex", faces, false, progress);
    if (!texCoords.empty())
        FaceIndexAttribute(out, L"texCoordIndex", faces, true, nullptr);
    CoordinateElement(out, points, progress, ref);
    if (!texCoords.empty())
        progress ? X3D_out::TextureCoordinate(out, texCoords) : PgA_X3D::TextureCoordinate(out, texCoords);
    out.Close();
}

// The line set whatever its lines: coordIndex with one line per entry that
// appendLine writes (false: left out), then the points.
template <typename Lines, typename AppendLine>
void LineSetElement(Xml_Sink& out, const Vector3List& points, const Lines& lines, AppendLine appendLine,
                    bool progress, const PointsRef& ref = {})
{
    out.Open(L"IndexedLineSet");
    Xml_Pieces value(out, Xml_Pieces::AttributeValue);
    OpenList(out, L"coordIndex", value);
    for (const auto& line : lines)
        if (appendLine(value.Buffer(), line))
            EndLine(value);
    value.End();
    CoordinateElement(out, points, progress, ref);
    out.Close();
}

Vector3<float> ColorTriple(int color)
{
    return {float((color & 0xFF) / 255.0), float((color >> 8 & 0xFF) / 255.0), float((color >> 16 & 0xFF) / 255.0)};
}

std::wstring CountComment(const Gons1& set)
{
    long long faces = 0;
    for (const GonsFaceCRef face : set.Faces())
        faces += IsWrittenFace(face);
    std::wstring text = L"Face:";
    AppendInt(text, faces);
    text += L"\tLine:";
    AppendInt(text, (long long)set.Lines().size());
    text += L"\tpoints:";
    AppendInt(text, (long long)set.Points().size());
    return text;
}

bool AnyWrittenFace(const GonsFaceList& faces)
{
    for (const GonsFaceCRef face : faces)
        if (IsWrittenFace(face))
            return true;
    return false;
}

// The mesh writer's face set: nothing without a face of three corners.
void MeshFaceSet(Xml_Sink& out, const Vector3List& points, const GonsFaceList& faces, const Vector2List& texCoords,
                 const PointsRef& ref)
{
    if (!AnyWrittenFace(faces))
        return;
    MessageMFC progress(L"X3D 面の書き込み中 ...", UINT(faces.size()));
    FaceSetElement(out, points, faces, texCoords, &progress, ref);
}

// The mesh writer's line set: nothing without lines.
void MeshLineSet(Xml_Sink& out, const Vector3List& points, const GonsLineList& lines, const PointsRef& ref)
{
    if (lines.empty())
        return;
    LineSetElement(
        out, points, lines,
        [](std::wstring& buffer, const GonsLine& line) {
            if (line.size() < 2)
                return false;
            AppendIndexLine(buffer, line.size(), [&](size_t i) { return line[i]; });
            return true;
        },
        true, ref);
}

// The drawing-side line set: one line per edge, also without edges.
void PgonsLineSet(Xml_Sink& out, const Vector3List& points, const Int2List& edges, const PointsRef& ref)
{
    LineSetElement(
        out, points, edges,
        [](std::wstring& buffer, const Vector2<int>& edge) {
            AppendIndexLine(buffer, 2, [&](size_t i) { return i ? edge.y : edge.x; });
            return true;
        },
        false, ref);
}

// A set's shapes, one geometry node a Shape: the Shape of its name holds
// its faces (or its lines when it has no faces); lines beside faces get a
// Shape of their own after it, on the faces' points named pointsId.
template <typename Faces, typename Lines>
void SetShapes(Xml_Sink& out, const std::wstring& name, const std::wstring& pointsId, const Xml_E& appearance,
               const Xml_E& comment, bool faces, bool lines, Faces writeFaces, Lines writeLines)
{
    const bool both = faces && lines;
    out.Open(L"Shape");
    out.Attribute(L"DEF", name);
    out.Element(appearance);
    if (!comment.IsEmpty())
        out.Element(comment);
    if (faces || !lines)
        writeFaces(both ? PointsRef{pointsId, {}} : PointsRef{});
    else
        writeLines(PointsRef{});
    out.Close();
    if (!both)
        return;
    out.Open(L"Shape");
    out.Element(appearance);
    writeLines(PointsRef{{}, pointsId});
    out.Close();
}

// The sets' Shape names, then the names of their points, all distinct XML
// ids: set i's points are named at size + i.
std::vector<std::wstring> ShapeIds(std::vector<std::wstring> names)
{
    const size_t count = names.size();
    for (size_t i = 0; i < count; ++i)
        names.push_back(names[i] + L"_points");
    return XmlIdNames(std::move(names));
}

void WriteShape(Xml_Sink& out, Gons1 set, const std::wstring& pointsId, const std::wstring& outputPath)
{
    Gons1_Pack(set);
    const bool textured = !set.GetTexture().empty();
    const Xml_E appearance = textured ? X3D_out::TextureAppearance(TextureUrlForOutput(outputPath, set.GetTexture()))
                                      : X3D_out::ColorAppearance(ColorTriple(set.GetColor()));
    Xml_E comment;
    comment.SetComment(CountComment(set));
    // A textured set writes no lines.
    SetShapes(
        out, set.GetName(), pointsId, appearance, comment, AnyWrittenFace(set.Faces()),
        !textured && !set.Lines().empty(),
        [&](const PointsRef& ref) {
            MeshFaceSet(out, set.Points(), set.Faces(), textured ? set.TexCoordList() : Vector2List(), ref);
        },
        [&](const PointsRef& ref) { MeshLineSet(out, set.Points(), set.Lines(), ref); });
}

} // namespace

std::wstring WRL_PointText(const Vector3<float>& v) { return Float3Text(v, L" "); }

namespace X3D_out {

Xml_E Root()
{
    Xml_E root(L"X3D");
    root.AddAttribute(L"profile", L"Immersive");
    root.AddAttribute(L"version", L"3.0");
    return root;
}

Xml_E Background(const Vector3<float>& sky)
{
    Xml_E background(L"Background");
    background.AddAttribute(L"skyColor", WRL_PointText(sky));
    return background;
}

Xml_E Material(const Vector3<float>& color)
{
    Xml_E material(L"Material");
    material.AddAttribute(L"diffuseColor", WRL_PointText(color));
    return material;
}

Xml_E TextureAppearance(const std::wstring& url)
{
    // One unquoted string: a percent-encoded URL holds no blank or quote, so
    // readers that want the quoted MFString form take it as one string,
    // while some readers refuse the quoted form.
    Xml_E texture(L"ImageTexture");
    texture.AddAttribute(L"url", url);
    Xml_E appearance(L"Appearance");
    appearance.AddChild(std::move(texture));
    return appearance;
}

Xml_E ColorAppearance(const Vector3<float>& color)
{
    Xml_E appearance(L"Appearance");
    appearance.AddChild(Material(color));
    return appearance;
}

void Coordinate(Xml_Sink& out, const Vector3List& points)
{
    PointListElement(out, L"Coordinate", kCoordinateTitle, points);
}

Xml_E Coordinate(const Vector3List& points)
{
    return AsTree([&](Xml_Sink& out) { Coordinate(out, points); });
}

void TextureCoordinate(Xml_Sink& out, const Vector2List& texCoords)
{
    PointListElement(out, L"TextureCoordinate", L"X3D テクスチャ座標の書き込み中 ...", texCoords);
}

Xml_E TextureCoordinate(const Vector2List& texCoords)
{
    return AsTree([&](Xml_Sink& out) { TextureCoordinate(out, texCoords); });
}

void IndexedFaceSet(Xml_Sink& out, const Vector3List& points, const GonsFaceList& faces, const Vector2List& texCoords)
{
    MeshFaceSet(out, points, faces, texCoords, {});
}

Xml_E IndexedFaceSet(const Vector3List& points, const GonsFaceList& faces, const Vector2List& texCoords)
{
    return AsTree([&](Xml_Sink& out) { IndexedFaceSet(out, points, faces, texCoords); });
}

void IndexedLineSet(Xml_Sink& out, const Vector3List& points, const GonsLineList& lines)
{
    MeshLineSet(out, points, lines, {});
}

Xml_E IndexedLineSet(const Vector3List& points, const GonsLineList& lines)
{
    return AsTree([&](Xml_Sink& out) { IndexedLineSet(out, points, lines); });
}

} // namespace X3D_out

namespace X3D_out {

Xml_E SceneBackground()
{
    Xml_E background = Background({float(205 / 255.0), float(230 / 255.0), 1.0f});
    background.AddAttribute(L"groundColor", L"1.0 1.0 0.0 \t0.7 0.7 0.0 \t0.4 0.4 0.0");
    background.AddAttribute(L"groundAngle", L"0.7848\t1.3952");
    return background;
}

} // namespace X3D_out

namespace PgA_X3D {

void Coordinate(Xml_Sink& out, const Vector3List& points) { PointListElement(out, L"Coordinate", nullptr, points); }

Xml_E Coordinate(const Vector3List& points)
{
    return AsTree([&](Xml_Sink& out) { Coordinate(out, points); });
}

void TextureCoordinate(Xml_Sink& out, const Vector2List& texCoords)
{
    PointListElement(out, L"TextureCoordinate", nullptr, texCoords);
}

Xml_E TextureCoordinate(const Vector2List& texCoords)
{
    return AsTree([&](Xml_Sink& out) { TextureCoordinate(out, texCoords); });
}

void IndexedFaceSet(Xml_Sink& out, const Vector3List& points, const GonsFaceList& faces, const Vector2List& texCoords)
{
    FaceSetElement(out, points, faces, texCoords, nullptr);
}

Xml_E IndexedFaceSet(const Vector3List& points, const GonsFaceList& faces, const Vector2List& texCoords)
{
    return AsTree([&](Xml_Sink& out) { IndexedFaceSet(out, points, faces, texCoords); });
}

void IndexedLineSet(Xml_Sink& out, const Vector3List& points, const Int2List& edges)
{
    PgonsLineSet(out, points, edges, {});
}

Xml_E IndexedLineSet(const Vector3List& points, const Int2List& edges)
{
    return AsTree([&](Xml_Sink& out) { IndexedLineSet(out, points, edges); });
}

void FaceSet(Xml_Sink& out, const P3A& vertices, const Pi3AArray& faces, const P2A& texCoords)
{
    IndexedFaceSet(out, Vector3ListFromP3A(vertices), FaceListFromPi3AArray(faces), Vector2ListFromP2A(texCoords));
}

void FaceSet(Xml_Sink& out, const P3A& vertices, const Pi3AArray& faces) { FaceSet(out, vertices, faces, P2A()); }

Xml_E FaceSet(const P3A& vertices, const Pi3AArray& faces, const P2A& texCoords)
{
    return AsTree([&](Xml_Sink& out) { FaceSet(out, vertices, faces, texCoords); });
}

Xml_E FaceSet(const P3A& vertices, const Pi3AArray& faces) { return FaceSet(vertices, faces, P2A()); }

void LineSet(Xml_Sink& out, const P3A& vertices, const Pi2A& edges)
{
    IndexedLineSet(out, Vector3ListFromP3A(vertices), Int2ListFromPi2A(edges));
}

Xml_E LineSet(const P3A& vertices, const Pi2A& edges)
{
    return AsTree([&](Xml_Sink& out) { LineSet(out, vertices, edges); });
}

} // namespace PgA_X3D

void Xml_WriteHeaderComments(Xml_Sink& out, ExportWriter writer, const ExportHeaderModel& sizes)
{
    Xml_E holder;
    for (const std::wstring& entry : ExportHeaderEntries(writer, sizes))
        Xml_AddCommentText(holder, entry);
    for (const Xml_E& comment : holder.Children())
        out.Element(comment);
}

void GonsA_WriteX3D(Xml_Sink& out, const GonsA& model, const std::wstring& outputPath,
                    const ExportStamps& stamps)
{
    const ExportHeaderModel sizes = ExportHeaderModelOf(model, outputPath, stamps);
    const std::vector<std::wstring> ids = ShapeIds(GonsA_UniqueNames(model));
    out.OpenWith(X3D_out::Root());
    Xml_WriteHeaderComments(out, ExportWriter::GonsX3d, sizes);
    out.Open(L"Scene");
    out.Element(X3D_out::SceneBackground());
    MessageMFC progress(L"Export X3D ...", UINT(model.size()));
    // One set turned, scaled and packed at a time, so the model is not
    // held twice.
    for (size_t i = 0; i < model.size(); ++i) {
        progress.Step();
        Gons1 set = model[i];
        Gons1_Rotate(set, {-std::numbers::pi / 2, 0, 0});
        Gons1_Scale(set, {0.001, 0.001, 0.001});
        set.SetName(ids[i]);
        WriteShape(out, std::move(set), ids[model.size() + i], outputPath);
    }
    out.Close();
    out.Close();
}

bool GonsA_ToX3D(const GonsA& model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    Xml_OutStream out;
    if (!out.Begin(outputPath))
        return false;
    GonsA_WriteX3D(out, model, outputPath, stamps);
    return out.Commit();
}

namespace {

void WritePgonsShape(Xml_Sink& out, d3D_Pgons1 set, const std::wstring& name, const std::wstring& pointsId,
                     const std::wstring& outputPath)
{
    set.Rotate(P3(-std::numbers::pi / 2, 0, 0));
    set.Scale(P3(0.001, 0.001, 0.001));
    const std::wstring texture = set.GetTexture();
    Pi3AArray faces;
    Pi2A edges;
    P2A texCoords;
    const P3A vertices = set.GetAll(&faces, &edges, nullptr, &texCoords);
    bool anyFace = false;
    for (int i = 0; i < faces.GetSize() && !anyFace; ++i)
        anyFace = faces[i].GetSize() >= 3;
    const Vector3List points = Vector3ListFromP3A(vertices);
    // A textured set writes no edges; a set without either still has its
    // (empty) face set.
    SetShapes(
        out, name, pointsId,
        texture.empty() ? X3D_out::ColorAppearance(ColorTriple(set.GetColor()))
                        : X3D_out::TextureAppearance(TextureUrlForOutput(outputPath, texture)),
        Xml_E(), anyFace, texture.empty() && edges.GetSize() > 0,
        [&](const PointsRef& ref) {
            FaceSetElement(out, points, FaceListFromPi3AArray(faces),
                           texture.empty() ? Vector2List() : Vector2ListFromP2A(texCoords), nullptr, ref);
        },
        [&](const PointsRef& ref) { PgonsLineSet(out, points, Int2ListFromPi2A(edges), ref); });
}

} // namespace

void PgonsA_WriteX3D(Xml_Sink& out, const d3D_PgonsA& model, const std::wstring& outputPath,
                     const ExportStamps& stamps)
{
    const ExportHeaderModel sizes = ExportHeaderModelOf(model, outputPath, stamps);
    const std::vector<std::wstring> ids = ShapeIds(PgonsA_UniqueNames(model));
    const size_t count = size_t(model.GetCount());
    out.OpenWith(X3D_out::Root());
    Xml_WriteHeaderComments(out, ExportWriter::PgonsX3d, sizes);
    out.Open(L"Scene");
    out.Element(X3D_out::SceneBackground());
    // One set copied at a time, so the model is not held twice.
    for (size_t i = 0; i < count; ++i)
        WritePgonsShape(out, model.GetAt(int(i)), ids[i], ids[count + i], outputPath);
    out.Close();
    out.Close();
}

bool PgonsA_ToX3D(const d3D_PgonsA& model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    Xml_OutStream out;
    if (!out.Begin(outputPath))
        return false;
    PgonsA_WriteX3D(out, model, outputPath, stamps);
    return out.Commit();
}
