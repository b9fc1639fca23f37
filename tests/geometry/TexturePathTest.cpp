/*
 * Checks where ResolveTexturePath finds the texture named by a model, on real files made by shell
 * commands. Each test gets its own scratch folder with the model's path at m\a.obj. When the
 * search settles on no file, the expected answer is the bare file name beside the model, so an
 * expected path need not exist.
 */
#include <gtest/gtest.h>

#include "geometry/Material.h"
#include "tests/common/Scratch.h"

namespace {

class TexturePathTest : public testing::Test {
protected:
    // The folder is passed as $0 and quoted, so blanks in it do not split the path.
    void Build(const std::string& script) { ASSERT_EQ(RunSh("cd \"$0\" && " + script, {m_root.Path()}), 0); }
    std::wstring In(const std::wstring& rel) const { return m_root.WidePath() + L"\\" + rel; }
    std::wstring Resolve(const std::wstring& texture) const { return ResolveTexturePath(In(L"m\\a.obj"), texture); }

    ScratchFolder m_root;
};

} // namespace

TEST_F(TexturePathTest, NextToTheModelThenTheSingleFileBelow)
{
    Build("mkdir -p m/sub/deeper m/x m/y && touch m/a.obj m/sub/deeper/t.png m/x/two.png m/y/two.png m/sub/s.png");
    EXPECT_EQ(Resolve(L"t.png"), In(L"m\\sub\\deeper\\t.png"));
    EXPECT_EQ(Resolve(L"old\\folder\\t.png"), In(L"m\\sub\\deeper\\t.png"));
    EXPECT_EQ(Resolve(L"sub/s.png"), In(L"m\\sub\\s.png")); // relative name below the model's folder
    EXPECT_EQ(Resolve(L"two.png"), In(L"m\\two.png"));      // two hits: the missing candidate
    Build("touch m/t.png");
    EXPECT_EQ(Resolve(L"t.png"), In(L"m\\t.png"));
}

TEST_F(TexturePathTest, NamesThatLeaveTheModelsFolderAreNotTaken)
{
    Build("mkdir -p m out && touch m/a.obj out/secret.png");
    const std::wstring outside = In(L"out\\secret.png");
    struct Case {
        std::wstring texture;
        std::wstring expected;
    } cases[] = {
        {outside, In(L"m\\secret.png")},
        {L"..\\out\\secret.png", In(L"m\\secret.png")},
        {L"../out/secret.png", In(L"m\\secret.png")},
        {L"sub\\..\\..\\out\\secret.png", In(L"m\\secret.png")},
        {L"..", L""},
        {L"x\\..", L""},
    };
    // Only the last part of a refused name is kept. Where that part is "..", no file name remains
    // and the result is empty.
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(c.texture), c.expected) << c.texture;
    // The same file name inside the model's folder is still found.
    Build("touch m/secret.png");
    EXPECT_EQ(Resolve(outside), In(L"m\\secret.png"));
}

TEST_F(TexturePathTest, SearchBelowIsBounded)
{
    Build("mkdir -p m/1/2/3/4/5 && touch m/1/2/3/4/four.png m/1/2/3/4/5/five.png");
    // The search goes four folders below the model's: m/1/2/3/4 is still listed, m/1/2/3/4/5 is
    // not.
    EXPECT_EQ(Resolve(L"four.png"), In(L"m\\1\\2\\3\\4\\four.png"));
    EXPECT_EQ(Resolve(L"five.png"), In(L"m\\five.png"));

    // Past 10,000 listed entries the walk stops before the folder below.
    Build("mkdir -p m/zz && touch m/zz/t.png && cd m && seq 1 10000 | sed 's/^/f/' | xargs touch");
    EXPECT_EQ(Resolve(L"t.png"), In(L"m\\t.png"));
}
