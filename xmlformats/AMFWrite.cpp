/*
 * Turns two kinds of polygon sets, GonsA and d3D_PgonsA, into an AMF document through one set of
 * element writers. ForEachFace gives either kind as faces of plain corners. A volume pass numbers
 * the corners as it goes and a vertex pass emits them, so both must walk the same triangulated
 * sets in the same order. Texture tables are made first, since the triangles quote their ids, but
 * their elements go out last, after the geometry has been released.
 */
#include "xmlformats/AMFWrite.h"

#include "image/TextureBMP.h"
#include "meshio/GonsOps.h"
#include "meshio/PolygonsTriangulate.h"
#include "meshio/TextureFiles.h"
#include "meshio/Triangulate.h"
#include "system/DelFiles.h"
#include "system/DoubleChars.h"
#include "system/LogMessage.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/StrTools.h"
#include "system/TempFolders.h"

namespace {

// One face corner as the document shows it; what the corner lacks is zero.
struct AMF_Corner {
    Vector3<double> point;
    Vector3<double> normal;
    Vector2<double> uv;
};

// Returns the entry by value, so the zero entry for a negative or too large index can be a
// temporary. An index of -1 on a corner's normal gives (0, 0, 0).
template <class List> auto EntryOrZero(const List& list, int index)
{
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : typename List::value_type{};
}

// Calls visit(corners) for every face of the set, in order.
template <class Visit> void ForEachFace(const Gons1& set, Visit visit)
{
    // One buffer serves every face and is refilled for the next, so a visitor must use or copy the
    // corners before it returns.
    std::vector<AMF_Corner> corners;
    for (const GonsFaceCRef face : set.Faces()) {
        corners.clear();
        for (size_t k = 0; k < face.size(); ++k)
            corners.push_back({EntryOrZero(set.Points(), face[k].x), EntryOrZero(set.NormalList(), face[k].y),
                               EntryOrZero(set.TexCoordList(), face[k].z)});
        visit(corners);
    }
}

Vector3<double> Vector(const P3& p) { return {p.x, p.y, p.z}; }
Vector2<double> Vector(const P2& p) { return {p.x, p.y}; }

// The same for a drawing-side set; an index outside its list reads zero.
template <class Visit> void ForEachFace(const d3D_Polygons& set, Visit visit)
{
    std::vector<AMF_Corner> corners;
    for (const Pi3A& face : set.Faces()) {
        corners.clear();
        for (const Pi3& corner : face)
            corners.push_back({Vector(set.Vertices().GetAt(corner.v)), Vector(set.Normals().GetAt(corner.n)),
                               Vector(set.TexCoords().GetAt(corner.t))});
        visit(corners);
    }
}

// "<name\t>value</name>", the one-line markup of a leaf.
void AppendLeaf(std::wstring& text, const wchar_t* name, const std::wstring& value)
{
    text += L'<';
    text += name;
    text += L"\t>";
    text += value;
    text += L"</";
    text += name;
    text += L'>';
}

std::wstring Number(double value) { return DoubleToWStr(value, 0, 6); }

// The one-line markup of an element whose children are the leaves.
void AppendParent(std::wstring& text, const wchar_t* name, const wchar_t* const* leaves, const double* values,
                  size_t count)
{
    // Leaf i takes value i, so both arrays need at least count entries.
    text += L'<';
    text += name;
    text += L"\t>\t\t";
    for (size_t i = 0; i < count; ++i) {
        if (i)
            text += L'\t';
        AppendLeaf(text, leaves[i], Number(values[i]));
    }
    text += L"\t</";
    text += name;
    text += L'>';
}

void AppendTexmap(std::wstring& text, const AMF_Textures& table, const Vector2<double>* uvs)
{
    text += L"<texmap\t";
    const std::pair<const wchar_t*, const std::wstring*> ids[] = {
        {L"rtexid", &table.GetRId()}, {L"gtexid", &table.GetGId()}, {L"btexid", &table.GetBId()}, {L"atexid", &table.GetAId()}};
    for (const auto& [name, id] : ids) {
        // TriangleText has made sure of red, green and blue, so here just the alpha id can be
        // empty, and its attribute is then left out.
        if (id->empty())
            continue;
        text += name;
        text += L"=\"";
        text += *id;
        text += L"\"\t";
    }
    static const wchar_t* const kLeaves[] = {L"utex1", L"vtex1", L"utex2", L"vtex2", L"utex3", L"vtex3"};
    const double values[] = {uvs[0].x, uvs[0].y, uvs[1].x, uvs[1].y, uvs[2].x, uvs[2].y};
    text += L">\t\t";
    for (size_t i = 0; i < 6; ++i) {
        if (i)
            text += L'\t';
        AppendLeaf(text, kLeaves[i], Number(values[i]));
    }
    text += L"\t</texmap>";
}

// Takes the children as finished markup, which spares an element tree for each vertex and
// triangle.
Xml_E RawElement(const wchar_t* name, const std::wstring& markup)
{
    Xml_E element(name);
    element.SetRawText(markup);
    return element;
}

// The volume of one triangulated set: its name, one triangle per face
// (vertex numbers counted on from next), its colour.
template <class Faces>
void WriteVolume(Xml_Sink& out, const std::wstring& name, int color, const AMF_Textures* table, Faces forEachFace,
                 unsigned long long& next)
{
    out.Open(L"volume");
    Xml_E metadata(L"metadata", name);
    metadata.AddAttribute(L"type", L"name");
    out.Element(metadata);
    forEachFace([&](const std::vector<AMF_Corner>& corners) {
        Vector2<double> uvs[3];
        const bool mapped = corners.size() == 3;
        if (mapped)
            for (int k = 0; k < 3; ++k)
                uvs[k] = corners[k].uv;
        // TriangleText quotes three numbers from next on whatever the face's size, while next
        // grows by the corner count. The two agree for triangles, which is why each set is
        // triangulated before it comes here.
        out.Element(RawElement(L"triangle", AMF_out::TriangleText(next, table, mapped ? uvs : nullptr)));
        // The counter is the caller's and runs on through all volumes, because the mesh has one
        // vertex list: a first set of two triangles takes 0 to 5, and the next set starts at 6.
        next += corners.size();
    });
    out.Element(AMF_out::Color(color));
    out.Close();
}

template <class Faces> void WriteVertices(Xml_Sink& out, Faces forEachFace)
{
    // Shared points are written once per corner. The order must be the one WriteVolume saw, since
    // a vertex is known only by its position.
    forEachFace([&](const std::vector<AMF_Corner>& corners) {
        for (const AMF_Corner& corner : corners)
            out.Element(RawElement(L"vertex", AMF_out::VertexText(corner.point, corner.normal)));
    });
}

// A set without vertices leaves its name as comments in the mesh.
void WriteNameComments(Xml_Sink& out, const std::wstring& name)
{
    Xml_E holder;
    Xml_AddCommentText(holder, name);
    for (const Xml_E& comment : holder.Children())
        out.Element(comment);
}

void WriteHeaderComments(Xml_Sink& out, ExportWriter writer, const ExportHeaderModel& header)
{
    Xml_E holder;
    for (const std::wstring& entry : ExportHeaderEntries(writer, header))
        Xml_AddCommentText(holder, entry);
    for (const Xml_E& comment : holder.Children())
        out.Element(comment);
}

void OpenDocument(Xml_Sink& out, ExportWriter writer, const ExportHeaderModel& header, IdCounter& ids)
{
    // Leaves amf, object and mesh open for the caller, which adds the volumes and vertices;
    // CloseDocument ends all three.
    out.Open(L"amf");
    out.Attribute(L"unit", L"millimeter");
    WriteHeaderComments(out, writer, header);
    out.Open(L"object");
    out.Attribute(L"id", ids.Next());
    out.Open(L"mesh");
}

// Closes the mesh and the object, then writes every table's elements.
void CloseDocument(Xml_Sink& out, const std::vector<AMF_Textures>& tables)
{
    // The mesh ends first, then the object, so the textures below become children of the root,
    // which the last Close ends.
    out.Close();
    out.Close();
    MessageMFC progress(L"AMF テクスチャの追加中 ...", UINT(tables.size() * 4));
    for (size_t i = 0; i < tables.size(); ++i) {
        for (const Xml_E& texture : tables[i].Elements()) {
            out.Element(texture);
            progress.Step();
        }
        WriteLogLine(L"add texture\t" + std::to_wstring(i + 1));
    }
    out.Close();
}

} // namespace

namespace AMF_out {

// A normal is written even when it is all zeros. The reader keeps points and normals in separate
// lists and uses the vertex number for both, so leaving one out would shift the normals of the
// vertices after it.
std::wstring VertexText(const Vector3<double>& point, const Vector3<double>& normal)
{
    static const wchar_t* const kPoint[] = {L"x", L"y", L"z"};
    static const wchar_t* const kNormal[] = {L"nx", L"ny", L"nz"};
    const double p[] = {point.x, point.y, point.z};
    const double n[] = {normal.x, normal.y, normal.z};
    std::wstring text = L"\t";
    AppendParent(text, L"coordinates", kPoint, p, 3);
    text += L'\t';
    AppendParent(text, L"normal", kNormal, n, 3);
    text += L'\t';
    return text;
}

std::wstring TriangleText(unsigned long long first, const AMF_Textures* table, const Vector2<double>* uvs)
{
    std::wstring text;
    static const wchar_t* const kCorners[] = {L"v1", L"v2", L"v3"};
    for (int k = 0; k < 3; ++k) {
        text += L'\t';
        AppendLeaf(text, kCorners[k], std::to_wstring(first + k));
    }
    // One missing colour id drops the whole texmap; a missing alpha id does not.
    if (table && uvs && !table->GetRId().empty() && !table->GetGId().empty() && !table->GetBId().empty()) {
        text += L"\t\t";
        AppendTexmap(text, *table, uvs);
    }
    return text;
}

Xml_E Color(int color)
{
    Xml_E element(L"color");
    // For 0xC0C0C0 each channel is 192 / 255, written 0.752941. The reader multiplies by 255, gets
    // 191.99996 and rounds back to 192, so six decimals are enough to keep the byte.
    element.AddChild(Xml_E(L"r", Number((color & 0xFF) / 255.0).c_str()));
    element.AddChild(Xml_E(L"g", Number((color >> 8 & 0xFF) / 255.0).c_str()));
    element.AddChild(Xml_E(L"b", Number((color >> 16 & 0xFF) / 255.0).c_str()));
    return element;
}

} // namespace AMF_out

GonsA GonsA_TexturesToBMP(GonsA model, const std::wstring& outputPath)
{
    const std::wstring folder = GetConvertFolder(outputPath);
    if (folder.empty())
        return model;
    model = GonsA_CopyTextures(std::move(model), folder + L"\\" + GetFileName(outputPath));
    const std::vector<std::wstring> copies = GonsA_GetTextureFiles(model);
    std::vector<std::wstring> converted;
    converted.reserve(copies.size());
    for (const std::wstring& copy : copies) {
        // A BMP is taken as it is: the image class would read a 32-bit one
        // without its alpha.
        std::wstring taken = copy;
        if (GetExtLower(copy) != L"bmp") {
            taken = ChangeExt(copy, L"bmp");
            if (!ConvertTextureToBMP32(copy, taken))
                WriteLogLine(L"GonsA_TexturesToBMP: not converted\t" + copy);
        }
        // One entry per copy, also after a failed conversion, so that converted and copies stay
        // paired by index for GonsA_ReplaceTextures.
        converted.push_back(folder + L"\\" + NameTo7Bit(GetFileName(taken)));
    }
    model = GonsA_ReplaceTextures(std::move(model), copies, converted);
    DeleteTree(folder);
    return model;
}

std::vector<AMF_Textures> GonsA_ToAMF_Textures(const GonsA& model, IdCounter& ids)
{
    std::vector<std::wstring> names;
    // A set whose texture is not a loadable BMP adds no name, so a table's position is not its
    // set's. The volume pass therefore finds tables by texture name.
    for (const Gons1& set : model)
        if (AMF_IsTextureBMP(set.GetTexture()))
            names.push_back(set.GetTexture());
    return AMF_WriteTextureList(names, ids);
}

// The order matters: the tables are read from the BMP files that GonsA_TexturesToBMP names in the
// model, and the header is taken from the model once its names are unique.
AMF_Prepared GonsA_PrepareAMF(GonsA model, const std::wstring& outputPath, IdCounter& ids,
                              const ExportStamps& stamps)
{
    AMF_Prepared prepared;
    // Kept as a pointer, so the counter must outlive the prepared document.
    prepared.ids = &ids;
    prepared.model = GonsA_TexturesToBMP(std::move(model), outputPath);
    prepared.tables = GonsA_ToAMF_Textures(prepared.model, ids);
    prepared.model = GonsA_UniqueName(std::move(prepared.model));
    prepared.header = ExportHeaderModelOf(prepared.model, outputPath, stamps);
    return prepared;
}

void GonsA_WriteAMF(Xml_Sink& out, AMF_Prepared prepared)
{
    GonsA& model = prepared.model;
    OpenDocument(out, ExportWriter::GonsAmf, prepared.header, *prepared.ids);
    const AMF_TextureLookup lookup(prepared.tables);
    unsigned long long next = 0;
    MessageMFC progress(L"AMF 変換中 ...", UINT(model.size()));
    for (size_t i = 0; i < model.size(); ++i) {
        progress.Step();
        Gons1& set = model[i];
        // The triangles are stored back into the model because the vertex pass below walks the
        // same faces again.
        set = Gons1_Triangulate(std::move(set));
        // Such a set must have no faces left: next does not move here, and the vertex pass does
        // not repeat this test, so stray faces would shift the numbers of later sets.
        if (set.Points().empty()) {
            WriteNameComments(out, set.GetName());
            continue;
        }
        WriteVolume(out, set.GetName(), set.GetColor(), lookup.Find(set.GetTexture()),
                    [&set](auto visit) { ForEachFace(set, visit); }, next);
        WriteLogLine(L"add volume\t" + std::to_wstring(i + 1));
    }
    out.Open(L"vertices");
    for (const Gons1& set : model)
        WriteVertices(out, [&set](auto visit) { ForEachFace(set, visit); });
    out.Close();
    WriteLogLine(L"free GonsA");
    // The swap hands the sets to an empty temporary that dies with the statement; the tables stay
    // in prepared.
    GonsA().swap(model);
    CloseDocument(out, prepared.tables);
}

bool GonsA_ToAMF(GonsA model, const std::wstring& outputPath, IdCounter& ids, const ExportStamps& stamps)
{
    // Pictures are converted and ids drawn before the file is opened, so a failed Begin has still
    // used up ids.
    AMF_Prepared prepared = GonsA_PrepareAMF(std::move(model), outputPath, ids, stamps);
    Xml_OutStream out;
    if (!out.Begin(outputPath))
        return false;
    GonsA_WriteAMF(out, std::move(prepared));
    return out.Commit();
}

void PgonsA_WriteAMF(Xml_Sink& out, const d3D_PgonsA& model, const std::wstring& outputPath, IdCounter& ids,
                     const ExportStamps& stamps)
{
    const std::vector<AMF_Textures> tables = PgonsA_ToAMF_Textures(model, ids);
    d3D_PgonsA copy;
    copy.Copy(model);
    copy.MakeMaterialNamesUnique();
    OpenDocument(out, ExportWriter::PgonsAmf,
                 {model.GetExtent(), size_t(copy.GetCount()), copy.GetName(), outputPath, stamps}, ids);
    const AMF_TextureLookup lookup(tables);
    unsigned long long next = 0;
    MessageMFC progress(L"AMF 変換中 ...", UINT(copy.GetCount()));
    for (int i = 0; i < copy.GetCount(); ++i) {
        progress.Step();
        // A reference into the copy, so the assignment below changes the set that the vertex pass
        // reads. It replaces just the d3D_Polygons part; what d3D_Pgons1 adds to its base is kept.
        d3D_Pgons1& set = copy.At(i);
        // The triangles replace the set's own lists, which the vertex pass
        // reads again; GetAll gives them texture coordinates when they lack
        // them.
        static_cast<d3D_Polygons&>(set) = Polygons_Triangulate(std::move(static_cast<d3D_Polygons&>(set)));
        set.GetAll();
        if (set.GetVertexCount() == 0) {
            WriteNameComments(out, set.GetName());
            continue;
        }
        WriteVolume(out, set.GetName(), set.GetColor(), lookup.Find(set.GetTexture()),
                    [&set](auto visit) { ForEachFace(static_cast<const d3D_Polygons&>(set), visit); }, next);
        WriteLogLine(L"add volume\t" + std::to_wstring(i + 1));
    }
    out.Open(L"vertices");
    for (int i = 0; i < copy.GetCount(); ++i) {
        const d3D_Polygons& set = copy.ElementAt(i);
        WriteVertices(out, [&set](auto visit) { ForEachFace(set, visit); });
    }
    out.Close();
    WriteLogLine(L"free d3D_PgonsA");
    copy.Clear();
    CloseDocument(out, tables);
}

bool PgonsA_ToAMF(const d3D_PgonsA& model, const std::wstring& outputPath, IdCounter& ids,
                  const ExportStamps& stamps)
{
    Xml_OutStream out;
    // Opened first, unlike in GonsA_ToAMF, so a file that cannot be opened costs neither ids nor a
    // copy of the model.
    if (!out.Begin(outputPath))
        return false;
    PgonsA_WriteAMF(out, model, outputPath, ids, stamps);
    return out.Commit();
}
