#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/Process.h"
#include "platform/SysPath.h"
#include "platform/ZipEngine.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/ShellFolder.h"
#include "system/TimeText.h"
#include "system/ZipFiles.h"
#include "tests/system/TempEnv.h"

namespace {

std::string FixtureSys(const std::string& name)
{
    return std::string(QUELT_TEST_DATA) + "/zip/" + name;
}

// The files below a system folder, one a line "path=<md5>", sorted. Empty
// folders are left out, as the movers carry files.
std::string TreeOf(const std::string& folder)
{
    return RunShOutput("cd \"$0\" && find . -type f | LC_ALL=C sort | while read -r p; do "
                       "echo \"$p=$(md5sum < \"$p\" | cut -c1-32)\"; done",
                       {folder});
}

// A tree with Japanese names, nested folders, a name without a dot, an
// empty file and binary bytes (made here: the shell helper passes ASCII only).
void MakeSourceTree(const std::string& root)
{
    ASSERT_TRUE(CreateFolders(FromSysPath(root + "/図面/部品 A")));
    ASSERT_TRUE(CreateFolders(FromSysPath(root + "/sub/deeper")));
    WriteSysFile(root + "/図面/部品 A/形状.obj", std::string("ab\0\377cd", 6));
    WriteSysFile(root + "/README", "x");
    WriteSysFile(root + "/sub/deeper/empty.txt", "");
    std::mt19937 random(5);
    std::string noise(200000, ' ');
    for (char& c : noise)
        c = char(random());
    WriteSysFile(root + "/sub/noise.bin", noise);
    WriteSysFile(root + "/ｶﾅ.txt", "ｶﾅ");
}

bool UnzipTestPasses(const std::wstring& archive)
{
    return RunSh("unzip -tq \"$0\" >/dev/null 2>&1", {ToSysPath(archive)}) == 0;
}

std::string CountOf(const std::string& folder)
{
    return RunShOutput("ls -A \"$0\" 2>/dev/null | wc -l | tr -d ' \\n'", {folder});
}

class ZipFiles : public testing::Test {
protected:
    TempEnv m_env;
    std::string m_temp = m_env.Sys() + "/tmp/quelt-" + TempEnv::Uid();
    // A path below the scratch folder (rel: "/a/b", UTF-8) in program form.
    std::wstring W(const std::string& rel) const { return FromSysPath(m_env.Sys() + rel); }
    std::string Sys(const std::string& rel) const { return m_env.Sys() + rel; }
};

} // namespace

TEST_F(ZipFiles, MakeAndExtractRoundTripJapaneseTree)
{
    MakeSourceTree(Sys("/src"));
    const std::wstring archive = MakeZipFile(W("/src"));
    ASSERT_FALSE(archive.empty());
    EXPECT_TRUE(ToSysPath(archive).starts_with(m_temp + "/Wrenkit.tmp/quelt/zip_func/" +
                                               ToSysPath(NowToText(L"%Y%m%d")) + "/"));
    EXPECT_TRUE(ToSysPath(archive).ends_with("/src.zip"));
    EXPECT_TRUE(UnzipTestPasses(archive));
    // The folder's contents at the top level, not the folder itself.
    EXPECT_EQ(ZipTopLevelCount(archive), 4);

    const std::wstring folder = ExtractZipFile(archive);
    ASSERT_FALSE(folder.empty());
    // Named after the archive, numbered when the archive itself holds the
    // name in the same second's folder.
    EXPECT_TRUE(ToSysPath(folder).ends_with("/src.zip") || ToSysPath(folder).ends_with("/src.000.zip"));
    EXPECT_EQ(TreeOf(ToSysPath(folder)), TreeOf(Sys("/src")));
    EXPECT_NE(TreeOf(Sys("/src")), "");
}

TEST_F(ZipFiles, ArchiveOfThePeerUnpacksToTheSameTree)
{
    MakeSourceTree(Sys("/src"));
    ASSERT_EQ(RunSh("cd \"$0/src\" && zip -qr \"$0/peer.zip\" .", {m_env.Sys()}), 0);
    const std::wstring folder = ExtractZipFile(W("/peer.zip"));
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(TreeOf(ToSysPath(folder)), TreeOf(Sys("/src")));
}

TEST_F(ZipFiles, SameSecondCallsGetNumberedNames)
{
    RunSh("mkdir -p \"$0/a\" && printf 1 > \"$0/a/f\"", {m_env.Sys()});
    const std::wstring first = MakeZipFile(W("/a"));
    const std::wstring second = MakeZipFile(W("/a"));
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    if (GetFolder(first) == GetFolder(second)) {
        EXPECT_TRUE(ToSysPath(second).ends_with("/a.000.zip"));
    }
    // A file source goes in under its own name.
    const std::wstring one = MakeZipFile(W("/a/f"));
    std::vector<std::wstring> names;
    ASSERT_TRUE(ZipEntryNames(one, names));
    EXPECT_EQ(names, std::vector<std::wstring>{L"f"});
}

// The import's unpacking of a file that may be no archive tells the two
// apart: no archive (nothing done, the count untouched), an archive it
// unpacks, and one it refuses (the bytes it inflated counted).
TEST_F(ZipFiles, UnpackingIfArchiveTellsNoArchiveFromARefusedOne)
{
    MakeSourceTree(Sys("/src"));
    const std::wstring archive = MakeZipFile(W("/src"));
    WriteSysFile(Sys("/text.zip"), "just text");
    WriteSysFile(Sys("/empty.zip"), "");
    const struct {
        std::wstring path;
        uint64_t maxBytes;
        bool isArchive;
        bool unpacked;
    } cases[] = {
        {W("/text.zip"), UINT64_MAX, false, false},
        {W("/empty.zip"), UINT64_MAX, false, false},
        {W("/missing.zip"), UINT64_MAX, false, false},
        {W("/src"), UINT64_MAX, false, false},
        {archive, UINT64_MAX, true, true},
        {archive, 100, true, false},
        {FromSysPath(FixtureSys("dotdot.zip")), UINT64_MAX, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToSysPath(c.path) + " " + std::to_string(c.maxBytes));
        std::wstring folder = L"untouched";
        uint64_t inflated = 7;
        ASSERT_EQ(ExtractZipFileIfArchive(c.path, c.maxBytes, &inflated, folder), c.isArchive);
        if (!c.isArchive) {
            EXPECT_EQ(folder, L"untouched");
            EXPECT_EQ(inflated, 7u);
            continue;
        }
        EXPECT_EQ(folder.empty(), !c.unpacked);
        if (c.unpacked) {
            EXPECT_TRUE(ToSysPath(folder).starts_with(ToSysPath(ImportUnpackFolder()) + "/"));
            EXPECT_EQ(TreeOf(ToSysPath(folder)), TreeOf(Sys("/src")));
        }
        EXPECT_EQ(inflated > 0, c.maxBytes == 100 || c.unpacked);
    }
}

TEST_F(ZipFiles, ExtractRefusesNonArchivesAndHostileArchives)
{
    WriteSysFile(Sys("/text.zip"), "just text");
    EXPECT_EQ(ExtractZipFile(W("/text.zip")), L"");
    EXPECT_EQ(ExtractZipFile(W("/missing.zip")), L"");
    for (const char* hostile : {"dotdot.zip", "symlink.zip", "encrypted.zip", "absolute.zip"}) {
        EXPECT_EQ(ExtractZipFile(FromSysPath(FixtureSys(hostile))), L"") << hostile;
        EXPECT_EQ(RunSh("! find \"$0\" -name 'unzip.*' | grep -q .", {m_temp}), 0) << hostile;
        EXPECT_FALSE(SysFileExists(m_env.Sys() + "/x")) << hostile;
    }
    EXPECT_EQ(RunSh("iconv -f UTF-16LE -t UTF-8 \"$0\"/docs/Temp/Temp/DbgDump/WC/*.txt | "
                    "grep -q 'ZIP: refused.*symbolic link: link'",
                    {m_env.Sys()}),
              0);
}

// An import unpacks below a folder of its process id; a start removes those
// of processes that are gone (an import killed midway) and one of its own id,
// never one of a running process or of another name, and follows no link.
TEST_F(ZipFiles, StartRemovesTheUnpackFoldersOfEndedProcesses)
{
    MakeSourceTree(Sys("/src"));
    const std::wstring folder = ExtractZipFile(MakeZipFile(W("/src")), UINT64_MAX, nullptr);
    ASSERT_FALSE(folder.empty());
    const std::string root = m_temp + "/Wrenkit.tmp/quelt/zip_func/unpack/";
    EXPECT_TRUE(ToSysPath(folder).starts_with(root + std::to_string(CurrentProcessId()) + "/"));
    EXPECT_EQ(ImportUnpackFolder(), FromSysPath(root + std::to_string(CurrentProcessId())));
    // 4194305 lies past the largest process id; process 1 always runs.
    ASSERT_EQ(RunSh("mkdir -p \"$0/4194305/a/b\" \"$0/1/x\" \"$0/notes\" && printf 1 > \"$0/4194305/a/b/f\" && "
                    "ln -s \"$1\" \"$0/4194305/a/link\"",
                    {root, Sys("/src")}),
              0);
    EXPECT_EQ(RemoveStaleUnpackFolders(), 2);
    EXPECT_EQ(CountOf(root), "2");
    EXPECT_EQ(RunSh("test -d \"$0/1/x\" && test -d \"$0/notes\"", {root}), 0);
    EXPECT_TRUE(SysFileExists(Sys("/src/README")));
    EXPECT_EQ(RemoveStaleUnpackFolders(), 0);
}

// 3MF and ZAE packages unpack directly and through the shell way's ".zip"
// copy, which is deleted afterwards.
TEST_F(ZipFiles, PackagesUnpackThroughBothWays)
{
    const struct {
        const char* file;
        std::vector<std::string> names;
    } packages[] = {
        {"model.3mf", {"[Content_Types].xml", "_rels/.rels", "3D/3dmodel.model"}},
        {"scene.zae", {"manifest.xml", "scene.dae"}},
    };
    for (const auto& p : packages) {
        const std::wstring folder = ExtractZipFile(FromSysPath(FixtureSys(p.file)));
        ASSERT_FALSE(folder.empty()) << p.file;
        EXPECT_TRUE(ToSysPath(folder).ends_with(std::string("/") + p.file));
        const std::string dest = Sys(std::string("/out-") + p.file);
        ASSERT_TRUE(ShellZipExtract(FromSysPath(FixtureSys(p.file)), FromSysPath(dest))) << p.file;
        for (const std::string& name : p.names) {
            EXPECT_TRUE(SysFileExists(ToSysPath(folder) + "/" + name)) << name;
            EXPECT_TRUE(SysFileExists(dest + "/" + name)) << name;
        }
        EXPECT_EQ(CountOf(m_temp + "/ZIP.tmp/Extract.cpy/" + ToSysPath(NowToText(L"%Y%m%d"))), "0") << p.file;
    }
}

TEST_F(ZipFiles, ShellExtractClearsBitsAndReplacesFiles)
{
    ASSERT_EQ(RunSh("mkdir -p \"$0/dest/dir\" && printf old > \"$0/dest/b.txt\" && chmod a-w \"$0/dest/b.txt\"",
                    {m_env.Sys()}),
              0);
    ASSERT_TRUE(ShellZipExtract(FromSysPath(FixtureSys("tree.zip")), W("/dest")));
    EXPECT_EQ(ReadSysFile(Sys("/dest/b.txt")), "B\n");
    EXPECT_EQ(ReadSysFile(Sys("/dest/dir/sub/c")), "no dot\n");
    EXPECT_EQ(RunSh("[ -w \"$0/dest/b.txt\" ] && [ -w \"$0/dest/dir/a.txt\" ]", {m_env.Sys()}), 0);

    // Refused archives, a missing archive, a folder as archive: false, nothing written.
    EXPECT_FALSE(ShellZipExtract(FromSysPath(FixtureSys("dotdot_backslash.zip")), W("/dest2")));
    EXPECT_EQ(CountOf(Sys("/dest2")), "0");
    EXPECT_FALSE(ShellZipExtract(W("/none.zip"), W("/dest3")));
    EXPECT_FALSE(ShellZipExtract(W("/dest"), W("/dest3")));
    WriteSysFile(Sys("/file"), "x");
    EXPECT_FALSE(ShellZipExtract(FromSysPath(FixtureSys("tree.zip")), W("/file")));
}

// A non-ASCII archive name is built under a numbered ASCII name and moved;
// the counter gives every concurrent call its own working name.
TEST_F(ZipFiles, ShellCreateMovesJapaneseNamedArchives)
{
    MakeSourceTree(Sys("/src"));
    std::vector<std::thread> threads;
    bool ok[4] = {};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(
            [&, i] { ok[i] = ShellZipCreate(W("/src") + L"\\", W("/出力" + std::to_string(i) + ".pkg")); });
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(ok[i]) << i;
        const std::wstring archive = W("/出力" + std::to_string(i) + ".pkg");
        EXPECT_TRUE(UnzipTestPasses(archive));
        const std::wstring folder = ExtractZipFile(archive);
        EXPECT_EQ(TreeOf(ToSysPath(folder)), TreeOf(Sys("/src"))) << i;
    }
    EXPECT_EQ(CountOf(m_temp + "/ZIP.tmp/Create.___"), "0");
    // A plain name with another extension: built as ".zip", moved to the name.
    ASSERT_TRUE(ShellZipCreate(W("/src"), W("/plain.pkg")));
    EXPECT_TRUE(UnzipTestPasses(W("/plain.pkg")));
    EXPECT_FALSE(SysFileExists(Sys("/plain.pkg.zip")));
}

TEST_F(ZipFiles, ShellPackFillsInNameOrderAndFailsWithoutTrace)
{
    ASSERT_EQ(RunSh("mkdir -p \"$0/s/b\" && printf 1 > \"$0/s/c\" && printf 2 > \"$0/s/b/x\" && printf 3 > \"$0/s/a\" && "
                    "ln -s /etc \"$0/s/link\"",
                    {m_env.Sys()}),
              0);
    ASSERT_TRUE(ShellZipPack(W("/s"), W("/out/s.zip")));
    std::vector<std::wstring> names;
    ASSERT_TRUE(ZipEntryNames(W("/out/s.zip"), names));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"b/", L"b/x", L"c"}));
    EXPECT_TRUE(UnzipTestPasses(W("/out/s.zip")));

    // An empty folder gives the empty archive.
    RunSh("mkdir -p \"$0/e\"", {m_env.Sys()});
    ASSERT_TRUE(ShellZipPack(W("/e"), W("/out/e.zip")));
    EXPECT_EQ(ReadSysFile(Sys("/out/e.zip")), std::string(reinterpret_cast<const char*>(kEmptyZip), 22));

    // A missing source: false, and an archive already there stays as it was.
    WriteSysFile(Sys("/out/keep.zip"), "previous");
    EXPECT_FALSE(ShellZipPack(W("/gone"), W("/out/keep.zip")));
    EXPECT_EQ(ReadSysFile(Sys("/out/keep.zip")), "previous");
    EXPECT_FALSE(ShellZipCreate(W("/gone"), W("/out/none.zip")));
    EXPECT_FALSE(SysFileExists(Sys("/out/none.zip")));
}

TEST_F(ZipFiles, CreateEmptyZipWritesTheEndRecord)
{
    WriteSysFile(Sys("/e.zip"), std::string(100, 'x'));
    ASSERT_TRUE(CreateEmptyZip(W("/e.zip")));
    ASSERT_TRUE(CreateEmptyZip(W("/new/folder/e.zip")));
    for (const char* path : {"/e.zip", "/new/folder/e.zip"})
        EXPECT_EQ(ReadSysFile(Sys(path)), ReadSysFile(FixtureSys("empty.zip"))) << path;
}

TEST_F(ZipFiles, FolderObjectsAndItemCounts)
{
    const auto shell = CreateShellDispatch();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(ShellFolderItemCount(nullptr), -1);
    auto zip = shell->NameSpace(FromSysPath(FixtureSys("tree.zip")));
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(ShellFolderItemCount(zip.get()), 2);
    WriteSysFile(Sys("/notzip"), "text");
    EXPECT_EQ(shell->NameSpace(W("/notzip")), nullptr);
    EXPECT_EQ(shell->NameSpace(W("/missing")), nullptr);

    RunSh("mkdir -p \"$0/plain/x\" && : > \"$0/plain/y\"", {m_env.Sys()});
    auto plain = shell->NameSpace(W("/plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(ShellFolderItemCount(plain.get()), 2);
    EXPECT_FALSE(plain->CopyHere(W("/notzip"), 20));
    ASSERT_TRUE(plain->CopyHere(*zip->Items(), 20));
    EXPECT_EQ(ShellFolderItemCount(plain.get()), 4);

    // Into an archive each item shows in the count at once; written on release.
    ASSERT_TRUE(CreateEmptyZip(W("/a.zip")));
    auto into = shell->NameSpace(W("/a.zip"));
    ASSERT_NE(into, nullptr);
    EXPECT_EQ(ShellFolderItemCount(into.get()), 0);
    ASSERT_TRUE(into->CopyHere(W("/plain/x"), 20));
    ASSERT_TRUE(into->CopyHere(W("/plain/y"), 20));
    EXPECT_EQ(ShellFolderItemCount(into.get()), 2);
    EXPECT_FALSE(into->CopyHere(W("/plain/y"), 20)) << "a name given twice";
    EXPECT_TRUE(into->Release());
    EXPECT_EQ(ZipTopLevelCount(W("/a.zip")), 2);
}

// Calls in the same second share the time-named folders' names: each still
// gets its own copy and staging, so no destination receives another's files.
TEST_F(ZipFiles, ConcurrentShellExtractsKeepTheirFilesApart)
{
    const char* files[] = {"model.3mf", "scene.zae", "tree.zip", "utf8_name.zip"};
    const char* counts[] = {"3", "2", "3", "1"};
    std::vector<std::thread> threads;
    bool ok[4] = {};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            ok[i] = ShellZipExtract(FromSysPath(FixtureSys(files[i])), W("/d" + std::to_string(i)));
        });
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(ok[i]) << files[i];
        EXPECT_EQ(RunShOutput("find \"$0\" -type f | wc -l | tr -d ' \\n'", {Sys("/d" + std::to_string(i))}),
                  counts[i])
            << files[i];
    }
}
