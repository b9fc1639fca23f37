#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileApi.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "platform/ZipEngine.h"
#include "tests/common/Scratch.h"

namespace {

std::wstring Fixture(const std::string& name)
{
    return FromSysPath(std::string(QUELT_TEST_DATA) + "/zip/" + name);
}

// The files below a system folder as "relative path=bytes" lines, sorted,
// and the folders as "relative path/".
std::string TreeOf(const std::string& folder)
{
    return RunShOutput("cd \"$0\" && find . -mindepth 1 | LC_ALL=C sort | while read -r p; do "
                       "if [ -d \"$p\" ]; then echo \"$p/\"; else printf '%s=' \"$p\"; cat \"$p\"; echo; fi; done",
                       {folder});
}

// The number of entries in a system folder.
std::string EntryCount(const std::string& folder)
{
    return RunShOutput("ls -A \"$0\" | wc -l | tr -d ' \\n'", {folder});
}

class ZipLimitsScope {
public:
    explicit ZipLimitsScope(const ZipLimits& limits) : m_old(GetZipLimits()) { SetZipLimits(limits); }
    ~ZipLimitsScope() { SetZipLimits(m_old); }

private:
    ZipLimits m_old;
};

} // namespace

TEST(ZipEngine, EmptyArchiveIsTheEndRecordAlone)
{
    const std::string bytes = ReadSysFile(ToSysPath(Fixture("empty.zip")));
    ASSERT_EQ(bytes.size(), 22u);
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(kEmptyZip), 22));
    EXPECT_EQ(bytes.substr(0, 4), "PK\x05\x06");

    ScratchFolder dir;
    const ZipUnpackResult r = ZipUnpack(Fixture("empty.zip"), dir.WidePath());
    ASSERT_TRUE(r.ok) << r.problem.size();
    EXPECT_EQ(TreeOf(ToSysPath(r.folder)), "");
    EXPECT_EQ(ZipTopLevelCount(Fixture("empty.zip")), 0);
}

// Names without the UTF-8 flag are read as CP932 unless they are valid
// UTF-8; a flagged name is UTF-8.
TEST(ZipEngine, EntryNamesDecodeByFlagAndContents)
{
    for (const auto& [file, content] : {std::pair{"cp932_name.zip", "cp932"}, {"utf8_name.zip", "utf-8"}}) {
        std::vector<std::wstring> names;
        ASSERT_TRUE(ZipEntryNames(Fixture(file), names));
        EXPECT_EQ(names, std::vector<std::wstring>{L"日本語.txt"}) << file;
        ScratchFolder dir;
        const ZipUnpackResult r = ZipUnpack(Fixture(file), dir.WidePath());
        ASSERT_TRUE(r.ok) << file;
        EXPECT_EQ(TreeOf(ToSysPath(r.folder)), std::string("./日本語.txt=") + content + "\n\n") << file;
    }
}

TEST(ZipEngine, UnpacksFoldersFilesAndDotComponentsIntoAFreshPrivateFolder)
{
    ScratchFolder dir;
    const ZipUnpackResult r = ZipUnpack(Fixture("tree.zip"), dir.WidePath());
    ASSERT_TRUE(r.ok);
    const std::string root = ToSysPath(r.folder);
    EXPECT_EQ(root.substr(0, dir.Path().size() + 7), dir.Path() + "/unzip.");
    EXPECT_EQ(TreeOf(root), "./b.txt=B\n\n./dir/\n./dir/a.txt=" + std::string(100, 'A') +
                                "\n./dir/sub/\n./dir/sub/c=no dot\n\n");
    EXPECT_EQ(RunSh("[ \"$(stat -c %a \"$0\")\" = 700 ]", {root}), 0);
    EXPECT_EQ(ZipTopLevelCount(Fixture("tree.zip")), 2);
}

// Each hostile archive is refused whole: nothing is left in the parent.
TEST(ZipEngine, RefusesHostileArchivesWhole)
{
    const struct {
        const char* file;
        const wchar_t* problem;
    } cases[] = {
        {"dotdot.zip", L"name climbing out: ../x"},
        {"dotdot_backslash.zip", L"name climbing out: a\\..\\..\\x"},
        {"absolute.zip", L"absolute name: /tmp/x"},
        {"drive.zip", L"drive name: C:\\x"},
        {"unc.zip", L"absolute name: \\\\server\\share\\x"},
        {"symlink.zip", L"symbolic link: link"},
        {"fifo.zip", L"special entry: pipe"},
        {"encrypted.zip", L"encrypted entry: secret.txt"},
        {"twice.zip", L"name given twice: a.txt"},
        {"empty_name.zip", L"empty name: "},
    };
    for (const auto& c : cases) {
        ScratchFolder dir;
        const ZipUnpackResult r = ZipUnpack(Fixture(c.file), dir.WidePath());
        EXPECT_FALSE(r.ok) << c.file;
        EXPECT_EQ(r.problem, c.problem) << c.file;
        EXPECT_EQ(EntryCount(dir.Path()), "0") << c.file;
    }
}

// The bound counts the bytes actually inflated, whatever the header says;
// what was written before the bound was met is removed.
TEST(ZipEngine, InflatedBytesAndEntriesAreBounded)
{
    for (const char* file : {"bomb.zip", "bomb_small_header.zip"}) {
        ScratchFolder dir;
        {
            const ZipLimitsScope limits({64 * 1024, 100000});
            const ZipUnpackResult r = ZipUnpack(Fixture(file), dir.WidePath());
            EXPECT_FALSE(r.ok) << file;
            EXPECT_EQ(r.problem, L"inflated bytes beyond the bound") << file;
            EXPECT_EQ(EntryCount(dir.Path()), "0") << file;
        }
    }
    ScratchFolder dir;
    EXPECT_TRUE(ZipUnpack(Fixture("bomb.zip"), dir.WidePath()).ok);
    {
        const ZipLimitsScope limits({uint64_t(1) << 30, 3});
        EXPECT_EQ(ZipUnpack(Fixture("tree.zip"), dir.WidePath()).problem, L"too many entries");
        EXPECT_TRUE(ZipUnpack(Fixture("model.3mf"), dir.WidePath()).ok);
    }
}

// Holding a file in memory changes where its bytes go, nothing else: the
// same refusals and bound (the held bytes count, however small the header
// says they are), and the held bytes plus the folder are the unpacking.
namespace {

struct HeldCase {
    std::wstring file;
    uint64_t bound;
};

// Archives to hold a file of, within a bound: among them the deflated
// megabyte with its CRC wrong (local and central header alike) and with a
// byte of its stream changed, written into damaged.
std::vector<HeldCase> HeldCases(const ScratchFolder& damaged)
{
    const std::string bomb = ReadSysFile(ToSysPath(Fixture("bomb.zip")));
    std::string wrongCrc = bomb, brokenStream = bomb;
    wrongCrc[14] ^= 1;
    wrongCrc[bomb.find("PK\x01\x02") + 16] ^= 1;
    brokenStream[30 + 9 + 40] ^= 0x5A;
    WriteSysFile(damaged.Path() + "/crc.zip", wrongCrc);
    WriteSysFile(damaged.Path() + "/stream.zip", brokenStream);
    return {
        {damaged.WidePath("/crc.zip"), 1 << 30}, {damaged.WidePath("/stream.zip"), 1 << 30},
        {Fixture("tree.zip"), 1 << 30}, {Fixture("scene.zae"), 1 << 30}, {Fixture("model.3mf"), 1 << 30},
        {Fixture("cp932_name.zip"), 1 << 30}, {Fixture("bomb.zip"), 1 << 30},
        {Fixture("bomb_small_header.zip"), 1 << 30}, {Fixture("bomb.zip"), 64 * 1024},
        {Fixture("bomb_small_header.zip"), 64 * 1024}, {Fixture("dotdot.zip"), 1 << 30},
        {Fixture("twice.zip"), 1 << 30}, {Fixture("encrypted.zip"), 1 << 30}, {Fixture("symlink.zip"), 1 << 30},
        {Fixture("empty.zip"), 1 << 30},
    };
}

int LastName(const std::vector<std::wstring>& names) { return int(names.size()) - 1; }

} // namespace

TEST(ZipEngine, AHeldFileIsTheUnpackedFileInMemory)
{
    const auto last = LastName;
    ScratchFolder damaged;
    for (const HeldCase& c : HeldCases(damaged)) {
        SCOPED_TRACE(ToSysPath(c.file) + " " + std::to_string(c.bound));
        ScratchFolder plainDir, heldDir;
        const ZipUnpackResult plain = ZipUnpack(c.file, plainDir.WidePath(), c.bound);
        ZipHeld held;
        const ZipUnpackResult r = ZipUnpackHolding(c.file, heldDir.WidePath(), c.bound, last, held);
        EXPECT_EQ(r.ok, plain.ok);
        EXPECT_EQ(r.problem, plain.problem);
        if (!r.ok || !plain.ok) {
            EXPECT_EQ(EntryCount(heldDir.Path()), "0");
            EXPECT_TRUE(held.name.empty() && held.bytes.empty());
            continue;
        }
        if (!held.name.empty()) {
            const std::string file = ToSysPath(r.folder) + "/" + WideToUtf8(held.name);
            EXPECT_FALSE(SysFileExists(file));
            WriteSysFile(file, std::string(held.bytes.begin(), held.bytes.end()));
        }
        EXPECT_EQ(TreeOf(ToSysPath(r.folder)), TreeOf(ToSysPath(plain.folder)));
        EXPECT_EQ(r.inflated, plain.inflated);
    }
    for (const char* file : {"/crc.zip", "/stream.zip"})
        EXPECT_FALSE(ZipUnpack(damaged.WidePath(file), damaged.WidePath()).ok) << file;
    // The pick sees the top-level files alone, in archive order; -1 holds none.
    std::vector<std::wstring> offered;
    ScratchFolder dir;
    ZipHeld held;
    const ZipUnpackResult r = ZipUnpackHolding(Fixture("scene.zae"), dir.WidePath(), 1 << 30,
                                               [&](const std::vector<std::wstring>& names) {
                                                   offered = names;
                                                   return -1;
                                               },
                                               held);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"manifest.xml", L"scene.dae"}));
    EXPECT_TRUE(held.name.empty());
    EXPECT_TRUE(SysFileExists(ToSysPath(r.folder) + "/scene.dae"));
    ZipUnpackHolding(Fixture("tree.zip"), dir.WidePath(), 1 << 30, [&](const std::vector<std::wstring>& names) {
        offered = names;
        return 0;
    }, held);
    EXPECT_EQ(offered, std::vector<std::wstring>{L"b.txt"});
    EXPECT_EQ(held.name, L"b.txt");
}

namespace {

// What a reader on another thread saw of a held file while it was inflated.
struct Shown {
    bool whole = false;
    std::string bytes;
};

ZipUnpackResult UnpackShowing(const HeldCase& c, const std::wstring& dir, ZipHeld& held, Shown& shown)
{
    FillingBytes filling;
    std::thread reader([&] {
        const unsigned char* data = filling.WaitBegin();
        for (size_t have = 0, filled; data && (filled = filling.WaitBeyond(have)) > have; have = filled)
            shown.bytes.append(reinterpret_cast<const char*>(data) + have, filled - have);
        shown.whole = filling.Whole();
        filling.LetGo();
    });
    const ZipUnpackResult r = ZipUnpackHolding(c.file, dir, c.bound, LastName, held, &filling);
    filling.End(false);
    reader.join();
    return r;
}

} // namespace

// Showing the held file as it is inflated changes nothing of the unpacking;
// what the reader saw is the held file when it ended whole, and it never
// ends whole from an entry that failed (a wrong CRC, a damaged stream, the
// bound) or outgrew the size its header states (the bytes then moved).
TEST(ZipEngine, AHeldFileShownWhileItIsInflatedIsTheHeldFile)
{
    ScratchFolder damaged, src, out;
    std::vector<HeldCase> cases = HeldCases(damaged);
    // An empty file, and one past a MiB.
    WriteSysFile(src.Path() + "/empty.dae", "");
    WriteSysFile(src.Path() + "/big.dae", std::string(3 << 20, 'x') + "end");
    for (const char* name : {"/empty.dae", "/big.dae"}) {
        ZipWriter writer;
        ASSERT_TRUE(writer.Open(out.WidePath(std::string(name) + ".zip")));
        ASSERT_TRUE(writer.Add(src.WidePath(name)));
        ASSERT_TRUE(writer.Commit());
        cases.push_back({out.WidePath(std::string(name) + ".zip"), 1 << 30});
    }
    const std::set<std::wstring> failing = {damaged.WidePath("/crc.zip"), damaged.WidePath("/stream.zip")};
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(ToSysPath(c.file) + " " + std::to_string(c.bound));
        ScratchFolder plainDir, shownDir;
        ZipHeld plain, held;
        const ZipUnpackResult p = ZipUnpackHolding(c.file, plainDir.WidePath(), c.bound, LastName, plain);
        Shown shown;
        const ZipUnpackResult r = UnpackShowing(c, shownDir.WidePath(), held, shown);
        EXPECT_EQ(r.ok, p.ok);
        EXPECT_EQ(r.problem, p.problem);
        EXPECT_EQ(r.inflated, p.inflated);
        EXPECT_EQ(held.name, plain.name);
        EXPECT_TRUE(held.bytes == plain.bytes);
        const std::string heldBytes(held.bytes.begin(), held.bytes.end());
        if (shown.whole || r.ok) {
            EXPECT_TRUE(heldBytes.substr(0, shown.bytes.size()) == shown.bytes);
        }
        EXPECT_TRUE(!shown.whole || heldBytes.size() == shown.bytes.size());
        const bool bad = failing.count(c.file) || c.bound < (1 << 20) || c.file == Fixture("bomb_small_header.zip");
        const bool made = c.file.find(L".dae.zip") != std::wstring::npos;
        EXPECT_FALSE(bad && shown.whole);
        EXPECT_TRUE(!made || (shown.whole && r.ok));
    }
}

// A deflated file is held whole whether its compressed bytes fit one read
// or take several: bytes that hardly compress, a few KiB, past a MiB and
// past the size from which the buffer asks for huge pages (its CRC summed
// over many pieces).
TEST(ZipEngine, AHeldDeflatedFileIsWholeAtEverySize)
{
    uint32_t seed = 12345;
    const auto noise = [&seed](size_t size) {
        std::string bytes(size, '\0');
        for (char& c : bytes) {
            seed = seed * 1103515245u + 12345u;
            c = char(seed >> 24);
        }
        return bytes;
    };
    for (const size_t size : {size_t(5000), size_t(300000), size_t(1) << 20 | 12345, size_t(9) << 20 | 77}) {
        SCOPED_TRACE(size);
        ScratchFolder src, out, dir;
        const std::string bytes = noise(size);
        WriteSysFile(src.Path() + "/f.bin", bytes);
        ZipWriter writer;
        ASSERT_TRUE(writer.Open(out.WidePath("/x.zip")));
        ASSERT_TRUE(writer.Add(src.WidePath(), true));
        ASSERT_TRUE(writer.Commit());
        const std::string zip = ReadSysFile(out.Path() + "/x.zip");
        ASSERT_EQ(zip.substr(0, 4), "PK\x03\x04");
        ASSERT_EQ(zip[8], 8) << "deflated";
        ZipHeld held;
        const ZipUnpackResult r = ZipUnpackHolding(out.WidePath("/x.zip"), dir.WidePath(), 1 << 30,
                                                   [](const std::vector<std::wstring>&) { return 0; }, held);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(held.name, L"f.bin");
        EXPECT_TRUE(std::string(held.bytes.begin(), held.bytes.end()) == bytes);
        EXPECT_EQ(r.inflated, size);
    }
}

namespace {

// The files (name, bytes) of src deflated into the archive x.zip in out.
std::wstring Deflated(const ScratchFolder& src, const ScratchFolder& out,
                      const std::vector<std::pair<std::string, std::string>>& files)
{
    for (const auto& [name, bytes] : files)
        WriteSysFile(src.Path() + "/" + name, bytes);
    ZipWriter writer;
    EXPECT_TRUE(writer.Open(out.WidePath("/x.zip")) && writer.Add(src.WidePath(), true) && writer.Commit());
    return out.WidePath("/x.zip");
}

} // namespace

// Past ratioFrom bytes, an entry inflates to at most maxRatio times the
// compressed bytes read so far, and an unpacking to maxRatio times the
// archive's size, whether the bytes are held or written: a bomb stops after
// little, and digits that compress as documents do are unpacked whole.
TEST(ZipEngine, InflatingFarBeyondTheCompressedBytesIsRefused)
{
    std::string digits(3 << 20, ' ');
    uint32_t seed = 7;
    for (char& c : digits) {
        seed = seed * 1103515245u + 12345u;
        c = (seed >> 24) % 11 == 10 ? ' ' : char('0' + (seed >> 24) % 11);
    }
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 16; ++i)
        many.push_back({"z" + std::to_string(i + 10) + ".bin", std::string(256 << 10, '\0')});
    const struct {
        std::vector<std::pair<std::string, std::string>> files;
        std::wstring problem; // empty: unpacked
    } cases[] = {
        {{{"zeros.bin", std::string(8 << 20, '\0')}}, L"entry inflating beyond 100 times its compressed bytes: zeros.bin"},
        {many, L"inflated bytes beyond 100 times the archive's size"},
        {{{"digits.txt", digits}, {"zeros.bin", std::string(900 << 10, '\0')}}, L""},
    };
    const ZipLimitsScope limits({uint64_t(1) << 30, 100000, 100, uint64_t(1) << 20});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.front().first);
        ScratchFolder src, out, plainDir, heldDir;
        const std::wstring zip = Deflated(src, out, c.files);
        const ZipUnpackResult plain = ZipUnpack(zip, plainDir.WidePath());
        ZipHeld held;
        const ZipUnpackResult r = ZipUnpackHolding(zip, heldDir.WidePath(), uint64_t(1) << 30, LastName, held);
        for (const ZipUnpackResult* u : {&plain, &r}) {
            EXPECT_EQ(u->ok, c.problem.empty());
            EXPECT_EQ(u->problem, c.problem);
            // Refused within the bound and a piece of output beyond it.
            EXPECT_LE(u->inflated, c.problem.empty() ? digits.size() + (900 << 10) : (3u << 20));
        }
        if (c.problem.empty()) {
            EXPECT_EQ(ReadSysFile(ToSysPath(r.folder) + "/digits.txt"), digits);
            EXPECT_TRUE(std::string(held.bytes.begin(), held.bytes.end()) == std::string(900 << 10, '\0'));
            EXPECT_EQ(ReadSysFile(ToSysPath(plain.folder) + "/digits.txt"), digits);
        } else {
            EXPECT_EQ(EntryCount(plainDir.Path()), "0");
            EXPECT_EQ(EntryCount(heldDir.Path()), "0");
        }
    }
}

// At the default bounds a bomb of 64 MiB of zeros (some 64 KiB deflated)
// stops a little past 32 MiB instead of being inflated whole.
TEST(ZipEngine, ABombStopsEarlyAtTheDefaultBounds)
{
    ScratchFolder src, out, dir;
    RunSh("truncate -s 64M \"$0\"/bomb.dae", {src.Path()});
    ZipWriter writer;
    ASSERT_TRUE(writer.Open(out.WidePath("/bomb.zae")) && writer.Add(src.WidePath(), true) && writer.Commit());
    ZipHeld held;
    const ZipUnpackResult r =
        ZipUnpackHolding(out.WidePath("/bomb.zae"), dir.WidePath(), uint64_t(1) << 30, LastName, held);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.problem, L"entry inflating beyond 100 times its compressed bytes: bomb.dae");
    EXPECT_LT(r.inflated, uint64_t(37) << 20);
}

TEST(ZipEngine, NonArchivesAndMissingFilesFail)
{
    ScratchFolder dir;
    WriteSysFile(dir.Path() + "/junk.zip", "PK\x03\x04 not really an archive");
    EXPECT_FALSE(ZipUnpack(dir.WidePath("/junk.zip"), dir.WidePath()).ok);
    EXPECT_FALSE(ZipUnpack(dir.WidePath("/missing.zip"), dir.WidePath()).ok);
    EXPECT_EQ(ZipTopLevelCount(dir.WidePath("/junk.zip")), -1);
}

// Packing: names in name order as UTF-8 with the flag, links left out, a
// folder's contents at the top level; the archive passes unzip -t.
TEST(ZipEngine, PacksContentsInNameOrderWithoutLinks)
{
    ScratchFolder src;
    // Non-ASCII names are made here: the shell helper passes ASCII only.
    RunSh("cd \"$0\" && mkdir -p b && printf 1 > b/z && printf 2 > a && ln -s /etc/passwd link && ln -s b linkdir",
          {src.Path()});
    ASSERT_TRUE(CreateDirectoryW(src.WidePath("/図面").c_str()));
    WriteSysFile(src.Path() + "/図面/部品.txt", "3");
    ScratchFolder out;
    ZipWriter writer;
    ASSERT_TRUE(writer.Open(out.WidePath("/x.zip")));
    ASSERT_TRUE(writer.Add(src.WidePath(), true));
    EXPECT_EQ(writer.TopLevelCount(), 3);
    EXPECT_EQ(writer.Skipped(), (std::vector<std::wstring>{src.WidePath("/link"), src.WidePath("/linkdir")}));
    EXPECT_FALSE(SysFileExists(out.Path() + "/x.zip")) << "written only on Commit";
    ASSERT_TRUE(writer.Commit());

    std::vector<std::wstring> names;
    ASSERT_TRUE(ZipEntryNames(out.WidePath("/x.zip"), names));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"b/", L"b/z", L"図面/", L"図面/部品.txt"}));
    EXPECT_EQ(RunSh("unzip -tq \"$0\" >/dev/null", {out.Path() + "/x.zip"}), 0);
    // The local header of a non-ASCII name carries the UTF-8 flag (general
    // purpose bit 11, at offset 6; the name starts at offset 30).
    const std::string bytes = ReadSysFile(out.Path() + "/x.zip");
    const size_t name = bytes.find("図面/部品.txt");
    ASSERT_TRUE(name != std::string::npos && name >= 30);
    EXPECT_EQ(bytes.substr(name - 30, 4), "PK\x03\x04");
    EXPECT_TRUE(uint8_t(bytes[name - 30 + 7]) & 0x08);
}

TEST(ZipEngine, FailedOrEmptyPacksLeaveNoPartialArchive)
{
    ScratchFolder out;
    {
        ZipWriter writer;
        ASSERT_TRUE(writer.Open(out.WidePath("/gone.zip")));
        EXPECT_FALSE(writer.Add(out.WidePath("/missing")));
    }
    EXPECT_EQ(EntryCount(out.Path()), "0");

    // A source file that vanishes before the write fails the commit.
    WriteSysFile(out.Path() + "/f", "data");
    {
        ZipWriter writer;
        ASSERT_TRUE(writer.Open(out.WidePath("/late.zip")));
        ASSERT_TRUE(writer.Add(out.WidePath("/f")));
        RunSh("rm \"$0\"", {out.Path() + "/f"});
        EXPECT_FALSE(writer.Commit());
    }
    EXPECT_EQ(EntryCount(out.Path()), "0");

    ScratchFolder empty;
    ZipWriter writer;
    ASSERT_TRUE(writer.Open(out.WidePath("/empty.zip")));
    ASSERT_TRUE(writer.Add(empty.WidePath(), true));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ReadSysFile(out.Path() + "/empty.zip"), std::string(reinterpret_cast<const char*>(kEmptyZip), 22));
}
