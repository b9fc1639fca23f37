// Whole TVK files, byte for byte, against files written by hand from the
// format: the unit cube converted, converted again over a file the user
// worked on, and a cube of triangles exported twice to one name.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "conversion/MaPatMerge.h"
#include "conversion/PartsA_C3D.h"
#include "platform/CodePage.h"
#include "platform/Utf8.h"
#include "platform/UtfBytes.h"
#include "tests/common/FaceMeshes.h"
#include "tests/conversion/WorkedCube.h"
#include "tests/pattern/PatternSettings.h"
#include "tests/pattern/PinnedSaveInfo.h"

namespace {

// The text of a hand-written file of tests/data/conversion (UTF-8).
std::wstring HandWrittenText(const char* name)
{
    std::ifstream in(std::string(QUELT_TEST_DATA) + "/conversion/" + name, std::ios::binary);
    const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(utf8.empty()) << name;
    return Utf8ToWide(utf8);
}

// A hand-written file in the code page the pattern save writes.
std::string HandWritten(const char* name)
{
    return WideToCodePage(CP_SJIS, HandWrittenText(name));
}

// A hand-written exported file with its "@PATH@" standing for path, as
// UTF-16LE with a byte-order mark.
std::string HandWrittenExport(const char* name, const std::wstring& path)
{
    std::wstring text = HandWrittenText(name);
    for (size_t at = text.find(L"@PATH@"); at != std::wstring::npos; at = text.find(L"@PATH@", at + path.size()))
        text.replace(at, 6, path);
    return "\xFF\xFE" + WideToUtf16(text, ByteOrder::LittleEndian);
}

// One part "cube" of twelve triangles, millimetres.
PartsA_C3M TriangleCube()
{
    PartsA_C3M model;
    model.SetName(L"Block");
    model.SetUnit(2);
    Parts1 cube = meshes::CubeTriangles();
    cube.SetName(L"cube");
    model.Add(cube);
    return model;
}

// The bytes the save writes for the pattern at the path.
std::string Stored(MaPat& pattern, const wchar_t* path)
{
    std::vector<BYTE> bytes;
    EXPECT_TRUE(pattern.StoreBytes(path, bytes));
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(GoldenTvk, UnitCubeConverted)
{
    PinnedSaveInfo pinned;
    PatSaveSettings settings(20052000);
    MaPatE pattern = Converted(models::OneCube(P3(10, 10, 10)));
    EXPECT_EQ(HandWritten("saved_cube_first.tvk"), Stored(pattern, L"\\golden\\cube.tvk"));
}

TEST(GoldenTvk, UnitCubeConvertedAgainOverTheWorkedFile)
{
    PinnedSaveInfo pinned;
    PatSaveSettings settings(20052000);
    TempFolder folder;
    const std::wstring previous = SaveWorkedCube(folder);
    MaPatE merged = MaPat_MergePrevious(Converted(models::OneCube(P3(10, 10, 10))), previous.c_str());
    EXPECT_EQ(HandWritten("saved_cube_again.tvk"), Stored(merged, L"\\golden\\cube.tvk"));
}

// The triangles are joined into the cube's six sides; the second export
// merges with the first file and carries the same comment block.
TEST(GoldenTvk, TriangleCubeExportedTwiceToOneName)
{
    PinnedSaveInfo pinned;
    PatSaveSettings settings(20052000);
    TempFolder folder;
    const std::wstring path = folder / L"golden_block.tvk";
    ASSERT_TRUE(TriangleCube().Export(path.c_str()));
    EXPECT_EQ(HandWrittenExport("exported_block_first.tvk", path), ReadSysFile(ToSysPath(path)));
    ASSERT_TRUE(TriangleCube().Export(path.c_str()));
    EXPECT_EQ(HandWrittenExport("exported_block_again.tvk", path), ReadSysFile(ToSysPath(path)));
}
