#include "system/Abort.h"

#include "platform/CodePage.h"
#include "system/LogMessage.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"

#include <map>
#include <mutex>

namespace {

constexpr const wchar_t* kSection = L"Abort";

int ReadSwitch(const CString& key)
{
    return Profile().GetInt(kSection, key, 0);
}

void WriteSwitch(const CString& key, int value)
{
    Profile().WriteInt(kSection, key, value);
}

// Guards alive in this process, by profile and name. The marker stands for
// all runs of one function at once: the first run reads and sets it, the
// last one clears it, so a run beside another is not taken for a crash.
struct LiveGuards {
    std::mutex lock;
    std::map<std::pair<int, std::wstring>, int> count;
};

LiveGuards& Live()
{
    static LiveGuards live;
    return live;
}

} // namespace

Abort::Abort(const wchar_t* name, int useAppProfile) : m_useAppProfile(useAppProfile), m_name(name ? name : L"")
{
    LiveGuards& live = Live();
    std::lock_guard guard(live.lock);
    if (live.count[{m_useAppProfile != 0, m_name.GetString()}]++ > 0)
        return;
    m_lastRun = ReadMarker();
    WriteMarker(1);
}

Abort::~Abort()
{
    LiveGuards& live = Live();
    std::lock_guard guard(live.lock);
    const auto it = live.count.find({m_useAppProfile != 0, m_name.GetString()});
    if (it != live.count.end() && --it->second > 0)
        return;
    if (it != live.count.end())
        live.count.erase(it);
    WriteMarker(0);
}

bool Abort::CanRun()
{
    const CString key = m_name + L"_IgnoreFunction";
    if (ReadSwitch(key) != 0) {
        const CString text = m_name + L"\r\nこの機能は，無効に設定されています．\r\n機能を使用できる様に切替えますか？\r\n";
        if (LogMessageBox(text, MB_YESNO | MB_DEFBUTTON2) == IDNO)
            return false;
        WriteSwitch(key, 0);
        return true;
    }
    if (LastRunFailed()) {
        const CString text = m_name + L"\r\nこの機能は，前回異常終了しています．\r\n機能を無効に設定しますか？\r\n";
        if (LogMessageBox(text, MB_YESNO) == IDNO)
            return true;
        WriteSwitch(key, 1);
        return false;
    }
    return true;
}

int Abort::SetNote(const char* note)
{
    m_note = AnsiToWide(note ? note : "");
    return 1;
}

Profile Abort::MarkerProfile() const
{
    return Profile(m_useAppProfile ? L"" : KAVO_ProfileName().GetString());
}

int Abort::ReadMarker()
{
    return MarkerProfile().GetInt(kSection, m_name, 0);
}

int Abort::WriteMarker(int value)
{
    return MarkerProfile().WriteInt(kSection, m_name, value);
}
