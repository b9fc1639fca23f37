/*
 * Finds the next unused pattern code and keeps the counters it is drawn from. NextOutputName locks
 * a named mutex, writes first values if needed, reads the counter of the kind and steps it until
 * none of the four candidate files exists, then stores the counter once and unlocks. Counters are
 * stored as four base-36 characters and worked on as integers, with CounterFromText and
 * CounterToText converting between them. RegDefault writes straight to the registry, so it must
 * also clear the matching entries from the profile caches.
 */
#include "app/OutputNames.h"

#include "draw2d/Color16.h"
#include "pattern/PatFile.h"
#include "platform/NamedMutex.h"
#include "platform/PrivateFile.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "productdata/EnvPathKAVO.h"
#include "system/AppContext.h"
#include "system/CriticalS.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Message.h"
#include "system/Profile.h"
#include "system/ProfileCache.h"
#include "system/SettingsLocations.h"
#include "system/TempFolders.h"

namespace {

constexpr wchar_t kOutputSection[] = L"PartsCnvTV\\2005_11_30";
// The search limit, 36 * 36 codes per call, so a full folder cannot keep the loop running.
constexpr int kAttempts = 1296;

struct CounterKey {
    const wchar_t* key;
    const wchar_t* def;
};

CounterKey KeyOfKind(int kind)
{
    switch (kind) {
    case kCounterConvert: return {L"PostNo_Convert", L"3000"};
    case kCounterChange: return {L"PostNo_Change_", L"c000"};
    case kCounterCombine: return {L"PostNo_Combine", L"A000"};
    default: return {L"PostNo_Once___", L"0000"};
    }
}

EnvKAVO& CounterEnv()
{
    static EnvKAVO env(KAVO_ProfileName());
    return env;
}

// Takes 0 to 35: 9 gives "9", 10 gives "A" and 35 gives "Z".
wchar_t DigitChar(int64_t d) { return wchar_t(d < 10 ? L'0' + d : L'A' + d - 10); }

bool IsDecimal(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool StartsWithNoCase(const std::wstring& text, const std::wstring& head)
{
    return text.size() >= head.size() && CString(text.substr(0, head.size()).c_str()).CompareNoCase(head.c_str()) == 0;
}

// The four places a code's pattern may already lie in; the first is the
// path handed out.
struct Candidates {
    std::wstring pattern;
    std::wstring plain;
    std::wstring make;
    std::wstring staged;

    // Only looks and creates nothing; a code is reserved by moving the counter past it, not by a
    // file.
    bool AllFree() const
    {
        return !FileExistsW(pattern) && !FileExistsW(plain) && !FileExistsW(make) && !FileExistsW(staged);
    }
};

Candidates CandidatesOf(const std::wstring& code, const CString& folder)
{
    const std::wstring name = code + L".tvk";
    Candidates c;
    c.pattern = GetPatFolderIn(folder, code.c_str(), true, true).GetString() + name;
    c.plain = GetPatFolderIn(folder, code.c_str(), false, true).GetString() + name;
    c.make = GetUser_PatMake().GetString() + code + L".tfd";
    c.staged = GetProductTempFolderCS().GetString() + std::wstring(L"BL_PCTV.tmp\\") + name;
    return c;
}

// The program's own pattern folder, made private; empty when it cannot be.
std::wstring OwnOutputFolder()
{
    const std::wstring base = GetSpecialFolderPath(CSIDL_COMMON_APPDATA);
    if (base.empty())
        return {};
    const std::wstring folder = base + L"\\quelt\\patterns";
    // The backslash is added here because callers append the file name directly.
    return CreatePrivateFolders(folder) ? folder + L"\\" : std::wstring();
}

std::wstring CodeOf(int64_t value, int kind, const std::wstring& prefix)
{
    const std::wstring text = CounterToText(value);
    if (kind != kCounterOnce || prefix.empty())
        return text;
    // The prefix's first character replaces the leading digit: value 37 is "0011" and becomes
    // "-011" with prefix "-". Three digits remain, which is why kind 0 counts modulo 46656, 36 to
    // the third power.
    return prefix.substr(0, 1) + text.substr(text.size() - 3);
}

} // namespace

// ---- RegDefault --------------------------------------------------------------------

RegDefault::~RegDefault() { CloseKey(); }

int RegDefault::WriteIntIfMissing(HKEY root, const wchar_t* path, const wchar_t* name, int value)
{
    // A missing value returns whatever default is passed, so it answers 0 and then 1. An existing
    // value answers the same both times and fails one test: a stored 0 fails the second, a stored
    // 1 the first.
    if (GetInt(root, path, name, 0) != 0 || GetInt(root, path, name, 1) != 1)
        return 0;
    const int result = SetInt(root, path, name, value);
    DropCached(root, path, name);
    return result;
}

int RegDefault::WriteStringIfMissing(HKEY root, const wchar_t* path, const wchar_t* name, const wchar_t* text)
{
    // The same double read with two different default texts; only a missing value echoes both.
    if (GetString(root, path, name, L"0") != L"0" || GetString(root, path, name, L"1") != L"1")
        return 0;
    const int result = SetString(root, path, name, text);
    DropCached(root, path, name);
    return result;
}

// A profile's value lives at Software\<application key>\<store>\<section>.
void RegDefault::DropCached(HKEY root, const wchar_t* path, const wchar_t* name)
{
    const AppContext app = GetAppContext();
    if (root != HKEY_CURRENT_USER || !path || !name || app.registryKey.empty())
        return;
    const std::wstring head = L"Software\\" + app.registryKey + L"\\";
    const std::wstring full = path;
    // Only values under the application's own key are dropped; for other paths there is no store
    // and section to look up.
    if (!StartsWithNoCase(full, head))
        return;
    const std::wstring rest = full.substr(head.size());
    const size_t cut = rest.find(L'\\');
    if (cut == std::wstring::npos)
        return;
    // The cut is at the first backslash, as a section may contain more of them:
    // "S\PartsCnvTV\2005_11_30" gives store "S" and section "PartsCnvTV\2005_11_30".
    const std::wstring store = rest.substr(0, cut), section = rest.substr(cut + 1);
    // Held until the function returns, so both removals happen under one lock. The value may have
    // been read as a number or as text, hence both caches.
    SettingsLockHold hold;
    ProfileIntCache().Remove(store.c_str(), section.c_str(), name);
    ProfileStringCache().Remove(store.c_str(), section.c_str(), name);
}

// ---- counters ----------------------------------------------------------------------

std::wstring GetOutputFolder()
{
    const CString user = GetUser_PatData();
    if (!IsUnsetDataFolder(user))
        return user.Std();
    std::wstring folder = OwnOutputFolder();
    if (folder.empty())
        folder = GetTempPathW();
    LogLine((L"No user pattern folder set: patterns go to " + Utf8ToWide(ToSysPath(folder))).c_str());
    return folder;
}

int64_t CounterFromText(const std::wstring& text)
{
    CString upper(text.c_str());
    upper.MakeUpper();
    const std::wstring t = upper.GetString();
    int64_t value = 0;
    // Starts at the fourth character from the end, or at the first of a shorter text; an empty
    // text gives 0. "c000" is upper-cased, "C" is 67 - 55 = 12, and the result is 12 * 46656 =
    // 559872. Characters are expected to be digits or letters.
    for (size_t i = t.size() > 4 ? t.size() - 4 : 0; i < t.size(); ++i)
        value = value * 36 + (IsDecimal(t[i]) ? t[i] - 48 : int64_t(t[i]) - 55);
    return value;
}

std::wstring CounterToText(int64_t value)
{
    if (value > kCounterMax)
        return L"Over";
    // Splits by powers of 36, highest first: 559872 / 46656 is 12 with nothing left, giving
    // "C000". The value must not be negative.
    return {DigitChar(value / 46656), DigitChar(value % 46656 / 1296), DigitChar(value % 1296 / 36),
            DigitChar(value % 36)};
}

int64_t ClampCounter(int64_t value, int kind)
{
    if (value > kCounterMax)
        value = 0;
    return kind == kCounterOnce ? value % 46656 : value;
}

int64_t NormalizeCounter(int64_t value, int kind)
{
    int64_t r = ClampCounter(value, kind);
    // Each pass rounds up at the lowest place that holds a letter and clears the places below.
    // "009A" (334) becomes 360, "00A0", whose third character is now a letter, and so 1296,
    // "0100". The first character may stay a letter.
    for (int pass = 0; pass < 36; ++pass) {
        const std::wstring t = CounterToText(r);
        if (!IsDecimal(t[3]))
            r = (r / 36 + 1) * 36;
        else if (!IsDecimal(t[2]))
            r = (r / 1296 + 1) * 1296;
        else if (!IsDecimal(t[1]))
            r = (r / 46656 + 1) * 46656;
        else
            break;
    }
    return r;
}

std::wstring GetOncePrefix() { return CounterEnv().GetString(kOutputSection, L"OncePrefix", L"-").GetString(); }

int IsUse36Power4() { return CounterEnv().GetInt(kOutputSection, L"Use36Power4", 0); }

int WriteCounterDefaults()
{
    EnvKAVO& env = CounterEnv();
    // The flag reads 1 until it has been stored as 0, so later calls end here.
    if (env.GetInt(kOutputSection, L"_Call_RegDefault_Yet_", 1) == 0)
        return 1;
    env.WriteInt(kOutputSection, L"_Call_RegDefault_Yet_", 0);
    // The key EnvKAVO reads, so that the defaults are read at once.
    const CString path = RegSectionPath(KAVO_ProfileName(), kOutputSection);
    RegDefault reg;
    // Written only if missing, so a counter that is already running keeps its value.
    reg.WriteStringIfMissing(HKEY_CURRENT_USER, path, L"PostNo_Convert", L"c000");
    reg.WriteStringIfMissing(HKEY_CURRENT_USER, path, L"PostNo_Change_", L"c000");
    reg.WriteStringIfMissing(HKEY_CURRENT_USER, path, L"PostNo_Combine", L"A000");
    reg.WriteStringIfMissing(HKEY_CURRENT_USER, path, L"PostNo_Once___", L"0000");
    return 1;
}

std::wstring NextOutputName(int kind, bool consume)
{
    // From reading the counter to storing it, one drawer at a time across
    // every running copy of the program.
    CMutex mutex(L"KAVO_PartsCnvTV_PostNo");
    mutex.Lock();
    // Runs inside the lock and before the counter is read, so the first code drawn already starts
    // from the stored defaults.
    WriteCounterDefaults();
    EnvKAVO& env = CounterEnv();
    const CounterKey key = KeyOfKind(kind);
    int64_t value = CounterFromText(env.GetString(kOutputSection, key.key, key.def).GetString());
    const std::wstring prefix = GetOncePrefix();
    const bool use36 = IsUse36Power4() != 0;
    // With Use36Power4 on, letters may appear in every place; otherwise codes with a letter in the
    // last three are skipped.
    const auto next = [&](int64_t v) { return use36 ? ClampCounter(v, kind) : NormalizeCounter(v, kind); };
    const std::wstring folder = GetOutputFolder();

    Message progress;
    progress.SetTextRange(L"次の番号を検索中．．．", kAttempts, Color16ToRGB(10));
    std::wstring result;
    // The counter moves past every taken code; under the mutex no other
    // drawer sees the steps between, so it is stored once, at the end.
    bool moved = false;
    for (int attempt = 0; attempt < kAttempts && result.empty(); ++attempt) {
        progress.Step();
        // The stored value may not fit the current rule, for example after Use36Power4 was
        // switched off, so it is adjusted before use.
        const int64_t r = next(value);
        const Candidates c = CandidatesOf(CodeOf(r, kind, prefix), CString(folder.c_str()));
        const bool free = c.AllFree();
        // A look without consuming stops on the free code. If taken codes were passed on the way,
        // moved is already set and the counter is still stored, resting on this code.
        if (free && !consume) {
            result = c.pattern;
            break;
        }
        // Consuming "C009" stores "C010", since "C00A" is rounded up; with Use36Power4 on it
        // stores "C00A".
        value = next(r + 1);
        moved = true;
        if (free)
            result = c.pattern;
    }
    if (result.empty()) {
        // Restarting at zero lets the next call search from the beginning of the range.
        env.WriteString(kOutputSection, key.key, L"0000");
        result = folder + L"FileFull.TVK";
    } else if (moved) {
        env.WriteString(kOutputSection, key.key, CounterToText(value).c_str());
    }
    mutex.Unlock();
    return result;
}
