/*
 * Turns polygon models into STL facets and writes those facets as text or as 50-byte records. A
 * save runs in one direction: the model is triangulated, each face becomes an STL_face with a
 * computed normal and its part's attribute, and the path's extensions pick the writer. STL has no
 * notion of parts, so the attribute alone carries both the colour and the border between
 * neighbouring parts, in the form STL_ToGonsA splits on. Both writers put their output in place
 * through a final Commit.
 */
#include "meshio/STLWrite.h"

#include <cmath>
#include <cstring>

#include "geometry/PointList.h"
#include "meshio/Triangulate.h"
#include "platform/SafeReplace.h"
#include "platform/Utf8.h"
#include "system/DoubleChars.h"
#include "system/Message.h"
#include "system/Paths.h"
#include "system/TextFiles.h"

namespace {

// Normalised cross product of q - p and r - p, so the corner order decides its side: (0,0,0),
// (2,0,0), (0,3,0) give (0,0,6), then (0,0,1).
Vector3<double> UnitNormal(const Vector3<double>& p, const Vector3<double>& q, const Vector3<double>& r)
{
    const Vector3<double> a{q.x - p.x, q.y - p.y, q.z - p.z};
    const Vector3<double> b{r.x - p.x, r.y - p.y, r.z - p.z};
    Vector3<double> n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Corners on one line or coinciding give length 0; the zero vector is then kept instead of
    // dividing into NaN.
    if (length > 0)
        n = {n.x / length, n.y / length, n.z / length};
    return n;
}

void AppendPoint(std::wstring& line, const Vector3<double>& p)
{
    AppendDoubleWStr(line, p.x, 15);
    line += L' ';
    AppendDoubleWStr(line, p.y, 15);
    line += L' ';
    AppendDoubleWStr(line, p.z, 15);
}

void WriteVertexLine(Utf8LinesWriter& out, std::wstring& line, const Vector3<double>& p)
{
    line = L"   vertex ";
    AppendPoint(line, p);
    out.Line(line);
}

// Little-endian, whatever the host.
void PutU32(char* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = char(v >> (8 * i) & 0xFF);
}

// Narrows to single precision and moves the caller's pointer on by 4, so successive calls fill a
// record in order.
void PutFloat(char*& at, double value)
{
    const float f = float(value);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutU32(at, bits);
    at += 4;
}

void PutVector(char*& at, const Vector3<double>& v)
{
    PutFloat(at, v.x);
    PutFloat(at, v.y);
    PutFloat(at, v.z);
}

// Twelve floats take 48 bytes, which leaves at on the two attribute bytes; the order of the calls
// is the file layout.
void FacetBytes(const STL_face& face, char (&record)[50])
{
    char* at = record;
    PutVector(at, face.GetNormal());
    PutVector(at, face.GetVertex0());
    PutVector(at, face.GetVertex1());
    PutVector(at, face.GetVertex2());
    const uint16_t attribute = face.GetAttribute();
    at[0] = char(attribute & 0xFF);
    at[1] = char(attribute >> 8);
}

} // namespace

// Red is the low byte of color, and each channel keeps its top 5 bits. 0xC08040 gives red 8, green
// 16, blue 24, hence 0xA218 with bit 15 marking a colour.
uint16_t STL_PartAttribute(int color, size_t position)
{
    const unsigned c = unsigned(color);
    const unsigned red = (c & 0xFF) / 8, green = (c >> 8 & 0xFF) / 8, blue = (c >> 16 & 0xFF) / 8;
    const unsigned attribute = 0x8000 | red << 10 | green << 5 | blue;
    // Odd positions flip the lowest blue bit, so two neighbours of one colour differ (0xA218, then
    // 0xA219) and are read back as two parts, not one run.
    return uint16_t(attribute ^ (position & 1));
}

namespace {

// The facets of every part; given the model itself as owned, each part is
// let go once its facets are made, so the model and the solid are never
// held whole together.
STL_solid PartsToSTL(const GonsA& model, GonsA* owned)
{
    STL_solid solid;
    MessageMFC progress(L"STL 変換中 ...", UINT(model.size()));
    // Counted with the same test as the loop below, so the reserve covers all facets and push_back
    // never reallocates.
    size_t facets = 0;
    for (const Gons1& set : model)
        for (const GonsFaceCRef face : set.Faces())
            facets += face.size() > 2;
    solid.reserve(facets);
    for (size_t i = 0; i < model.size(); ++i) {
        const Gons1& set = model[i];
        const uint16_t attribute = STL_PartAttribute(set.GetColor(), i);
        for (const GonsFaceCRef face : set.Faces()) {
            if (face.size() <= 2)
                continue;
            // Only the first three corners are used, so faces must be triangles already to keep
            // their whole area.
            const Vector3<double> p = Vector3At(set.Points(), face[0].x);
            const Vector3<double> q = Vector3At(set.Points(), face[1].x);
            const Vector3<double> r = Vector3At(set.Points(), face[2].x);
            STL_face facet;
            facet.SetVertex0(p);
            facet.SetVertex1(q);
            facet.SetVertex2(r);
            facet.SetNormal(UnitNormal(p, q, r));
            facet.SetAttribute(attribute);
            solid.push_back(facet);
        }
        // owned must be the object model refers to; set is emptied here too and must not be read
        // afterwards.
        if (owned)
            (*owned)[i] = Gons1();
        progress.Step();
    }
    return solid;
}

} // namespace

STL_solid GonsA_ToSTL(const GonsA& model)
{
    return PartsToSTL(model, nullptr);
}

// part.stl is binary, part.a.stl and part.txt are ASCII.
bool STL_IsAsciiName(const std::wstring& path)
{
    if (GetExtLower(path) != L"stl")
        return true;
    return GetExtLower(DelExt(path)) == L"a";
}

bool STL_Save(const STL_solid& solid, const std::wstring& path)
{
    return STL_IsAsciiName(path) ? STL_Write_ASCII(solid, path) : STL_Write_Binary(solid, path);
}

bool STL_Write_ASCII(const STL_solid& solid, const std::wstring& path)
{
    Utf8LinesWriter out;
    if (out.Open(path, false)) {
        MessageMFC progress(L"STL 書き込み中 ...", UINT(solid.size()));
        out.Line(L"solid " + solid.GetName());
        std::wstring line;
        for (const STL_face& face : solid) {
            line = L" facet normal ";
            AppendPoint(line, face.GetNormal());
            out.Line(line);
            out.Line(L"  outer loop");
            WriteVertexLine(out, line, face.GetVertex0());
            WriteVertexLine(out, line, face.GetVertex1());
            WriteVertexLine(out, line, face.GetVertex2());
            out.Line(L"  endloop");
            out.Line(L" endfacet");
            progress.Step();
        }
        out.Line(L"endsolid");
    }
    return out.Commit();
}

bool STL_Write_Binary(const STL_solid& solid, const std::wstring& path)
{
    SafeReplaceFile file;
    if (!file.Open(path))
        return false;
    char header[84] = {};
    const std::string name = WideToUtf8(solid.GetName());
    // At most 80 bytes of the name, so it cannot run into the count at byte 80; a shorter one is
    // followed by zeros.
    std::memcpy(header, name.data(), std::min<size_t>(name.size(), 80));
    PutU32(header + 80, uint32_t(solid.size()));
    bool written = file.Write(header, sizeof header);
    MessageMFC progress(L"STL 書き込み中 ...", UINT(solid.size()));
    char record[50];
    for (const STL_face& face : solid) {
        FacetBytes(face, record);
        // After one failed write the rest are skipped, and the return below then never reaches
        // Commit.
        written = written && file.Write(record, sizeof record);
        progress.Step();
    }
    return written && file.Commit();
}

// Takes the model by value because the conversion empties it part by part.
bool GonsA_SaveSTL(GonsA model, const std::wstring& path)
{
    model = To_Triangulate(std::move(model));
    const STL_solid solid = PartsToSTL(model, &model);
    return STL_Save(solid, path);
}
