#include <gtest/gtest.h>

#include <string>

#include "conversion/PartsA_C3D.h"
#include "platform/SysPath.h"

namespace {

std::wstring DxfFixture(const char* name) { return FromSysPath(std::string(QUELT_TEST_DATA) + "/cad/dxf/" + name); }

} // namespace

// The converter reads DXF drawings by extension; a file not read whole
// leaves it empty.
TEST(ImportDxf, ReadsByExtension)
{
    PartsA_C3D m;
    ASSERT_TRUE(m.Import(DxfFixture("line_runs.dxf").c_str()));
    ASSERT_EQ(3, m.GetCount());
    EXPECT_EQ(CString(L"A"), m.At(0).GetName());
    EXPECT_EQ(CString(DxfFixture("line_runs.dxf").c_str()), m.GetName());
    EXPECT_FALSE(m.Import(DxfFixture("no_eof.dxf").c_str()));
    EXPECT_EQ(0, m.GetCount());
}
