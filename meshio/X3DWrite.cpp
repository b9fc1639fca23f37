#include "meshio/X3DWrite.h"

#include <numbers>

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
// numbers tab-separated; an empty list still gives its CR LF pair.
template <typename List>
void PointListElement(Xml_Sink& out, const wchar_t* element, const wchar_t* title, const List& list)
{
    MessageMFC progress(title, UINT(list.size()));
    out.Open(element);
    Xml_Pieces value(out, Xml_Pieces::AttributeValue);
    OpenList(out, L"point", value);
    for (const auto& point : list) {
        AppendCoords(value.Buffer(), point);
        EndLine(value);
        progress.Step();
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

Vector3<float> ColorTriple(int color)
{
    return {float((color & 0xFF) / 255.0), float((color >> 8 & 0xFF) / 255.0), float((color >> 16 & 0xFF) / 255.0)};
}

void WriteHeaderComments(Xml_Sink& out, const ExportHeaderModel& sizes)
{
    Xml_E holder;
    for (const std::wstring& entry : ExportHeaderEntries(ExportWriter::GonsX3d, sizes))
        Xml_AddCommentText(holder, entry);
    for (const Xml_E& comment : holder.Children())
        out.Element(comment);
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
    out.Element(textured ? X3D_out::TextureAppearance(TexturePathForOutput(outputPath, set.GetTexture()))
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
    PointListElement(out, L"Coordinate", L"X3D_out::Coordinate ...", points);
}

Xml_E Coordinate(const Vector3List& points)
{
    return AsTree([&](Xml_Sink& out) { Coordinate(out, points); });
}

void TextureCoordinate(Xml_Sink& out, const Vector2List& texCoords)
{
    PointListElement(out, L"TextureCoordinate", L"X3D_out::TextureCoordinate ...", texCoords);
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
    MessageMFC progress(L"X3D_out::IndexedFaceSet ...", UINT(faces.size()));
    out.Open(L"IndexedFaceSet");
    FaceIndexAttribute(out, L"coordIndex", faces, false, &progress);
    if (!texCoords.empty())
        FaceIndexAttribute(out, L"texCoordIndex", faces, true, nullptr);
    Coordinate(out, points);
    if (!texCoords.empty())
        TextureCoordinate(out, texCoords);
    out.Close();
}

Xml_E IndexedFaceSet(const Vector3List& points, const GonsFaceList& faces, const Vector2List& texCoords)
{
    return AsTree([&](Xml_Sink& out) { IndexedFaceSet(out, points, faces, texCoords); });
}

void IndexedLineSet(Xml_Sink& out, const Vector3List& points, const GonsLineList& lines)
{
    if (lines.empty())
        return;
    out.Open(L"IndexedLineSet");
    Xml_Pieces value(out, Xml_Pieces::AttributeValue);
    OpenList(out, L"coordIndex", value);
    for (const GonsLine& line : lines) {
        if (line.size() < 2)
            continue;
        AppendIndexLine(value.Buffer(), line.size(), [&](size_t i) { return line[i]; });
        EndLine(value);
    }
    value.End();
    Coordinate(out, points);
    out.Close();
}

Xml_E IndexedLineSet(const Vector3List& points, const GonsLineList& lines)
{
    return AsTree([&](Xml_Sink& out) { IndexedLineSet(out, points, lines); });
}

} // namespace X3D_out

void GonsA_WriteX3D(Xml_Sink& out, const GonsA& model, const std::wstring& outputPath)
{
    const ExportHeaderModel sizes{GonsA_GetExtent(model), model.size(), model.GetName(), outputPath};
    const std::vector<std::wstring> names = GonsA_UniqueNames(model);
    out.OpenWith(X3D_out::Root());
    WriteHeaderComments(out, sizes);
    out.Open(L"Scene");
    Xml_E background = X3D_out::Background({float(205 / 255.0), float(230 / 255.0), 1.0f});
    background.AddAttribute(L"groundColor", L"1.0 1.0 0.0 \t0.7 0.7 0.0 \t0.4 0.4 0.0");
    background.AddAttribute(L"groundAngle", L"0.7848\t1.3952");
    out.Element(background);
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
