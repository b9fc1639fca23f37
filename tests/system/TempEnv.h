// A scratch folder with the temporary, common-documents and Windows folders
// of the program pointed into it, for one test.
#pragma once

#include <string>

#include "platform/FileTimes.h"
#include "platform/SysInfo.h"
#include "tests/common/Scratch.h"

class TempEnv {
public:
    TempEnv()
        : m_tmp("TMP", m_scratch.Path() + "/tmp"), m_tmpdir("TMPDIR", std::nullopt), m_temp("TEMP", std::nullopt),
          m_docs("QUELT_COMMON_DOCUMENTS", m_scratch.Path() + "/docs"),
          m_windows("QUELT_WINDOWS_FOLDER", m_scratch.Path() + "/Win")
    {
        RunSh("mkdir -p \"$0/tmp\" \"$0/docs\" \"$0/Win\"", {m_scratch.Path()});
    }
    // A path below the scratch folder in program form.
    std::wstring Wide(const std::string& rel) const
    {
        std::wstring w = m_scratch.WidePath();
        for (char c : rel)
            w += c == '/' ? L'\\' : static_cast<wchar_t>(c);
        return w;
    }
    const std::string& Sys() const { return m_scratch.Path(); }
    static std::string Uid() { return std::to_string(GetEffectiveUserId()); }

private:
    ScratchFolder m_scratch;
    EnvOverride m_tmp, m_tmpdir, m_temp, m_docs, m_windows;
};

inline bool Exists(const std::wstring& path)
{
    return GetEntryInfo(path).kind != EntryKind::Missing;
}
