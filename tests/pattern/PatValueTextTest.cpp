// Value texts with the decimals of section "Dec" and formula texts with the
// words of section "Draw".
#include <gtest/gtest.h>

#include "pattern/PatValueText.h"
#include "system/EnvKAVO.h"
#include "system/SettingsLocations.h"

namespace {

// Writes settings of the product profile and removes them at the end.
class ProductSettings {
public:
    // A null value deletes the key. What the profile held under it before is not put back, so the
    // key is absent afterwards.
    ~ProductSettings()
    {
        for (const auto& [section, key] : m_written)
            EnvKAVO(KAVO_ProfileName()).WriteString(section.c_str(), key.c_str(), nullptr);
    }
    void Int(const wchar_t* section, const wchar_t* key, int value)
    {
        EnvKAVO(KAVO_ProfileName()).WriteInt(section, key, value);
        m_written.emplace_back(section, key);
    }
    void Text(const wchar_t* section, const wchar_t* key, const wchar_t* value)
    {
        EnvKAVO(KAVO_ProfileName()).WriteString(section, key, value);
        m_written.emplace_back(section, key);
    }

private:
    // Holds copies of the names, so the pairs do not depend on the pointers given to Int and Text.
    std::vector<std::pair<std::wstring, std::wstring>> m_written;
};

} // namespace

TEST(PatValueText, DecimalsFromTheSettings)
{
    EXPECT_EQ(CString(L"12.35"), FormatSizeValue(12.345678));
    EXPECT_EQ(CString(L"12.346"), FormatAngleValue(12.345678));
    EXPECT_EQ(CString(L"12.346"), FormatCutCountValue(12.345678));
    EXPECT_EQ(CString(L"12.346"), FormatSiteValue(12.345678));
    EXPECT_EQ(CString(L"12.34568"), FormatVolumeValue(12.345678));
    // Made only after the defaults are checked: 2 decimals for sizes, 3 for angles, cut counts and
    // sites, 5 for volumes.
    ProductSettings s;
    s.Int(L"Dec", L"寸法", 0);
    s.Int(L"Dec", L"体積", 1);
    EXPECT_EQ(CString(L"12"), FormatSizeValue(12.345678));
    EXPECT_EQ(CString(L"12.3"), FormatVolumeValue(12.345678));
}

TEST(PatValueText, SettingReadersDefaults)
{
    // Made before the settings are written and used again after, which shows that the readers
    // follow later writes: values kept from construction would still answer 1 and 10 at the end.
    EnvKAVO env(KAVO_ProfileName());
    EXPECT_EQ(4, env.CountJoint());
    EXPECT_EQ(10, env.CountSize());
    EXPECT_EQ(0, env.InCnv3MMode());
    EXPECT_EQ(0, env.FenceCut3000());
    EXPECT_EQ(1, env.FenceCutJoint());
    EXPECT_EQ(0, env.ExpOtherFullWidth());
    ProductSettings s;
    s.Int(L"Fence", L"切数目地", 0);
    s.Int(L"Draw", L"Count_寸法", 3);
    EXPECT_EQ(0, env.FenceCutJoint());
    EXPECT_EQ(3, env.CountSize());
}

TEST(PatValueText, FormulaWords)
{
    EXPECT_EQ(CString(L"(A+B)*2-1/3.5"), FormulaDisplayText(L"(A+B)*2-1/3.5"));
    ProductSettings s;
    s.Text(L"Draw", L"Exp_かける", L"×");
    s.Text(L"Draw", L"Exp_わる", L"÷");
    EXPECT_EQ(CString(L"A×B×2÷3"), FormulaDisplayText(L"A*B*2/3"));
    // Letters and digits turn full width as well, while the word set for * comes out as it was
    // written.
    s.Int(L"Draw", L"Exp他を全角", 1);
    EXPECT_EQ(CString(L"Ａ×２"), FormulaDisplayText(L"A*2"));
}
