// Hand-made layout files of the older member form, read through Open.
//
// layout_v02_counted_eyes.tvr: header 0.2, the management information
// (name 墓所Ａ, site 1.5 × 2 × 0 in metres, part size 1500 × 2000 × 0 in
// mm, eye count 2) and then the eyes in their counted form: a title row and
// two rows in CP932 without a class-information record.
// layout_v05_member.tvr: header 0.5, the same management information with
// eye count 10, the eyes section with ten rows and the common dimensions of
// ParamBL_member_cp932.bin.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "blocklayout/BlockLay.h"
#include "platform/SysPath.h"
#include "system/Files.h"
#include "tests/system/SettingsFixture.h"

namespace {

std::string Fixture(const char* name) { return ReadSysFile(std::string(QUELT_TEST_DATA) + "/blocklayout/" + name); }

struct Eye {
    double x, y, z;
    int kind;
    bool operator==(const Eye&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Eye& e)
{
    return out << e.x << " " << e.y << " " << e.z << " " << char(e.kind);
}

Eye EyeOf(const BlockLay& layout, int i)
{
    const EyeV eye = layout.GetEye(i);
    return {eye.m_pos.x, eye.m_pos.y, eye.m_pos.z, eye.m_kind};
}

class TvrFixturesTest : public SettingsFixture {
protected:
    // Opens a copy of the fixture; the log written meanwhile.
    std::wstring Open(const char* fixture, BlockLay& layout)
    {
        const std::wstring path = m_env.Wide(std::string("/") + fixture);
        WriteBytes(path, Fixture(fixture));
        const std::wstring before = ReadLog();
        EXPECT_EQ(1, layout.Open(path.c_str()));
        return ReadLog().substr(before.size());
    }
};

} // namespace

TEST_F(TvrFixturesTest, MemberFormFilesReadIntoTheirRecords)
{
    const Eye given0{1, 2, 3, 'P'}, given1{-4, 5.5, 6, '2'};
    struct Case {
        const char* fixture;
        const wchar_t* version;
        std::vector<std::pair<int, Eye>> eyes; // eye index, eye as read
        int params;
    };
    const Case cases[] = {
        // Eye 2 keeps its default: only two eyes were counted.
        {"layout_v02_counted_eyes.tvr", L"0.2", {{0, given0}, {1, given1}, {2, EyeOf(BlockLay(), 2)}}, 0},
        {"layout_v05_member.tvr", L"0.5", {{0, given0}, {1, given1}, {2, {20, 0, 0, 'P'}}, {9, {90, 0, 0, 'P'}}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        BlockLay layout;
        const std::wstring log = Open(c.fixture, layout);
        EXPECT_EQ(std::wstring::npos, log.find(L"クラス情報")) << log;
        EXPECT_EQ(c.version, layout.GetFileInf().GetVersion().Std());

        const FenceBL fence = layout.GetFenceBL();
        EXPECT_EQ(L"墓所Ａ", fence.GetName().Std());
        EXPECT_EQ(0, fence.GetSiteUnit());
        EXPECT_EQ(2, fence.GetPartUnit());
        EXPECT_DOUBLE_EQ(1.5, fence.GetSiteSize().x);
        EXPECT_DOUBLE_EQ(2000, fence.GetSizeWDH().y);
        EXPECT_EQ(1577836800, fence.GetCreated());
        EXPECT_EQ(1577840400, fence.GetUpdated());

        for (const auto& [i, eye] : c.eyes)
            EXPECT_EQ(eye, EyeOf(layout, i)) << "eye " << i;
        EXPECT_EQ(c.params, layout.GetParamBL().GetCount());
        if (c.params) {
            EXPECT_EQ(L"max(W,S)-0.5", layout.GetParamBL().GetAt(3)->GetFormula().Std());
        }
    }
}
