/*
 * Exercises the registry calls against a store kept in one text file, both through key handles and
 * by parsing that file directly. The fixture points XDG_CONFIG_HOME at a scratch folder, so the
 * store path resolves there before a test touches a key. Tests about several processes start this
 * same program again with a filter for RegistryChild.Run, and pass the work in an environment
 * variable; parent and children then meet in the same file. The last tests need no store and feed
 * text straight to the parser and the serializer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/SpecialFolders.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "platform/RegistryTree.h"
#include "platform/SettingsSnapshot.h"
#include "platform/Utf8.h"
#include "tests/common/Scratch.h"

namespace {

// Carries the task from StartChild to RegistryChild.Run. In a normal run it is unset, which turns
// that test into a no-op.
constexpr const char* kChildVar = "QUELT_REG_CHILD";

// The size is in bytes and includes the terminator: "abc" is passed as 4 * sizeof(wchar_t). A null
// name addresses the key's default value.
LONG SetSz(HKEY key, const wchar_t* name, const std::wstring& text)
{
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

LONG SetDword(HKEY key, const wchar_t* name, DWORD value)
{
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
}

// Asks twice: the first call has no buffer and yields type and size, the second fetches the text.
// A missing value and one of another type both come back as nullopt.
std::optional<std::wstring> GetSz(HKEY key, const wchar_t* name)
{
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    std::wstring buf(size / sizeof(wchar_t), L'\0');
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf.data()), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // The buffer's length still counts the stored terminator; rebuilding from c_str() drops it, so
    // results compare equal to plain literals.
    return std::wstring(buf.c_str());
}

// The type check matters even though the buffer has just 4 bytes: an empty REG_SZ is a single
// terminator, which fits when wchar_t is 4 bytes wide and would otherwise pass for the number 0.
std::optional<DWORD> GetDword(HKEY key, const wchar_t* name)
{
    DWORD type = 0, value = 0, size = 4;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS
        || type != REG_DWORD)
        return std::nullopt;
    return value;
}

// Opens the key if it exists already; disposition tells which happened. A failure is recorded
// without stopping the test, and the caller then gets a null handle. The caller closes the key.
HKEY Create(const wchar_t* path, DWORD* disposition = nullptr)
{
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                             KEY_READ | KEY_WRITE, nullptr, &key, disposition));
    return key;
}

// Hands back the error code unchecked, because many callers expect a refusal.
LONG Open(const wchar_t* path, HKEY* key, HKEY root = HKEY_CURRENT_USER, REGSAM access = KEY_READ)
{
    return RegOpenKeyExW(root, path, 0, access, key);
}

std::vector<std::wstring> SubkeyNames(HKEY key)
{
    std::vector<std::wstring> names;
    wchar_t buf[1024];
    for (DWORD i = 0;; ++i) {
        // The call overwrites cch with the length of the name, so the full capacity has to be set
        // again for each index.
        DWORD cch = 1024;
        if (RegEnumKeyExW(key, i, buf, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return names;
        names.emplace_back(buf, cch);
    }
}

// Ends at the first error of whatever kind, not just at the end of the list. A name that does not
// fit the buffer therefore hides the names after it, which the enumeration test uses.
std::vector<std::wstring> ValueNames(HKEY key)
{
    std::vector<std::wstring> names;
    wchar_t buf[1024];
    for (DWORD i = 0;; ++i) {
        DWORD cch = 1024;
        if (RegEnumValueW(key, i, buf, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return names;
        names.emplace_back(buf, cch);
    }
}

// The store as a fresh process sees it: parsed from the file alone.
RegNode ParseStoreFile()
{
    RegNode root;
    RegParseError error;
    // A parse error is reported but does not end the test, so the returned tree may be incomplete.
    EXPECT_TRUE(ParseRegText(ReadSysFile(RegStoreFilePath()), root, error)) << error.line << ": " << error.reason;
    return root;
}

std::wstring ChildValueName(const std::string& tag, int i)
{
    return Utf8ToWide(tag) + L"_" + std::to_wstring(i);
}

// Even numbers are stored as REG_DWORD, odd ones as REG_SZ.
std::wstring ChildText(int i)
{
    return L"値 " + std::to_wstring(i) + L" \"q\"\\";
}

constexpr const wchar_t* kSharedKey = L"Software\\GorvaIT\\Test\\Shared";

// Each test gets its own, fresh config folder.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_store = RegStoreFilePath();
        // A fatal failure in SetUp keeps the test body from running, so nothing is written if the
        // store path does not lie in the scratch folder.
        ASSERT_EQ(m_home.Path() + "/GorvaIT/registry.reg", m_store);
    }

    // Runs this very executable with a filter for the one child test. The child gets the same
    // config folder and so works on the same store file. It runs alongside the parent until
    // ExpectEnds has waited for it.
    ChildProcess StartChild(const std::string& task)
    {
        ChildProcess child;
        EXPECT_TRUE(child.Start(GetModuleFileNameW(), {L"--gtest_filter=RegistryChild.Run"},
                                {L"XDG_CONFIG_HOME=" + Utf8ToWide(m_home.Path()),
                                 Utf8ToWide(std::string(kChildVar) + "=" + task)}));
        return child;
    }

    // The child is a test program itself, so exit code 0 means its own assertions held. The ASSERT
    // leaves just this helper; the calling test goes on after a timeout.
    static void ExpectEnds(ChildProcess& child)
    {
        int code = -1;
        ASSERT_TRUE(child.Wait(120000, &code));
        EXPECT_EQ(0, code);
    }

    // Must stay declared before m_config, whose initializer calls m_home.Path(). Members are
    // destroyed in reverse, so the override ends while the folder object still exists.
    ScratchFolder m_home;
    EnvOverride m_config{"XDG_CONFIG_HOME", m_home.Path()};
    std::string m_store;
};

} // namespace

// Run by the tests below in a separate process; returns at once otherwise.
// Task "<tag>:<count>" writes values tag_0 .. tag_<count-1> below kSharedKey.
TEST(RegistryChild, Run)
{
    const char* task = std::getenv(kChildVar);
    if (!task)
        return;
    const std::string spec = task;
    // "A:500" splits into tag A and count 500, and the loop writes A_0 to A_499.
    const std::string tag = spec.substr(0, spec.find(':'));
    const int count = std::atoi(spec.substr(spec.find(':') + 1).c_str());
    HKEY key = Create(kSharedKey);
    ASSERT_NE(nullptr, key);
    for (int i = 0; i < count; ++i) {
        const std::wstring name = ChildValueName(tag, i);
        // Index 0 is even, so a task with count 1 writes a single REG_DWORD of 0. The tests with
        // tags C, S and T build on that.
        const LONG rc = i % 2 ? SetSz(key, name.c_str(), ChildText(i)) : SetDword(key, name.c_str(), i);
        ASSERT_EQ(ERROR_SUCCESS, rc) << i;
    }
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
}

// Both children change the same key in the same file at the same time. If a writer saved a state
// read before the other's last write, that write would vanish and the total would fall short of 2
// * 500 = 1000.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNoValue)
{
    constexpr int kCount = 500;
    ChildProcess a = StartChild("A:" + std::to_string(kCount));
    ChildProcess b = StartChild("B:" + std::to_string(kCount));
    ExpectEnds(a);
    ExpectEnds(b);

    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, Open(kSharedKey, &key));
    EXPECT_EQ(size_t{2 * kCount}, ValueNames(key).size());
    for (const std::string tag : {"A", "B"}) {
        for (int i = 0; i < kCount; ++i) {
            const std::wstring name = ChildValueName(tag, i);
            // The fallbacks cannot equal an expected value: ChildText is never empty and the
            // numbers stay below 500. A missing value therefore fails the comparison.
            if (i % 2)
                ASSERT_EQ(ChildText(i), GetSz(key, name.c_str()).value_or(L"")) << tag << i;
            else
                ASSERT_EQ(DWORD(i), GetDword(key, name.c_str()).value_or(~0u)) << tag << i;
        }
    }
    RegCloseKey(key);

    // After a restart: the file alone holds every value, and no temporary file is left.
    const RegNode root = ParseStoreFile();
    const RegNode* shared = &root;
    // FindKey is given folded names, here in capitals, whatever spelling the file has. Once a
    // level is missing the pointer stays null for the remaining rounds.
    for (const wchar_t* name : {L"SOFTWARE", L"GORVAIT", L"TEST", L"SHARED"})
        shared = shared ? shared->FindKey(name) : nullptr;
    ASSERT_NE(nullptr, shared);
    EXPECT_EQ(size_t{2 * kCount}, shared->values.size());
    // The last index, 499, is odd, so this is one of the text values.
    const RegValue* last = shared->FindValue(FoldRegName(ChildValueName("B", kCount - 1)));
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(ChildText(kCount - 1), last->text);
    EXPECT_FALSE(SysFileExists(m_store + ".tmp"));
}

TEST_F(RegistryTest, SeesAChangeMadeByAnotherProcess)
{
    HKEY key = Create(kSharedKey);
    ASSERT_EQ(ERROR_SUCCESS, SetDword(key, L"C_0", 999));
    EXPECT_EQ(999u, GetDword(key, L"C_0"));
    ChildProcess child = StartChild("C:1");
    ExpectEnds(child);
    // The child stored 0 over the 999 that this process had written and read back. The handle was
    // open all along, so a read must notice the changed file without the key being reopened.
    EXPECT_EQ(0u, GetDword(key, L"C_0"));
    RegCloseKey(key);
}

// Inside a settings snapshot the store file is read once: another process's
// write shows at the first read after the last snapshot closed. A write of
// this process reads the file under its lock first, so it keeps the other
// process's value, and reads back at once.
TEST_F(RegistryTest, SnapshotReadsTheStoreOnceAndOwnWritesAtOnce)
{
    HKEY key = Create(kSharedKey);
    ASSERT_EQ(ERROR_SUCCESS, SetDword(key, L"S_0", 999));
    {
        const SettingsSnapshot snapshot;
        EXPECT_EQ(999u, GetDword(key, L"S_0"));
        ChildProcess child = StartChild("S:1");
        ExpectEnds(child);
        EXPECT_EQ(999u, GetDword(key, L"S_0"));
        {
            const SettingsSnapshot nested;
        }
        EXPECT_EQ(999u, GetDword(key, L"S_0")); // an inner close does not end the outer snapshot
        ASSERT_EQ(ERROR_SUCCESS, SetDword(key, L"Own", 5));
        EXPECT_EQ(5u, GetDword(key, L"Own"));
        // The write of Own brought the child's 0 into the snapshot's view, replacing the 999 seen
        // two reads earlier.
        EXPECT_EQ(0u, GetDword(key, L"S_0"));
        ChildProcess second = StartChild("T:1");
        ExpectEnds(second);
        // Tests for presence, not for the number: a stored 0 would still be a filled optional. T_0
        // came after this process's last write, so the snapshot does not have it yet.
        EXPECT_FALSE(GetDword(key, L"T_0"));
    }
    EXPECT_EQ(0u, GetDword(key, L"T_0"));
    EXPECT_EQ(5u, GetDword(key, L"Own"));
    RegCloseKey(key);
}

TEST_F(RegistryTest, CorruptStoreIsSetAsideAndTheStoreStartsEmpty)
{
    // Most cases put this valid part next to the bad line. Software must still be missing
    // afterwards, which shows that a file with one bad line is dropped as a whole and not kept up
    // to the error.
    const std::string good = "[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:00000001\n";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"unknown line", good + "garbage\n"},
        {"bad escape", good + "\"b\"=\"x\\qy\"\n"},
        {"unterminated text", good + "\"b\"=\"xy\n"},
        {"bad UTF-8", good + "\"b\"=\"\xC3\x28\"\n"},
        {"short dword", good + "\"b\"=dword:2a\n"},
        {"value before any key", "\"a\"=dword:00000001\n" + good},
        {"other root", "[HKEY_LOCAL_MACHINE\\Software]\n"},
        {"empty key name", "[HKEY_CURRENT_USER\\Software\\\\X]\n"},
        {"text after value", good + "\"b\"=\"x\" y\n"},
    };
    HKEY key = Create(L"Software\\Before");
    RegCloseKey(key);
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        WriteSysFile(m_store, bytes);
        // The name of the set-aside file is known only from the message on stderr, so the output
        // is captured around the call that first reads the bad file.
        testing::internal::CaptureStderr();
        HKEY k = nullptr;
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, Open(L"Software", &k));
        const std::string err = testing::internal::GetCapturedStderr();
        const size_t at = err.find("set aside as ");
        ASSERT_NE(std::string::npos, at) << err;
        // 13 is the length of "set aside as "; the path runs from there to the next semicolon.
        const std::string aside = err.substr(at + 13, err.find(';', at) - at - 13);
        EXPECT_EQ(0u, aside.find(m_store + ".corrupt-"));
        // The bad file is kept byte for byte, so its content can still be recovered by hand.
        EXPECT_EQ(bytes, ReadSysFile(aside));
        EXPECT_FALSE(SysFileExists(m_store));
        // The store works again at once.
        HKEY made = Create(L"Software\\After");
        EXPECT_EQ(ERROR_SUCCESS, SetDword(made, L"v", 7));
        EXPECT_EQ(7u, GetDword(made, L"v"));
        RegCloseKey(made);
    }
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    DWORD disposition = 0;
    // The backslash at the end adds no empty key: the next call opens the same key without it.
    HKEY first = Create(L"Software\\GorvaIT\\KAVO\\Quelt\\", &disposition);
    EXPECT_EQ(REG_CREATED_NEW_KEY, disposition);
    HKEY again = Create(L"SOFTWARE\\gorvait\\kavo\\QUELT", &disposition);
    EXPECT_EQ(REG_OPENED_EXISTING_KEY, disposition);
    // Full-width letters fold among themselves but not to their ASCII forms. This makes a second
    // key beside KAVO, and the capital full-width spelling below opens it.
    HKEY wide = Create(L"software\\GORVAIT\\ｋａｖｏ");
    HKEY wideUpper = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, Open(L"Software\\GorvaIT\\ＫＡＶＯ", &wideUpper));

    EXPECT_EQ(ERROR_SUCCESS, SetDword(first, L"Width", 1));
    EXPECT_EQ(ERROR_SUCCESS, SetDword(again, L"WIDTH", 2));
    EXPECT_EQ(2u, GetDword(first, L"width"));
    // Writing WIDTH changed the number but not the name, which stays as first written.
    EXPECT_EQ(std::vector<std::wstring>{L"Width"}, ValueNames(again));

    HKEY company = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, Open(L"software\\gorvait", &company));
    EXPECT_EQ((std::vector<std::wstring>{L"KAVO", L"ｋａｖｏ"}), SubkeyNames(company));
    HKEY root = nullptr;
    // A null path opens the root key itself.
    ASSERT_EQ(ERROR_SUCCESS, Open(nullptr, &root));
    EXPECT_EQ(std::vector<std::wstring>{L"Software"}, SubkeyNames(root));
    for (HKEY k : {first, again, wide, wideUpper, company, root})
        EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(k));
}

// A null name and an empty name mean the same value, while a value really named "@" is a separate
// one. The file keeps them apart by quoting: the default value is written as a bare @, the named
// one as "@" in quotes.
TEST_F(RegistryTest, DefaultValueIsTheUnnamedValue)
{
    HKEY key = Create(L"Software\\GorvaIT");
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, SetSz(key, nullptr, L"GorvaIT\\KAVO"));
    EXPECT_EQ(L"GorvaIT\\KAVO", GetSz(key, L""));
    ASSERT_EQ(ERROR_SUCCESS, SetSz(key, L"", L"other"));
    ASSERT_EQ(ERROR_SUCCESS, SetSz(key, L"@", L"at sign"));
    EXPECT_EQ(L"other", GetSz(key, nullptr));
    EXPECT_EQ((std::vector<std::wstring>{L"", L"@"}), ValueNames(key));
    EXPECT_NE(std::string::npos, ReadSysFile(m_store).find("\n@=\"other\"\n\"@\"=\"at sign\"\n"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueW(key, nullptr));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueW(key, L""));
    EXPECT_EQ(L"at sign", GetSz(key, L"@"));
    RegCloseKey(key);
}

TEST_F(RegistryTest, DeleteKeyRemovesOnlyLeafKeys)
{
    HKEY inner = Create(L"Software\\Outer\\Inner");
    HKEY outer = nullptr;
    // Opened with KEY_SET_VALUE alone, which is enough to delete a subkey through this handle
    // further down.
    ASSERT_EQ(ERROR_SUCCESS, Open(L"Software\\Outer", &outer, HKEY_CURRENT_USER, KEY_SET_VALUE));
    // Outer still has Inner below it, so it cannot go yet; keys have to be deleted from the
    // innermost outwards.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Outer"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyW(outer, L"Missing"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyW(outer, L"INNER"));
    // A handle to a deleted key answers so, and can still be closed.
    EXPECT_EQ(ERROR_KEY_DELETED, SetDword(inner, L"v", 1));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(inner));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(inner));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Outer"));
    HKEY gone = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, Open(L"Software\\Outer", &gone));
    // An empty path names the root key, which cannot be deleted.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyW(HKEY_CURRENT_USER, L""));
    RegCloseKey(outer);
}

TEST_F(RegistryTest, EnumerationOrderIsStableAndBuffersAreChecked)
{
    HKEY key = Create(L"Software\\Enum");
    for (const wchar_t* sub : {L"beta", L"Alpha", L"gamma"})
        RegCloseKey(Create((std::wstring(L"Software\\Enum\\") + sub).c_str()));
    for (const wchar_t* name : {L"z", L"Y", L"x"})
        SetDword(key, name, 1);
    const std::vector<std::wstring> keys{L"Alpha", L"beta", L"gamma"};
    // Names are sorted by their folded form, not by creation. A plain character order would put
    // the capital Y before x.
    const std::vector<std::wstring> values{L"x", L"Y", L"z"};
    EXPECT_EQ(keys, SubkeyNames(key));
    EXPECT_EQ(values, ValueNames(key));
    // The same order from the file alone.
    const RegNode root = ParseStoreFile();
    const RegNode* node = root.FindKey(L"SOFTWARE")->FindKey(L"ENUM");
    ASSERT_EQ(3u, node->keys.size());
    EXPECT_EQ(L"beta", node->keys[1]->name);
    EXPECT_EQ(L"Y", node->values[1].name);

    wchar_t buf[8];
    DWORD cch = 5; // "Alpha" needs 6 with its NUL
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumKeyExW(key, 0, buf, &cch, nullptr, nullptr, nullptr, nullptr));
    cch = 6;
    EXPECT_EQ(ERROR_SUCCESS, RegEnumKeyExW(key, 0, buf, &cch, nullptr, nullptr, nullptr, nullptr));
    // On success the count leaves out the NUL, although the capacity passed in had to include it.
    EXPECT_EQ(5u, cch);
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyExW(key, 3, buf, &cch, nullptr, nullptr, nullptr, nullptr));

    // A value name longer than the caller's 1,024-character buffer stops the listing there.
    SetDword(key, std::wstring(1100, L'~').c_str(), 1);
    // "~" sorts after the letters, so the three short names are still listed before the long one
    // fails.
    EXPECT_EQ(values, ValueNames(key));
    RegCloseKey(key);
}

TEST_F(RegistryTest, QueryValueSizesTypesAndAccess)
{
    HKEY key = Create(L"Software\\Q");
    ASSERT_EQ(ERROR_SUCCESS, SetSz(key, L"s", L"abc"));
    ASSERT_EQ(ERROR_SUCCESS, SetDword(key, L"d", 0x2a));
    DWORD type = 0, size = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"s", nullptr, &type, nullptr, &size));
    EXPECT_EQ(REG_SZ, type);
    // The reported size is in bytes and counts the terminator: three letters plus one.
    EXPECT_EQ(4 * sizeof(wchar_t), size);
    wchar_t small[3];
    size = sizeof small;
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExW(key, L"s", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size));
    // A buffer that is too small is refused, but size still comes back as the number of bytes
    // needed, so a caller can allocate and ask again.
    EXPECT_EQ(4 * sizeof(wchar_t), size);
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"d", nullptr, &type, nullptr, &size));
    EXPECT_EQ(REG_DWORD, type);
    EXPECT_EQ(4u, size);
    // Numbers are written as eight lower-case hex digits, padded with zeros.
    EXPECT_NE(std::string::npos, ReadSysFile(m_store).find("\"d\"=dword:0000002a\n"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(key, L"none", nullptr, &type, nullptr, &size));

    // Text stops at its first NUL; odd sizes and other types are refused.
    const wchar_t withNul[] = L"ab\0cd";
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(key, L"n", 0, REG_SZ, reinterpret_cast<const BYTE*>(withNul), sizeof withNul));
    EXPECT_EQ(L"ab", GetSz(key, L"n"));
    // 6 bytes are not a whole number of 4-byte characters. The next call fails because a REG_DWORD
    // needs exactly 4 bytes, the one after it because of its type alone.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegSetValueExW(key, L"n", 0, REG_SZ, reinterpret_cast<const BYTE*>(withNul), 6));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegSetValueExW(key, L"n", 0, REG_DWORD, reinterpret_cast<const BYTE*>(withNul), 2));
    EXPECT_EQ(ERROR_NOT_SUPPORTED, RegSetValueExW(key, L"n", 0, REG_BINARY, reinterpret_cast<const BYTE*>(withNul), 4));

    // A key opened for reading refuses writes, as the readers of the settings open it.
    HKEY reader = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, Open(L"Software\\Q", &reader, HKEY_CURRENT_USER, KEY_QUERY_VALUE));
    EXPECT_EQ(ERROR_ACCESS_DENIED, SetDword(reader, L"d", 1));
    // The refused write left the value at 0x2a, and reading through the same handle still works.
    EXPECT_EQ(0x2au, GetDword(reader, L"d"));
    RegCloseKey(reader);
    RegCloseKey(key);
}

TEST_F(RegistryTest, LocalMachineIsEmptyAndReadOnly)
{
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              Open(L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\convert.exe", &key, HKEY_LOCAL_MACHINE));
    // A failed open leaves the handle null.
    EXPECT_EQ(nullptr, key);
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\X", 0, nullptr, 0, KEY_WRITE,
                                                   nullptr, &key, nullptr));
    EXPECT_EQ(ERROR_ACCESS_DENIED, SetDword(HKEY_LOCAL_MACHINE, L"v", 1));
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software"));
    DWORD size = 0;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(HKEY_LOCAL_MACHINE, nullptr, nullptr, nullptr, nullptr, &size));
    EXPECT_EQ(std::vector<std::wstring>{}, SubkeyNames(HKEY_LOCAL_MACHINE));
    // Neither the lookups nor the refused writes may create a store file.
    EXPECT_FALSE(SysFileExists(m_store));
}

TEST_F(RegistryTest, TextsAndNamesSurviveTheFileUnchanged)
{
    const std::vector<std::wstring> texts = {
        L"", L"plain", L"say \"hi\"", L"C:\\Program Files\\KAVO\\", L"two\nlines\r\nand\ttab",
        L"日本語のテキスト　全角", L"\x01\x1f\x7f ctl", L"emoji \U0001F600 end", L"\\x41 not an escape",
    };
    HKEY key = Create(L"Software\\Texts \"q\" ]");
    for (size_t i = 0; i < texts.size(); ++i) {
        // The text is part of the name too, so names go through the same escaping as values. The
        // index keeps the names distinct and gives the empty text a name of its own.
        const std::wstring name = L"n" + std::to_wstring(i) + texts[i];
        ASSERT_EQ(ERROR_SUCCESS, SetSz(key, name.c_str(), texts[i]));
    }
    const RegNode root = ParseStoreFile();
    const RegNode* node = root.FindKey(L"SOFTWARE")->FindKey(FoldRegName(L"Texts \"q\" ]"));
    ASSERT_NE(nullptr, node);
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::wstring name = L"n" + std::to_wstring(i) + texts[i];
        const RegValue* v = node->FindValue(FoldRegName(name));
        ASSERT_NE(nullptr, v) << i;
        EXPECT_EQ(name, v->name);
        EXPECT_EQ(texts[i], v->text) << i;
        EXPECT_EQ(texts[i], GetSz(key, name.c_str()).value_or(L"?")) << i;
    }
    // One line per item: a key line, a value line per text, a blank line per key.
    const std::string file = ReadSysFile(m_store);
    // Three keys at two lines each and nine texts make 15 line ends. The count holds only if line
    // breaks inside names and texts are written as escapes.
    EXPECT_EQ(size_t{3 * 2 + texts.size()}, static_cast<size_t>(std::count(file.begin(), file.end(), '\n')));
    RegCloseKey(key);
}

TEST_F(RegistryTest, BadKeyPathsAreRefused)
{
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_BAD_PATHNAME, Open(L"\\Software", &key));
    EXPECT_EQ(ERROR_BAD_PATHNAME, Open(L"Software\\\\X", &key));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, Open(std::wstring(256, L'k').c_str(), &key));
    // A line break is refused in a key name, though value names may contain one, as the test above
    // shows.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegCreateKeyExW(HKEY_CURRENT_USER, L"a\nb", 0, nullptr, 0, KEY_WRITE,
                                                       nullptr, &key, nullptr));
    EXPECT_EQ(ERROR_INVALID_HANDLE, SetDword(reinterpret_cast<HKEY>(uintptr_t{0x77}), L"v", 1));
}

TEST(RegistryText, HandEditedFileIsReadInOrderAndLaterDuplicatesWin)
{
    const std::string text = "\xEF\xBB\xBF; comment\r\n"
                             "[HKEY_CURRENT_USER\\Software\\b]\r\n"
                             "\"z\"=dword:0000000A\r\n"
                             "\"Y\"=\"first\"\r\n"
                             "\"y\"=\"second\"   \r\n"
                             "\r\n"
                             "[hkey_current_user\\SOFTWARE\\A\\deep]\n"
                             "@=\"def\"\n"
                             "[HKEY_CURRENT_USER\\Software\\B]\n"
                             "\"x\"=\"\\x41\\t\\\\\"\n";
    RegNode root;
    RegParseError error;
    // The text mixes CRLF and LF, starts with a byte order mark and a comment, leaves blanks after
    // a value and names the key b twice in different case.
    ASSERT_TRUE(ParseRegText(text, root, error)) << error.line << ": " << error.reason;
    const RegNode* software = root.FindKey(L"SOFTWARE");
    ASSERT_NE(nullptr, software);
    EXPECT_EQ(L"Software", software->name);
    ASSERT_EQ(2u, software->keys.size());
    // Keys come out sorted although b stands first in the file.
    EXPECT_EQ(L"A", software->keys[0]->name);
    ASSERT_NE(nullptr, software->keys[0]->FindKey(L"DEEP"));
    EXPECT_EQ(L"def", software->keys[0]->FindKey(L"DEEP")->FindValue(L"")->text);
    const RegNode* b = software->keys[1].get();
    EXPECT_EQ(L"b", b->name);
    // The second section, spelled B, adds x to the existing b, which then holds x, y and z in this
    // order.
    ASSERT_EQ(3u, b->values.size());
    EXPECT_EQ(L"A\t\\", b->values[0].text);
    EXPECT_EQ(L"second", b->values[1].text);
    // A later duplicate in the file replaces the spelling as well as the text, unlike
    // RegSetValueExW, which keeps the first spelling.
    EXPECT_EQ(L"y", b->values[1].name);
    // Capital hex digits are read too: 0000000A is 10.
    EXPECT_EQ(10u, b->values[2].number);
    // Written back, it reads the same.
    RegNode again;
    ASSERT_TRUE(ParseRegText(SerializeRegText(root), again, error));
    EXPECT_EQ(SerializeRegText(root), SerializeRegText(again));
}

TEST(RegistryText, EveryTruncationParsesOrFailsCleanly)
{
    RegNode root;
    RegNode* key = root.AddKey(L"Software")->AddKey(L"日本 \"k\"");
    key->SetValue(RegValue{L"", L"", REG_SZ, 0, L"a\\b\"c\nd\x01 値"});
    key->SetValue(RegValue{L"n\t1", L"", REG_DWORD, 0xdeadbeef, L""});
    const std::string text = SerializeRegText(root);
    // Cuts the text at each byte, from nothing to the full length, so some cuts fall inside an
    // escape, a number or a multi-byte UTF-8 character.
    for (size_t n = 0; n <= text.size(); ++n) {
        RegNode partial;
        RegParseError error;
        const bool ok = ParseRegText(text.substr(0, n), partial, error);
        // A prefix may happen to be a valid file. If it is not, the error must name a line, and
        // lines count from 1.
        EXPECT_TRUE(ok || error.line > 0) << n;
    }
    RegNode whole;
    RegParseError error;
    ASSERT_TRUE(ParseRegText(text, whole, error));
    // Parsing and writing again must give the same bytes, so a rewrite without changes does not
    // alter the file.
    EXPECT_EQ(text, SerializeRegText(whole));
}
