#include <string>

#include "geometry/PointList.h"
#include "meshio/ExportHeader.h"
#include "meshio/TextWrite.h"
#include "system/DoubleChars.h"
#include "system/TextFiles.h"

namespace {

constexpr const wchar_t* kMaterialTail = L"amb 0.2 0.2 0.2  emis 0 0 0  spec 0.2 0.2 0.2  shi 128  trans 0";

void WriteMaterials(Utf8LinesWriter& out, std::wstring& line, const GonsA& model,
                    const std::vector<std::wstring>& textures)
{
    out.Line(std::wstring(L"MATERIAL \"White\" rgb 1 1 1 ") + kMaterialTail);
    for (size_t s = 0; s < model.size(); ++s) {
        line = L"MATERIAL \"" + model[s].GetName() + L"\" rgb  ";
        AppendColorFractions(line, textures[s].empty() ? model[s].GetColor() : -1, L" ");
        line += L' ';
        line += kMaterialTail;
        out.Line(line);
    }
}

void WriteSurface(Utf8LinesWriter& out, std::wstring& line, GonsFaceCRef face, const Vector2List& uvs, int material)
{
    out.Line(L"SURF 0x30");
    line = L"mat ";
    AppendInt(line, material);
    out.Line(line);
    line = L"refs ";
    AppendInt(line, (long long)face.size());
    out.Line(line);
    for (const GonsCorner& c : face) {
        const Vector2<double> t = Vector2At(uvs, c.z);
        line.clear();
        AppendInt(line, c.x);
        line += L' ';
        AppendDoubleWStr(line, t.x, 15);
        line += L' ';
        AppendDoubleWStr(line, t.y, 15);
        out.Line(line);
    }
}

void WriteObject(Utf8LinesWriter& out, std::wstring& line, const Gons1& set, const std::wstring& texture, int material)
{
    out.Line(L"OBJECT poly");
    out.Line(L"name \"" + set.GetName() + L"\"");
    out.Line(L"texture \"" + texture + L"\"");
    line = L"numvert ";
    AppendInt(line, (long long)set.Points().size());
    out.Line(line);
    for (const Vector3<double>& p : set.Points()) {
        line.clear();
        AppendDoubleWStr(line, p.x, 15);
        line += L'\t';
        AppendDoubleWStr(line, p.y, 15);
        line += L'\t';
        AppendDoubleWStr(line, p.z, 15);
        out.Line(line);
    }
    line = L"numsurf ";
    AppendInt(line, (long long)set.Faces().size());
    out.Line(line);
    for (const GonsFaceCRef face : set.Faces())
        WriteSurface(out, line, face, set.TexCoordList(), material);
    out.Line(L"kids 0");
    out.Line(L"#\t");
}

} // namespace

bool GonsA_ToAC3D(GonsA model, const std::wstring& outputPath)
{
    Utf8LinesWriter out;
    if (out.Open(outputPath, false)) {
        out.Line(L"AC3Db");
        WriteExportHeader(out, ExportWriter::GonsAc3d, model, outputPath);
        model = GonsA_TurnedYUpNamed(std::move(model));
        const std::vector<std::wstring> textures = GonsA_QuotedTextureRefs(model, outputPath);
        std::wstring line;
        WriteMaterials(out, line, model, textures);
        out.Line(L"#\t");
        out.Line(L"#\t");
        out.Line(L"OBJECT world");
        out.Line(L"kids " + std::to_wstring(model.size()));
        out.Line(L"#\t");
        for (size_t s = 0; s < model.size(); ++s)
            WriteObject(out, line, model[s], textures[s], textures[s].empty() ? int(s) + 1 : 0);
    }
    return out.Commit();
}
