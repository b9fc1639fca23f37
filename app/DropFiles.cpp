#include "app/DropFiles.h"

#include "platform/MessageBox.h"
#include "platform/Wnd.h"
#include "system/PathServices.h"
#include "system/Paths.h"
#include "system/TempFolders.h"

std::wstring ResolveIfShortcut(const std::wstring& path, HWND owner)
{
    if (GetExtLower(path) != L"lnk")
        return path;
    return ResolveShortcutPath(owner, path);
}

std::wstring ResolveDroppedPath(const std::wstring& path)
{
    CWnd* main = AfxGetMainWnd();
    return ResolveIfShortcut(path, main ? main->GetSafeHwnd() : nullptr);
}
