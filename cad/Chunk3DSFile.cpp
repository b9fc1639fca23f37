#include "cad/Chunk3DSFile.h"

#include <algorithm>
#include <cstring>

#include "platform/SafeReplace.h"
#include "platform/Utf8.h"
#include "system/FileWait.h"
#include "system/Files.h"
#include "system/NumberText.h"
#include "system/TextFiles.h"

namespace {

constexpr uint64_t kMaxFileSize = uint64_t(1) << 32;
constexpr uint32_t kHeaderSize = 6;

// The chunk kinds whose children are parsed; the kind of a child follows
// from its parent's kind and its id alone.
enum class Parent { Main, Edit, Material, Diffuse, TexMap, Object, Mesh, FaceList, Keyframer, ObjectDesc };

class ChunkParser {
public:
    ChunkParser(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    Chunk_3DS Main() const
    {
        Chunk_3DS c = Header(0);
        AddChildren(c, Parent::Main, 0, 6, m_size);
        return c;
    }

private:
    uint16_t U16(uint64_t p) const
    {
        uint16_t v;
        std::memcpy(&v, m_data + p, 2);
        return v;
    }
    uint32_t U32(uint64_t p) const
    {
        uint32_t v;
        std::memcpy(&v, m_data + p, 4);
        return v;
    }
    bool Inside(uint64_t p, uint64_t n, uint64_t limit) const { return p <= limit && n <= limit - p; }
    bool Inside(uint64_t p, uint64_t n) const { return Inside(p, n, m_size); }
    // Where the chunk's reading ends: its declared end, cut by its parent's
    // end (limit, never past the data). So each byte lies in one chunk of a
    // level, and a chunk that claims its parent's neighbours reads nothing
    // of them.
    static uint64_t End(const Chunk_3DS& c, uint64_t p, uint64_t limit) { return std::min<uint64_t>(p + c.GetLength(), limit); }

    // Id and length at p; a header cut by the data's end reads as length 0.
    Chunk_3DS Header(uint64_t p) const
    {
        Chunk_3DS c(Inside(p, 2) ? U16(p) : 0);
        c.SetLength(Inside(p, 6) ? U32(p + 2) : 0);
        return c;
    }

    // The children from first up to the chunk's end, and never past the
    // data's end: a declared length beyond the data yields nothing more. A
    // child shorter than its own header ends the walk, so each chunk takes
    // six bytes of the file at least and their number is bounded by its size.
    void AddChildren(Chunk_3DS& c, Parent kind, uint64_t p, uint64_t first, uint64_t limit) const
    {
        const uint64_t end = End(c, p, limit);
        for (uint64_t q = first; q < end && Header(q).GetLength() >= kHeaderSize;) {
            Chunk_3DS child = Child(kind, q, end);
            q += child.GetLength();
            c.AddChild(std::move(child));
        }
    }

    Chunk_3DS Child(Parent kind, uint64_t p, uint64_t limit) const
    {
        const uint16_t id = Header(p).GetID();
        switch (kind) {
        case Parent::Main:
            return id == 0x3D3D ? WithChildren(Parent::Edit, p, limit) : id == 0xB000 ? WithChildren(Parent::Keyframer, p, limit) : Raw(p, limit);
        case Parent::Edit:
            return id == 0xAFFF ? WithChildren(Parent::Material, p, limit) : id == 0x4000 ? Object(p, limit) : Raw(p, limit);
        case Parent::Material:
            if (id == 0xA000)
                return Named(p, limit);
            return id == 0xA020 ? WithChildren(Parent::Diffuse, p, limit) : id == 0xA200 ? WithChildren(Parent::TexMap, p, limit) : Raw(p, limit);
        case Parent::Diffuse:
            return id == 0x0011 ? Colour(p, limit) : Raw(p, limit);
        case Parent::TexMap:
            return id == 0xA300 ? Named(p, limit) : Raw(p, limit);
        case Parent::Object:
            return id == 0x4100 ? WithChildren(Parent::Mesh, p, limit) : Raw(p, limit);
        case Parent::Mesh:
            return id == 0x4110 ? Points(p, limit) : id == 0x4140 ? TexCoords(p, limit) : id == 0x4120 ? FaceList(p, limit) : Raw(p, limit);
        case Parent::FaceList:
            return id == 0x4130 ? Group(p, limit) : Raw(p, limit);
        case Parent::Keyframer:
            return id == 0xB002 ? WithChildren(Parent::ObjectDesc, p, limit) : Raw(p, limit);
        case Parent::ObjectDesc:
            return id == 0xB010 ? Hierarchy(p, limit) : Raw(p, limit);
        }
        return Raw(p, limit);
    }

    Chunk_3DS WithChildren(Parent kind, uint64_t p, uint64_t limit) const
    {
        Chunk_3DS c = Header(p);
        AddChildren(c, kind, p, p + 6, limit);
        return c;
    }

    Chunk_3DS Raw(uint64_t p, uint64_t limit) const
    {
        Chunk_3DS c = Header(p);
        const uint64_t end = End(c, p, limit);
        if (c.GetLength() > 6 && p + 6 < end)
            c.SetData(std::vector<uint8_t>(m_data + p + 6, m_data + end));
        return c;
    }

    // The name at p + 6 up to its zero or the chunk's end, as UTF-8 when
    // it is that (as the writers write it), else one character per byte;
    // the offset after its zero.
    uint64_t ReadName(Chunk_3DS& c, uint64_t p, uint64_t limit) const
    {
        const uint64_t end = End(c, p, limit);
        uint64_t q = p + 6;
        while (q < end && m_data[q] != 0)
            ++q;
        const std::string_view bytes(reinterpret_cast<const char*>(m_data + p + 6), size_t(q - (p + 6)));
        std::wstring name;
        if (IsValidUtf8(bytes))
            name = Utf8ToWide(bytes);
        else
            for (const unsigned char b : bytes)
                name.push_back(wchar_t(b));
        c.SetName(name);
        return q + 1;
    }

    Chunk_3DS Named(uint64_t p, uint64_t limit) const
    {
        Chunk_3DS c = Header(p);
        ReadName(c, p, limit);
        return c;
    }

    Chunk_3DS Object(uint64_t p, uint64_t limit) const
    {
        Chunk_3DS c = Header(p);
        AddChildren(c, Parent::Object, p, ReadName(c, p, limit), limit);
        return c;
    }

    Chunk_3DS Colour(uint64_t p, uint64_t limit) const
    {
        Chunk_3DS c = Header(p);
        const uint64_t end = End(c, p, limit);
        uint32_t rgb = 0;
        for (uint64_t i = 0; i < 3 && p + 6 + i < end; ++i)
            rgb |= uint32_t(m_data[p + 6 + i]) << (8 * i);
        c.SetValue32(rgb);
        return c;
    }

    // The count at q (0 when cut by the chunk's end) and up to that many
    // items of width bytes from q + 2 that lie whole before the end; each
    // handed to take at its offset.
    template <class Take> uint16_t ReadList(uint64_t q, uint64_t end, uint64_t width, const Take& take) const
    {
        const uint16_t count = Inside(q, 2, end) ? U16(q) : 0;
        for (uint64_t i = 0, s = q + 2; i < count && Inside(s, width, end); ++i, s += width)
            take(s);
        return count;
    }

    Chunk_3DS Points(uint64_t p, uint64_t limit) const
    {
        Chunk_3DS c = Header(p);
        std::vector<Vector3<float>>& points = c.PointsRef();
        points.reserve(Room(c, p, 12, limit));
        c.SetValue16(ReadList(p + 6, End(c, p, limit), 12, [&](uint64_t s) {
            float v[3];
            std::memcpy(v, m_data + s, 12);
            points.push_back({v[0], v[1], v[2]});
        }));
        return c;
    }

    Chunk_3DS TexCoords(uint64_t p, uint64_t limit) const
    {
        Chunk_3DS c = Header(p);
        std::vector<Vector2<float>>& uvs = c.TexCoordsRef();
        uvs.reserve(Room(c, p, 8, limit));
        c.SetValue16(ReadList(p + 6, End(c, p, limit), 8, [&](uint64_t s) {
            float v[2];
            std::memcpy(v, m_data + s, 8);
            uvs.push_back({v[0], v[1]});
        }));
        return c;
    }

    // The groups and other children follow the declared face count,
    // whatever the face reading stopped at.
    Chunk_3DS FaceList(uint64_t p, uint64_t limit) const
    {
        Chunk_3DS c = Header(p);
        std::vector<Chunk_3DS::Face>& faces = c.FacesRef();
        faces.reserve(Room(c, p, 8, limit));
        const uint16_t count = ReadList(p + 6, End(c, p, limit), 8, [&](uint64_t s) {
            faces.push_back({U16(s), U16(s + 2), U16(s + 4), U16(s + 6)});
        });
        c.SetValue16(count);
        AddChildren(c, Parent::FaceList, p, p + 8 + 8 * uint64_t(count), limit);
        return c;
    }

    Chunk_3DS Group(uint64_t p, uint64_t limit) const
    {
        Chunk_3DS c = Header(p);
        std::vector<uint16_t>& indices = c.IndexListRef();
        c.SetValue16(ReadList(ReadName(c, p, limit), End(c, p, limit), 2, [&](uint64_t s) { indices.push_back(U16(s)); }));
        return c;
    }

    Chunk_3DS Hierarchy(uint64_t p, uint64_t limit) const
    {
        Chunk_3DS c = Header(p);
        const uint64_t q = ReadName(c, p, limit), end = End(c, p, limit);
        const auto word = [&](uint64_t i, uint16_t missing) {
            return Inside(q + 2 * i, 2, end) ? U16(q + 2 * i) : missing;
        };
        c.SetIndexList({word(0, 0), word(1, 0), word(2, 0xFFFF)});
        return c;
    }

    // Items of width bytes that fit in the chunk's bytes inside the data: a
    // declared count never sizes a list beyond them.
    static size_t Room(const Chunk_3DS& c, uint64_t p, uint64_t width, uint64_t limit)
    {
        const uint64_t end = End(c, p, limit);
        return end > p + 8 ? size_t((end - p - 8) / width) : 0;
    }

    const uint8_t* m_data;
    size_t m_size;
};

struct ElementName {
    uint16_t id;
    const wchar_t* name;
};

const ElementName kElementNames[] = {
    {0x4D4D, L"_4D4D_MAIN3DS"},      {0x3D3D, L"_3D3D_EDIT3DS"},       {0xAFFF, L"_AFFF_MATERIAL"},
    {0xA000, L"_A000_MAT_NAME01"},   {0xA020, L"_A020_MAT_DIFFUSE"},   {0x0011, L"_0011_COL_TRU"},
    {0xA200, L"_A200_MAT_TEXMAP"},   {0xA300, L"_A300_MAT_MAPNAME"},   {0x4000, L"_4000_OBJECT"},
    {0x4100, L"_4100_TRIMESH"},      {0x4110, L"_4110_VERTEXL"},       {0x4140, L"_4140_MAPPINGCOORS"},
    {0x4120, L"_4120_FACEL"},        {0x4130, L"_4130_MATERIAL"},      {0xB000, L"_B000_KEYF3DS"},
    {0xB002, L"_B002_KEYF_OBJDES"},  {0xB010, L"_B010_KEYF_OBJHIERARCH"},
};

const wchar_t* ElementNameOf(uint16_t id)
{
    for (const ElementName& e : kElementNames)
        if (e.id == id)
            return e.name;
    return L"ew7_unk";
}

std::wstring FloatText(float v)
{
    return DoubleToWStr(double(v), 0, 7);
}

std::wstring CountText(size_t n)
{
    return std::to_wstring(n);
}

// Each number followed by a tab, or joined by tabs.
template <class List, class ToText> std::wstring Joined(const List& list, const ToText& toText, bool trailingTab)
{
    std::wstring text;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0 && !trailingTab)
            text += L'\t';
        text += toText(list[i]);
        if (trailingTab)
            text += L'\t';
    }
    return text;
}

void AddListChildren(Xml_E& e, const Chunk_3DS& c)
{
    if (c.IsID(0x4110)) {
        for (const Vector3<float>& v : c.Points())
            e.AddChild(Xml_E(L"vPosition", (FloatText(v.x) + L'\t' + FloatText(v.y) + L'\t' + FloatText(v.z)).c_str()));
        e.AddAttribute(L"Count", CountText(c.Points().size()));
    } else if (c.IsID(0x4140)) {
        for (const Vector2<float>& v : c.TexCoords())
            e.AddChild(Xml_E(L"tPosition", (FloatText(v.x) + L'\t' + FloatText(v.y)).c_str()));
        e.AddAttribute(L"Count", CountText(c.TexCoords().size()));
    } else if (c.IsID(0x4120)) {
        for (const Chunk_3DS::Face& f : c.Faces())
            e.AddChild(Xml_E(L"vIndex", Joined(f, [](uint16_t w) { return std::to_wstring(w); }, false).c_str()));
        e.AddAttribute(L"Count", CountText(c.Faces().size()));
    }
}

} // namespace

Chunk_3DS Chunk3DS_FromBytes(const uint8_t* data, size_t size)
{
    if (!data || size < 6 || uint64_t(size) >= kMaxFileSize)
        return Chunk_3DS();
    return ChunkParser(data, size).Main();
}

Chunk_3DS Chunk3DS_ReadFile(const wchar_t* path)
{
    // The status first: a missing or unfit file is not opened (no failure line).
    const F_Stat status(path ? path : L"");
    if (!path || status.IsError() || status.GetSize() < 6 || status.GetSize() >= kMaxFileSize)
        return Chunk_3DS();
    FileBytesView view;
    if (!ReadFileView(path, view) || view.Size() < status.GetSize())
        return Chunk_3DS();
    return Chunk3DS_FromBytes(view.Data(), view.Size());
}

namespace {

std::string_view Bytes(const void* data, size_t size) { return {static_cast<const char*>(data), size}; }

// Sink: the safe-replace writer or its waiting stream.
template <typename Sink> bool WriteChunk(Sink& file, const Chunk_3DS& c)
{
    uint8_t header[6];
    const uint16_t id = c.GetID();
    const uint32_t length = c.GetLength();
    std::memcpy(header, &id, 2);
    std::memcpy(header + 2, &length, 4);
    bool ok = file.Write(Bytes(header, 6));
    const std::vector<uint8_t>& data = c.Data();
    if (length > 6 && !data.empty())
        ok = ok && file.Write(Bytes(data.data(), data.size()));
    for (const Chunk_3DS& child : c.Children())
        ok = ok && WriteChunk(file, child);
    return ok;
}

} // namespace

bool Chunk3DS_Write(SafeReplaceFile* file, const Chunk_3DS& chunk)
{
    if (!file || chunk.TreeLength() > UINT32_MAX)
        return false;
    return WriteChunk(*file, chunk);
}

int Chunk3DS_SaveFile(Chunk_3DS& chunk, const std::wstring& path)
{
    if (chunk.CalcLength() > UINT32_MAX)
        return 0;
    ReplaceFileWaitingStream stream;
    return stream.Open(path) && WriteChunk(stream, chunk) && stream.Commit() ? 1 : 0;
}

Xml_E Chunk3DS_ToXmlElement(const Chunk_3DS& c)
{
    Xml_E e(ElementNameOf(c.GetID()));
    e.AddAttribute(L"ew7_id", IntToWStrPad0(c.GetID(), 16, 4));
    e.AddAttribute(L"ew7_len", std::to_wstring(c.GetLength()));
    switch (c.GetID()) {
    case 0x0011: {
        const uint32_t v = c.GetValue32();
        e.SetText(std::to_wstring(v & 0xFF) + L' ' + std::to_wstring(v >> 8 & 0xFF) + L' ' + std::to_wstring(v >> 16 & 0xFF));
        break;
    }
    case 0x4110:
    case 0x4140:
    case 0x4120:
        AddListChildren(e, c);
        break;
    case 0x4130:
        e.AddAttribute(L"Name", c.Name());
        e.SetText(Joined(c.IndexList(), [](uint16_t i) { return std::to_wstring(i); }, true));
        e.AddAttribute(L"Count", CountText(c.IndexList().size()));
        break;
    case 0xB010:
        e.AddAttribute(L"Name", c.Name());
        e.SetText(Joined(c.IndexList(), [](uint16_t w) { return std::to_wstring(int16_t(w)); }, true));
        break;
    case 0xA000:
    case 0xA300:
        e.SetText(c.Name());
        break;
    case 0x4000:
        e.AddAttribute(L"Name", c.Name());
        break;
    default:
        break;
    }
    return e;
}
