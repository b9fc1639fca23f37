#include "meshio/OBJ.h"

#include <climits>
#include <cmath>
#include <unordered_map>

#include "meshio/CalcNormal.h"
#include "meshio/GonsOps.h"
#include "meshio/ModelNumbers.h"
#include "meshio/TextureFiles.h"
#include "productdata/iDocText.h"
#include "system/Files.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/StrTools.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"

namespace {

constexpr int kSignatureBytes = 16384;
const wchar_t* const kBlanks = L" \t\r\n";

// Words at blanks, tabs, CR and LF; a quote is an ordinary character.
std::vector<std::wstring> Words(const std::wstring& text)
{
    std::vector<std::wstring> words;
    size_t at = text.find_first_not_of(kBlanks);
    while (at != std::wstring::npos) {
        const size_t end = text.find_first_of(kBlanks, at);
        words.push_back(text.substr(at, end == std::wstring::npos ? end : end - at));
        at = end == std::wstring::npos ? end : text.find_first_not_of(kBlanks, end);
    }
    return words;
}

std::wstring After(const std::wstring& text, size_t n) { return text.size() > n ? text.substr(n) : std::wstring(); }

// A line that carries a keyword: trimmed at its start, not empty, no comment.
bool Meaningful(std::wstring& line)
{
    line = TrimLeft(line);
    return !line.empty() && line[0] != L'#';
}

Vector3<double> Three(const std::wstring& text) { return ToDouble3(text, kBlanks); }

bool HasSignature(const std::wstring& path)
{
    const std::wstring head = BytesToWStr(ReadHead(path, kSignatureBytes));
    for (const wchar_t* s : {L"Created with Kaydara FBX", L"Created with Autodesk FBX SDK", L"1.00.2012."})
        if (head.find(s) != std::wstring::npos)
            return true;
    return false;
}

// A 1-based index made 0-based, a negative one counted back from count
// first; kept within int.
int ToZeroBased(long long v, size_t count)
{
    if (v < 0)
        v += (long long)count + 1;
    return FromOneBased(v);
}

// Materials read from MTL lines.
class MaterialReader {
public:
    void Line(std::wstring line)
    {
        if (!Meaningful(line) || line[0] == L'v' || line[0] == L'f' || line[0] == L'l')
            return;
        const std::vector<std::wstring> w = Words(line);
        if (w[0] == L"newmtl") {
            Flush();
            m_current = Material();
            m_current.SetName(w.size() >= 2 ? w[1] : L" ");
        } else if (w[0] == L"Kd") {
            const Vector3<double> c = Three(After(line, 3));
            m_current.SetColor(RGBFromFractions(c.x, c.y, c.z));
        } else if (w[0] == L"map_Kd" && w.size() >= 2) {
            m_current.SetTexture(Trim(After(line, 6)));
        }
    }

    std::vector<Material> Finish()
    {
        Flush();
        return std::move(m_library);
    }

private:
    void Flush()
    {
        if (!m_current.GetName().empty())
            m_library.push_back(m_current);
    }

    Material m_current;
    std::vector<Material> m_library;
};

// The lists of the part being built: only what its faces and lines use,
// renumbered in first use. Distinct file indices stay distinct, an index
// beyond its list becomes INT_MAX (read as none by CalcNormal and as the
// zero value by Gons1_Pack) and a negative corner index -1, so CalcNormal and
// Gons1_Pack give what they give on the whole lists.
template <typename Pt> class UsedList {
public:
    explicit UsedList(const std::vector<Pt>& all) : m_all(all) {}

    int Corner(int i) { return i < 0 ? -1 : Take(i); }
    int LinePoint(int i) { return i < 0 ? INT_MAX : Take(i); }

    // The values used; one unused entry when the whole list has values but
    // none was used, so that a set "with points" stays one.
    std::vector<Pt> Finish()
    {
        if (m_used.empty() && !m_all.empty())
            m_used.push_back(Pt{});
        m_map.clear();
        return std::move(m_used);
    }

private:
    int Take(int i)
    {
        if (size_t(i) >= m_all.size())
            return INT_MAX;
        const auto [it, added] = m_map.try_emplace(i, int(m_used.size()));
        if (added)
            m_used.push_back(m_all[size_t(i)]);
        return it->second;
    }

    const std::vector<Pt>& m_all;
    std::unordered_map<int, int> m_map;
    std::vector<Pt> m_used;
};

// The reading state of one OBJ file.
class ObjReader {
public:
    ObjReader(const std::wstring& path, std::vector<Material> library) : m_path(path), m_library(std::move(library))
    {
        for (size_t i = m_library.size(); i-- > 0;)
            m_byName[m_library[i].GetName()] = i;
        if (m_library.size() >= 2)
            m_material = m_library[0];
        else
            m_material = Material(L"", L"", RGBFromFractions(1.1, 1.1, 1.1));
    }

    void Line(std::wstring line, int number)
    {
        if (!Meaningful(line))
            return;
        std::vector<std::wstring> w = Words(line);
        if (w.empty())
            return;
        const std::wstring& key = w[0];
        if (key == L"v")
            m_points.push_back(Three(After(line, 2)));
        else if (key == L"vn")
            m_normals.push_back(Three(After(line, 3)));
        else if (key == L"vt")
            m_tex.push_back(ToDouble2(After(line, 3), kBlanks));
        else if (key == L"f")
            Face(w);
        else if (key == L"l")
            Polyline(w);
        else if (key == L"o")
            Object(line, number);
        else if (key == L"g")
            Group(line);
        else if (key == L"usemtl")
            UseMaterial(w.size() >= 2 ? w[1] : L" ", number);
    }

    GonsA Finish()
    {
        CloseWithMaterial();
        return std::move(m_result);
    }

private:
    void Face(std::vector<std::wstring>& w)
    {
        w.erase(w.begin());
        GonsFace face;
        for (const Vector3<int>& c : OBJ_ParseFace(w))
            face.push_back({ToZeroBased(c.x, m_points.size()), ToZeroBased(c.y, m_normals.size()),
                            ToZeroBased(c.z, m_tex.size())});
        m_faces.push_back(std::move(face));
    }

    void Polyline(std::vector<std::wstring>& w)
    {
        w.erase(w.begin());
        const std::vector<Vector2<int>> pairs = OBJ_ParseLine(w);
        GonsLine line;
        for (const Vector2<int>& p : pairs) {
            if (line.empty())
                line.push_back(ToZeroBased(p.x, m_points.size()));
            line.push_back(ToZeroBased(p.y, m_points.size()));
        }
        m_lines.push_back(std::move(line));
    }

    void Object(const std::wstring& line, int number)
    {
        CloseNamed(IndexToLightColor(number));
        m_object = Trim(After(line, 1));
    }

    void Group(const std::wstring& line)
    {
        const std::wstring name = Trim(After(line, 1));
        if (name != m_previousGroup)
            CloseNamed(IndexToLightColor(int(m_result.size())));
        m_group = m_previousGroup = name;
    }

    void UseMaterial(const std::wstring& wanted, int number)
    {
        CloseWithMaterial();
        const auto hit = m_byName.find(wanted);
        if (hit != m_byName.end())
            m_material = m_library[hit->second];
        else
            m_material.SetColor(IndexToLightColor(number));
    }

    bool Pending() const { return !m_faces.empty() || !m_lines.empty(); }

    // Closed by "o" or "g": the material's name and colour when it has a name.
    void CloseNamed(int fallbackColor)
    {
        if (!Pending())
            return;
        Gons1 part = MakePart();
        if (!m_material.GetName().empty()) {
            part.SetName(m_material.GetName());
            part.SetColor(m_material.GetColor());
        } else {
            part.SetColor(fallbackColor);
        }
        Finish(std::move(part));
    }

    // Closed by "usemtl" or the end of the file.
    void CloseWithMaterial()
    {
        if (!Pending())
            return;
        Gons1 part = MakePart();
        part.SetName(m_material.GetName());
        part.SetColor(m_material.GetColor());
        Finish(std::move(part));
    }

    Gons1 MakePart()
    {
        UsedList<Vector3<double>> points(m_points), normals(m_normals);
        UsedList<Vector2<double>> tex(m_tex);
        for (GonsFace& face : m_faces)
            for (GonsCorner& c : face)
                c = {points.Corner(c.x), normals.Corner(c.y), tex.Corner(c.z)};
        for (GonsLine& line : m_lines)
            for (int& i : line)
                i = points.LinePoint(i);
        Gons g;
        g.SetPoints(points.Finish());
        g.SetNormals(normals.Finish());
        g.SetTexCoords(tex.Finish());
        g.SetFaces(std::exchange(m_faces, {}));
        g.SetLines(std::exchange(m_lines, {}));
        Gons1 part = Gons1::Gons1_Set(g, kPgonsDefaultColor, L"", m_group.empty() ? m_object : m_group);
        if (m_normals.empty())
            CalcNormal(part, 30);
        Gons1_Pack(part);
        return part;
    }

    void Finish(Gons1&& part)
    {
        if (!m_material.GetTexture().empty())
            part.SetTexture(m_textures.Find(m_path.c_str(), m_material.GetTexture().c_str()));
        m_result.push_back(std::move(part));
    }

    std::wstring m_path;
    std::vector<Material> m_library;
    std::unordered_map<std::wstring, size_t> m_byName;
    Material m_material;
    Vector3List m_points, m_normals;
    Vector2List m_tex;
    GonsFaceList m_faces;
    GonsLineList m_lines;
    std::wstring m_object, m_group, m_previousGroup;
    TextureFinder m_textures;
    GonsA m_result;
};

} // namespace

int IndexToLightColor(int index)
{
    const bool light = index & 8;
    const int r = light && (index & 1) ? 255 : 128, g = light && (index & 2) ? 255 : 128, b = light && (index & 4) ? 255 : 128;
    return r | g << 8 | b << 16;
}

int RGBFromFractions(double r, double g, double b)
{
    const auto byte = [](double v) { return !(v >= 0) ? 0 : v >= 1.0 ? 255 : int(v * 256.0); };
    return byte(r) | byte(g) << 8 | byte(b) << 16;
}

std::vector<Vector3<int>> OBJ_ParseFace(const std::vector<std::wstring>& words)
{
    std::vector<Vector3<int>> corners;
    corners.reserve(words.size());
    for (const std::wstring& word : words) {
        const WStrVec f = SplitByChar(word, L'/');
        const auto field = [&f](size_t i) { return i < f.size() ? ToInt(f[i]) : 0; };
        corners.push_back({field(0), field(2), field(1)});
    }
    return corners;
}

std::vector<Vector2<int>> OBJ_ParseLine(const std::vector<std::wstring>& words)
{
    std::vector<Vector2<int>> pairs;
    for (size_t i = 0; i + 1 < words.size(); i += 2)
        pairs.push_back({ToInt(words[i]), ToInt(words[i + 1])});
    return pairs;
}

std::wstring OBJ_MaterialPath(const std::wstring& objPath)
{
    std::wstring name;
    ScanTextLines(objPath, false, [&name](std::wstring& line) {
        if (!Meaningful(line))
            return true;
        const std::vector<std::wstring> w = Words(line);
        if (w.empty() || w[0] != L"mtllib")
            return true;
        name = Trim(After(line, 6));
        return false;
    });
    if (name.empty())
        return objPath;
    if (FileExistsW(name))
        return name;
    const std::wstring beside = AddLastSep(GetFolder(objPath), L'\\') + name;
    return FileExistsW(beside) ? beside : objPath;
}

std::vector<Material> OBJ_ReadMaterials(const std::wstring& objPath)
{
    MaterialReader reader;
    ScanTextLines(OBJ_MaterialPath(objPath), false, [&reader](std::wstring& line) {
        reader.Line(std::move(line));
        return true;
    });
    return reader.Finish();
}

GonsA GonsA_FromOBJ(const wchar_t* pathSz)
{
    const std::wstring path = pathSz ? pathSz : L"";
    const bool rotate = !HasSignature(path);
    ObjReader reader(path, OBJ_ReadMaterials(path));
    MessageMFC progress(L"Import OBJ ...");
    int number = 0;
    ScanTextLines(path, false, [&](std::wstring& line) {
        reader.Line(std::move(line), number++);
        progress.Step();
        return true;
    });
    if (number == 0)
        return GonsA();
    GonsA result = reader.Finish();
    result.SetName(path.c_str());
    if (rotate)
        result = GonsA_Rotate(result, {M_PI / 2, 0, 0});
    return result;
}
