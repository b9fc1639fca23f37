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
// title shows no progress.
template <typename List>
void PointListElement(Xml_Sink& out, const wchar_t* element, const wchar_t* title, const List& list)
{
    std::optional<MessageMFC> progress;
    if (title)
        progress.emplace(title, UINT(list.size()));
    out.Open(element);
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
                    MessageMFC* progress)
{
    out.Open(L"IndexedFaceSet");
    FaceIndexAttribute(out, L"coordIndex", faces, false, progress);
    if (!texCoords.empty())
        FaceIndexAttribute(out, L"texCoordIndex", faces, true, nullptr);
    if (progress) {
        X3D_out::Coordinate(out, points);
        if (!texCoords.empty())
            X3D_out::TextureCoordinate(out, texCoords);
    } else {
        PgA_X3D::Coordinate(out, points);
        if (!texCoords.empty())
            PgA_X3D::TextureCoordinate(out, texCoords);
    }
    out.Close();
}

// The line set whatever its lines: coordIndex with one line per entry that
// appendLine writes (false: left out), then the points.
template <typename Lines, typename AppendLine>
void LineSetElement(Xml_Sink& out, const Vector3List& points, const Lines& lines, AppendLine appendLine,
                    bool progress)
{
    out.Open(L"IndexedLineSet");
    Xml_Pieces value(out, Xml_Pieces::AttributeValue);
    OpenList(out, L"coordIndex", value);
    for (const auto& line : lines)
        if (appendLine(value.Buffer(), line))
            EndLine(value);
    value.End();
    progress ? X3D_out::Coordinate(out, points) : PgA_X3D::Coordinate(out, points);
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

void WriteShape(Xml_Sink& out, Gons1 set, const std::wstring& outputPath)
{
    Gons1_Pack(set);
    out.Open(L"Shape");
    out.Attribute(L"DEF", set.GetName());
    const bool textured = !set.GetTexture().empty();
    out.Element(textured ? X3D_out::TextureAppearance(TextureUrlForOutput(outputPath, set.GetTexture()))
                         : X3D_out::ColorAppearance(ColorTriple(set.GetColor())));
    Xml_E comment;
    comment.SetComment(CountComment(set));
    out.Element(comment);
    if (textured) {
        X3D_out::IndexedFaceSet(out, set.Points(), set.Faces(), set.TexCoordList());
    } else {
        X3D_out::IndexedLineSet(out, set.Points(), set.Lines());
        X3D_out::IndexedFaceSet(out, set.Points(), set.Faces(), {});
    }
    out.Close();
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
    PointListElement(out, L"Coordinate", L"X3D 座標の書き込み中 ...", points);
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
    bool any = false;
    for (const GonsFaceCRef face : faces)
        if ((any = IsWrittenFace(face)))
            break;
    if (!any)
        return;
    MessageMFC progress(L"X3D 面の書き込み中 ...", UINT(faces.size()));
    FaceSetElement(out, points, faces, texCoords, &progress);
}

Xml_E IndexedFaceSet(const Vector3List& points, const GonsFaceList& faces, const Vector2List& texCoords)
{
    return AsTree([&](Xml_Sink& out) { IndexedFaceSet(out, points, faces, texCoords); });
}

void IndexedLineSet(Xml_Sink& out, const Vector3List& points, const GonsLineList& lines)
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
        true);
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
    LineSetElement(
        out, points, edges,
        [](std::wstring& buffer, const Vector2<int>& edge) {
            AppendIndexLine(buffer, 2, [&](size_t i) { return i ? edge.y : edge.x; });
            return true;
        },
        false);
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

void GonsA_WriteX3D(Xml_Sink& out, const GonsA& model, const std::wstring& outputPath)
{
    const ExportHeaderModel sizes{GonsA_GetExtent(model), model.size(), model.GetName(), outputPath};
    const std::vector<std::wstring> names = XmlIdNames(GonsA_UniqueNames(model));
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
        set.SetName(names[i]);
        WriteShape(out, std::move(set), outputPath);
    }
    out.Close();
    out.Close();
}

bool GonsA_ToX3D(const GonsA& model, const std::wstring& outputPath)
{
    Xml_OutStream out;
    if (!out.Begin(outputPath))
        return false;
    GonsA_WriteX3D(out, model, outputPath);
    return out.Commit();
}

namespace {

void WritePgonsShape(Xml_Sink& out, d3D_Pgons1 set, const std::wstring& name, const std::wstring& outputPath)
{
    set.Rotate(P3(-std::numbers::pi / 2, 0, 0));
    set.Scale(P3(0.001, 0.001, 0.001));
    out.Open(L"Shape");
    out.Attribute(L"DEF", name);
    const std::wstring texture = set.GetTexture();
    out.Element(texture.empty()
                    ? X3D_out::ColorAppearance(ColorTriple(set.GetColor()))
                    : X3D_out::TextureAppearance(TextureUrlForOutput(outputPath, texture)));
    Pi3AArray faces;
    Pi2A edges;
    P2A texCoords;
    const P3A vertices = set.GetAll(&faces, &edges, nullptr, &texCoords);
    if (!texture.empty()) {
        PgA_X3D::FaceSet(out, vertices, faces, texCoords);
    } else {
        PgA_X3D::LineSet(out, vertices, edges);
        PgA_X3D::FaceSet(out, vertices, faces);
    }
    out.Close();
}

} // namespace

void PgonsA_WriteX3D(Xml_Sink& out, const d3D_PgonsA& model, const std::wstring& outputPath)
{
    const ExportHeaderModel sizes{model.GetExtent(), size_t(model.GetCount()), model.GetName(), outputPath};
    const std::vector<std::wstring> names = XmlIdNames(PgonsA_UniqueNames(model));
    out.OpenWith(X3D_out::Root());
    Xml_WriteHeaderComments(out, ExportWriter::PgonsX3d, sizes);
    out.Open(L"Scene");
    out.Element(X3D_out::SceneBackground());
    // One set copied at a time, so the model is not held twice.
    for (int i = 0; i < model.GetCount(); ++i)
        WritePgonsShape(out, model.GetAt(i), names[size_t(i)], outputPath);
    out.Close();
    out.Close();
}

bool PgonsA_ToX3D(const d3D_PgonsA& model, const std::wstring& outputPath)
{
    Xml_OutStream out;
    if (!out.Begin(outputPath))
        return false;
    PgonsA_WriteX3D(out, model, outputPath);
    return out.Commit();
}
