// Written models keep their textures: over both write roads (the save by
// extension of the polygon sets, and the drawing-side writers behind
// Convert3D::Write) each format names its texture files by paths relative
// to itself with forward slashes, escaped as the format asks, and the files
// lie there; the program's own import and, where it reads the format,
// assimp find them again.
#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <cstring>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/Convert3D.h"
#include "geometry/Gons.h"
#include "image/Image.h"
#include "import/MeshExport.h"
#include "import/MeshImport.h"
#include "platform/PercentCode.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/FolderTree.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "tests/system/SettingsFixture.h"
#include "web/GonsPage.h"

namespace {

const std::string kPng = "tex 日本語 画像.png";
const std::string kJpg = "写真 b.jpg";

// A 10 mm cube of three sets: two faces textured with the PNG, two with the
// JPEG, two in a colour.
GonsA TexturedCube(const std::wstring& png, const std::wstring& jpg)
{
    const Vector3List corners{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0},
                              {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    const wchar_t* const names[] = {L"緑の部品", L"side b", L"plain"};
    const std::wstring textures[] = {png, jpg, L""};
    GonsA model;
    for (int s = 0; s < 3; ++s) {
        Gons1 set;
        set.SetPoints(corners);
        set.SetTexCoords({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        GonsFaceList faces;
        for (int q = 2 * s; q < 2 * s + 2; ++q)
            faces.push_back({{quads[q][0], -1, 0}, {quads[q][1], -1, 1}, {quads[q][2], -1, 2}, {quads[q][3], -1, 3}});
        set.SetFaces(std::move(faces));
        set.SetName(names[s]);
        set.SetColor(0x30A040 + 0x20 * s);
        set.SetTexture(textures[s]);
        model.push_back(std::move(set));
    }
    model.SetName(L"cube");
    return model;
}

enum class Road { Mesh, Drawing };

// How a format names a texture: the one group of the pattern, found in any
// file the writer left in the folder; "3ds" is read from its map-name
// chunks instead.
struct Format {
    const char* ext;
    const char* pattern;
    bool url;    // a URL: percent-encoded
    bool xml;    // XML text: entities
    bool own;    // the program's import reads the format's textures
    bool assimp; // assimp reads the format's textures
};

const Format kFormats[] = {
    {"obj", R"re(map_Kd ([^\r\n]+))re", false, false, true, true},
    {"eqa", R"re(map_Kd ([^\r\n]+))re", false, false, true, false},
    {"html", R"re(map_Kd ([^\r\n]+))re", false, false, true, false},
    {"wrl", R"re(url\s+"([^"]*)")re", true, false, true, false},
    {"x3dv", R"re(url\s+"([^"]*)")re", true, false, true, false},
    {"ey7", R"re(url\s+"([^"]*)")re", true, false, true, false},
    {"x3d", R"re(<ImageTexture[^>]*url="([^"]*)")re", true, true, true, true},
    {"dae", R"re(<image[^>]*>\s*<init_from[^>]*>([^<]*)<)re", true, true, true, true},
    {"ac", R"re(texture "([^"]*)")re", false, false, true, true},
    // assimp's PLY import takes one texture a file, named up to a blank.
    {"ply", R"re(comment TextureFile ([^\r\n]+))re", false, false, true, false},
    {"mqo", R"re(tex\("([^"]*)"\))re", false, false, true, false},
    // The dqv import reads the geometry alone.
    {"dqv", R"re(<texture[^>]*url="([^"]*)")re", false, true, false, false},
    {"ew7", R"re(<_A300_MAT_MAPNAME[^>]*>([^<]*)<)re", false, true, true, false},
    {"3ds", nullptr, false, false, true, true},
};

std::string XmlText(std::string text)
{
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities)
        for (size_t at; (at = text.find(entity)) != std::string::npos;)
            text.replace(at, std::strlen(entity), plain);
    return text;
}

// The names of the map-name chunks (0xA300: id, 32-bit length, the name and
// its zero byte) of a 3DS file.
std::vector<std::string> MapNames3ds(const std::string& bytes)
{
    std::vector<std::string> names;
    for (size_t i = 0; i + 6 < bytes.size(); ++i) {
        if (bytes[i] != '\0' || uint8_t(bytes[i + 1]) != 0xA3)
            continue;
        uint32_t length = 0;
        std::memcpy(&length, bytes.data() + i + 2, 4);
        if (length > 7 && length < 1024 && i + length <= bytes.size() && bytes[i + length - 1] == '\0') {
            const std::string name = bytes.substr(i + 6, length - 7);
            if (name.find('\0') == std::string::npos && IsImageExt(Utf8ToWide(name).c_str()))
                names.push_back(name);
        }
    }
    return names;
}

// Every texture reference the writer left in the folder's files, as written.
std::set<std::string> References(const Format& format, const std::wstring& folder)
{
    std::set<std::string> refs;
    for (const std::wstring& file : ListFilesMatchDeep(folder, L"*")) {
        if (GetFolder(file) != folder || IsImageExt(file.c_str()))
            continue;
        const std::string bytes = ReadSysFile(ToSysPath(file));
        if (!format.pattern) {
            for (const std::string& name : MapNames3ds(bytes))
                refs.insert(name);
            continue;
        }
        const std::regex pattern(format.pattern);
        for (std::sregex_iterator it(bytes.begin(), bytes.end(), pattern), end; it != end; ++it)
            if ((*it)[1].length() > 0)
                refs.insert(format.xml ? XmlText((*it)[1].str()) : (*it)[1].str());
    }
    return refs;
}

// The file a reference names, relative to the folder; empty when it is not
// a relative path with forward slashes (or, for a URL, not percent-encoded).
std::string Target(const Format& format, const std::string& ref)
{
    if (ref.empty() || ref[0] == '/' || ref.find('\\') != std::string::npos || ref.find(':') != std::string::npos)
        return {};
    std::string name = ref;
    if (format.url && (!PercentDecode(ref, name) || PercentEncode(name, "/") != ref))
        return {};
    return name;
}

// The texture files the program's own import finds for the model.
std::set<std::wstring> OwnReadTextures(const std::wstring& path)
{
    std::set<std::wstring> found;
    for (const Gons1& set : GonsA_FromFile(path.c_str()))
        if (!set.GetTexture().empty() && FileExistsW(set.GetTexture()))
            found.insert(set.GetTexture());

    return found;
}

// The texture files assimp's import names, resolved against the model's
// folder; none when assimp does not import the file (whether it does is
// the concern of the writers' own tests).
std::optional<std::set<std::string>> AssimpTextures(const std::wstring& path)
{
    std::set<std::string> found;
    const std::string sys = ToSysPath(path);
    const aiScene* scene = aiImportFile(sys.c_str(), 0);
    if (!scene)
        return std::nullopt;
    const std::string folder = sys.substr(0, sys.rfind('/') + 1);
    for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
        aiString texture;
        if (aiGetMaterialTexture(scene->mMaterials[m], aiTextureType_DIFFUSE, 0, &texture) != aiReturn_SUCCESS)
            continue;
        const std::string name = texture.C_Str();
        const std::string file = !name.empty() && name[0] == '/' ? name : folder + name;
        if (SysFileExists(file))
            found.insert(file);
    }
    aiReleaseImport(scene);
    return found;
}

class TextureReferences : public SettingsFixture {
protected:
    std::wstring Path(const std::string& rel) const { return m_env.Wide("") + Utf8ToWide(rel); }

    // The two texture files at rel + the names below the scratch folder.
    std::pair<std::wstring, std::wstring> PlaceTextures(const std::string& pngRel, const std::string& jpgRel) const
    {
        const std::wstring png = Path(pngRel), jpg = Path(jpgRel);
        EXPECT_TRUE(CopyFileMkDir(Utf8ToWide(QUELT_TEST_DATA "/image/codecs/alpha.png"), png, false));
        EXPECT_TRUE(CopyFileMkDir(Utf8ToWide(QUELT_TEST_DATA "/image/rgb444.jpg"), jpg, false));
        return {png, jpg};
    }

    static bool Write(Road road, const GonsA& model, const std::wstring& path)
    {
        if (road == Road::Mesh)
            return GonsA_Save(model, path, GonsA_ToHTML);
        Convert3D convert;
        convert.m_pgons = d3D_PgonsA::d3D_PgonsA_Gons(model);
        return convert.Write(path, false);
    }
};

// Textures from another folder (names with blanks and Japanese) are copied
// beside the written file, which names the copies; textures already in the
// output's folder or below it are named where they lie, by their UTF-8
// names (percent-encoded in URLs) on the polygon-set road.
TEST_F(TextureReferences, EveryWriterNamesFilesThatLieBesideIt)
{
    const auto [pngAway, jpgAway] = PlaceTextures("\\src 素材\\" + kPng, "\\src 素材\\" + kJpg);
    for (const Road road : {Road::Mesh, Road::Drawing})
        for (const Format& format : kFormats)
            for (const bool beside : {false, true}) {
                const std::string ext = format.ext;
                if (road == Road::Drawing && ext == "ey7")
                    continue; // the drawing side writes ey7 through the parts writers
                const std::string name = std::string(road == Road::Mesh ? "mesh" : "sets") + (beside ? "-beside-" : "-away-") + ext;
                SCOPED_TRACE(name);
                const std::string folderRel = "\\" + name;
                const auto [png, jpg] =
                    beside ? PlaceTextures(folderRel + "\\tex 日本語\\" + kPng, folderRel + "\\" + kJpg) : std::pair{pngAway, jpgAway};
                const std::wstring folder = Path(folderRel);
                ASSERT_TRUE(CreateFolders(folder));
                const std::wstring path = folder + L"\\cube." + Utf8ToWide(ext);
                ASSERT_TRUE(Write(road, TexturedCube(png, jpg), path));

                const std::set<std::string> refs = References(format, folder);
                EXPECT_EQ(refs.size(), 2u);
                std::set<std::string> targets;
                for (const std::string& ref : refs) {
                    const std::string target = Target(format, ref);
                    EXPECT_FALSE(target.empty()) << "not a relative reference: " << ref;
                    EXPECT_TRUE(SysFileExists(ToSysPath(folder) + "/" + target)) << ref;
                    targets.insert(target);
                }
                if (road == Road::Mesh && beside) {
                    EXPECT_EQ(targets, (std::set<std::string>{"tex 日本語/" + kPng, kJpg}));
                }

                const std::wstring model = ext == "html" ? ChangeExt(path, L"eqa") : path;
                if (format.own) {
                    const std::set<std::wstring> own = OwnReadTextures(model);
                    EXPECT_EQ(own.size(), 2u);
                    for (const std::wstring& texture : own)
                        EXPECT_EQ(texture.rfind(folder + L"\\", 0), 0u) << WideToUtf8(texture);
                }
                // assimp takes a URL's escapes literally: it is asked only
                // for names that need none.
                const std::optional<std::set<std::string>> peer =
                    format.assimp && !(format.url && beside) ? AssimpTextures(model) : std::nullopt;
                if (peer) {
                    EXPECT_EQ(peer->size(), 2u);
                }
            }
}

// A texture that cannot be copied (it names no file) is still named by a
// path that a reader on this machine opens, never by the program's
// backslash form.
TEST_F(TextureReferences, MissingTextureIsNamedBySystemPath)
{
    const std::wstring missing = Path("\\gone\\" + kPng);
    const std::wstring folder = Path("\\missing");
    ASSERT_TRUE(CreateFolders(folder));
    for (const Format& format : kFormats) {
        const std::string ext = format.ext;
        if (ext == "html" || ext == "3ds")
            continue;
        SCOPED_TRACE(ext);
        const std::wstring path = folder + L"\\cube." + Utf8ToWide(ext);
        ASSERT_TRUE(GonsA_Save(TexturedCube(missing, L""), path, GonsA_ToHTML));
        std::string expected = ToSysPath(missing);
        if (format.url)
            expected = PercentEncode(expected, "/");
        const std::set<std::string> refs = References(format, folder);
        EXPECT_EQ(refs.count(expected), 1u);
    }
}

} // namespace
