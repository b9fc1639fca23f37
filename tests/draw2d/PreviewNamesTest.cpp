// Names of file previews in the shared cache: kind and extension folders,
// the path as one file name (drive, network and shortened paths), quotes.
#include <gtest/gtest.h>

#include "draw2d/PreviewCache.h"
#include "system/TempFolders.h"
#include "tests/system/SettingsFixture.h"

namespace {

class PreviewNamesTest : public SettingsFixture {};

TEST_F(PreviewNamesTest, NameTable)
{
    const std::wstring cache = GetTempFolder() + L"Cache.tmp\\";
    // The path has 117 characters. In its expected name the folder of a's shrinks to three dashes,
    // and a new folder level starts after them.
    const std::wstring longPath = L"C:\\first\\" + std::wstring(40, L'a') + L"\\" + std::wstring(40, L'b') + L"\\" +
                                  std::wstring(20, L'c') + L"\\f.obj";
    // The names are relative to the cache folder. A drive letter becomes a folder of its own,
    // while a path without one starts with an underscore in the file name. The extension folder is
    // in upper case, but the file name keeps the case of the source, and .emf is added even to an
    // EMF.
    const struct {
        std::wstring path;
        std::wstring name;
    } cases[] = {
        {L"C:\\dir\\f.obj", L"_3D\\OBJ\\C\\dir_f.obj.emf"},
        {L"\"\"C:\\dir\\f.obj\"\"", L"_3D\\OBJ\\C\\dir_f.obj.emf"},
        {L"\\\\server\\share\\f.obj", L"_3D\\OBJ\\_server_share_f.obj.emf"},
        {L"\\home\\u\\m.stl", L"_3D\\STL\\_home_u_m.stl.emf"},
        {L"C:\\a\\b.emf", L"_MF\\EMF\\C\\a_b.emf.emf"},
        {L"C:\\a\\b.WMF", L"_MF\\WMF\\C\\a_b.WMF.emf"},
        {L"C:\\a\\b.PNG", L"DIB\\PNG\\C\\a_b.PNG.emf"},
        {L"C:\\a\\b.ey7", L"_3D\\EY7\\C\\a_b.ey7.emf"},
        {L"C:\\a\\b.xyz", L"Ohter\\XYZ\\C\\a_b.xyz.emf"},
        {L"C:\\a\\noext", L"Ohter\\___\\C\\a_noext.emf"},
        {longPath, L"_3D\\OBJ\\C\\first_---\\" + std::wstring(40, L'b') + L"_" + std::wstring(20, L'c') + L"_f.obj.emf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPreviewCacheName(c.path), cache + c.name) << testing::PrintToString(c.path);
}

TEST_F(PreviewNamesTest, KindFoldersAndUpperCase)
{
    EXPECT_EQ(PreviewKindFolder(L"a.TGA"), L"DIB");
    EXPECT_EQ(PreviewKindFolder(L"a.model"), L"_3D");
    // Not every picture format counts as DIB: a GIF falls into the folder for the rest.
    EXPECT_EQ(PreviewKindFolder(L"a.gif"), L"Ohter");
    // Full-width Latin letters are raised too, not just ASCII ones.
    EXPECT_EQ(ToUpperText(L"obj ａｂ"), L"OBJ ＡＢ");
    EXPECT_EQ(ToNetworkPath(L"Z:\\share\\a.obj"), L"Z:\\share\\a.obj");
}

} // namespace
