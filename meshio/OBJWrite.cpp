/*
 * Writes polygon sets as OBJ text with a material library, on two parallel routes that share the
 * file handling: one for GonsA, one for d3D_PgonsA. An entry function takes the header figures,
 * turns the model by -pi/2 about x, makes the names unique and builds one material block per set.
 * It then hands WriteObjWithLibrary a callback that writes the vertex, texture, normal and face
 * sections. The face numbers are running counts over the whole file, so the sections must walk the
 * same sets in the same order, with no list changing in between.
 */
#include "meshio/OBJWrite.h"

#include <charconv>
#include <functional>
#include <numbers>
#include <vector>

#include "geometry/PointText.h"
#include "meshio/ExportHeader.h"
#include "meshio/GonsOps.h"
#include "meshio/TextureFiles.h"
#include "system/DoubleChars.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/StrTools.h"
#include "system/TextFiles.h"

namespace {

// Bare hexadecimal digits without prefix or padding, so 26 becomes "1a". to_chars writes no
// terminating zero, hence the end pointer is passed on.
void AppendHex(std::wstring& out, unsigned value)
{
    char digits[16];
    const auto r = std::to_chars(std::begin(digits), std::end(digits), value, 16);
    AppendAscii(out, digits, r.ptr);
}

// A file number counted from 1; a negative index (none) gives nothing.
void AppendIndex(std::wstring& out, int index, long long offset)
{
    // The long long offset widens the sum before the 1 is added. Index 2 in a set that follows 8
    // written points gives 2 + 8 + 1 = 11.
    if (index >= 0)
        AppendInt(out, index + offset + 1);
}

// Drops the separator that the corner and segment loops leave after their last item; a line of
// blanks becomes empty.
void TrimEnd(std::wstring& line)
{
    while (!line.empty() && (line.back() == L' ' || line.back() == L'\t'))
        line.pop_back();
}

// The count line that opens a set's part of a section.
void CountLine(Utf8LinesWriter& out, std::wstring& line, size_t count, const std::wstring& name)
{
    // The caller's string serves as a reused buffer: whatever it held is overwritten here, and the
    // callers assign it anew before they append.
    line = L"#\t";
    AppendInt(line, (long long)count);
    line += L"\t";
    line += name;
    out.Line(line);
}

// Points go out unmerged and in list order, because WriteFaces derives a point's file number from
// its place in this sequence.
void WriteVertices(Utf8LinesWriter& out, const GonsA& model, std::wstring& line)
{
    out.Line(L"#\t-------------------- vertex ---------------------");
    for (const Gons1& set : model) {
        CountLine(out, line, set.Points().size(), set.GetName());
        for (const Vector3<double>& p : set.Points()) {
            line = L"v   ";
            AppendDoubleWStr(line, p.x, 15);
            line += L"    ";
            AppendDoubleWStr(line, p.y, 15);
            line += L"    ";
            AppendDoubleWStr(line, p.z, 15);
            out.Line(line);
        }
        out.Line(L"#");
    }
}

void WriteTexCoords(Utf8LinesWriter& out, const GonsA& model, std::wstring& line)
{
    out.Line(L"#\t-------------------- texture --------------------");
    for (const Gons1& set : model) {
        CountLine(out, line, set.TexCoordList().size(), set.GetName());
        for (const Vector2<double>& t : set.TexCoordList()) {
            line = L"vt  ";
            // Narrowed to float first, so the 7 digits describe the float value and not the stored
            // double.
            AppendDoubleWStr(line, double(float(t.x)), 7);
            line += L"    ";
            AppendDoubleWStr(line, double(float(t.y)), 7);
            out.Line(line);
        }
        out.Line(L"#");
    }
}

void WriteNormals(Utf8LinesWriter& out, const GonsA& model, std::wstring& line)
{
    out.Line(L"#\t-------------------- normal ---------------------");
    for (const Gons1& set : model) {
        CountLine(out, line, set.NormalList().size(), set.GetName());
        for (const Vector3<double>& n : set.NormalList()) {
            // The direction class below is taken from these floats, the same values that are
            // printed, not from the stored doubles.
            const Vector3<float> f{float(n.x), float(n.y), float(n.z)};
            line = L"vn  ";
            AppendDoubleWStr(line, double(f.x), 7);
            line += L"    ";
            AppendDoubleWStr(line, double(f.y), 7);
            line += L"    ";
            AppendDoubleWStr(line, double(f.z), 7);
            // What follows the "#" is a comment to OBJ readers, so the line still holds just three
            // numbers for them.
            line += L"    # ";
            AppendHex(line, unsigned(DirectionClassF(f)));
            out.Line(line);
        }
        out.Line(L"#");
    }
}

// How many points, texture coordinates and normals the sets before the current one put into the
// file; AppendIndex adds this to a set's own index, which counts from 0.
struct Offsets {
    long long points = 0, texCoords = 0, normals = 0;
};

void WriteFaceLine(Utf8LinesWriter& out, std::wstring& line, const GonsFaceCRef& face, const Offsets& at)
{
    // A face with fewer than three corners is kept in the text, but as a comment that readers pass
    // over.
    line = face.size() < 3 ? L"#f  " : L"f   ";
    for (const GonsCorner& c : face) {
        AppendIndex(line, c.x, at.points);
        line += L'/';
        // A corner holds vertex, normal, texture coordinate as x, y, z, while OBJ wants v/t/n, so
        // z comes before y. Both slashes are written even when a field is missing: x 0, y 0, z -1
        // after 8 points and 6 normals gives "9//7".
        AppendIndex(line, c.z, at.texCoords);
        line += L'/';
        AppendIndex(line, c.y, at.normals);
        line += L"    ";
    }
    TrimEnd(line);
    out.Line(line);
}

// Every segment as its own pair of numbers.
void WritePolyline(Utf8LinesWriter& out, std::wstring& line, const GonsLine& points, long long offset)
{
    // Inner points appear twice: points 0, 1, 2 at offset 0 give "l   1/   2/   2/   3/", which is
    // the pair layout OBJ_ParseLine takes. The loop starts at 1, so a polyline of no or one point
    // yields a bare "l".
    line = L"l   ";
    for (size_t k = 1; k < points.size(); ++k) {
        AppendInt(line, points[k - 1] + offset + 1);
        line += L"/   ";
        AppendInt(line, points[k] + offset + 1);
        line += L"/   ";
    }
    TrimEnd(line);
    out.Line(line);
}

void WriteFaces(Utf8LinesWriter& out, const GonsA& model, std::wstring& line)
{
    out.Line(L"#\t-------------------- face -----------------------");
    MessageMFC progress(L"Export OBJ ...", UINT(model.size()));
    // Starts as the number of sets and grows by a set's face count when that set is reached, so
    // the progress total rises during the export.
    size_t total = model.size();
    Offsets at;
    for (const Gons1& set : model) {
        const std::wstring name = set.GetName();
        out.Line(L"#");
        out.Line(L"usemtl  " + name);
        out.Line(L"g       " + name);
        CountLine(out, line, set.Faces().size(), name);
        total += set.Faces().size();
        // A total below 10 is not passed on, and the progress keeps the one it was created with.
        if (total >= 10)
            progress.SetTotal(UINT(total));
        for (const GonsFaceCRef face : set.Faces()) {
            WriteFaceLine(out, line, face, at);
            progress.Step();
        }
        // The group is named again ahead of the polylines, and this line is written even when the
        // set has none.
        out.Line(L"g       " + name);
        for (const GonsLine& polyline : set.Lines())
            WritePolyline(out, line, polyline, at.points);
        // Moved on only after the set's faces and polylines are out, since both number from its
        // start. The counts must equal the number of lines the earlier sections wrote for this
        // set, or the later sets would point at wrong items.
        at.points += set.GetCountPoint();
        at.texCoords += (long long)set.TexCoordList().size();
        at.normals += set.GetCountNormal();
    }
}

// The material list: the header block, "#" and one block per set.
void WriteMaterials(Utf8LinesWriter& out, const std::wstring& header, const std::vector<std::wstring>& blocks)
{
    // Used for the library and again at the end of the OBJ file, so the model file carries its
    // materials as well.
    out.Line(header);
    out.Line(L"#");
    for (const std::wstring& block : blocks)
        out.Line(block);
}

} // namespace

// One "newmtl" block as text with CR LF line ends. Without a texture reference the colour is the
// active "Kd"; with one, "map_Kd" takes its place and the colour stays only as a comment. The name
// "bg" with a texture gets no colour line and a zero "Ks".
std::wstring Material_ToMTL(Material material, const std::wstring& outputPath)
{
    const std::wstring name = material.GetName();
    const std::wstring reference =
        TextureRefForText(TexturePathForOutput(outputPath, material.GetTexture()), false, name);
    const int color = material.GetColor();
    const std::wstring hex = IntToWStrPad0(color, 16, 8);
    // Red is the lowest byte, then green, then blue. Colour 0x0080FF gives 255/255 = 1, 128/255 =
    // about 0.502 and 0.
    const std::wstring rgb =
        Double3Text({(color & 0xFF) / 255.0, (color >> 8 & 0xFF) / 255.0, (color >> 16 & 0xFF) / 255.0}, L" ");
    std::vector<std::wstring> lines;
    if (reference.empty())
        lines = {L"newmtl " + name, L"Kd " + rgb + L" #" + hex, L"Ks 0.1 0.1 0.1", L"Ns 100", L"illum 2"};
    else if (name == L"bg")
        lines = {L"newmtl " + name, L"map_Kd " + reference, L"Ks 0.0 0.0 0.0", L"Ns 100", L"illum 2"};
    else
        lines = {L"newmtl " + name, L"map_Kd " + reference, L"#   Kd " + rgb + L" #" + hex, L"Ks 0.1 0.1 0.1",
                 L"Ns 100", L"illum 2"};
    lines.push_back(L"#\t");
    std::wstring text;
    for (const std::wstring& line : lines)
        text += line + L"\r\n";
    return text;
}

// For an "obj" extension in any letter case the library is a separate ".mtl" file. For any other
// extension it is the output file itself, whose closing material list then serves as the library.
std::wstring ObjMaterialLibraryName(const std::wstring& outputPath)
{
    // The output's own base name whatever its characters: a name drawn from
    // the clock left one more library behind at every save.
    return GetExtLower(outputPath) == L"obj" ? GetBaseName(outputPath) + L".mtl" : GetFileName(outputPath);
}

std::wstring ObjMaterialLibraryPath(const std::wstring& outputPath, const std::wstring& name)
{
    return AddLastSep(GetFolder(outputPath), L'\\') + name;
}

// Commits the library before the OBJ file is opened. A library that fails does not stop the OBJ
// file from being written, but the result is then false. The callback runs at most once, before
// this returns, so it may capture the caller's locals by reference.
bool WriteObjWithLibrary(const std::wstring& outputPath, const std::wstring& header,
                         const std::vector<std::wstring>& materials,
                         const std::function<void(Utf8LinesWriter&)>& sections)
{
    const std::wstring library = ObjMaterialLibraryName(outputPath);
    bool written = true;
    if (GetExtLower(outputPath) == L"obj") {
        Utf8LinesWriter mtl;
        if (mtl.Open(ObjMaterialLibraryPath(outputPath, library), true))
            WriteMaterials(mtl, header, materials);
        // Called whether or not Open succeeded, so its result stands for the whole library.
        written = mtl.Commit();
    }
    Utf8LinesWriter obj;
    if (obj.Open(outputPath, true)) {
        obj.Line(header);
        obj.Line(L"#");
        obj.Line(L"mtllib  " + library);
        obj.Line(L"#");
        sections(obj);
        WriteMaterials(obj, header, materials);
    }
    // Commit stands first on purpose: with the operands swapped, a failed library would skip it
    // through the short circuit.
    return obj.Commit() && written;
}

bool GonsA_ToOBJ(GonsA model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    // Taken before the next line moves the model away and turns it, so the header describes the
    // model as it was handed in.
    const ExportHeaderModel sizes = ExportHeaderModelOf(model, outputPath, stamps);
    // The opposite of the turn by pi/2 that GonsA_FromOBJ applies on reading. Names must be unique
    // before the blocks are built, because "usemtl" finds its "newmtl" by name alone and two sets
    // of one name would share a material.
    model = GonsA_UniqueName(GonsA_Rotate(std::move(model), {-std::numbers::pi / 2, 0, 0}));
    const std::wstring header = ExportHeaderEntries(ExportWriter::GonsObj, sizes).front();
    std::vector<std::wstring> blocks;
    for (const Gons1& set : model)
        blocks.push_back(Material_ToMTL(set, outputPath));
    return WriteObjWithLibrary(outputPath, header, blocks, [&model](Utf8LinesWriter& obj) {
        std::wstring line;
        WriteVertices(obj, model, line);
        WriteTexCoords(obj, model, line);
        WriteNormals(obj, model, line);
        WriteFaces(obj, model, line);
    });
}

// The drawing-side writer: numbers with 15 significant digits, "vn" with its
// direction class, every face as "f" whatever its corner count.
namespace {

// Serves vertices and normals alike; the caller sets the keyword first, as this only appends.
void AppendPoint(std::wstring& line, const P3& p)
{
    AppendDoubleText(line, p.x, 15);
    line += L"    ";
    AppendDoubleText(line, p.y, 15);
    line += L"    ";
    AppendDoubleText(line, p.z, 15);
}

void WritePgonsVertices(Utf8LinesWriter& out, const d3D_PgonsA& model, std::wstring& line)
{
    out.Line(L"#\t-------------------- vertex ---------------------");
    for (int i = 0; i < model.GetCount(); ++i) {
        const d3D_Pgons1& set = model.ElementAt(i);
        CountLine(out, line, size_t(set.Vertices().GetSize()), set.GetName());
        for (const P3& p : set.Vertices()) {
            line = L"v   ";
            AppendPoint(line, p);
            out.Line(line);
        }
        out.Line(L"#");
    }
}

void WritePgonsTexCoords(Utf8LinesWriter& out, const d3D_PgonsA& model, std::wstring& line)
{
    out.Line(L"#\t-------------------- texture --------------------");
    for (int i = 0; i < model.GetCount(); ++i) {
        const d3D_Pgons1& set = model.ElementAt(i);
        CountLine(out, line, size_t(set.TexCoords().GetSize()), set.GetName());
        for (const P2& t : set.TexCoords()) {
            line = L"vt  ";
            // The double goes out with 15 digits, without the narrowing to float that
            // WriteTexCoords does.
            AppendDoubleText(line, t.x, 15);
            line += L"    ";
            AppendDoubleText(line, t.y, 15);
            out.Line(line);
        }
        out.Line(L"#");
    }
}

void WritePgonsNormals(Utf8LinesWriter& out, const d3D_PgonsA& model, std::wstring& line)
{
    out.Line(L"#\t-------------------- normal ---------------------");
    for (int i = 0; i < model.GetCount(); ++i) {
        const d3D_Pgons1& set = model.ElementAt(i);
        CountLine(out, line, size_t(set.Normals().GetSize()), set.GetName());
        for (const P3& n : set.Normals()) {
            line = L"vn  ";
            AppendPoint(line, n);
            line += L"   # ";
            AppendHex(line, unsigned(n.DirectionClass()));
            out.Line(line);
        }
        out.Line(L"#");
    }
}

// The counterpart of WriteFaces with the same numbering through Offsets, but it writes faces only,
// no "l" lines, and passes on every new progress total however small.
void WritePgonsFaces(Utf8LinesWriter& out, const d3D_PgonsA& model, std::wstring& line)
{
    out.Line(L"#\t-------------------- face -----------------------");
    Message progress(L"Export OBJ ...");
    int total = model.GetCount();
    progress.SetRange(total, 0xC0C000);
    Offsets at;
    for (int i = 0; i < model.GetCount(); ++i) {
        const d3D_Pgons1& set = model.ElementAt(i);
        const std::wstring name = set.GetName();
        out.Line(L"#");
        out.Line(L"usemtl  " + name);
        out.Line(L"g       " + name);
        CountLine(out, line, size_t(set.GetCount()), name);
        total += set.GetCount();
        progress.SetTotal(total);
        for (const Pi3A& face : set.Faces()) {
            // A face of fewer than three corners is no face to OBJ readers.
            line = face.GetSize() < 3 ? L"#f  " : L"f   ";
            for (const Pi3& c : face) {
                // Written in the order v, t, n with the same empty fields as in WriteFaceLine: a
                // negative index leaves nothing between the slashes.
                AppendIndex(line, c.v, at.points);
                line += L'/';
                AppendIndex(line, c.t, at.texCoords);
                line += L'/';
                AppendIndex(line, c.n, at.normals);
                line += L"    ";
            }
            TrimEnd(line);
            out.Line(line);
            progress.Step();
        }
        // Every item written counts, used or not.
        at.points += set.GetVertexCount();
        at.texCoords += set.GetTexCoordCount();
        at.normals += set.GetNormalCount();
    }
}

} // namespace

// Differs from Material_ToMTL in that "bg" is not treated apart, the hexadecimal colour appears
// only in the textured block, and the fractions have six decimals: 128 gives 0.501961.
std::wstring PgonsA_ToMTL(const d3D_Pgons1& set, const std::wstring& outputPath)
{
    const std::wstring texture = set.GetTexture();
    const std::wstring reference = TextureRefForText(
        TexturePathForOutput(outputPath, texture), false,
        set.GetName());
    const int color = set.GetColor();
    CString rgb;
    rgb.Format(L"%f %f %f", (color & 0xFF) / 255.0, (color >> 8 & 0xFF) / 255.0, (color >> 16 & 0xFF) / 255.0);
    std::vector<std::wstring> lines = {L"newmtl " + set.GetName()};
    if (reference.empty())
        lines.push_back(L"Kd " + rgb.Std());
    else
        lines.insert(lines.end(),
                     {L"map_Kd " + reference, L"#   Kd " + rgb.Std() + L" #" + IntToWStrPad0(color, 16, 8)});
    lines.insert(lines.end(), {L"Ks 0.1 0.1 0.1", L"Ns 100", L"illum 2", L"#\t"});
    std::wstring text;
    for (const std::wstring& line : lines)
        text += line + L"\r\n";
    return text;
}

bool PgonsA_ToOBJ(d3D_PgonsA model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    const ExportHeaderModel sizes = ExportHeaderModelOf(model, outputPath, stamps);
    model.Rotate(P3(-std::numbers::pi / 2, 0, 0));
    model.MakeMaterialNamesUnique();
    const std::wstring header = ExportHeaderEntries(ExportWriter::PgonsObj, sizes).front();
    std::vector<std::wstring> blocks;
    for (int i = 0; i < model.GetCount(); ++i) {
        // Done for the whole model before any section is written: texture coordinates added later
        // would be missing from the "vt" lines while the faces already counted them.
        d3D_Pgons1& set = model.At(i);
        // GetAll gives a set without texture coordinates planar ones first.
        set.GetAll();
        blocks.push_back(PgonsA_ToMTL(set, outputPath));
    }
    // The result is kept rather than returned at once, so the two log lines follow a failed export
    // too.
    const bool written = WriteObjWithLibrary(outputPath, header, blocks, [&model](Utf8LinesWriter& obj) {
        std::wstring line;
        WritePgonsVertices(obj, model, line);
        WritePgonsTexCoords(obj, model, line);
        WritePgonsNormals(obj, model, line);
        WritePgonsFaces(obj, model, line);
    });
    WriteLogLine(L"objAry に連結");
    WriteLogLine(L"新しい SaveUTF8");
    return written;
}
