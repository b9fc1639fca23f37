/*
 * Writes a model as an XML document of 3DS chunk elements, by two routes. Gons sets first become a
 * whole chunk tree in memory, which is then written out in one call. Drawing-side sets skip the
 * tree: the materials come first, then each set is copied, triangulated and written before the
 * next one is touched. Both routes put the header comments ahead of the main chunk and count as
 * written only when Commit succeeds. The helpers share one sink and close every element they open,
 * so the nesting depends on the order of their calls.
 */
#include "cad/EW7Write.h"

#include <utility>

#include "cad/Chunk3DSXml.h"
#include "cad/GonsTo3DS.h"
#include "cad/PgonsTo3DS.h"
#include "meshio/ExportHeader.h"
#include "meshio/GonsOps.h"
#include "meshio/PolygonsTriangulate.h"
#include "meshio/UniqueNames.h"
#include "system/DoubleChars.h"
#include "meshio/TextureFiles.h"
#include "system/Xml_Out.h"

bool GonsA_ToEW7(GonsA model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    // The header sizes have to be taken first, since the next line moves the model away.
    const ExportHeaderModel sizes = ExportHeaderModelOf(model, outputPath, stamps);
    const Chunk_3DS tree = GonsA_To3DS(std::move(model), outputPath);
    Xml_OutStream out;
    if (!out.Begin(outputPath))
        return false;
    out.Open(L"e_xml_3DS");
    for (const std::wstring& entry : ExportHeaderEntries(ExportWriter::GonsEw7, sizes)) {
        Xml_E comment;
        comment.SetComment(entry);
        out.Element(comment);
    }
    Chunk3DS_WriteXml(out, tree);
    out.Close();
    return out.Commit();
}

namespace {

void TextElement(Xml_Sink& out, const wchar_t* name, std::wstring_view text)
{
    out.Open(name);
    out.Text(text);
    out.Close();
}

void WriteMaterial(Xml_Sink& out, const std::wstring& name, const d3D_Pgons1& set, const std::wstring& outputPath)
{
    out.Open(L"_AFFF_MATERIAL");
    TextElement(out, L"_A000_MAT_NAME01", name);
    out.Open(L"_A020_MAT_DIFFUSE");
    std::wstring rgb;
    // The low byte is written first, so a colour of 0x00FF8000 gives "0 128 255". The space goes
    // in only before the second and third numbers.
    for (int shift : {0, 8, 16}) {
        if (shift)
            rgb += L' ';
        AppendInt(rgb, (set.GetColor() >> shift) & 0xFF);
    }
    TextElement(out, L"_0011_COL_TRU", rgb);
    out.Close();
    const std::wstring texture = set.GetTexture();
    if (!texture.empty()) {
        out.Open(L"_A200_MAT_TEXMAP");
        TextElement(out, L"_A300_MAT_MAPNAME", TexturePathForOutput(outputPath, texture));
        out.Close();
    }
    out.Close();
}

void WritePositions(Xml_Sink& out, const P3A& vertices, const P2A& texCoords)
{
    const int count = vertices.GetSize();
    std::wstring text;
    out.Open(L"_4110_VERTEXL");
    out.Attribute(L"Count", std::to_wstring(count));
    for (const P3& p : vertices) {
        text.clear();
        AppendDoubleWStr(text, p.x, 15);
        text += L'\t';
        AppendDoubleWStr(text, p.y, 15);
        text += L'\t';
        AppendDoubleWStr(text, p.z, 15);
        TextElement(out, L"vPosition", text);
    }
    out.Close();
    out.Open(L"_4140_MAPPINGCOORS");
    out.Attribute(L"Count", std::to_wstring(count));
    // The loop runs over the points, not the texture coordinates, so both lists have the same
    // length and one index serves both.
    for (int i = 0; i < count; ++i) {
        // A point past the texture coordinates reads 0 0 without growing them.
        const P2 t = i < texCoords.GetSize() ? texCoords.GetAt(i) : P2();
        text.clear();
        AppendDoubleWStr(text, t.x, 15);
        text += L'\t';
        AppendDoubleWStr(text, t.y, 15);
        TextElement(out, L"tPosition", text);
    }
    out.Close();
}

void WriteFaces(Xml_Sink& out, const Pi3AArray& faces, const std::wstring& materialName)
{
    // Count is an attribute and has to be written before the faces, so they are counted
    // beforehand. The test must stay the same as the one in the loop below, or Count and the
    // number of vIndex elements would differ.
    int triangles = 0;
    for (const Pi3A& face : faces)
        triangles += face.GetSize() >= 3;
    out.Open(L"_4120_FACEL");
    out.Attribute(L"Count", std::to_wstring(triangles));
    std::wstring text;
    for (const Pi3A& face : faces) {
        if (face.GetSize() < 3)
            continue;
        text.clear();
        // Only the first three corners are written, so the caller triangulates beforehand. Corners
        // 4, 5, 6 give "4\t5\t6\t0\t", ending in the tab.
        for (int c = 0; c < 3; ++c) {
            AppendInt(text, face.GetAt(c).v);
            text += L'\t';
        }
        text += L"0\t";
        TextElement(out, L"vIndex", text);
    }
    // The material group is nested in the face list: the first Close at the end ends the group,
    // the second the list.
    out.Open(L"_4130_MATERIAL");
    out.Attribute(L"Name", materialName);
    out.Attribute(L"Count", std::to_wstring(triangles));
    Xml_Pieces numbers(out, Xml_Pieces::Text);
    // The numbers are positions among the faces written, not places in the list passed in. With
    // faces of 3, 2 and 3 corners, two triangles are written and the group holds 0 and 1.
    for (int t = 0; t < triangles; ++t) {
        AppendInt(numbers.Buffer(), t);
        numbers.Buffer() += L'\t';
        numbers.Pass();
    }
    numbers.End();
    out.Close();
    out.Close();
}

void WriteObject(Xml_Sink& out, const std::wstring& materialName, d3D_Polygons set)
{
    out.Open(L"_4000_OBJECT");
    // Only the object's Name is cut here. The face group gets the full name, the same string
    // WriteMaterial wrote, so the two still match when the name is longer than 10 characters.
    out.Attribute(L"Name", materialName.size() > 10 ? materialName.substr(materialName.size() - 10) : materialName);
    out.Open(L"_4100_TRIMESH");
    d3D_Polygons triangles = Polygons_Triangulate(std::move(set));
    Pi3AArray faces;
    P2A texCoords;
    const P3A vertices = triangles.GetAll(&faces, nullptr, nullptr, &texCoords);
    WritePositions(out, vertices, texCoords);
    WriteFaces(out, faces, materialName);
    out.Close();
    out.Close();
}

} // namespace

void PgonsA_WriteEW7(Xml_Sink& out, const d3D_PgonsA& model, const std::wstring& outputPath,
                     const ExportStamps& stamps)
{
    const ExportHeaderModel sizes = ExportHeaderModelOf(model, outputPath, stamps);
    // The renaming works on a separate list, which leaves the caller's names alone. The loops
    // below use names[i] for set i, so this list must keep one entry per set in the same order.
    d3D_PgonsA materials = PgonsA_Materials(model);
    materials.MakeMaterialNamesUnique();
    PgonsA_CutNamesTo10(materials);
    const std::vector<std::wstring> names = PgonsA_Names(materials);
    out.Open(L"e_xml_3DS");
    for (const std::wstring& entry : ExportHeaderEntries(ExportWriter::PgonsEw7, sizes)) {
        Xml_E comment;
        comment.SetComment(entry);
        out.Element(comment);
    }
    out.Open(L"_4D4D_MAIN3DS");
    out.Open(L"_3D3D_EDIT3DS");
    for (int i = 0; i < model.GetCount(); ++i)
        WriteMaterial(out, names[size_t(i)], model.ElementAt(i), outputPath);
    // One set copied at a time, so the model is not held twice.
    for (int i = 0; i < model.GetCount(); ++i)
        WriteObject(out, names[size_t(i)], model.ElementAt(i));
    out.Close();
    out.Close();
    out.Close();
}

bool PgonsA_ToEW7(const d3D_PgonsA& model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    Xml_OutStream out;
    if (!out.Begin(outputPath))
        return false;
    // PgonsA_WriteEW7 returns nothing, so Commit's result is what tells the caller whether the
    // file was written.
    PgonsA_WriteEW7(out, model, outputPath, stamps);
    return out.Commit();
}
