#include "cad/D3dsIn.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "draw2d/Color16.h"
#include "geometry/EndsWindow.h"
#include "meshio/ReadThreads.h"
#include "platform/MappedFile.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Message.h"
#include "system/TeamLoop.h"
#include "system/TextFiles.h"

bool D3dsBytes::Read(void* out, uint64_t n)
{
    if (n > m_size - m_position)
        return false;
    std::memcpy(out, m_data + m_position, size_t(n));
    m_position += n;
    return true;
}

bool D3ds_Chunk::ReadHeader()
{
    m_position = m_file.GetPosition();
    if (!m_file.Read(&m_id, 2) || !m_file.Read(&m_length, 4) || m_length == 0)
        return false;
    m_headerRead = true;
    return true;
}

bool D3ds_Chunk::Rewind()
{
    if (!m_headerRead)
        return false;
    m_file.Seek(m_position);
    return true;
}

bool D3ds_Chunk::ReadByte() { return m_file.Read(&m_byte, 1); }

bool D3ds_Chunk::ReadWord() { return m_file.Read(&m_word, 2); }

bool D3ds_Chunk::ReadFloat() { return m_file.Read(&m_float, 4); }

bool D3ds_Chunk::ReadColor24()
{
    BYTE rgb[3];
    if (!m_file.Read(rgb, 3))
        return false;
    m_color = COLORREF(rgb[0]) | COLORREF(rgb[1]) << 8 | COLORREF(rgb[2]) << 16;
    return true;
}

bool D3ds_Chunk::ReadString()
{
    BYTE c = 0;
    while (m_file.Read(&c, 1)) {
        if (c == 0)
            return true;
        // One unsigned byte a character: bytes above 0x7F stay 0x80 to 0xFF.
        m_name += wchar_t(c);
    }
    return false;
}

bool D3ds_Chunk::ReadPoint()
{
    double xyz[3];
    for (double& v : xyz) {
        if (!ReadFloat())
            return false;
        v = m_float;
    }
    m_point = P3(xyz[0], xyz[1], xyz[2]);
    return true;
}

bool D3ds_Chunk::ReadTexCoord()
{
    double uv[2];
    for (double& v : uv) {
        if (!ReadFloat())
            return false;
        v = m_float;
    }
    m_texCoord = P2(uv[0], uv[1]);
    return true;
}

bool D3ds_Chunk::Skip()
{
    // Unsigned: a length below 6 would wrap to a jump far past the end.
    const uint64_t from = m_file.GetPosition();
    if (m_length < 6 || m_length - 6 > m_file.GetLength() - from) {
        m_file.Seek(m_file.GetLength());
        return false;
    }
    m_file.Seek(from + (m_length - 6));
    return true;
}

namespace {

constexpr COLORREF kGroupColor = 0x8080C0;
constexpr COLORREF kFirstMaterialColor = 0xC0C0C0;

// Pure white and pure black would vanish against the view's background.
COLORREF FixedColor(COLORREF c)
{
    if (c == 0xFFFFFF)
        return 0xDCDCDC;
    if (c == 0x000000)
        return 0x242424;
    return c;
}

bool IsSkippedMaterialChunk(uint16_t id)
{
    static const uint16_t kSkipped[] = {0x0012, 0xA010, 0xA030, 0xA040, 0xA041, 0xA050, 0xA052, 0xA053,
                                        0xA081, 0xA084, 0xA087, 0xA08A, 0xA100, 0xA351, 0xA353, 0xFFFF};
    return std::find(std::begin(kSkipped), std::end(kSkipped), id) != std::end(kSkipped);
}

bool IsSkippedMeshChunk(uint16_t id)
{
    return id == 0x4111 || id == 0x4150 || id == 0x4160 || id == 0x4165 || id == 0x4170 || id == 0xFFFF;
}

// The progress of one reading step: its text and bar over the file's length.
void StartProgress(Message& progress, const wchar_t* text, COLORREF bar, uint64_t length)
{
    progress.SetTextRange(text, int(std::min<uint64_t>(length, INT_MAX)), bar);
}

// The vertex each point of a mesh became in the set being built, -1
// before its first use. One per thread, its used entries reset after each
// set, so a set costs its own corners, not its mesh's lists.
class VertexOfPoint {
public:
    // The set's vertex of point i (below 65,536): AddVertex on its first
    // use, remembered unless the point has a NaN, which equals nothing and
    // is added at each use.
    int Get(d3D_Polygons& set, const P3A& points, int i)
    {
        int& at = m_vertex[size_t(i)];
        if (at >= 0)
            return at;
        const P3 p = points.GetAt(i);
        const int v = set.AddVertex(p);
        if (p == p) {
            at = v;
            m_used.push_back(i);
        }
        return v;
    }
    void Reset()
    {
        for (int i : m_used)
            m_vertex[size_t(i)] = -1;
        m_used.clear();
    }

private:
    std::vector<int> m_vertex = std::vector<int>(65536, -1);
    std::vector<int> m_used;
};

// The limit of d3D_Polygons::AddTexCoord's search from both ends.
constexpr int kTexCoordReach = 1000;

// d3D_Polygons::AddTexCoord of t into list, searched through the window.
int AddTexCoordNear(P2A& list, EndsWindow<P2>& window, const P2& t)
{
    const int found = window.Find(t);
    if (found >= 0)
        return found;
    window.Added(t);
    return list.Add(t);
}

} // namespace

d3D_Polygons D3ds_TrianglesSet(const P3A& points, const P2A& texCoords, const std::vector<std::array<uint16_t, 3>>& triangles)
{
    // The corners are added in the order Compact adds them, each value
    // through the same search: the set Compact would make of the whole
    // lists, without copying them.
    thread_local VertexOfPoint vertexOf;
    d3D_Polygons set;
    // AddTexCoord's search through the reach of its limit alone, without an
    // index over every coordinate of the set.
    EndsWindow<P2> texWindow(nullptr, 0, kTexCoordReach);
    P2A& texList = set.TexCoords();
    Pi3AArray& faces = set.Faces();
    faces.SetSize(INT_PTR(triangles.size()));
    for (size_t f = 0; f < triangles.size(); ++f) {
        // Grown by 3, a face holds room for its three corners alone.
        Pi3A& face = faces[INT_PTR(f)];
        face.SetSize(3, 3);
        Pi3* corners = face.GetData();
        for (int k = 0; k < 3; ++k) {
            const int a = triangles[f][size_t(k)];
            const int v = a < points.GetSize() ? vertexOf.Get(set, points, a) : -1;
            // Texture coordinates are searched near the list's ends only, so
            // a coordinate used again may be added again: no shortcut here.
            const int t = a < texCoords.GetSize() ? AddTexCoordNear(texList, texWindow, texCoords.GetAt(a)) : -1;
            corners[k] = Pi3(v, -1, t);
        }
    }
    vertexOf.Reset();
    // The writable accessor lets the vertex search index go: the list is filled.
    set.Vertices();
    return set;
}

bool D3dsIn::Load(const wchar_t* path)
{
    const std::wstring name = path ? path : L"";
    if (!FileExists(name.c_str())) {
        LogMessage((L"ファイルが存在しない...." + name).c_str());
        return false;
    }
    SetFileName(name);
    return Read();
}

bool D3dsIn::Read()
{
    FileBytesView view;
    if (FolderExistsW(m_fileName) || !ReadFileView(m_fileName, view)) {
        LogMessageBox((L"ファイルを開くことができません......." + m_fileName).c_str(), MB_OK);
        return false;
    }
    const FileReadThreads threads(m_fileName.c_str());
    D3dsBytes file(view.Data(), view.Size());
    m_file = &file;
    D3ds_Chunk main(file);
    bool read = main.ReadHeader() && main.IsMain();
    if (read && main.GetLength() > 6) {
        Message progress;
        StartProgress(progress, L"3DS 読み込み中 ...", 0x808064, file.GetLength());
        for (;;) {
            D3ds_Chunk chunk(file);
            if (!ReadHeaderShown(chunk, progress))
                break;
            if (chunk.IsEditor() || chunk.IsKeyframer())
                continue;
            if (chunk.IsMaterial()) {
                chunk.Rewind();
                ReadMaterial();
            } else if (chunk.IsObject()) {
                chunk.Rewind();
                ReadObject();
            } else {
                chunk.Skip();
            }
        }
    }
    BuildSets();
    m_materials.clear();
    m_file = nullptr;
    return read;
}

bool D3dsIn::ReadHeaderShown(D3ds_Chunk& chunk, Message& progress)
{
    progress.SetPos(int(std::min<uint64_t>(m_file->GetPosition(), INT_MAX)));
    return chunk.ReadHeader();
}

bool D3dsIn::LogParts()
{
    std::vector<std::wstring> lines = {m_fileName};
    for (int i = 0; i < m_result.GetCount(); ++i) {
        lines.push_back(L"\t" + m_partNames[size_t(i)]);
        lines.push_back(L"\t" + std::to_wstring(m_result.ElementAt(i).GetCount()));
    }
    return LogMessages(lines);
}

bool D3dsIn::ReadMaterial()
{
    Message progress;
    StartProgress(progress, L"3DS Material 読み込み中 ...", 0x806480, m_file->GetLength());
    Material material(L"", L"", kFirstMaterialColor);
    bool headerRead = true;
    for (;;) {
        D3ds_Chunk chunk(*m_file);
        if (!ReadHeaderShown(chunk, progress)) {
            headerRead = false;
            break;
        }
        const uint16_t id = chunk.GetID();
        if (id == 0xAFFF) {
            // A material without a name is not kept: what it read carries on.
            if (!material.GetName().empty()) {
                m_materials.push_back(material);
                material = Material(L"", L"", -1);
            }
        } else if (id == 0xA000) {
            if (!chunk.ReadString())
                break;
            material.SetName(chunk.GetName());
        } else if (id == 0xA020) {
            D3ds_Chunk colour(*m_file);
            if (!ReadHeaderShown(colour, progress)) {
                headerRead = false;
                break;
            }
            if (colour.GetID() == 0x0011 && colour.ReadColor24())
                material.SetColor(int(FixedColor(colour.GetColor())));
            else if (colour.GetID() != 0x0011)
                colour.Skip();
        } else if (id == 0xA200) {
            if (!ReadTextureMap(material, progress)) {
                headerRead = false;
                break;
            }
        } else if (IsSkippedMaterialChunk(id)) {
            chunk.Skip();
        } else {
            chunk.Rewind();
            break;
        }
    }
    if (!material.GetName().empty())
        m_materials.push_back(material);
    return headerRead;
}

bool D3dsIn::ReadTextureMap(Material& material, Message& progress)
{
    for (;;) {
        D3ds_Chunk chunk(*m_file);
        if (!ReadHeaderShown(chunk, progress))
            return false;
        const uint16_t id = chunk.GetID();
        if (id == 0xA300 || id == 0x4000 || id == 0xAFFF) {
            chunk.Rewind();
            break;
        }
        chunk.Skip();
    }
    D3ds_Chunk map(*m_file);
    if (!ReadHeaderShown(map, progress))
        return false;
    if (map.GetID() != 0xA300) {
        map.Skip();
        return true;
    }
    if (!map.ReadString())
        return false;
    material.SetTexture(ResolveTexturePath(m_fileName, map.GetName()));
    return true;
}

bool D3dsIn::ReadObject()
{
    Message progress;
    StartProgress(progress, L"3DS Object 読み込み中 ...", 0x648064, m_file->GetLength());
    for (;;) {
        D3ds_Chunk chunk(*m_file);
        if (!ReadHeaderShown(chunk, progress))
            return false;
        if (chunk.IsObject()) {
            if (!chunk.ReadString())
                return false;
            SetObjectName(chunk.GetName());
        } else if (chunk.IsTrimesh()) {
            chunk.Rewind();
            ReadTrimesh();
        } else {
            chunk.Skip();
        }
    }
}

bool D3dsIn::ReadTrimesh()
{
    Message progress;
    StartProgress(progress, L"3DS Trimesh 読み込み中 ...", 0x648080, m_file->GetLength());
    Mesh mesh;
    bool headerRead = true;
    for (;;) {
        D3ds_Chunk chunk(*m_file);
        if (!ReadHeaderShown(chunk, progress)) {
            headerRead = false;
            break;
        }
        const uint16_t id = chunk.GetID();
        if (id == 0x4100) {
            continue;
        } else if (id == 0x4110) {
            ReadPoints(chunk, mesh);
        } else if (id == 0x4140) {
            ReadTexCoords(chunk, mesh);
        } else if (id == 0x4120) {
            ReadFaces(chunk, mesh);
        } else if (id == 0x4130) {
            ReadGroup(chunk, mesh);
        } else if (IsSkippedMeshChunk(id)) {
            chunk.Skip();
        } else {
            chunk.Rewind();
            break;
        }
    }
    if (!mesh.grouped)
        AddUngrouped(mesh);
    return headerRead;
}

D3dsIn::Lists& D3dsIn::OwnLists(Mesh& mesh)
{
    if (mesh.lists.use_count() > 1)
        mesh.lists = std::make_shared<Lists>(*mesh.lists);
    return *mesh.lists;
}

void D3dsIn::ReadPoints(D3ds_Chunk& chunk, Mesh& mesh)
{
    if (!chunk.ReadWord())
        return;
    for (int i = 0; i < chunk.GetWord(); ++i)
        if (chunk.ReadPoint())
            OwnLists(mesh).points.Add(chunk.GetPoint());
}

void D3dsIn::ReadTexCoords(D3ds_Chunk& chunk, Mesh& mesh)
{
    if (!chunk.ReadWord())
        return;
    for (int i = 0; i < chunk.GetWord(); ++i)
        if (chunk.ReadTexCoord())
            OwnLists(mesh).texCoords.Add(chunk.GetTexCoord());
}

void D3dsIn::ReadFaces(D3ds_Chunk& chunk, Mesh& mesh)
{
    if (!chunk.ReadWord())
        return;
    const int count = chunk.GetWord();
    mesh.triangles.reserve(mesh.triangles.size() + size_t(count));
    for (int i = 0; i < count; ++i) {
        uint16_t words[4];
        int read = 0;
        for (uint16_t& w : words)
            if (chunk.ReadWord()) {
                w = chunk.GetWord();
                ++read;
            }
        if (read == 4)
            mesh.triangles.push_back({words[0], words[1], words[2]});
    }
}

void D3dsIn::ReadGroup(D3ds_Chunk& chunk, Mesh& mesh)
{
    if (!chunk.ReadString())
        return;
    Material material(chunk.GetName(), L"", kGroupColor);
    for (const Material& m : m_materials)
        if (m.GetName() == chunk.GetName()) {
            material = m;
            break;
        }
    if (!chunk.ReadWord())
        return;
    Triangles triangles;
    triangles.reserve(chunk.GetWord());
    for (int i = 0, count = chunk.GetWord(); i < count; ++i)
        if (chunk.ReadWord() && chunk.GetWord() < mesh.triangles.size())
            triangles.push_back(mesh.triangles[chunk.GetWord()]);
    m_jobs.push_back({mesh.lists, std::move(triangles), material, chunk.GetName()});
    mesh.grouped = true;
}

void D3dsIn::AddUngrouped(Mesh& mesh)
{
    // The palette index counts the sets before this one.
    ColorHSV colour(Color16ToRGB(int((size_t(m_result.GetCount()) + m_jobs.size()) % 16)));
    m_jobs.push_back({mesh.lists, std::move(mesh.triangles), Material(L"", L"", int(colour.AddValue(128).GetRGB())),
                      m_objectName});
}

void D3dsIn::BuildSets()
{
    std::vector<d3D_Pgons1> sets(m_jobs.size());
    ForEachOnTeam(int(m_jobs.size()), [&](int i) {
        SetJob& job = m_jobs[size_t(i)];
        d3D_Pgons1& set = sets[size_t(i)];
        static_cast<d3D_Polygons&>(set) = D3ds_TrianglesSet(job.lists->points, job.lists->texCoords, job.triangles);
        static_cast<Material&>(set) = job.material;
        set.CalcFaceNormals();
        // The normals' search index goes too: the set is filled.
        set.Normals();
        // What the set was made of goes as soon as it is made.
        job.lists.reset();
        Triangles().swap(job.triangles);
    });
    // The array grows once to take them all (growing set by set would copy
    // the sets before), then each is moved in.
    const int first = m_result.GetCount();
    if (!sets.empty())
        m_result.At(first + int(sets.size()) - 1);
    for (size_t i = 0; i < sets.size(); ++i) {
        m_result.At(first + int(i)) = std::move(sets[i]);
        m_partNames.push_back(m_jobs[i].partName);
    }
    m_jobs.clear();
}

d3D_PgonsA D3dsIn::TakePgonsA()
{
    d3D_PgonsA sets = std::move(m_result);
    m_result = d3D_PgonsA();
    m_partNames.clear();
    return sets;
}

d3D_PgonsA PgonsA_From3DS(const wchar_t* path)
{
    D3dsIn reader;
    if (!reader.Load(path))
        return d3D_PgonsA();
    d3D_PgonsA sets = reader.TakePgonsA();
    sets.SetName(path ? path : L"");
    return sets;
}
