#include <string>

#include "geometry/PointList.h"
#include "meshio/ExportHeader.h"
#include "meshio/TextWrite.h"
#include "system/DoubleChars.h"
#include "system/TextFiles.h"

namespace {

// The opacity of col: the material record holds none, so every material is
// opaque.
constexpr const wchar_t* kOpacity = L"1";

void WriteMaterials(Utf8LinesWriter& out, std::wstring& line, const GonsA& model,
                    const std::vector<std::wstring>& textures)
{
    out.Line(L"Material " + std::to_wstring(model.size()) + L" {");
    for (size_t s = 0; s < model.size(); ++s) {
        line = L"\t\"" + model[s].GetName() + L"\" col(";
        AppendColorFractions(line, textures[s].empty() ? model[s].GetColor() : -1, L" ");
        line += L' ';
        line += kOpacity;
        line += L") dif(1.0) ";
        if (!textures[s].empty())
            line += L"tex(\"" + textures[s] + L"\")";
        out.Line(line);
    }
    out.Line(L"}");
}

// Corners in reverse order, v as 1 - v.
void WriteFace(Utf8LinesWriter& out, std::wstring& line, GonsFaceCRef face, const Vector2List& uvs, size_t material)
{
    line = L"\t\t";
    AppendInt(line, (long long)face.size());
    line += L"  V(";
    for (size_t k = face.size(); k-- > 0;) {
        AppendInt(line, face[k].x);
        if (k)
            line += L' ';
    }
    line += L") M(";
    AppendInt(line, (long long)material);
    line += L") UV(";
    for (size_t k = face.size(); k-- > 0;) {
        const Vector2<double> t = Vector2At(uvs, face[k].z);
        AppendDoubleWStr(line, t.x, 15);
        line += L' ';
        AppendDoubleWStr(line, 1 - t.y, 15);
        if (k)
            line += L' ';
    }
    line += L')';
    out.Line(line);
}

void WriteObject(Utf8LinesWriter& out, std::wstring& line, const Gons1& set, size_t material)
{
    out.Line(L"Object \"" + set.GetName() + L"\" {");
    out.Line(L"\tvertex " + std::to_wstring(set.Points().size()) + L" {");
    for (const Vector3<double>& p : set.Points()) {
        line = L"\t\t";
        AppendDoubleWStr(line, p.x, 15);
        line += L' ';
        AppendDoubleWStr(line, p.y, 15);
        line += L' ';
        AppendDoubleWStr(line, p.z, 15);
        out.Line(line);
    }
    out.Line(L"\t}");
    out.Line(L"\tface " + std::to_wstring(set.Faces().size()) + L" {");
    for (const GonsFaceCRef face : set.Faces())
        WriteFace(out, line, face, set.TexCoordList(), material);
    out.Line(L"\t}");
    out.Line(L"}");
}

} // namespace

bool GonsA_ToMQO(GonsA model, const std::wstring& outputPath)
{
    Utf8LinesWriter out;
    if (out.Open(outputPath, false)) {
        out.Line(L"Metasequoia Document");
        out.Line(L"Format Text Ver 1.0\r\n");
        WriteExportHeader(out, ExportWriter::GonsMqo, model, outputPath);
        model = GonsA_TurnedYUpNamed(std::move(model));
        std::wstring line;
        WriteMaterials(out, line, model, GonsA_QuotedTextureRefs(model, outputPath));
        for (size_t s = 0; s < model.size(); ++s)
            WriteObject(out, line, model[s], s);
    }
    return out.Commit();
}
