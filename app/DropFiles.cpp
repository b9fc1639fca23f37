/*
 * Turns a dropped path into one that can be opened and, when no model came of it, into a message
 * for the user. ResolveDroppedPath follows shortcuts; DropFailureText examines the path afresh, so
 * its answer reflects the file's state at that moment and not at the time of the read.
 */
#include "app/DropFiles.h"

#include <algorithm>

#include "conversion/PartsA_C3D.h"
#include "import/MeshImport.h"
#include "platform/FileApi.h"
#include "platform/MessageBox.h"
#include "platform/Wnd.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/PathServices.h"
#include "system/Paths.h"
#include "system/TempFolders.h"

namespace {

// Whether some reader of the program takes the file by its extension or
// its text: the mesh import, the polyline files, the parts importers.
bool IsReadFormat(const std::wstring& path)
{
    // The two extensions are named here because Convert3D reads them with functions of their own,
    // outside the parts importers.
    const std::wstring ext = GetExtLower(path);
    return HasMeshReader(path.c_str()) || ext == L"efk" || ext == L"eud" || PartsA_C3M_CanImport(path.c_str());
}

std::wstring DropFailure(const std::wstring& path, const ReadFailure& why)
{
    if (path.empty() || !FileExistsW(path))
        return L"ファイルが存在しません";
    const bool folder = IsFolderW(path);
    // Mode 4 asks for read permission. Folders skip this test and the one for emptiness.
    if (!folder && _waccess(path.c_str(), 4) != 0)
        return L"ファイルを読み込むことができません";
    if (!folder && !FileExistsW(path, true))
        return L"ファイルが空です";
    if (!why.IsEmpty())
        return why.Text();
    if (folder)
        return L"フォルダに読み込めるモデルがありません";
    if (IsZipFile(path.c_str()))
        return L"ZIP ファイルに読み込めるモデルがありません";
    if (IsReadFormat(path))
        return L"このファイルには読み込める面がありません";
    return L"この形式はサポートしていません";
}

} // namespace

std::wstring ResolveIfShortcut(const std::wstring& path, HWND owner)
{
    if (GetExtLower(path) != L"lnk")
        return path;
    return ResolveShortcutPath(owner, path);
}

std::wstring ResolveDroppedPath(const std::wstring& path)
{
    // Without a main window the shortcut is resolved with a null owner.
    CWnd* main = AfxGetMainWnd();
    return ResolveIfShortcut(path, main ? main->GetSafeHwnd() : nullptr);
}

std::wstring ShownPath(const std::wstring& path)
{
    // Only for display: "C:\a\b.obj" becomes "C:/a/b.obj", while the checks use the path as given.
    std::wstring shown = path;
    std::replace(shown.begin(), shown.end(), L'\\', L'/');
    return shown;
}

std::wstring DropFailureText(const std::wstring& path, const ReadFailure& why)
{
    return DropFailure(path, why) + L"\n" + ShownPath(path);
}
