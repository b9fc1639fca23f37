/*
 * Hands each formula call to one or both of two calculators, as picked by a mode word that is
 * cached for the whole process and read from a preference. Where both run, the second goes before
 * the first on the same result or buffer, so what the first one writes stands. The mode is looked
 * up anew in each call and can change between two of them; Run allows for this by reading the
 * program's text for a calculator enabled late.
 */
#include "calc/VarCnv.h"

#include <atomic>
#include <climits>
#include <cstdlib>

#include "calc/Exp20Token.h"
#include "platform/SysTime.h"
#include "system/Profile.h"

namespace {

constexpr int kDefaultMode = kVarCnvFirst | kVarCnvSecond;
constexpr int64_t kRereadSeconds = 10;
constexpr int64_t kNeverRead = INT64_MIN;

VarCnvModeCache g_cache;
std::atomic<VarCnvSettingSource> g_settingSource{nullptr};

} // namespace

VarCnvModeCache& GetVarCnvModeCache()
{
    return g_cache;
}

// The cached mode word stays as it is, so a new source takes effect at the next re-read or after
// ResetVarCnvMode.
void SetVarCnvSettingSource(VarCnvSettingSource source)
{
    g_settingSource.store(source, std::memory_order_release);
}

int VarCnvVersionSetting()
{
    const VarCnvSettingSource source = g_settingSource.load(std::memory_order_acquire);
    return source ? source() : GetProductInt(L"Preference", L"VarCnv_version", kDefaultMode);
}

void ResetVarCnvMode()
{
    g_cache.second.store(kNeverRead, std::memory_order_relaxed);
}

int GetVarCnvMode()
{
    const int64_t now = int64_t(double(GetTickCount()) * 0.001);
    const int64_t last = g_cache.second.load(std::memory_order_acquire);
    int mode = 0;
    // kNeverRead is tested first because subtracting INT64_MIN would overflow. A mode read at
    // second 100 still serves at 110 and is read again at 111; the absolute difference also forces
    // a re-read when the tick count has fallen far back.
    if (last != kNeverRead && std::llabs(now - last) <= kRereadSeconds) {
        mode = g_cache.mode.load(std::memory_order_relaxed);
    } else {
        mode = VarCnvVersionSetting();
        g_cache.mode.store(mode, std::memory_order_relaxed);
        // Stored after the mode, with release order, so a thread that sees the new second also
        // sees the mode that belongs to it.
        g_cache.second.store(now, std::memory_order_release);
    }
    return (mode & (kVarCnvFirst | kVarCnvSecond)) ? mode : kDefaultMode;
}

VarCnv::VarCnv() : m_first(VarC_16::kVarMax) {}

int VarCnv::Mode() const
{
    const int mode = GetVarCnvMode();
    // 0x110 becomes 0x10 here, while 0x100 stays, so one calculator is left in either case.
    return m_resultOnly && (mode & kVarCnvFirst) ? mode & ~kVarCnvSecond : mode;
}

int VarCnv::Reg(const wchar_t* name, double value, int substitute)
{
    const int mode = Mode();
    // The second calculator takes values even when the mode leaves it out, because GetValueTable
    // reads its table alone.
    if (!m_resultOnly || (mode & kVarCnvSecond))
        m_second.Reg(name, value);
    if (mode & kVarCnvFirst)
        m_first.Reg(name, value, substitute);
    return 1;
}

int VarCnv::Remove(const wchar_t* name)
{
    const int mode = Mode();
    // The same condition as in Reg, so that a name registered there also leaves the table again.
    if (!m_resultOnly || (mode & kVarCnvSecond))
        m_second.Remove(name);
    if (mode & kVarCnvFirst)
        m_first.Remove(name);
    return 1;
}

int VarCnv::Exp(const wchar_t* text, int postfix, int degrees)
{
    const int mode = Mode();
    const std::wstring in = text ? text : L"";
    const std::wstring prepared = postfix ? in : Exp_Normalize(in);
    // The answers are combined bit by bit and so must be 0 or 1; a refusal by one calculator does
    // not keep the other from getting the text.
    int ok = 1;
    if (mode & kVarCnvFirst)
        ok &= m_first.Exp(prepared.c_str(), postfix, degrees);
    if (mode & kVarCnvSecond)
        ok &= m_second.Exp(prepared.c_str(), postfix, degrees);
    return ok;
}

int VarCnv::PostfixText(wchar_t* buffer, int size, wchar_t* errorBuffer, int errorSize)
{
    const int mode = Mode();
    int ok = 1;
    if (mode & kVarCnvSecond)
        ok &= m_second.PostfixText(buffer, size, errorBuffer, errorSize);
    if (mode & kVarCnvFirst)
        ok &= m_first.PostfixText(buffer, size, errorBuffer, errorSize);
    return ok;
}

int VarCnv::PostfixText(wchar_t* buffer, int size)
{
    return PostfixText(buffer, size, nullptr, 0);
}

double VarCnv::Calc(wchar_t* errorBuffer, int errorSize)
{
    const int mode = Mode();
    double value = 0.0;
    if (mode & kVarCnvSecond)
        value = m_second.Calc(errorBuffer, errorSize);
    if (mode & kVarCnvFirst)
        value = m_first.Calc(errorBuffer, errorSize);
    return value;
}

double VarCnv::Calc()
{
    return Calc(nullptr, 0);
}

void VarCnv::ReadPostfix(const wchar_t* text, int degrees, VarCnvProgram& out) const
{
    // Only the parts this mode names are filled; a reused out keeps old content in the other,
    // which is why Run compares modes first.
    out.mode = Mode();
    out.text = text ? text : L"";
    out.degrees = degrees;
    if (out.mode & kVarCnvFirst)
        VarC_16::ReadPostfix(out.text.c_str(), degrees, out.first);
    if (out.mode & kVarCnvSecond)
        VarC_20::ReadPostfix(out.text.c_str(), out.second);
}

double VarCnv::Run(const VarCnvProgram& program)
{
    const int mode = Mode();
    // With mode 0x110 and a program read under 0x10, late is 0x100. The program is const, so the
    // late part goes into m_late and is read again on each such call.
    const int late = mode & ~program.mode;
    if (late & kVarCnvFirst)
        VarC_16::ReadPostfix(program.text.c_str(), program.degrees, m_late.first);
    if (late & kVarCnvSecond)
        VarC_20::ReadPostfix(program.text.c_str(), m_late.second);
    double value = 0.0;
    if (mode & kVarCnvSecond)
        value = m_second.Run(late & kVarCnvSecond ? m_late.second : program.second, nullptr, 0);
    if (mode & kVarCnvFirst)
        value = m_first.Run(late & kVarCnvFirst ? m_late.first : program.first, nullptr, 0);
    return value;
}

int VarCnv::Format(wchar_t* buffer, int size, int width, int precision, int fill)
{
    const int mode = Mode();
    // The two calculators take width and precision in opposite order.
    if (mode & kVarCnvSecond)
        m_second.Format(buffer, size, precision, width, fill);
    if (mode & kVarCnvFirst)
        m_first.Format(buffer, size, width, precision, fill);
    return 1;
}

int VarCnv::ErrorText(wchar_t* buffer, int size)
{
    // The plain mode word is enough: Mode drops the second calculator only when the first is
    // enabled, and then the first is asked anyway.
    if (GetVarCnvMode() & kVarCnvFirst)
        return m_first.ErrorText(buffer, size);
    return m_second.ErrorText(buffer, size);
}

int VarCnv::HasError()
{
    return ErrorText(nullptr, 0);
}

ValueTable VarCnv::GetValueTable() const
{
    ValueTable table;
    return m_second.GetValueTable(table);
}
