// User patterns travelling with a layout file: other users' patterns copied
// beside the file on saving, codes that are no bare file title never used
// in a path, and on loading the layout's folder joining the pattern folders
// last and the user's own patterns taken into the temporary folder.
#include <gtest/gtest.h>

#include "blocklayout/BLInf.h"
#include "blocklayout/LayoutPatterns.h"
#include "pattern/PatFile.h"
#include "system/EnvKAVO.h"
#include "system/SettingsLocations.h"
#include "system/Files.h"
#include "system/ProfileCache.h"
#include "tests/pattern/PatternFolders.h"
#include "tests/system/TempEnv.h"

namespace {

// Sets the current user's number for one test, which decides whose patterns count as the user's
// own: with 34, codes starting with 0034. Both ends reset the profile cache, as a cached number
// could otherwise outlive the change. It is declared after TempEnv in the tests, so it is
// destroyed first and still writes into that environment.
class UserNumber {
public:
    explicit UserNumber(int number)
    {
        EnvKAVO(KAVO_ProfileName()).WriteInt(L"BlockLay\\2006_08_16", L"UserNumber", number);
        ResetProfileCache();
    }
    ~UserNumber()
    {
        EnvKAVO(KAVO_ProfileName()).WriteString(L"BlockLay\\2006_08_16", L"UserNumber", nullptr);
        ResetProfileCache();
    }
};

// Each part is moved into the set, which owns it from then on; the caller gets the whole set by
// value.
BLInf PartsOf(std::initializer_list<const wchar_t*> shapes)
{
    BLInf parts;
    for (const wchar_t* shape : shapes) {
        auto part = std::make_unique<DaverErf>();
        part->SetColor(3);
        part->SetShape(shape);
        parts.AddPart(std::move(part));
    }
    return parts;
}

// The folder goes in as the shell's $0, so blanks in its path need no quoting inside the command.
// Sorting makes two listings comparable, as find promises no order. Names are listed, not
// contents.
std::string Listing(const std::string& folder)
{
    return RunShOutput("cd \"$0\" && find . | sort", {folder});
}

} // namespace

// Three codes, three outcomes: 0012STEP exists just in the user folder and is copied, 0099KEEP is
// already beside the layout and keeps its old content, and 0500 has no file, which is no failure.
TEST(LayoutPatterns, SavingCopiesOtherUsersPatternsBesideTheFile)
{
    TempEnv env;
    PatternFolders folders;
    UserNumber user(34);
    folders.Make("/user/0012STEP.tvk", "step");
    folders.Make("/layout/0099KEEP.tvk", "kept");
    folders.Make("/user/0099KEEP.tvk", "newer");
    const std::wstring layout = folders.Scratch().WidePath("/layout/a.tvr");

    // The last argument picks the direction: true copies out for saving, false takes in for
    // loading.
    ASSERT_EQ(1, CopyLayoutPatterns(PartsOf({L"0012STEP", L"0099KEEP", L"0500"}), layout.c_str(), true));
    const std::string dir = folders.Scratch().Path() + "/layout/";
    EXPECT_EQ("step", ReadSysFile(dir + "0012STEP.tvk"));
    EXPECT_EQ("kept", ReadSysFile(dir + "0099KEEP.tvk")) << "an existing file is never copied over";
}

TEST(LayoutPatterns, CodesThatAreNoBareTitleNameNoFile)
{
    TempEnv env;
    PatternFolders folders;
    UserNumber user(34);
    // Where a climbing code would find a source and put its copy.
    folders.Make("/ab.tvk", "outside");
    // The 0001 folders must exist, as the system cannot resolve ".." through a missing one. Then
    // "0001/../../ab" leads from /user to /ab.tvk as a source and from /work/layout to
    // /work/ab.tvk as a target, so a copy would show up in the listing.
    folders.Make("/user/0001/x", "");
    folders.Make("/work/layout/0001/x", "");
    const std::wstring layout = folders.Scratch().WidePath("/work/layout/a.tvr");
    const std::string before = Listing(folders.Scratch().Path());

    ASSERT_EQ(1, CopyLayoutPatterns(PartsOf({L"..\\..\\ab", L"0001\\..\\..\\ab", L"0001/../../ab"}), layout.c_str(),
                                    true));
    EXPECT_EQ(before, Listing(folders.Scratch().Path())) << "nothing written anywhere";
}

// The earlier folder is added first, so that "last" means something when the layout's folder joins
// the list.
TEST(LayoutPatterns, LoadingAppendsTheFolderAndTakesTheUsersOwnPatterns)
{
    TempEnv env;
    PatternFolders folders;
    UserNumber user(34);
    const std::wstring earlier = folders.Scratch().WidePath("/earlier");
    folders.Make("/earlier/x", "");
    AddOncePatPath(earlier.c_str());
    folders.Make("/layout/0034BASE.tvk", "base");
    folders.Make("/layout/0034POST.tvk", "post");
    folders.Make("/layout/0012STEP.tvk", "other");
    const std::wstring layout = folders.Scratch().WidePath("/layout/a.tvr");

    // The parts are empty on purpose: loading goes by the files in the layout's folder, not by the
    // shapes in use.
    ASSERT_EQ(1, CopyLayoutPatterns(BLInf(), layout.c_str(), false));
    const std::vector<CString> paths = GetPatPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(folders.Scratch().WidePath("/layout"), paths.back().Std()) << "the layout's folder comes last";
    EXPECT_NE(paths.end(), std::find(paths.begin(), paths.end(), CString(earlier.c_str())));

    const std::wstring temp = LayoutPatternTempFolder().Std();
    EXPECT_TRUE(FileExists((temp + L"\\0034BASE.tvk").c_str()));
    EXPECT_TRUE(FileExists((temp + L"\\0034POST.tvk").c_str()));
    EXPECT_FALSE(FileExists((temp + L"\\0012STEP.tvk").c_str())) << "another user's pattern stays";
    CStringArray logs;
    EXPECT_EQ(1, GetFileList(temp.c_str(), &logs, L"*.txt", true)) << "one log of the files taken";

    // A second load of the same folder keeps it where it is.
    CopyLayoutPatterns(BLInf(), layout.c_str(), false);
    const std::vector<CString> again = GetPatPaths();
    EXPECT_EQ(paths.size(), again.size());
}
