#include "xmlformats/ThreeMFWrite.h"

#include "meshio/ExportHeader.h"
#include "meshio/GonsOps.h"
#include "meshio/PolygonsTriangulate.h"
#include "meshio/TextureFiles.h"
#include "meshio/Triangulate.h"
#include "meshio/UniqueNames.h"
#include "system/DoubleChars.h"
#include "system/LogMessage.h"
#include "system/Message.h"
#include "system/Paths.h"

const wchar_t tMF_kModelRelationship[] = L"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel";

namespace {


std::wstring ContentTypeOf(const std::wstring& name, bool pngOnly)
{
    if (pngOnly)
        return L"image/png";
    const std::wstring ext = GetExtLower(name);
    if (ext == L"png")
        return L"image/png";
    if (ext == L"jpg")
        return L"image/jpeg";
    if (ext == L"bmp")
        return L"image/bmp";
    return L"";
}

Xml_E TextureElement(const std::wstring& id, const std::wstring& name, bool pngOnly)
{
    const std::wstring path = !name.empty() && name[0] == L'/' ? name : L"/" + name;
    Xml_E texture(L"texture");
    texture.AddAttribute(L"id", id);
    texture.AddAttribute(L"path", path);
    texture.AddAttribute(L"contenttype", ContentTypeOf(path, pngOnly));
    return texture;
}

Xml_E ColorElement(const tMF_Color& color)
{
    Xml_E element(L"color");
    element.AddAttribute(L"id", color.GetId());
    element.AddAttribute(L"value", color.GetText().empty() ? tMF_ColorValue(color.GetColor()) : color.GetText());
    return element;
}

std::vector<tMF_SetLook> LooksOf(const GonsA& model)
{
    std::vector<tMF_SetLook> looks;
    looks.reserve(model.size());
    for (const Gons1& set : model)
        looks.push_back({set.GetTexture(), set.GetColor()});
    return looks;
}

std::vector<std::wstring> TexturesOf(const GonsA& model)
{
    std::vector<std::wstring> textures;
    textures.reserve(model.size());
    for (const Gons1& set : model)
        textures.push_back(set.GetTexture());
    return textures;
}

std::vector<tMF_SetLook> LooksOf(const d3D_PgonsA& model)
{
    std::vector<tMF_SetLook> looks;
    for (int i = 0; i < model.GetCount(); ++i)
        looks.push_back({model.ElementAt(i).GetTexture(), model.ElementAt(i).GetColor()});
    return looks;
}

std::vector<std::wstring> TexturesOf(const d3D_PgonsA& model)
{
    std::vector<std::wstring> textures;
    for (int i = 0; i < model.GetCount(); ++i)
        textures.push_back(model.ElementAt(i).GetTexture());
    return textures;
}

std::vector<std::wstring> NamesOf(const d3D_PgonsA& model)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < model.GetCount(); ++i)
        names.push_back(model.ElementAt(i).GetName());
    return names;
}

void AppendNumber(std::wstring& text, double value)
{
    text.clear();
    AppendDoubleWStr(text, value, 6);
}

void AppendIndex(std::wstring& text, long long value)
{
    text.clear();
    AppendInt(text, value);
}

// The root "model" with its header comments; left open.
void OpenModel(Xml_Sink& out, ExportWriter writer, const ExportHeaderModel& sizes)
{
    out.Open(L"model");
    out.Attribute(L"unit", L"millimeter");
    std::wstring ns = tMF_kModelRelationship;
    out.Attribute(L"xmlns", ns.substr(0, ns.rfind(L'/')));
    Xml_E holder;
    for (const std::wstring& entry : ExportHeaderEntries(writer, sizes))
        Xml_AddCommentText(holder, entry);
    for (const Xml_E& comment : holder.Children())
        out.Element(comment);
}

void WriteResourceElements(Xml_Sink& out, const tMF_Resources& resources)
{
    for (const Xml_E& element : resources.elements)
        out.Element(element);
}

void WriteComment(Xml_Sink& out, const std::wstring& text)
{
    Xml_E holder;
    Xml_AddCommentText(holder, text);
    for (const Xml_E& comment : holder.Children())
        out.Element(comment);
}

void WriteBuild(Xml_Sink& out, const std::vector<std::wstring>& objectIds)
{
    out.Open(L"build");
    for (const std::wstring& id : objectIds) {
        out.Open(L"item");
        out.Attribute(L"objectid", id);
        out.Close();
    }
    out.Close();
}

// Reads of one set's triangulated mesh, whichever side it comes from.
struct GonsMesh {
    Gons1 set;
    size_t VertexCount() const { return set.Points().size(); }
    Vector3<double> Vertex(size_t i) const { return set.Points()[i]; }
    size_t TexCount() const { return set.TexCoordList().size(); }
    Vector2<double> Tex(size_t i) const { return set.TexCoordList()[i]; }
    size_t FaceCount() const { return set.Faces().size(); }
    size_t CornerCount(size_t f) const { return set.Faces()[f].size(); }
    int CornerVertex(size_t f, int k) const { return set.Faces()[f][k].x; }
    int CornerTex(size_t f, int k) const { return set.Faces()[f][k].z; }
};

// A face of three corners or more whose first three are distinct vertices:
// a triangle with a repeated corner is not allowed in a package.
template <class Mesh> bool IsProperTriangle(const Mesh& mesh, size_t f)
{
    if (mesh.CornerCount(f) < 3)
        return false;
    const int a = mesh.CornerVertex(f, 0), b = mesh.CornerVertex(f, 1), c = mesh.CornerVertex(f, 2);
    return a != b && b != c && a != c;
}

// One "object" with its "mesh", streamed.
template <class Mesh> void WriteObject(Xml_Sink& out, const Mesh& mesh, const std::wstring& id, const std::wstring& colorId)
{
    std::wstring text;
    out.Open(L"object");
    out.Attribute(L"id", id);
    out.Attribute(L"colorid", colorId);
    out.Open(L"mesh");
    out.Open(L"vertices");
    static const wchar_t* const kAxes[] = {L"x", L"y", L"z"};
    for (size_t i = 0; i < mesh.VertexCount(); ++i) {
        const auto p = mesh.Vertex(i);
        const double coords[] = {p.x, p.y, p.z};
        out.Open(L"vertex");
        for (int a = 0; a < 3; ++a) {
            AppendNumber(text, coords[a]);
            out.Attribute(kAxes[a], text);
        }
        out.Close();
    }
    out.Close();
    out.Open(L"texturevertices");
    for (size_t i = 0; i < mesh.TexCount(); ++i) {
        const auto t = mesh.Tex(i);
        out.Open(L"texturevertex");
        AppendNumber(text, t.x);
        out.Attribute(L"u", text);
        AppendNumber(text, t.y);
        out.Attribute(L"v", text);
        out.Close();
    }
    out.Close();
    out.Open(L"triangles");
    static const wchar_t* const kVertex[] = {L"v1", L"v2", L"v3"};
    static const wchar_t* const kTex[] = {L"cv1", L"cv2", L"cv3"};
    for (size_t f = 0; f < mesh.FaceCount(); ++f) {
        if (!IsProperTriangle(mesh, f))
            continue;
        out.Open(L"triangle");
        for (int k = 0; k < 3; ++k) {
            AppendIndex(text, mesh.CornerVertex(f, k));
            out.Attribute(kVertex[k], text);
        }
        out.Attribute(L"colorid", colorId);
        for (int k = 0; k < 3; ++k) {
            const int t = mesh.CornerTex(f, k);
            if (t < 0)
                continue;
            AppendIndex(text, t);
            out.Attribute(kTex[k], text);
        }
        out.Close();
    }
    out.Close();
    out.Close();
    out.Close();
}

struct PgonsMesh {
    P3A vertices;
    P2A texCoords;
    Pi3AArray faces;
    size_t VertexCount() const { return size_t(vertices.GetSize()); }
    P3 Vertex(size_t i) const { return vertices.GetAt(int(i)); }
    size_t TexCount() const { return size_t(texCoords.GetSize()); }
    P2 Tex(size_t i) const { return texCoords.GetAt(int(i)); }
    size_t FaceCount() const { return size_t(faces.GetSize()); }
    size_t CornerCount(size_t f) const { return size_t(faces[INT_PTR(f)].GetSize()); }
    int CornerVertex(size_t f, int k) const { return faces[INT_PTR(f)].GetAt(k).v; }
    int CornerTex(size_t f, int k) const { return faces[INT_PTR(f)].GetAt(k).t; }
};

PgonsMesh PgonsMeshOf(d3D_Pgons1 set)
{
    d3D_Polygons triangles = Polygons_Triangulate(std::move(set));
    PgonsMesh mesh;
    mesh.vertices = triangles.GetAll(&mesh.faces, nullptr, nullptr, &mesh.texCoords);
    return mesh;
}

// What differs between the two sides' documents.
struct ModelText {
    ExportWriter writer;
    const wchar_t* freeLine;
    bool pngOnly;
};

// The document: root and header, resources with each set's object (or the
// comment of its name when it has no vertex), build.
template <class MeshOf>
void WriteModelDocument(Xml_Sink& out, const ModelText& text, const ExportHeaderModel& sizes,
                        const std::vector<tMF_SetLook>& looks, const tMF_TextureList& textures,
                        const std::vector<std::wstring>& names, MeshOf meshOf, IdCounter& ids)
{
    OpenModel(out, text.writer, sizes);
    out.Open(L"resources");
    const tMF_Resources resources = tMF_MakeResources(looks, textures, text.pngOnly, ids);
    WriteResourceElements(out, resources);
    std::vector<std::wstring> objectIds;
    {
        MessageMFC progress(L"3MF 変換中 ...", UINT(looks.size()));
        for (size_t i = 0; i < looks.size(); ++i) {
            progress.Step();
            const auto mesh = meshOf(i);
            if (mesh.VertexCount() == 0) {
                WriteComment(out, names[i]);
                continue;
            }
            objectIds.push_back(ids.Next());
            WriteObject(out, mesh, objectIds.back(), resources.colors[i].GetId());
            WriteLogLine(L"add object\t" + std::to_wstring(i + 1));
        }
    }
    out.Close();
    WriteBuild(out, objectIds);
    out.Close();
    WriteLogLine(text.freeLine);
}

// Streams the document through its writer into the file.
template <class Write> bool StreamTo(const std::wstring& path, Write write)
{
    Xml_OutStream out;
    if (!out.Begin(path))
        return false;
    write(out);
    return out.Commit();
}

} // namespace

tMF_TextureList::tMF_TextureList(const std::vector<std::wstring>& textures)
{
    for (const std::wstring& texture : textures)
        if (!texture.empty() && m_index.try_emplace(texture, m_sources.size()).second)
            m_sources.push_back(texture);
    m_names = TextureCopyNames(m_sources);
}

tMF_TextureList::tMF_TextureList(const GonsA& model) : tMF_TextureList(TexturesOf(model)) {}

tMF_TextureList::tMF_TextureList(const d3D_PgonsA& model) : tMF_TextureList(TexturesOf(model)) {}

size_t tMF_TextureList::Find(const std::wstring& texture) const
{
    const auto it = m_index.find(texture);
    return it == m_index.end() ? m_sources.size() : it->second;
}

tMF_Resources tMF_MakeResources(const std::vector<tMF_SetLook>& looks, const tMF_TextureList& textures, bool pngOnly,
                                IdCounter& ids)
{
    tMF_Resources r;
    std::vector<std::wstring> textureIds(textures.Size());
    for (const tMF_SetLook& look : looks) {
        tMF_Color color;
        const size_t t = look.texture.empty() ? textures.Size() : textures.Find(look.texture);
        if (t < textures.Size()) {
            if (textureIds[t].empty()) {
                textureIds[t] = ids.Next();
                r.elements.push_back(TextureElement(textureIds[t], textures.Name(t), pngOnly));
            }
            color.SetText(tMF_TextureRef(textureIds[t]));
        } else {
            color.SetColor(uint32_t(look.color));
        }
        color.SetId(ids.Next());
        r.colors.push_back(std::move(color));
    }
    for (const tMF_Color& color : r.colors)
        r.elements.push_back(ColorElement(color));
    return r;
}

std::vector<tMF_Color> GonsA_To_model_Resources(Xml_E& resources, const GonsA& model, IdCounter& ids)
{
    tMF_Resources r = tMF_MakeResources(LooksOf(model), tMF_TextureList(model), false, ids);
    for (Xml_E& element : r.elements)
        resources.AddChild(std::move(element));
    return std::move(r.colors);
}

void GonsA_WriteModel(Xml_Sink& out, const GonsA& model, const std::wstring& outputPath,
                      const tMF_TextureList& textures, IdCounter& ids, const ExportStamps& stamps)
{
    const ModelText text{ExportWriter::Gons3mf, L"free GonsA", false};
    WriteModelDocument(out, text, ExportHeaderModelOf(model, outputPath, stamps),
                       LooksOf(model), textures, GonsA_UniqueNames(model), [&](size_t i) {
                           // One set cut at a time, so the model is never held twice.
                           return GonsMesh{Gons1_Triangulate(model[i])};
                       },
                       ids);
}

bool GonsA_To_model(const GonsA& model, const std::wstring& path, IdCounter& ids, const ExportStamps& stamps)
{
    return GonsA_To_model(model, path, path, tMF_TextureList(model), ids, stamps);
}

bool GonsA_To_model(const GonsA& model, const std::wstring& path, const std::wstring& outputPath,
                    const tMF_TextureList& textures, IdCounter& ids, const ExportStamps& stamps)
{
    return StreamTo(path, [&](Xml_Sink& out) { GonsA_WriteModel(out, model, outputPath, textures, ids, stamps); });
}


std::vector<tMF_Color> PgonsA_To_model_Resources(Xml_E& resources, const d3D_PgonsA& model, IdCounter& ids)
{
    tMF_Resources r = tMF_MakeResources(LooksOf(model), tMF_TextureList(model), true, ids);
    for (Xml_E& element : r.elements)
        resources.AddChild(std::move(element));
    return std::move(r.colors);
}

void PgonsA_WriteModel(Xml_Sink& out, d3D_PgonsA model, const std::wstring& outputPath,
                       const tMF_TextureList& textures, IdCounter& ids, const ExportStamps& stamps)
{
    const Box3 extent = model.GetExtent();
    model.MakeMaterialNamesUnique();
    const ModelText text{ExportWriter::Pgons3mf, L"free d3D_PgonsA", true};
    WriteModelDocument(
        out, text, {extent, size_t(model.GetCount()), model.GetName(), outputPath, stamps}, LooksOf(model), textures,
        NamesOf(model), [&](size_t i) { return PgonsMeshOf(model.GetCopy(int(i))); }, ids);
}

bool PgonsA_To_model(const d3D_PgonsA& model, const std::wstring& path, IdCounter& ids, const ExportStamps& stamps)
{
    return PgonsA_To_model(model, path, path, tMF_TextureList(model), ids, stamps);
}

bool PgonsA_To_model(const d3D_PgonsA& model, const std::wstring& path, const std::wstring& outputPath,
                     const tMF_TextureList& textures, IdCounter& ids, const ExportStamps& stamps)
{
    return StreamTo(path,
                    [&](Xml_Sink& out) { PgonsA_WriteModel(out, model, outputPath, textures, ids, stamps); });
}
