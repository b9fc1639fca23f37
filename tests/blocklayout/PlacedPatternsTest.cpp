// The pattern files of a layout's placed parts: which codes have no pattern
// here (codes that are no bare file title are never looked up), the private
// numbered copies of user patterns (never over a file, never through a
// climbing code) and the message naming the missing ones.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "blocklayout/BlockLay.h"
#include "blocklayout/LayoutPatterns.h"
#include "platform/Utf8.h"
#include "system/EnvKAVO.h"
#include "system/ShellExec.h"
#include "tests/common/MessageBoxRecorder.h"
#include "tests/pattern/PatternFolders.h"
#include "tests/system/SettingsFixture.h"
#include "tests/blocklayout/TextHelpers.h"

namespace {

constexpr const wchar_t* kSection = L"BlockLay\\2006_08_16";
constexpr const wchar_t* kCounter = L"CopyPatBAPOnce";

std::string LoadablePattern()
{
    return ReadSysFile(std::string(QUELT_TEST_DATA) + "/pattern/ABCD_001_2010_utf16.tvk");
}

std::unique_ptr<BlockLay> LayoutOf(std::initializer_list<std::wstring> shapes)
{
    auto layout = std::make_unique<BlockLay>();
    for (const std::wstring& shape : shapes) {
        auto part = std::make_unique<DaverErf>();
        part->SetColor(3);
        part->SetShape(shape.c_str());
        layout->AddPart(std::move(part));
    }
    return layout;
}

std::vector<std::wstring> Shapes(const BlockLay& layout)
{
    std::vector<std::wstring> shapes;
    for (int i = 0; i < layout.GetPartCount(); ++i)
        shapes.push_back(layout.GetPart(i)->GetShape().Std());
    return shapes;
}

// Every file below the folder with its bytes' checksum.
std::string Listing(const std::string& folder)
{
    return RunShOutput("cd \"$0\" && find . -type f -exec md5sum {} + | sort", {folder});
}

// The lines of one listing missing from the other: "-" gone or changed, "+"
// new or changed; empty when equal.
std::string Changes(const std::string& before, const std::string& after)
{
    auto lines = [](const std::string& text) {
        std::set<std::string> set;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            set.insert(line);
        return set;
    };
    const std::set<std::string> a = lines(before), b = lines(after);
    std::string changes;
    for (const std::string& line : a)
        if (!b.count(line))
            changes += "-" + line + "\n";
    for (const std::string& line : b)
        if (!a.count(line))
            changes += "+" + line + "\n";
    return changes;
}

class PlacedPatterns : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ResetPlacedCopyCounter();
    }
    void TearDown() override
    {
        ResetPlacedCopyCounter();
        SettingsFixture::TearDown();
    }
    // A negative value removes the setting.
    static void SetCounter(int value)
    {
        EnvKAVO env(KAVO_ProfileName());
        if (value >= 0)
            env.WriteInt(kSection, kCounter, value);
        else
            env.WriteString(kSection, kCounter, nullptr);
        ResetProfileCache();
    }
    static int StoredCounter()
    {
        ResetProfileCache();
        return EnvKAVO_GetInt(kSection, kCounter, -1);
    }
};

} // namespace

TEST_F(PlacedPatterns, MissingPatternsInClassOrderHostileCodesNeverLookedUp)
{
    PatternFolders folders;
    folders.Make("/kavo/0123.tvk", LoadablePattern());
    const std::wstring userFile = folders.Make("/user/0034_BAS.tvk", LoadablePattern());
    // A path to a pattern that loads: no bare title, so listed as missing
    // without being read.
    const auto layout = LayoutOf({L"0034_NON", L"3600", L"0123", L"0034_BAS", L"0124", L"4500", userFile,
                                  L"..\\..\\ab", L"0123", L"4500"});
    CStringArray missing;
    missing.Add(L"kept");
    ASSERT_EQ(1, layout->GetMissingPatterns(missing));
    EXPECT_EQ((std::vector<std::wstring>{L"kept", L"0124", L"4500", userFile, L"..\\..\\ab", L"0034_NON", L"3600"}),
              Items(missing))
        << "appended; classes 1, 2, 4, 3; each once";
}

TEST_F(PlacedPatterns, PrivateCopiesTakeTheNextFreeNumbers)
{
    const struct {
        int setting; // -1: not set
        std::vector<const char*> taken;
        std::wstring base, post;
        int stored;
    } cases[] = {
        {998, {}, L"0034#999", L"0034#000", 0},
        {997, {"0034#998.tvk"}, L"0034#999", L"0034#000", 0},
        {-1, {}, L"0034#501", L"0034#502", 502},
    };
    for (const auto& c : cases) {
        const std::string label = "setting " + std::to_string(c.setting);
        PatternFolders folders;
        ResetPlacedCopyCounter();
        SetCounter(c.setting);
        folders.Make("/user/0034_BAS.tvk", "base");
        folders.Make("/user/0034-PST.tvk", "post");
        for (const char* name : c.taken)
            folders.Make(std::string("/user/") + name, "taken");
        // A user pattern without a file comes first: it takes no number and
        // keeps its code.
        const auto layout = LayoutOf({L"0034=NON", L"0034_BAS", L"0034-PST", L"0034_BAS", L"0500"});

        ASSERT_EQ(1, layout->CopyPlacedPatterns());
        EXPECT_EQ((std::vector<std::wstring>{L"0034=NON", c.base, c.post, c.base, L"0500"}), Shapes(*layout))
            << label;
        const std::string user = folders.Scratch().Path() + "/user/";
        EXPECT_EQ("base", ReadSysFile(user + WideToUtf8(c.base) + ".tvk")) << label;
        EXPECT_EQ("post", ReadSysFile(user + WideToUtf8(c.post) + ".tvk")) << label;
        for (const char* name : c.taken)
            EXPECT_EQ("taken", ReadSysFile(user + name)) << label;
        EXPECT_EQ(c.stored, StoredCounter()) << label;

        // The copies are no user pattern names to copy again.
        const std::string before = Listing(folders.Scratch().Path());
        ASSERT_EQ(1, layout->CopyPlacedPatterns());
        EXPECT_EQ("", Changes(before, Listing(folders.Scratch().Path()))) << label;
        EXPECT_EQ(c.base, Shapes(*layout)[1]) << label;
    }
}

TEST_F(PlacedPatterns, AllNumbersTakenCopiesNothing)
{
    PatternFolders folders;
    SetCounter(998);
    folders.Make("/user/0034_BAS.tvk", "base");
    RunSh("cd \"$0\" && for i in $(seq -w 0 999); do echo \"old $i\" > \"0034#$i.tvk\"; done",
          {folders.Scratch().Path() + "/user"});
    const std::string before = Listing(folders.Scratch().Path());
    const auto layout = LayoutOf({L"0034_BAS"});

    ASSERT_EQ(1, layout->CopyPlacedPatterns());
    EXPECT_EQ("", Changes(before, Listing(folders.Scratch().Path()))) << "no file replaced or made";
    EXPECT_EQ((std::vector<std::wstring>{L"0034_BAS"}), Shapes(*layout)) << "the part keeps its pattern";
    const std::wstring log = ReadLog();
    const std::wstring line = L"空き番号がないため複写しません: 0034_BAS";
    const size_t at = log.find(line);
    EXPECT_NE(std::wstring::npos, at) << "one log line says so";
    EXPECT_EQ(std::wstring::npos, log.find(line, at + 1)) << "only one";
}

TEST_F(PlacedPatterns, CodesThatAreNoBareTitleAreNeverCopied)
{
    PatternFolders folders;
    // What a climbing code would find through the user folder, and the
    // folder its copy would go to.
    folders.Make("/0034_BAS.tvk", "outside");
    folders.Make("/user/1/x", "");
    const std::string before = Listing(folders.Scratch().Path());
    const auto layout = LayoutOf({L"1\\..\\..\\0034_BAS", L"1/../../0034_BAS"});

    ASSERT_EQ(1, layout->CopyPlacedPatterns());
    EXPECT_EQ("", Changes(before, Listing(folders.Scratch().Path()))) << "nothing written anywhere";
    EXPECT_EQ((std::vector<std::wstring>{L"1\\..\\..\\0034_BAS", L"1/../../0034_BAS"}), Shapes(*layout));
}

TEST_F(PlacedPatterns, MissingPartsNamedFiveToALine)
{
    PatternFolders folders;
    folders.Make("/kavo/0123.tvk", LoadablePattern());
    // The helper behind the long-text box cannot start, so the text goes to
    // the program's own box.
    LessMsgBoxShell().SetFile(folders.Scratch().WidePath("/no-such-helper").c_str());
    MessageBoxRecorder boxes;

    ASSERT_EQ(1, LayoutOf({L"0123"})->ShowMissingParts());
    EXPECT_TRUE(boxes.Texts().empty()) << "nothing missing, nothing shown";

    // A path to a pattern that loads is named as missing too.
    const std::wstring path = folders.Make("/user/0034_BAS.tvk", LoadablePattern());
    ASSERT_EQ(1, LayoutOf({L"4001", L"4002", L"0123", path, L"4004", L"4005", L"4006", L"4007"})->ShowMissingParts());
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(L"この環境には，以下の部材が存在しないため正しく表示できません\n\n"
              L"4001     4002     " + path + L"     4004     4005\n4006     4007     ",
              boxes.Texts().back());
}
