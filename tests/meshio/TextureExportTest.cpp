#include <gtest/gtest.h>

#include "meshio/TextureFiles.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/Files.h"
#include "system/StrTools.h"
#include "system/TextFiles.h"
#include "tests/common/FifoGuard.h"
#include "tests/common/Scratch.h"

namespace {

void Put(const std::wstring& path, const std::string& bytes)
{
    CreateFolders(path.substr(0, path.rfind(L'\\')));
    ASSERT_TRUE(WriteFileBytes(path, ByteVec(bytes.begin(), bytes.end())));
}

std::string Got(const std::wstring& path)
{
    const std::string sys = ToSysPath(path);
    return SysFileExists(sys) ? ReadSysFile(sys) : "<missing>";
}

GonsA Textured(const std::vector<std::wstring>& textures)
{
    GonsA model;
    for (const std::wstring& t : textures) {
        Gons1 set;
        set.SetTexture(t);
        model.push_back(set);
    }
    return model;
}

std::vector<std::wstring> Textures(const GonsA& model)
{
    std::vector<std::wstring> out;
    for (const Gons1& set : model)
        out.push_back(set.GetTexture());
    return out;
}

} // namespace

// Only regular image files travel with an export: a folder, a FIFO, a key
// file and a missing name are left out; each file once, in first-use order.
TEST(TextureExportTest, GetTextureFilesTakesRegularImagesOnly)
{
    TempFolder dir;
    Put(dir / L"b.jpg", "b");
    Put(dir / L"a.png", "a");
    Put(dir / L"id_rsa", "secret");
    ASSERT_TRUE(CreateFolders(dir / L"folder.png"));
    ASSERT_TRUE(MakeFifo(ToSysPath(dir / L"pipe.png")));
    const GonsA model = Textured({dir / L"b.jpg", L"", dir / L"id_rsa", dir / L"folder.png", dir / L"pipe.png",
                                  dir / L"missing.png", dir / L"a.png", dir / L"b.jpg"});
    EXPECT_EQ((std::vector<std::wstring>{dir / L"b.jpg", dir / L"a.png"}), GonsA_GetTextureFiles(model));

    // Nothing but the images reaches the output folder.
    const GonsA copied = GonsA_CopyTextures(model, dir / L"out\\m.obj");
    EXPECT_EQ("<missing>", Got(dir / L"out\\id_rsa"));
    EXPECT_EQ("<missing>", Got(dir / L"out\\pipe.png"));
    EXPECT_EQ(dir / L"id_rsa", copied[2].GetTexture());
}

// Distinct files of one 7-bit name get their own copies; a tga travels as
// the png beside it.
TEST(TextureExportTest, CopiesKeepDistinctFilesApart)
{
    TempFolder dir;
    Put(dir / L"a\\wood.png", "A");
    Put(dir / L"b\\wood.png", "B");
    Put(dir / L"c\\wood.tga", "tga");
    Put(dir / L"c\\wood.png", "C");
    const GonsA copied = GonsA_CopyTextures(
        Textured({dir / L"a\\wood.png", dir / L"b\\wood.png", dir / L"c\\wood.tga", dir / L"a\\wood.png"}),
        dir / L"out\\m.obj");
    EXPECT_EQ((std::vector<std::wstring>{dir / L"out\\wood.png", dir / L"out\\wood_2.png", dir / L"out\\wood_3.png",
                                         dir / L"out\\wood.png"}),
              Textures(copied));
    EXPECT_EQ("A", Got(dir / L"out\\wood.png"));
    EXPECT_EQ("B", Got(dir / L"out\\wood_2.png"));
    EXPECT_EQ("C", Got(dir / L"out\\wood_3.png"));
}

TEST(TextureExportTest, CopyNames)
{
    EXPECT_EQ((std::vector<std::wstring>{L"wood.png", L"wood_2.png", L"wood.png", L"wood", L"wood_2_2.png", L"wood_3.png",
                                         L"wood_2"}),
              TextureCopyNames({L"a\\wood.png", L"b\\wood.png", L"a\\wood.png", L"c\\wood", L"d\\wood_2.png",
                                L"e\\wood.png", L"f\\wood"}));
    EXPECT_EQ(std::vector<std::wstring>{NameTo7Bit(L"t \u6728.png")}, TextureCopyNames({L"x\\t \u6728.png"}));
}

// The whole name decides first; a texture not among the old names (missing
// at its stored path) still finds the copy of its file name.
TEST(TextureExportTest, ReplaceMatchesWholeNamesFirst)
{
    const GonsA replaced =
        GonsA_ReplaceTextures(Textured({L"b\\wood.png", L"a\\wood.png", L"gone\\wood.png", L"", L"x\\other.png"}),
                              {L"a\\wood.png", L"b\\wood.png"}, {L"out\\wood.png", L"out\\wood_2.png"});
    EXPECT_EQ((std::vector<std::wstring>{L"out\\wood_2.png", L"out\\wood.png", L"out\\wood.png", L"", L"x\\other.png"}),
              Textures(replaced));
    // An old name without a new one keeps the texture.
    EXPECT_EQ(std::vector<std::wstring>{L"b\\c.png"},
              Textures(GonsA_ReplaceTextures(Textured({L"b\\c.png"}), {L"a\\x.png", L"b\\c.png"}, {L"n.png"})));
}

TEST(TextureExportTest, PathForOutput)
{
    struct Case {
        const wchar_t *output, *texture, *written, *url;
    } cases[] = {
        {L"\\out\\model.obj", L"\\out\\a.png", L"a.png", L"a.png"},
        {L"\\out\\model.obj", L"\\out\\tex dir\\日本 b.png", L"tex dir/日本 b.png",
         L"tex%20dir/%E6%97%A5%E6%9C%AC%20b.png"},
        // Any other name as the system path: a reader here opens it.
        {L"\\out\\model.obj", L"\\other\\a b.png", L"/other/a b.png", L"/other/a%20b.png"},
        {L"\\out\\model.obj", L"\\Out\\a.png", L"/Out/a.png", L"/Out/a.png"},
        {L"\\out\\model.obj", L"\\outer\\a.png", L"/outer/a.png", L"/outer/a.png"},
        {L"\\out\\model.obj", L"\\out\\..\\a.png", L"/out/../a.png", L"/out/../a.png"},
        {L"\\out\\model.obj", L"Q:\\x\\a b.png", L"a b.png", L"a%20b.png"},
        {L"\\out\\model.obj", L"", L"", L""},
        {L"model.obj", L"\\x\\a.png", L"/x/a.png", L"/x/a.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.written, TexturePathForOutput(c.output, c.texture)) << WideToUtf8(c.texture);
        EXPECT_EQ(c.url, TextureUrlForOutput(c.output, c.texture)) << WideToUtf8(c.texture);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"tex/a.png", L"", L"/b.png"}),
              Textures(GonsA_TexturePathsForOutput(Textured({L"\\out\\tex\\a.png", L"", L"\\b.png"}),
                                                   L"\\out\\model.obj")));
    EXPECT_EQ((std::vector<std::wstring>{L"t%20x/a.png"}),
              Textures(GonsA_TexturePathsForOutput(Textured({L"\\out\\t x\\a.png"}), L"\\out\\m.dae", true)));
}

// A URL read back as the file name it was written for; a text that is no
// well-formed URL path stays as it is.
TEST(TextureExportTest, NameOfUrl)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"tex%20dir/%E6%97%A5%E6%9C%AC%20b.png", L"tex dir/日本 b.png"},
        {L"a.png", L"a.png"},
        {L"日本 b.png", L"日本 b.png"},
        {L"50%.png", L"50%.png"},
        {L"a%2", L"a%2"},
        {L"%FF.png", L"%FF.png"},
        {L"%41%62.png", L"Ab.png"},
    };
    for (const auto& [url, name] : cases)
        EXPECT_EQ(name, TextureNameOfUrl(url)) << WideToUtf8(url);
}

TEST(TextureExportTest, ReferenceForText)
{
    struct Case {
        const wchar_t* reference;
        bool quoted;
        const wchar_t* written;
    } cases[] = {
        {L"tex\\a b.png", false, L"tex\\a b.png"}, {L"a\nb.png", false, L""},   {L"a\rb.png", false, L""},
        {L"a\"b.png", false, L"a\"b.png"},         {L"a\"b.png", true, L""},    {L"", true, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.written, TextureRefForText(c.reference, c.quoted, L"set")) << WideToUtf8(c.reference);
}
