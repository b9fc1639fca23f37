/*
 * Runs the program around one modal dialog. InitInstance sets the registry key first, because the
 * dialog's settings are read under it, then clears leftovers, shows the dialog and removes this
 * run's work folder.
 */
#include "app/QueltApp.h"

#include "app/OutputNames.h"
#include "app/QueltDlg.h"
#include "app/QueltIcon.h"
#include "blocklayout/TvrLayoutBuilder.h"
#include "conversion/TvrExport.h"
#include "platform/MessageBox.h"
#include "platform/SafeReplace.h"
#include "system/AppContext.h"
#include "system/RunWorkFolder.h"
#include "system/ZipFiles.h"

std::wstring AddPathSeparator(const std::wstring& text, wchar_t separator)
{
    if (text.empty() || text.back() == L'\\' || text.back() == L'/')
        return text;
    return text + separator;
}

std::wstring QueltRegistryKey() { return AddPathSeparator(L"GorvaIT", L'\\') + L"KAVO"; }

void SetAppRegistryKey(const std::wstring& key)
{
    AppContext context = GetAppContext();
    // An equal key returns early and leaves the profile name as it is.
    if (context.exists && context.registryKey == key)
        return;
    const AppContext program = QueltAppContext();
    context.exists = true;
    context.registryKey = key;
    context.profileName = program.profileName;
    SetAppContext(context);
}

void InstallQueltServices() { SetTvrLayoutMaker(MakeBlockLayBuilder); }

BOOL CQueltApp::InitInstance()
{
    SetAppRegistryKey(QueltRegistryKey());
    RegisterQueltIcon();
    RemoveFilesOfKilledRuns();
    {
        CQueltDlg dlg;
        SetThreadMainWnd(&dlg);
        dlg.DoModal();
        // dlg is destroyed at the end of this block, so the thread's main window must not keep
        // pointing to it.
        SetThreadMainWnd(nullptr);
    }
    RemoveRunWorkFolder();
    return FALSE;
}

void RemoveFilesOfKilledRuns()
{
    RemoveEndedRunsWorkFolders();
    RemoveStaleUnpackFolders();
    RemoveEndedWritersTemps(GetOutputFolder());
}
