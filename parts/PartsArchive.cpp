// The archive forms of parts: the text forms of an element, an array and a
// whole list, and the binary forms of the arrays, a part and a list. Every
// count read is checked against the bytes left before anything is sized.
#include <cstdint>
#include <memory>
#include <utility>

#include "parts/PartsA.h"
#include "parts/Pgon.h"
#include "platform/Archive.h"
#include "system/TextArchive.h"

namespace {

// Throws the end-of-data error unless count records of at least
// recordBytes each fit in what is left of the archive.
void CheckCount(const CArchive& ar, int count, uint64_t recordBytes)
{
    if (count < 0 || uint64_t(count) * recordBytes > ar.BytesLeft())
        throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName.Std());
}

void StoreString(CArchive& ar, const std::wstring& s) { ar << CString(s); }
void LoadString(CArchive& ar, std::wstring& s)
{
    CString read;
    ar >> read;
    s = read.Std();
}

// The smallest binary record of each element: what a count is checked with
// (a string takes at least its one length byte).
constexpr uint64_t BinBytes(const P3*) { return 24; }
constexpr uint64_t BinBytes(const Line1*) { return 8; }
constexpr uint64_t BinBytes(const Edge1*) { return 20; }
constexpr uint64_t BinBytes(const Circle*) { return 24; }
constexpr uint64_t BinBytes(const Face*) { return 8; }
constexpr uint64_t BinBytes(const Point*) { return 4; }
constexpr uint64_t BinBytes(const Text*) { return 4 + 1; }
constexpr uint64_t BinBytes(const TextH*) { return 4 + 1 + 4 * 8 + 1 + 4; }
constexpr uint64_t BinBytes(const Pgon*) { return 8; }
// Eleven array heads, eye kind, position, extent, flag count, pen colour
// and style, a name.
constexpr uint64_t kPartBinBytes = 11 * 6 + 2 + 3 * 8 + 6 * 8 + 4 + 4 + 4 + 1;

void Store(CArchive& ar, const P3& p) { ar << p.x << p.y << p.z; }
void Load(CArchive& ar, P3& p) { ar >> p.x >> p.y >> p.z; }

void Store(CArchive& ar, const Line1& e) { ar << e.m_vertex1 << e.m_vertex2; }
void Load(CArchive& ar, Line1& e) { ar >> e.m_vertex1 >> e.m_vertex2; }

void Store(CArchive& ar, const Edge1& e) { ar << e.m_vertex1 << e.m_vertex2 << e.m_kind << e.m_face1 << e.m_face2; }
void Load(CArchive& ar, Edge1& e) { ar >> e.m_vertex1 >> e.m_vertex2 >> e.m_kind >> e.m_face1 >> e.m_face2; }

void Store(CArchive& ar, const Circle& e) { ar << e.m_center << e.m_radius << e.m_attr << e.m_start << e.m_end; }
void Load(CArchive& ar, Circle& e) { ar >> e.m_center >> e.m_radius >> e.m_attr >> e.m_start >> e.m_end; }

void Store(CArchive& ar, const Face& e)
{
    const int n = int(e.m_vertices.GetSize());
    ar << n << n;
    for (int v : e.m_vertices)
        ar << v;
}
void Load(CArchive& ar, Face& e)
{
    int skipped = 0;
    int n = 0;
    ar >> skipped >> n;
    CheckCount(ar, n, 4);
    e.m_vertices.SetSize(n);
    e.m_edges.SetSize(n);
    for (int i = 0; i < n; ++i) {
        ar >> e.m_vertices[i];
        e.m_edges[i] = -1;
    }
}

void Store(CArchive& ar, const Point& e) { ar << e.m_vertex; }
void Load(CArchive& ar, Point& e) { ar >> e.m_vertex; }

void Store(CArchive& ar, const Text& e)
{
    ar << e.m_vertex;
    StoreString(ar, e.m_text);
}
void Load(CArchive& ar, Text& e)
{
    ar >> e.m_vertex;
    LoadString(ar, e.m_text);
}

void Store(CArchive& ar, const TextH& e)
{
    Store(ar, static_cast<const Text&>(e));
    ar << e.m_width << e.m_height << e.m_angle << e.m_charAngle;
    StoreString(ar, e.m_faceName);
    ar << e.m_scaled;
}
void Load(CArchive& ar, TextH& e)
{
    Load(ar, static_cast<Text&>(e));
    ar >> e.m_width >> e.m_height >> e.m_angle >> e.m_charAngle;
    LoadString(ar, e.m_faceName);
    ar >> e.m_scaled;
}

void Store(CArchive& ar, const Pgon& e)
{
    ar << e.m_count << e.m_points.GetSize();
    for (const P3& p : e.m_points)
        Store(ar, p);
}
void Load(CArchive& ar, Pgon& e)
{
    int stored = 0;
    int n = 0;
    ar >> stored >> n;
    CheckCount(ar, n, BinBytes(static_cast<const P3*>(nullptr)));
    e.m_count = stored;
    e.m_points.SetSize(n);
    P3* points = e.m_points.GetData();
    for (int i = 0; i < n; ++i)
        Load(ar, points[i]);
}

// A part loads through its own archive operation.
constexpr uint64_t BinBytes(const Parts1*) { return kPartBinBytes; }
void Load(CArchive& ar, Parts1& part) { part.Serialize(ar); }

// The element's binary form in the archive's direction.
template <typename T> void SerializeElement(CArchive& ar, T& e)
{
    if (ar.IsStoring())
        Store(ar, std::as_const(e));
    else
        Load(ar, e);
}

// Storing an array: the head (auto-grow flag u16, count i32), then the
// records of the count elements at items.
template <typename T> void StoreBinArray(CArchive& ar, int autoGrow, const T* items, int count)
{
    ar << WORD(autoGrow) << count;
    for (int i = 0; i < count; ++i)
        Store(ar, items[i]);
}

// Loading an array: reads the head and checks the count; resize(count)
// sizes the array and gives its first element; then the records. The
// stored auto-grow flag.
template <typename T, typename Resize> int LoadBinArray(CArchive& ar, Resize resize)
{
    WORD flag = 0;
    int count = 0;
    ar >> flag >> count;
    CheckCount(ar, count, BinBytes(static_cast<const T*>(nullptr)));
    T* items = resize(count);
    for (int i = 0; i < count; ++i)
        Load(ar, items[i]);
    return flag;
}

// The binary form of an auto-grow array in the archive's direction.
template <typename T, typename Array> void SerializeAutoGrow(CArchive& ar, Array& array)
{
    if (ar.IsStoring()) {
        const Array& stored = array;
        StoreBinArray(ar, stored.GetAutoGrow(), stored.GetData(), stored.GetSize());
        return;
    }
    array.SetAutoGrow(LoadBinArray<T>(ar, [&array](int n) {
        array.SetSize(n);
        return array.GetData();
    }));
}

} // namespace

// ---- Element and array text forms ----

// ---- Binary forms of the elements and arrays ----

void Circle::SerializeBin(CArchive& ar) { SerializeElement(ar, *this); }

void Face::SerializeBin(CArchive& ar) { SerializeElement(ar, *this); }

void Pgon::SerializeBin(CArchive& ar) { SerializeElement(ar, *this); }

template <typename T, typename Traits> void PartsArray<T, Traits>::SerializeBin(CArchive& ar)
{
    SerializeAutoGrow<T>(ar, *this);
}

template void PartsArray<Point>::SerializeBin(CArchive&);
template void PartsArray<Line1, PartsThrowTraits<Line1>>::SerializeBin(CArchive&);
template void PartsArray<Edge1, EdgeTraits>::SerializeBin(CArchive&);
template void PartsArray<Face, FaceTraits>::SerializeBin(CArchive&);
template void PartsArray<Circle, PartsThrowTraits<Circle>>::SerializeBin(CArchive&);
template void PartsArray<Text>::SerializeBin(CArchive&);
template void PartsArray<TextH>::SerializeBin(CArchive&);
template void PartsArray<TextV>::SerializeBin(CArchive&);

void P3A::SerializeBin(CArchive& ar) { SerializeAutoGrow<P3>(ar, *this); }

void PgonA::SerializeBin(CArchive& ar)
{
    if (ar.IsStoring()) {
        StoreBinArray(ar, m_autoGrow, m_items.GetData(), GetSize());
        return;
    }
    m_autoGrow = LoadBinArray<Pgon>(ar, [this](int n) {
        m_items.SetSize(n);
        return m_items.GetData();
    });
}

// ---- Parts ----

void Parts::SerializeLists(CArchive& ar, PartsExtraLists& extra)
{
    m_vertices.SerializeBin(ar);
    extra.texts0.SerializeBin(ar);
    m_lines.SerializeBin(ar);
    extra.circles.SerializeBin(ar);
    extra.faces0.SerializeBin(ar);
    extra.faces1.SerializeBin(ar);
    m_faces.SerializeBin(ar);
    m_points.SerializeBin(ar);
    extra.texts.SerializeBin(ar);
    extra.textsH.SerializeBin(ar);
    extra.textsV.SerializeBin(ar);
}

void Parts::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        RemoveAll();
    // Without a block the extra lists are stored as a new block's and
    // loaded into one, kept when it got anything (also when the load stops).
    PartsExtraLists none;
    const auto keep = [&] {
        if (ar.IsLoading() && !m_extra && !none.IsBlank())
            m_extra = std::make_unique<PartsExtraLists>(std::move(none));
    };
    try {
        SerializeLists(ar, m_extra ? *m_extra : none);
    } catch (...) {
        keep();
        throw;
    }
    keep();
    if (ar.IsStoring()) {
        const EyeV& eye = std::as_const(*this).ViewEye();
        ar << SHORT(eye.m_kind);
        Store(ar, eye.m_pos);
        Store(ar, m_extent.min);
        Store(ar, m_extent.max);
        ar << int(m_vertexFlags.GetSize());
        for (DWORD flag : m_vertexFlags)
            ar << UINT(flag);
        return;
    }
    SHORT kind = 0;
    ar >> kind;
    EyeV eye = std::as_const(*this).ViewEye();
    eye.m_kind = EyeKindOf(kind);
    Load(ar, eye.m_pos);
    eye.DeriveCode();
    SetViewEye(eye);
    Load(ar, m_extent.min);
    Load(ar, m_extent.max);
    int flags = 0;
    ar >> flags;
    CheckCount(ar, flags, 4);
    m_vertexFlags.SetSize(flags);
    for (int i = 0; i < flags; ++i)
        ar >> m_vertexFlags[i];
}

void Parts1::Serialize(CArchive& ar)
{
    Parts::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int(GetPenColor()) << GetPenStyle() << m_name;
        return;
    }
    int color = 0;
    int style = 0;
    CString name;
    ar >> color >> style >> name;
    SetName(name);
    SetPenColor(COLORREF(color));
    SetPenStyle(style);
}

// ---- PartsA ----

int PartsA::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        return WriteTextCS(ar, CString(ToText()), false);
    CString text;
    ReadTextCS(ar, text, false);
    FromText(text.Std());
    return 1;
}

void PartsA::SerializeBin(CArchive& ar)
{
    if (IsPartsTextArchive(ar)) {
        Serialize(ar);
        return;
    }
    if (ar.IsStoring()) {
        ar << WORD(GetAutoGrow()) << GetSize();
        for (Parts1& part : m_parts)
            part.Serialize(ar);
        return;
    }
    RemoveAll();
    SetAutoGrow(LoadBinArray<Parts1>(ar, [this](int n) {
        m_parts.SetSize(n);
        return m_parts.GetData();
    }));
}
