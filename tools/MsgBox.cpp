// The message-box helper: shows the UTF-8 text of the file named by its one
// argument, a private file its caller wrote for it (the text never travels
// on a command line), and removes that file once read when it is one of the
// program's ("msgbox-..." in the user's private temporary folder).
#include <algorithm>
#include <string>

#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/FileApi.h"
#include "platform/GuiApp.h"
#include "platform/Locale.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "platform/TextWindow.h"
#include "platform/Utf8.h"
#include "system/ShellExec.h"

namespace {

// More than any text the caller cuts its texts to.
constexpr ULONGLONG kMaxBytes = 1 << 20;

// The file's text (its first kMaxBytes bytes); empty when it cannot be read.
std::wstring TakeText(const std::wstring& path)
{
    std::string bytes;
    try {
        CFile file(path.c_str(), CFile::modeRead | CFile::shareDenyNone);
        bytes.resize(size_t(std::min(file.GetLength(), kMaxBytes)));
        bytes.resize(file.Read(bytes.data(), UINT(bytes.size())));
    } catch (const CFileException&) {
        return {};
    }
    // Only a file the program wrote for the box goes: one of ours in the
    // user's private temporary folder.
    const std::wstring temp = GetTempPathW();
    const std::wstring ours = temp + kLessMsgBoxFilePrefix;
    if (!temp.empty() && path.compare(0, ours.size(), ours) == 0 && path.find(L'\\', ours.size()) == std::wstring::npos)
        DeleteFileW(path.c_str());
    return Utf8ToWide(bytes);
}

} // namespace

int main(int argc, char** argv)
{
    InitProcessLocale();
    const std::wstring text = argc > 1 ? TakeText(FromSysPath(argv[1])) : std::wstring();
    GuiApplication app(argc, argv, L"MsgBox");
    return ShowTextWindow(L"MsgBox", text) ? 0 : 1;
}
