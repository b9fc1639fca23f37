// The texture step before a drawing-side model is written: copies and
// conversions beside the output or into new dated work folders, the sets
// pointed at them, and the run-wide answers of the texture cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "geometry/d3D_Polygons.h"
#include "image/Image.h"
#include "platform/SysPath.h"
#include "productdata/FileListOf.h"
#include "productdata/TextureCopy.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/TempFolders.h"
#include "system/TimeText.h"
#include "tests/system/TempEnv.h"
#include "xmlformats/TexturePrep.h"

namespace {

// A set of one triangle (none with faces false) using the texture.
d3D_Pgons1 SetWith(const std::wstring& texture, bool faces = true)
{
    d3D_Pgons1 set;
    if (faces) {
        P3A corners;
        corners.Add({0, 0, 0});
        corners.Add({1, 0, 0});
        corners.Add({0, 1, 0});
        set.AddFacePoints(corners);
    }
    set.SetTexture(texture);
    return set;
}

d3D_PgonsA ModelOf(std::initializer_list<d3D_Pgons1> sets)
{
    d3D_PgonsA model;
    for (const d3D_Pgons1& set : sets)
        model.Add(set);
    return model;
}

std::vector<std::wstring> TexturesOf(const d3D_PgonsA& model)
{
    std::vector<std::wstring> textures;
    for (int i = 0; i < model.GetCount(); ++i)
        textures.push_back(model.ElementAt(i).GetTexture());
    return textures;
}

// An image of one colour written through the image class by the path's
// extension.
void WriteImage(const std::wstring& path, int width, int height, uint32_t colour = 0x336699)
{
    Image image;
    ASSERT_TRUE(image.Create(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixelXY(x, y, 0xFF000000 | colour);
    ASSERT_TRUE(image.Save(path.c_str())) << ToSysPath(path);
}

std::string Bytes(const std::wstring& path) { return ReadSysFile(ToSysPath(path)); }

bool IsPng(const std::wstring& path) { return Bytes(path).rfind("\x89PNG", 0) == 0; }

// Width, height and bits per pixel of a BMP file; zeros for anything else.
struct BmpShape {
    int32_t width = 0, height = 0;
    uint16_t bits = 0;
    bool operator==(const BmpShape&) const = default;
};

BmpShape BmpShapeOf(const std::wstring& path)
{
    const std::string bytes = Bytes(path);
    BmpShape shape;
    if (bytes.size() < 54 || bytes.rfind("BM", 0) != 0)
        return shape;
    std::memcpy(&shape.width, bytes.data() + 18, 4);
    std::memcpy(&shape.height, bytes.data() + 22, 4);
    std::memcpy(&shape.bits, bytes.data() + 28, 2);
    return shape;
}

// The file names of a folder's entries, sorted.
std::vector<std::wstring> NamesIn(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    for (const std::wstring& path : GetFileListOf(folder + L"\\*"))
        names.push_back(GetFileName(DelLastSep(path)));
    std::sort(names.begin(), names.end());
    return names;
}

// The time folders below the work folder's "Export.<kind>" made so far.
std::vector<std::wstring> TimeFoldersOf(const std::wstring& kind)
{
    std::vector<std::wstring> folders;
    for (const std::wstring& day : GetFileListOf(GetWorkFolder() + L"Export." + kind + L"\\*"))
        for (const std::wstring& minute : GetFileListOf(DelLastSep(day) + L"\\*"))
            folders.push_back(DelLastSep(minute));
    std::sort(folders.begin(), folders.end());
    return folders;
}

class TexturePrepTest : public testing::Test {
protected:
    void SetUp() override { CopyTextureCachedReset(); }
    void TearDown() override { CopyTextureCachedReset(); }

    // A folder below the scratch folder, made.
    std::wstring Folder(const std::string& rel)
    {
        RunSh("mkdir -p \"$0\"", {m_env.Sys() + "/" + rel});
        return m_env.Wide("/" + rel);
    }

    TempEnv m_env;
};

} // namespace

TEST_F(TexturePrepTest, JpegBesideAnObjBecomesPngAndTheSetPointsAtIt)
{
    const std::wstring texture = Folder("src") + L"\\wood.jpg";
    WriteImage(texture, 4, 2);
    const std::wstring out = Folder("out");
    d3D_PgonsA model = ModelOf({SetWith(texture), SetWith(texture)});
    ASSERT_TRUE(PgonsA_PrepareTextures(model, out + L"\\model.obj"));
    EXPECT_EQ(NamesIn(out), std::vector<std::wstring>{L"wood.png"});
    EXPECT_TRUE(IsPng(out + L"\\wood.png"));
    // Two sets sharing the file: one target, both pointed at it.
    EXPECT_EQ(TexturesOf(model), (std::vector<std::wstring>{out + L"\\wood.png", out + L"\\wood.png"}));
}

TEST_F(TexturePrepTest, ThreeMfTexturesGoToANewPngTimeFolderEachExport)
{
    const std::wstring texture = Folder("src") + L"\\wood.jpg";
    WriteImage(texture, 4, 2);
    const std::wstring out = Folder("out");
    std::vector<std::wstring> pointed;
    for (int run = 0; run < 2; ++run) {
        d3D_PgonsA model = ModelOf({SetWith(texture)});
        ASSERT_TRUE(PgonsA_PrepareTextures(model, out + L"\\model.3mf"));
        pointed.push_back(model.ElementAt(0).GetTexture());
    }
    EXPECT_TRUE(NamesIn(out).empty());
    // Two exports within a minute never share a folder.
    const std::vector<std::wstring> folders = TimeFoldersOf(L"png");
    ASSERT_EQ(folders.size(), 2u);
    for (const std::wstring& folder : folders) {
        EXPECT_TRUE(IsPng(folder + L"\\wood.png"));
        EXPECT_EQ(std::count(pointed.begin(), pointed.end(), folder + L"\\wood.png"), 1) << ToSysPath(folder);
    }
    EXPECT_EQ(GetFolder(GetFolder(folders[0])), GetWorkFolder() + L"Export.png");
}

// Large textures are fitted into 256 x 256, small ones keep their size; all
// become 32-bit BMP files in a new AMF time folder, never beside the output.
TEST_F(TexturePrepTest, AmfTexturesBecomeFitted32BitBmpsInAWorkFolder)
{
    const std::wstring src = Folder("src"), out = Folder("out");
    WriteImage(src + L"\\large.png", 1024, 512);
    WriteImage(src + L"\\small.jpg", 300, 200);
    d3D_PgonsA model = ModelOf({SetWith(src + L"\\large.png"), SetWith(src + L"\\small.jpg")});
    EXPECT_TRUE(PgonsA_PrepareTextures(model, out + L"\\model.amf"));
    EXPECT_TRUE(NamesIn(out).empty());
    const std::vector<std::wstring> folders = TimeFoldersOf(L"AMF");
    ASSERT_EQ(folders.size(), 1u);
    const std::wstring folder = folders[0];
    EXPECT_EQ(NamesIn(folder), (std::vector<std::wstring>{L"large.bmp", L"small.bmp"}));
    EXPECT_EQ(BmpShapeOf(folder + L"\\large.bmp"), (BmpShape{256, 128, 32}));
    EXPECT_EQ(BmpShapeOf(folder + L"\\small.bmp"), (BmpShape{300, 200, 32}));
    EXPECT_EQ(TexturesOf(model), (std::vector<std::wstring>{folder + L"\\large.bmp", folder + L"\\small.bmp"}));

    // A second export within the minute leaves the first folder's files alone.
    d3D_PgonsA again = ModelOf({SetWith(src + L"\\small.jpg")});
    EXPECT_TRUE(PgonsA_PrepareTextures(again, out + L"\\model.amf"));
    ASSERT_EQ(TimeFoldersOf(L"AMF").size(), 2u);
    EXPECT_EQ(NamesIn(folder), (std::vector<std::wstring>{L"large.bmp", L"small.bmp"}));
    EXPECT_NE(again.ElementAt(0).GetTexture(), folder + L"\\small.bmp");
}

TEST_F(TexturePrepTest, MissingTargetFolderGivesFalseAndChangesNothing)
{
    const std::wstring texture = Folder("src") + L"\\wood.jpg";
    WriteImage(texture, 4, 2);
    d3D_PgonsA model = ModelOf({SetWith(texture)});
    const std::wstring missing = m_env.Wide("/none");
    for (const std::wstring& output : {missing + L"\\model.obj", missing + L"\\deeper\\model.3ds"}) {
        EXPECT_FALSE(PgonsA_PrepareTextures(model, output));
        EXPECT_FALSE(PgonsA_CopyTexture(model, output, L"png"));
    }
    EXPECT_FALSE(FileExistsW(missing));
    EXPECT_EQ(TexturesOf(model), std::vector<std::wstring>{texture});
}

// Distinct files get distinct targets even where their names meet: the same
// file name in two folders, and two names that meet once converted.
TEST_F(TexturePrepTest, DistinctSourcesOfOneTargetNameStayApart)
{
    const std::wstring a = Folder("a"), b = Folder("b"), out = Folder("out");
    WriteImage(a + L"\\wood.png", 2, 2, 0xFF0000);
    WriteImage(b + L"\\wood.png", 2, 2, 0x00FF00);
    WriteImage(b + L"\\wood.jpg", 2, 2, 0x0000FF);
    d3D_PgonsA model = ModelOf({SetWith(a + L"\\wood.png"), SetWith(b + L"\\wood.png"), SetWith(b + L"\\wood.jpg")});
    ASSERT_TRUE(PgonsA_CopyTexture(model, out + L"\\model.obj", L"png"));
    const std::vector<std::wstring> targets{out + L"\\wood.png", out + L"\\wood_2.png", out + L"\\wood_3.png"};
    EXPECT_EQ(TexturesOf(model), targets);
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
    for (size_t i = 0; i < targets.size(); ++i) {
        Image image;
        ASSERT_TRUE(image.Load(targets[i].c_str())) << i;
        // JPEG is lossy: each channel near its own.
        const uint32_t pixel = image.GetPixelXY(0, 0);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int(pixel >> shift & 255), int(colours[i] >> shift & 255), 8) << i;
    }
}

// What is not a regular image file is never copied, and its set keeps its
// name; a set without faces neither contributes nor changes.
TEST_F(TexturePrepTest, OnlyRegularImageFilesOfSetsWithFacesAreTaken)
{
    const std::wstring src = Folder("src"), out = Folder("out");
    WriteImage(src + L"\\skip.jpg", 2, 2);
    WriteImage(src + L"\\used.jpg", 2, 2);
    const std::wstring folderNamedPng = Folder("src/dir.png");
    const std::wstring fifo = src + L"\\pipe.png";
    RunSh("mkfifo \"$0\"", {ToSysPath(fifo)});
    WriteSysFile(ToSysPath(src + L"\\notes.txt"), "text");
    const std::vector<std::wstring> kept{L"/etc/passwd", folderNamedPng, fifo, src + L"\\notes.txt", src + L"\\skip.jpg"};
    d3D_PgonsA model;
    for (const std::wstring& name : kept)
        model.Add(SetWith(name, name != src + L"\\skip.jpg"));
    model.Add(SetWith(src + L"\\used.jpg"));
    std::vector<std::wstring> files;
    PgonsA_GetTextureFiles(model, files);
    EXPECT_EQ(files, std::vector<std::wstring>{src + L"\\used.jpg"});

    ASSERT_TRUE(PgonsA_CopyTexture(model, out + L"\\model.obj", L"png"));
    EXPECT_EQ(NamesIn(out), std::vector<std::wstring>{L"used.png"});
    std::vector<std::wstring> expected = kept;
    expected.push_back(out + L"\\used.png");
    EXPECT_EQ(TexturesOf(model), expected);
    // Nor copied into the texture cache.
    TextureCopy cache;
    EXPECT_FALSE(FileExistsW(cache.OtherTarget(L"/etc/passwd")));
    EXPECT_FALSE(FileExistsW(cache.OtherTarget(folderNamedPng)));
}

TEST_F(TexturePrepTest, CopyWithoutAConvertibleTypeKeepsTheBytes)
{
    const std::wstring src = Folder("src"), out = Folder("out");
    WriteImage(src + L"\\w\u00e4nd.jpg", 2, 2);
    for (const std::wstring& type : {std::wstring(), std::wstring(L"svg")}) {
        d3D_PgonsA model = ModelOf({SetWith(src + L"\\w\u00e4nd.jpg")});
        ASSERT_TRUE(PgonsA_CopyTexture(model, out, type));
        // 7-bit file name, same bytes, extension kept.
        EXPECT_EQ(Bytes(out + L"\\wdnd.jpg"), Bytes(src + L"\\w\u00e4nd.jpg"));
        EXPECT_EQ(TexturesOf(model), std::vector<std::wstring>{out + L"\\wdnd.jpg"});
    }
}

// A texture changed on disk between two exports, or one that appeared after
// it was missing, is copied into the texture cache again, not answered from
// what the first export saw.
TEST_F(TexturePrepTest, ChangedTexturesAreCopiedAgain)
{
    const std::wstring src = Folder("src"), out = Folder("out");
    const std::wstring changed = src + L"\\stone.png", appearing = src + L"\\late.png";
    WriteImage(changed, 2, 2, 0x111111);
    TextureCopy cache;
    auto exportOnce = [&] {
        d3D_PgonsA model = ModelOf({SetWith(changed), SetWith(appearing)});
        ASSERT_TRUE(PgonsA_PrepareTextures(model, out + L"\\model.obj"));
    };
    exportOnce();
    EXPECT_EQ(Bytes(cache.PngTarget(changed)), Bytes(changed));
    EXPECT_EQ(CopyTextureCached(appearing), appearing);

    WriteImage(changed, 3, 3, 0x222222);
    ASSERT_TRUE(TouchFile(changed, F_Stat(changed).GetMTime() + 10));
    WriteImage(appearing, 2, 2);
    exportOnce();
    EXPECT_EQ(Bytes(cache.PngTarget(changed)), Bytes(changed));
    EXPECT_EQ(CopyTextureCached(appearing), cache.PngTarget(appearing));
    EXPECT_EQ(Bytes(cache.PngTarget(appearing)), Bytes(appearing));
    EXPECT_EQ(CopyTextureCached(changed), cache.PngTarget(changed));
}

// The source list against its straightforward form: every set in order,
// a linear search of what the list holds.
TEST_F(TexturePrepTest, TextureFilesMatchTheLinearForm)
{
    const std::wstring src = Folder("src");
    std::vector<std::wstring> names;
    for (int i = 0; i < 12; ++i) {
        names.push_back(src + L"\\t" + std::to_wstring(i) + L".bmp");
        if (i % 3 != 0)
            WriteSysFile(ToSysPath(names.back()), "BM");
    }
    names.push_back(L"");
    names.push_back(src);
    auto linear = [](const d3D_PgonsA& model, std::vector<std::wstring> files) {
        for (int i = 0; i < model.GetCount(); ++i) {
            const d3D_Pgons1& set = model.ElementAt(i);
            if (set.GetCount() == 0 || set.GetTexture().empty())
                continue;
            std::wstring file = set.GetTexture();
            if (!FileExistsW(file))
                file = CopyTextureCached(file);
            if (IsImageExt(file.c_str()) && F_Stat(file).IsFile() &&
                std::find(files.begin(), files.end(), file) == files.end())
                files.push_back(file);
        }
        return files;
    };
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        d3D_PgonsA model;
        const int count = int(random() % 40);
        for (int i = 0; i < count; ++i)
            model.Add(SetWith(names[random() % names.size()], random() % 5 != 0));
        std::vector<std::wstring> given;
        for (int i = int(random() % 3); i > 0; --i)
            given.push_back(names[random() % names.size()]);
        std::vector<std::wstring> files = given;
        EXPECT_EQ(PgonsA_GetTextureFiles(model, files), 1);
        EXPECT_EQ(files, linear(model, given)) << round;
    }
}
