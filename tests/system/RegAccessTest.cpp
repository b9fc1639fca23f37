/*
 * Exercises RegAccess and ListSubkeysDeep on a registry store kept in a file below a scratch
 * folder. The fixture points XDG_CONFIG_HOME at that folder before a test body runs, so entries
 * written by one test are not seen by the next. Tests write through m_reg, read back through the
 * same object and look at GetErrorText, which speaks about the latest call and must therefore be
 * read before another one is made. Where the wrapper would hide a detail, the raw Reg functions or
 * a store file written by hand take its place.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/RegistryStore.h"
#include "system/RegAccess.h"
#include "tests/common/Scratch.h"

namespace {

constexpr const wchar_t* kKey = L"Software\\GorvaIT\\Test";

// Each test gets a fresh, empty store.
class RegAccessTest : public testing::Test {
protected:
    // The order of these members matters: m_config takes its value from m_scratch, so the folder
    // must be constructed first. Destruction runs in reverse, so the variable is restored before
    // the folder object goes.
    ScratchFolder m_scratch;
    EnvOverride m_config{"XDG_CONFIG_HOME", m_scratch.Path()};
    RegAccess m_reg;

    std::vector<std::wstring> Names(const wchar_t* path, bool keys)
    {
        CStringArray names;
        // The returned count is dropped, so an empty result alone does not tell an empty key from
        // a failed call.
        keys ? m_reg.EnumKeys(HKEY_CURRENT_USER, path, names) : m_reg.EnumValues(HKEY_CURRENT_USER, path, names);
        std::vector<std::wstring> out;
        for (INT_PTR i = 0; i < names.GetSize(); ++i)
            out.push_back(names[i].Std());
        return out;
    }
};

} // namespace

TEST_F(RegAccessTest, ReadsGiveTheDefaultAndNameTheFailure)
{
    ASSERT_EQ(1, m_reg.SetInt(HKEY_CURRENT_USER, kKey, L"Count", 42));
    ASSERT_EQ(1, m_reg.SetString(HKEY_CURRENT_USER, kKey, L"Name", L"abc"));
    // The padding in the expected texts is made of full-width spaces that bring each message to
    // the same width: 9 + 3 characters and 1 space for the first, 6 + 3 and 4 spaces for the
    // second.
    const std::wstring key = kKey;
    struct Case {
        const wchar_t* path;
        const wchar_t* name;
        bool asInt;
        std::wstring error;
    } cases[] = {
        {kKey, L"Name", true, L"ＲＥＧ＿ＤＷＯＲＤでない　" + key + L"\\[Name]"},
        {kKey, L"Count", false, L"ＲＥＧ＿ＳＺでない　　　　" + key + L"\\[Count]"},
        {kKey, L"Missing", true, L"エントリが存在しない　　　" + key + L"\\[Missing]"},
        {kKey, L"Missing", false, L"エントリが存在しない　　　" + key + L"\\[Missing]"},
        {L"Software\\GorvaIT\\Nowhere", L"Count", true,
         L"指定セクションを開けない　Software\\GorvaIT\\Nowhere"},
    };
    // Neither -7 nor "dflt" was ever stored, so getting them back proves that the default was
    // used. In the last case the key itself cannot be opened, and the message then ends with the
    // path, without a value name.
    for (const auto& c : cases) {
        if (c.asInt)
            EXPECT_EQ(-7, m_reg.GetInt(HKEY_CURRENT_USER, c.path, c.name, -7)) << c.name;
        else
            EXPECT_EQ(L"dflt", m_reg.GetString(HKEY_CURRENT_USER, c.path, c.name, L"dflt")) << c.name;
        EXPECT_EQ(c.error, m_reg.GetErrorText()) << c.name;
    }
    // Every message is 13 characters before the path.
    EXPECT_EQ(13u, cases[0].error.find(key));

    // Key and value names match without regard to case. The last case above left an error text
    // behind, so the empty text shows that a successful read clears it.
    EXPECT_EQ(42, m_reg.GetInt(HKEY_CURRENT_USER, L"software\\gorvait\\TEST", L"COUNT", 0));
    EXPECT_EQ(L"", m_reg.GetErrorText());
}

TEST_F(RegAccessTest, TextsKeepEveryCharacterAndStoreFourBytesEach)
{
    // The emoji is one wchar_t here, which makes 9 characters; with the terminating null the store
    // holds 10 * 4 = 40 bytes.
    const std::wstring text = L"日本語 \U0001F600 end";
    ASSERT_EQ(1, m_reg.SetString(HKEY_CURRENT_USER, kKey, L"T", text.c_str()));
    EXPECT_EQ(text, m_reg.GetString(HKEY_CURRENT_USER, kKey, L"T", L""));

    ASSERT_TRUE(m_reg.OpenKey(HKEY_CURRENT_USER, kKey, KEY_QUERY_VALUE, false));
    EXPECT_EQ(REG_SZ, m_reg.QueryValueType(L"T", REG_SZ));
    m_reg.CloseKey();
    DWORD type = 0, size = 0;
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key));
    // With a null data pointer the query only reports type and size, so no buffer is needed.
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"T", nullptr, &type, nullptr, &size));
    RegCloseKey(key);
    EXPECT_EQ((text.size() + 1) * sizeof(wchar_t), size);

    ASSERT_EQ(1, m_reg.SetString(HKEY_CURRENT_USER, kKey, L"Empty", L""));
    // An empty text is a stored value like others: it comes back as itself and does not fall back
    // to the default.
    EXPECT_EQ(L"", m_reg.GetString(HKEY_CURRENT_USER, kKey, L"Empty", L"dflt"));
    ASSERT_EQ(1, m_reg.SetInt(HKEY_CURRENT_USER, kKey, L"Neg", -2));
    EXPECT_EQ(-2, m_reg.GetInt(HKEY_CURRENT_USER, kKey, L"Neg", 0));
}

TEST_F(RegAccessTest, DeletingThroughSetStringCreatesTheKeyFirst)
{
    // A null text deletes the value; the missing key is made and stays, empty.
    const std::wstring key = L"Software\\GorvaIT\\Fresh";
    // The result is 0 because there is no value V to delete, although the key has been created by
    // then.
    EXPECT_EQ(0, m_reg.SetString(HKEY_CURRENT_USER, key.c_str(), L"V", nullptr));
    EXPECT_EQ(L"削除に失敗　　値　　　　　" + key + L"\\[V]", m_reg.GetErrorText());
    EXPECT_EQ(std::vector<std::wstring>{L"Fresh"}, Names(L"Software\\GorvaIT", true));
    EXPECT_TRUE(Names(key.c_str(), false).empty());

    // A null name deletes the key itself; a missing one is made and deleted.
    EXPECT_EQ(1, m_reg.SetString(HKEY_CURRENT_USER, L"Software\\GorvaIT\\Other", nullptr, nullptr));
    // With a null name the text plays no part. This removes the key Fresh left by the first call,
    // so the parent has no subkeys afterwards.
    EXPECT_EQ(1, m_reg.SetString(HKEY_CURRENT_USER, key.c_str(), nullptr, L"ignored"));
    EXPECT_TRUE(Names(L"Software\\GorvaIT", true).empty());

    ASSERT_EQ(1, m_reg.SetInt(HKEY_CURRENT_USER, kKey, L"X", 1));
    // The value was stored as "X" and is deleted as "x".
    EXPECT_EQ(1, m_reg.SetString(HKEY_CURRENT_USER, kKey, L"x", nullptr));
    EXPECT_EQ(-1, m_reg.GetInt(HKEY_CURRENT_USER, kKey, L"X", -1));
}

TEST_F(RegAccessTest, KeysWithSubkeysAreDeletedInnermostFirst)
{
    const std::wstring root = L"Software\\GorvaIT\\Tree";
    for (const wchar_t* sub : {L"\\A\\A1\\A11", L"\\A\\A2", L"\\B"})
        ASSERT_EQ(1, m_reg.SetInt(HKEY_CURRENT_USER, (root + sub).c_str(), L"v", 1));

    // A key that still has subkeys is refused as a whole; the listing below shows that A and
    // everything under it is still there.
    EXPECT_EQ(0, m_reg.DeleteKey(HKEY_CURRENT_USER, root.c_str(), L"A"));
    EXPECT_EQ(L"削除に失敗　　キー　　　　" + root + L"\\[A]", m_reg.GetErrorText());

    const std::vector<std::wstring> list = ListSubkeysDeep(HKEY_CURRENT_USER, root.c_str());
    const std::vector<std::wstring> breadthFirst = {root + L"\\A", root + L"\\B", root + L"\\A\\A1",
                                                    root + L"\\A\\A2", root + L"\\A\\A1\\A11"};
    ASSERT_EQ(breadthFirst, list);
    // The list names parents before their children, so walking it backwards reaches each key when
    // its subkeys are already gone.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        // Splits the path at its last separator: root\A\A1 becomes the parent root\A and the
        // subkey A1.
        const size_t cut = it->rfind(L'\\');
        EXPECT_EQ(1, m_reg.DeleteKey(HKEY_CURRENT_USER, it->substr(0, cut).c_str(), it->substr(cut + 1).c_str()))
            << *it;
    }
    EXPECT_TRUE(Names(root.c_str(), true).empty());
}

TEST_F(RegAccessTest, OnlyTheFirstHundredEntriesAreExpanded)
{
    // 101 subkeys with one child each, written as a store file at once.
    std::string store;
    for (int i = 0; i <= 100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "K%03d", i);
        store += std::string("[HKEY_CURRENT_USER\\Software\\W\\") + name + "\\C]\n\n";
    }
    RunSh("mkdir -p \"$0\"/GorvaIT", {m_scratch.Path()});
    // The folder made above must exist first, since an ofstream does not create folders.
    std::ofstream(RegStoreFilePath(), std::ios::binary) << store;

    const std::vector<std::wstring> list = ListSubkeysDeep(HKEY_CURRENT_USER, L"Software\\W");
    // 101 subkeys plus the children of the first 100 give 201 entries. K100 has index 100 and is
    // not expanded, so K100\C is absent and the children of K000 to K099 fill indexes 101 to 200.
    ASSERT_EQ(201u, list.size());
    EXPECT_EQ(L"Software\\W\\K100", list[100]);
    EXPECT_EQ(L"Software\\W\\K000\\C", list[101]);
    EXPECT_EQ(L"Software\\W\\K099\\C", list[200]);
}

TEST_F(RegAccessTest, NullArgumentsAndOverlongNamesEndQuietly)
{
    CStringArray names;
    // The old entry shows that the list is emptied even when the path is null.
    names.Add(CString(L"stale"));
    EXPECT_EQ(0, m_reg.EnumKeys(HKEY_CURRENT_USER, nullptr, names));
    EXPECT_EQ(0, names.GetSize());
    EXPECT_EQ(0, m_reg.EnumValues(HKEY_CURRENT_USER, L"Software\\Missing", names));
    EXPECT_EQ(0, m_reg.DeleteValue(HKEY_CURRENT_USER, nullptr, L"v"));
    EXPECT_EQ(0, m_reg.DeleteValue(HKEY_CURRENT_USER, kKey, nullptr));
    EXPECT_EQ(0, m_reg.DeleteKey(HKEY_CURRENT_USER, kKey, nullptr));
    EXPECT_TRUE(ListSubkeysDeep(HKEY_CURRENT_USER, nullptr).empty());

    // Values list in the store's order; one whose name does not fit 1,024
    // characters ends the list at its place.
    const std::wstring longName = L"B" + std::wstring(1100, L'x');
    for (const std::wstring& name : {std::wstring(L"A"), longName, std::wstring(L"C")})
        ASSERT_EQ(1, m_reg.SetInt(HKEY_CURRENT_USER, kKey, name.c_str(), 1));
    // C exists as well but is hidden behind the name of 1,101 characters. Deleting that value by
    // its full name still works and brings C back into the list.
    EXPECT_EQ(std::vector<std::wstring>{L"A"}, Names(kKey, false));
    ASSERT_EQ(1, m_reg.DeleteValue(HKEY_CURRENT_USER, kKey, longName.c_str()));
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"C"}), Names(kKey, false));
}
