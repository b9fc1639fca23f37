// The function numbers: a counter kept in the settings, alone or combined
// with the local time.
#include <cstdlib>
#include <mutex>

#include "blocklayout/BlockLay.h"
#include "platform/SysTime.h"
#include "system/EnvKAVO.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"

namespace {

const wchar_t* const kSection = L"BlockLay\\2006_08_16";
constexpr int kLastFunctionID = 0x70000000;

std::mutex g_functionIDLock;
// While false, the 1 in g_functionID is only a placeholder and the stored number has yet to be
// read.
bool g_functionIDRead = false;
int g_functionID = 1;

} // namespace

// The lock spans the read, the step and the write, so two threads cannot get the same number. With
// nothing stored the first result is 2; after 0x70000000 comes 1.
int BlockLay::NextFunctionID()
{
    std::lock_guard<std::mutex> lock(g_functionIDLock);
    EnvKAVO env(KAVO_ProfileName());
    if (!g_functionIDRead) {
        g_functionID = env.GetInt(kSection, L"FunctionID", 1);
        g_functionIDRead = true;
    }
    // Widened so that a stored value near the top cannot overflow.
    const long long next = static_cast<long long>(g_functionID) + 1;
    g_functionID = next > kLastFunctionID ? 1 : static_cast<int>(next);
    env.WriteInt(kSection, L"FunctionID", g_functionID);
    return g_functionID;
}

int BlockLay::MakeFunctionIDMonthDay()
{
    const long long n = NextFunctionID();
    SYSTEMTIME t{};
    GetLocalTime(&t);
    // Decimal fields: 7 March 14:30 with n = 5 gives 307143005. A counter above 99 carries into
    // the minutes.
    const long long v = n + t.wHour * 10000LL + t.wMonth * 100000000LL + t.wDay * 1000000LL + t.wMinute * 100LL;
    // A large counter can pass the int range; the cast then wraps to a negative number and llabs
    // drops the sign.
    return static_cast<int>(std::llabs(static_cast<long long>(static_cast<int32_t>(v))));
}

int BlockLay::MakeFunctionIDDayHour()
{
    const long long n = NextFunctionID();
    SYSTEMTIME t{};
    GetLocalTime(&t);
    // Without the minutes: 7 March, 14 h, n = 5 gives 3071405.
    const long long v = n + t.wDay * 10000LL + t.wMonth * 1000000LL + t.wHour * 100LL;
    return static_cast<int>(std::llabs(static_cast<long long>(static_cast<int32_t>(v))));
}
