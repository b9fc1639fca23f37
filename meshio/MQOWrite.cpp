/*
 * Writes a model as a text document: the header, one material per set, then one object per set
 * whose faces all carry the set's number as material index. The model is turned to Y-up first, and
 * each face line reverses its corners and flips v, which undoes what the reader in MQO.cpp does.
 * One string is passed down and refilled for each material, point and face line.
 */
#include <string>

#include "geometry/PointList.h"
#include "meshio/ExportHeader.h"
#include "meshio/TextWrite.h"
#include "meshio/TextWriteParts.h"
#include "system/DoubleChars.h"
#include "system/TextFiles.h"

namespace {

// The textures run parallel to the sets and need an entry for each, empty where there is none. A
// textured set passes -1 in place of its own colour.
void WriteMaterials(Utf8LinesWriter& out, std::wstring& line, const GonsA& model,
                    const std::vector<std::wstring>& textures)
{
    out.Line(L"Material " + std::to_wstring(model.size()) + L" {");
    for (size_t s = 0; s < model.size(); ++s) {
        MQO_MaterialLine(line, model[s].GetName(), textures[s].empty() ? model[s].GetColor() : -1, textures[s]);
        out.Line(line);
    }
    out.Line(L"}");
}

void WriteFace(Utf8LinesWriter& out, std::wstring& line, GonsFaceCRef face, const Vector2List& uvs, size_t material,
               std::vector<int>& vertices, std::vector<Vector2<double>>& corners)
{
    vertices.clear();
    corners.clear();
    // Every corner adds one entry to both lists, even when its texture index is -1, so V and UV
    // stay in step. The lists belong to the caller and are reused from face to face.
    for (const GonsCorner& c : face) {
        vertices.push_back(c.x);
        corners.push_back(Vector2At(uvs, c.z));
    }
    MQO_FaceLine(line, vertices, corners, material, 15);
    out.Line(line);
}

void WriteObject(Utf8LinesWriter& out, std::wstring& line, const Gons1& set, size_t material)
{
    out.Line(L"Object \"" + set.GetName() + L"\" {");
    out.Line(L"\tvertex " + std::to_wstring(set.Points().size()) + L" {");
    for (const Vector3<double>& p : set.Points()) {
        line = L"\t\t";
        AppendPoint15(line, p, L' ');
        out.Line(line);
    }
    out.Line(L"\t}");
    out.Line(L"\tface " + std::to_wstring(set.Faces().size()) + L" {");
    std::vector<int> vertices;
    std::vector<Vector2<double>> corners;
    for (const GonsFaceCRef face : set.Faces())
        WriteFace(out, line, face, set.TexCoordList(), material, vertices, corners);
    out.Line(L"\t}");
    out.Line(L"}");
}

} // namespace

bool GonsA_ToMQO(GonsA model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    Utf8LinesWriter out;
    if (out.Open(outputPath, false)) {
        out.Line(L"Metasequoia Document");
        out.Line(L"Format Text Ver 1.0\r\n");
        // The header is built before the model is moved from and turned, so it describes the model
        // as it was handed in.
        WriteExportHeader(out, ExportWriter::GonsMqo, ExportHeaderModelOf(model, outputPath, stamps));
        model = GonsA_TurnedYUpNamed(std::move(model));
        std::wstring line;
        // Materials and objects both take their names from the turned model, so the two agree.
        WriteMaterials(out, line, model, GonsA_QuotedTextureRefs(model, outputPath));
        for (size_t s = 0; s < model.size(); ++s)
            WriteObject(out, line, model[s], s);
    }
    return out.Commit();
}

void MQO_MaterialLine(std::wstring& line, const std::wstring& name, int color, const std::wstring& texture)
{
    line = L"\t\"" + name + L"\" col(";
    AppendColorFractions(line, color, L" ");
    // The opacity: the material record holds none, so every material is opaque.
    line += L" 1) dif(1.0) ";
    if (!texture.empty())
        line += L"tex(\"" + texture + L"\")";
}

void MQO_FaceLine(std::wstring& line, const std::vector<int>& vertices, const std::vector<Vector2<double>>& uvs,
                  size_t material, int precision)
{
    line = L"\t\t";
    AppendInt(line, (long long)vertices.size());
    line += L"  V(";
    // k is lowered before the body runs, so it goes from the last index to 0, and the blank is
    // left out after index 0: {4, 5, 6} gives V(6 5 4), an empty list V().
    for (size_t k = vertices.size(); k-- > 0;) {
        AppendInt(line, vertices[k]);
        if (k)
            line += L' ';
    }
    line += L") M(";
    AppendInt(line, (long long)material);
    line += L") UV(";
    // The same backward order keeps each coordinate with its vertex; (0.25, 0.75) is written as
    // 0.25 0.25.
    for (size_t k = uvs.size(); k-- > 0;) {
        AppendDoubleWStr(line, uvs[k].x, precision);
        line += L' ';
        AppendDoubleWStr(line, 1 - uvs[k].y, precision);
        if (k)
            line += L' ';
    }
    line += L')';
}
