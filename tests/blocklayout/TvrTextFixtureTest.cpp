// A small layout saved as a text-form 3.0 file, byte for byte against a
// file made by hand: tests/data/blocklayout/layout_v30_text.tvr. The
// comment's second line and the program path are the machine's: the
// fixture holds them as the markers <program>, <computer> and <user>, which
// the test replaces before comparing.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "blocklayout/BlockLay.h"
#include "blocklayout/TvrVersion.h"
#include "platform/SysTime.h"
#include "platform/UtfBytes.h"
#include "system/Files.h"
#include "system/SysInfo.h"
#include "tests/blocklayout/LayoutBuilders.h"
#include "tests/system/SettingsFixture.h"
#include "tests/blocklayout/TextHelpers.h"

using layouttest::Part;

namespace {

// 2024-03-14 09:05:07 in the test's time zone (UTC).
int64_t FixedClock() { return 1710407107; }

std::string Fixture(const char* name) { return ReadSysFile(std::string(QUELT_TEST_DATA) + "/blocklayout/" + name); }

// The UTF-16LE bytes of the text, as the file holds them.

void ReplaceAll(std::string& bytes, const std::string& from, const std::string& to)
{
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
        bytes.replace(at, from.size(), to);
}

class TvrTextFixtureTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ResetTvrRunSettings();
        SetWallClockSource(FixedClock);
    }
    void TearDown() override
    {
        SetWallClockSource(nullptr);
        ResetTvrRunSettings();
        SettingsFixture::TearDown();
    }
};

// 14 March 2024, 08:00:00 UTC: when the layout was made.
constexpr int64_t kCreated = 1710403200;

// The management information set field by field; ten edited eyes; two
// placed parts, the second placed on the first; a join point between them; a
// line dimension over both; two common dimensions, one using the other.
void Fill(BlockLay& layout)
{
    FenceBL fence = layout.GetFenceBL();
    fence.SetName(L"墓所Ａ");
    fence.SetSiteUnit(0);
    fence.SetPartUnit(2);
    fence.SetSizeWDH(1500, 2000, 0);
    fence.SetJoint(1);
    fence.SetConversion(0);
    fence.SetCreated(kCreated);
    layout.SetFenceBL(fence);
    for (int i = 0; i < 10; ++i) {
        EyeV eye;
        eye.m_pos = P3{100.0 * i, 10 - 250.5 * i, 1.0 / 3};
        eye.m_kind = i == 1 ? '2' : 'P';
        layout.SetEye(i, eye);
    }

    auto first = Part({{0, 0, 0}, {100, 0, 0}});
    first->SetName(L"台石");
    first->SetShape(L"0012");
    layout.AddPart(std::move(first));
    auto second = Part({{100, 0, 0}, {250.5, 0, 0}}, 0, 1);
    second->SetShape(L"0034");
    second->SetSymmetryId(3);
    second->SetPlacePoint1({100, 0, 0});
    second->SetPartVertices(0, -1);
    layout.AddPart(std::move(second));

    auto v = std::make_unique<VertS1>();
    v->SetKind(1);
    v->SetName(L"J1");
    v->SetEnd11(0, 1);
    v->SetEnd21(1, 0);
    layout.GetVertBL().Add(std::move(v));

    std::unique_ptr<Size3D> d(NewSize3DOfKind(1));
    d->SetColour(2);
    d->SetRef1(0, 0);
    d->SetRef2(1, 1);
    layout.GetSize3BL().Add(std::move(d));

    auto w = std::make_unique<Param1>();
    w->SetName(L"W");
    w->SetFormula(L"1200");
    w->SetRemark(L"間口");
    w->SetDirection(L"間口");
    w->SetPartIndex(0);
    w->SetDimIndex(1);
    w->SetAxis(0x11);
    layout.GetParamBL().Add(std::move(w));
    auto half = std::make_unique<Param1>();
    half->SetName(L"H2");
    half->SetFormula(L"W/2");
    layout.GetParamBL().Add(std::move(half));
    layout.GetParamBL().Recalc();
}

} // namespace

TEST_F(TvrTextFixtureTest, SmallLayoutIsWrittenAsTheHandMadeFile)
{
    BlockLay layout;
    Fill(layout);
    const std::wstring path = m_env.Wide("/small.tvr");
    ASSERT_EQ(1, layout.Save(path.c_str()));
    const std::string written = ReadBytes(path);

    std::string expected = Fixture("layout_v30_text.tvr");
    ReplaceAll(expected, Utf16(L"<program>"), Utf16(GetModulePathW()));
    ReplaceAll(expected, Utf16(L"<computer>"), Utf16(GetComputerNameCS().GetString()));
    ReplaceAll(expected, Utf16(L"<user>"), Utf16(GetUserNameCS().GetString()));
    ASSERT_EQ(expected.size(), written.size());
    EXPECT_TRUE(expected == written) << "first difference at byte "
                                     << std::mismatch(expected.begin(), expected.end(), written.begin()).first -
                                            expected.begin();
}

TEST_F(TvrTextFixtureTest, HandMadeFileReadsIntoTheRecords)
{
    const std::wstring path = m_env.Wide("/hand.tvr");
    WriteBytes(path, Fixture("layout_v30_text.tvr"));
    BlockLay layout;
    ASSERT_EQ(1, layout.Open(path.c_str()));
    EXPECT_EQ(0, layout.GetMessagesShown());
    EXPECT_EQ(L"3.0", layout.GetFileInf().GetVersion().Std());
    EXPECT_EQ(L"墓所Ａ", layout.GetFenceBL().GetName().Std());
    EXPECT_EQ(kCreated, layout.GetFenceBL().GetCreated());
    EXPECT_EQ('2', layout.GetEye(1).m_kind);
    EXPECT_DOUBLE_EQ(-2244.5, layout.GetEye(9).m_pos.y);
    ASSERT_EQ(2, layout.GetParamBL().GetCount());
    EXPECT_EQ(L"W/2", layout.GetParamBL().GetAt(1)->GetFormula().Std());
    EXPECT_EQ(1, layout.GetVertBL().GetCount());
    ASSERT_EQ(1, layout.CountSize3());
    EXPECT_EQ(1, layout.GetSize3(0)->GetPart2());
    ASSERT_EQ(2, layout.GetPartCount());
    EXPECT_EQ(L"0034", layout.GetPart(1)->GetShape().Std());
    EXPECT_EQ(3, layout.GetPart(1)->GetSymmetryId());
}
