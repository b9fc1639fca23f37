#include "meshio/STL.h"

#include <algorithm>
#include <cstring>

#include "geometry/PointList.h"
#include "productdata/iDocText.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/StrTools.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"

namespace {

constexpr size_t kHeader = 80;
constexpr size_t kRecord = 50;
constexpr size_t kFirstRecord = 84;
constexpr int kSearchLimit = 10000;

Vector3<double> WordsAt(const WStrVec& w, size_t first)
{
    return {ToDouble(w[first].c_str()), ToDouble(w[first + 1].c_str()), ToDouble(w[first + 2].c_str())};
}

// The line-by-line reading of ASCII STL.
class AsciiReader {
public:
    explicit AsciiReader(STL_solid& solid) : m_solid(solid) { m_face.SetAttribute(kStlAsciiAttribute); }

    void Line(const std::wstring& line)
    {
        const WStrVec w = SplitTokens(line, L" \t\r\n");
        if (w.empty())
            return;
        const std::wstring& key = w[0];
        if (!m_inSolid) {
            m_inSolid = key == L"solid";
            return;
        }
        if (key == L"facet") {
            if (w.size() >= 5 && w[1] == L"normal")
                m_face.SetNormal(WordsAt(w, 2));
            m_inFacet = true;
        } else if (key == L"endsolid") {
            m_inSolid = m_inFacet = false;
        } else if (m_inFacet) {
            FacetLine(key, w);
        }
    }

private:
    void FacetLine(const std::wstring& key, const WStrVec& w)
    {
        if (key == L"outer" && w.size() >= 2 && w[1] == L"loop") {
            m_vertex = 0;
        } else if (key == L"vertex" && w.size() >= 4) {
            m_face.SetVertex(m_vertex, WordsAt(w, 1));
            m_vertex = std::min(m_vertex + 1, 3);
        } else if (key == L"endloop") {
            m_solid.push_back(m_face);
            m_face = STL_face();
            m_face.SetAttribute(kStlAsciiAttribute);
        } else if (key == L"endfacet") {
            m_inFacet = false;
        }
    }

    STL_solid& m_solid;
    STL_face m_face;
    bool m_inSolid = false;
    bool m_inFacet = false;
    int m_vertex = 0;
};

uint32_t U32At(const BYTE* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

double FloatAt(const BYTE* p)
{
    const uint32_t bits = U32At(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

Vector3<double> Float3At(const BYTE* p) { return {FloatAt(p), FloatAt(p + 4), FloatAt(p + 8)}; }

STL_face RecordAt(const BYTE* p)
{
    STL_face f;
    f.SetNormal(Float3At(p));
    f.SetVertex0(Float3At(p + 12));
    f.SetVertex1(Float3At(p + 24));
    f.SetVertex2(Float3At(p + 36));
    f.SetAttribute(uint16_t(p[48] | p[49] << 8));
    return f;
}

std::wstring HeaderName(const BYTE* header)
{
    ByteVec bytes(header, header + kHeader);
    bytes.resize(kHeader + 4, 0);
    const std::wstring text = BytesToWStr(bytes);
    return text.substr(0, text.find(L'\0'));
}

// Header, count and whole records taken from the parts as they arrive.
class BinaryReader {
public:
    BinaryReader(STL_solid& solid, uint64_t size) : m_solid(solid), m_size(size) {}

    bool Part(const BYTE* bytes, size_t n)
    {
        m_read += n;
        m_carry.insert(m_carry.end(), bytes, bytes + n);
        size_t at = 0;
        if (!m_headerDone) {
            if (m_carry.size() < kFirstRecord)
                return true;
            TakeHeader();
            at = kFirstRecord;
        }
        for (; m_carry.size() - at >= kRecord && m_solid.size() < m_count; at += kRecord)
            m_solid.push_back(RecordAt(m_carry.data() + at));
        m_progress.SetPos(UINT(m_solid.size()));
        m_carry.erase(m_carry.begin(), m_carry.begin() + ptrdiff_t(at));
        return m_solid.size() < m_count;
    }

    // Whether the file gave as many bytes as its size (or the reading ended
    // early because every counted record was read).
    bool Complete() const { return m_read >= m_size || (m_headerDone && m_solid.size() >= m_count); }

private:
    void TakeHeader()
    {
        m_headerDone = true;
        m_solid.SetName(HeaderName(m_carry.data()));
        m_count = U32At(m_carry.data() + kHeader);
        // The count never sizes more than the remaining bytes hold.
        m_solid.reserve(size_t(std::min<uint64_t>(m_count, (m_size - kFirstRecord) / kRecord)));
        m_progress.SetTextTotal(L"STL_Read_Binary ...", m_count);
    }

    STL_solid& m_solid;
    uint64_t m_size;
    uint64_t m_read = 0;
    bool m_headerDone = false;
    uint32_t m_count = 0;
    ByteVec m_carry;
    MessageMFC m_progress;
};

// The lists of the part being built.
struct PartLists {
    Vector3List points;
    Vector3List normals;
    GonsFaceList faces;
    EndsIndex<Vector3<double>> pointIndex;
    EndsIndex<Vector3<double>> normalIndex;

    int AddPoint(const Vector3<double>& p) { return AddUniqueVector3(points, p, kSearchLimit, pointIndex); }
    int AddNormal(const Vector3<double>& n) { return AddUniqueVector3(normals, n, kSearchLimit, normalIndex); }

    void CloseInto(GonsA& result, uint16_t attribute)
    {
        Gons g;
        g.SetPoints(std::move(points));
        g.SetNormals(std::move(normals));
        g.SetFaces(std::move(faces));
        result.push_back(Gons1::Gons1_Set(g, STL_AttributeColor(attribute), L"", L""));
        *this = PartLists();
    }
};

} // namespace

int STL_AttributeColor(uint16_t a)
{
    if (!(a & 0x8000))
        return 0;
    const int r = (a >> 10 & 31) * 8, g = (a >> 5 & 31) * 8, b = (a & 31) * 8;
    return r | g << 8 | b << 16;
}

STL_solid STL_Read_ASCII(const wchar_t* path)
{
    STL_solid solid;
    AsciiReader reader(solid);
    MessageMFC progress(L"STL_Read_ASCII ...");
    ScanTextLines(path, false, [&](std::wstring& line) {
        reader.Line(line);
        progress.Step();
        return true;
    });
    return solid;
}

STL_solid STL_Read_Binary(const wchar_t* path)
{
    STL_solid solid;
    const F_Stat status(path);
    const uint64_t size = status.IsError() ? 0 : uint64_t(status.GetSize());
    if (size < kFirstRecord + kRecord)
        return solid;
    BinaryReader reader(solid, size);
    const bool opened = ReadFileParts(path, 1000 * kRecord, [&reader](const BYTE* bytes, size_t n) { return reader.Part(bytes, n); });
    if (!opened || !reader.Complete())
        return STL_solid();
    return solid;
}

STL_solid STL_Read(const wchar_t* path) { return IsTextFile(path) ? STL_Read_ASCII(path) : STL_Read_Binary(path); }

GonsA STL_ToGonsA(const STL_solid& solid)
{
    GonsA result;
    MessageMFC progress(L"STL_ToGonsA ...", UINT(solid.size()));
    PartLists part;
    uint16_t current = 0;
    for (const STL_face& f : solid) {
        if (f.GetAttribute() != current) {
            if (!part.points.empty())
                part.CloseInto(result, current);
            current = f.GetAttribute();
        }
        const int n = part.AddNormal(f.GetNormal());
        const int v0 = part.AddPoint(f.GetVertex0()), v1 = part.AddPoint(f.GetVertex1()), v2 = part.AddPoint(f.GetVertex2());
        part.faces.push_back({{v0, n, -1}, {v1, n, -1}, {v2, n, -1}});
        progress.Step();
    }
    if (!part.points.empty())
        part.CloseInto(result, current);
    if (result.size() == 1 && result[0].GetColor() == 0)
        result[0].SetColor(0xC08040);
    return result;
}

GonsA GonsA_FromSTL(const wchar_t* path)
{
    GonsA result = STL_ToGonsA(STL_Read(path));
    result.SetName(path);
    result.SetFlag(true);
    return result;
}
