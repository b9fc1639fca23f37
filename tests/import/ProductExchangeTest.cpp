#include <gtest/gtest.h>

#include <sys/stat.h>

#include "import/ProductExchange.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "productdata/AccessItemND.h"
#include "system/Paths.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/FixedStamps.h"

namespace {

// One triangle of the points (10, 0, 0), (0, 20, 0), (0, 0, 30).
GonsA Triangle()
{
    Gons1 set;
    set.SetPoints({{10, 0, 0}, {0, 20, 0}, {0, 0, 30}});
    set.SetFaces({{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}});
    set.SetName(L"t");
    GonsA model;
    model.push_back(std::move(set));
    return model;
}

std::string Bytes(const std::wstring& path) { return ReadSysFile(ToSysPath(path)); }

class ProductExchangeTest : public ::testing::Test {
protected:
    TempFolder m_dir;

    std::wstring WithItemFile(const std::wstring& name)
    {
        const std::wstring path = m_dir / name;
        WriteSysFile(ToSysPath(ChangeExt(path, L"tpg")), "FN_Name________\tsite\r\nIN_G3toM_P_unit\t2 mm\r\n");
        return path;
    }
};

// The VRML point lines of the triangle, in metres and Y-up.
std::string PointBlock(const char* x, const char* y, const char* z)
{
    return std::string("point\t[\r\n\t\t\t\t") + x + "\t0\t0,\r\n\t\t\t\t0\t0\t-" + y + ",\r\n\t\t\t\t0\t" + z +
           "\t0,\r\n";
}

} // namespace

// A T8Q in centimetres: without its item file the file holds millimetres
// (ten times the numbers); with it the numbers stay centimetres and the
// item records the unit 3.
TEST_F(ProductExchangeTest, T8qInCentimetres)
{
    const std::wstring bare = m_dir / L"bare.t8q";
    ASSERT_TRUE(GonsA_SaveProductExchange(Triangle(), bare, 3, kFixedStamps));
    EXPECT_NE(std::string::npos, Bytes(bare).find(PointBlock("0.1", "0.2", "0.3"))) << Bytes(bare);
    EXPECT_FALSE(SysFileExists(ToSysPath(m_dir / L"bare.tpg")));

    const std::wstring kept = WithItemFile(L"kept.t8q");
    ASSERT_TRUE(GonsA_SaveProductExchange(Triangle(), kept, 3, kFixedStamps));
    EXPECT_NE(std::string::npos, Bytes(kept).find(PointBlock("0.01", "0.02", "0.03"))) << Bytes(kept);
    EXPECT_EQ("#VRML V2.0 utf8", Bytes(kept).substr(0, 15));
    AccessTPG tpg(kept.c_str());
    EXPECT_EQ(L"3", tpg.GetItemData(L"IN_G3toM_P_unit").Std().substr(0, 1));
    EXPECT_EQ(CString(L"site"), tpg.GetItemData(L"FN_Name________"));
}

// The unit item follows the model: a model that could not be written
// leaves the item file as it was.
TEST_F(ProductExchangeTest, FailedModelLeavesTheItem)
{
    const std::wstring path = WithItemFile(L"locked.t8q");
    WriteSysFile(ToSysPath(path), "old");
    ASSERT_EQ(0, chmod(ToSysPath(path).c_str(), 0444));
    const std::string item = Bytes(ChangeExt(path, L"tpg"));
    EXPECT_FALSE(GonsA_SaveProductExchange(Triangle(), path, 3));
    EXPECT_EQ("old", Bytes(path));
    EXPECT_EQ(item, Bytes(ChangeExt(path, L"tpg")));
}

// The other product types never scale and never touch an item file; the
// writer goes by extension in any case, the ordinary mesh types through the
// save by extension.
TEST_F(ProductExchangeTest, TypesByExtension)
{
    struct Case {
        const wchar_t* name;
        const char* mark;
    } cases[] = {
        {L"m.tqz", "<dqv"}, {L"m.TJR", "<e_xml_3DS"}, {L"m.tej", "\nv  "}, {L"m.obj", "\nv  "}, {L"m.T8Q", "#VRML"},
        {L"m.ply", "ply\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.name));
        const std::wstring path = WithItemFile(std::wstring(L"x") + c.name);
        const std::string item = Bytes(ChangeExt(path, L"tpg"));
        const bool t8q = GetExtLower(path) == L"t8q";
        ASSERT_TRUE(GonsA_SaveProductExchange(Triangle(), path, 3, kFixedStamps));
        EXPECT_NE(std::string::npos, Bytes(path).find(c.mark));
        if (!t8q) {
            EXPECT_EQ(item, Bytes(ChangeExt(path, L"tpg")));
        }
    }
    // The dqv file keeps centimetres: the point 30 stays 30 (in metres 0.03).
    EXPECT_NE(std::string::npos, Bytes(m_dir / L"xm.tqz").find("0.03"));
    EXPECT_FALSE(GonsA_SaveExchangeType(Triangle(), m_dir / L"m.txt"));
    EXPECT_FALSE(GonsA_SaveExchangeType(GonsA(), m_dir / L"e.t8q"));
    EXPECT_FALSE(SysFileExists(ToSysPath(m_dir / L"m.txt")));
    EXPECT_FALSE(SysFileExists(ToSysPath(m_dir / L"e.t8q")));
}
