/*
 * Builds a QFileDialog from a request, runs it and turns the selection into program paths.
 * CFileDialog gathers the request; DoModal hands it to RunFileDialog, which executes the dialog or
 * lets the registered hook answer in its place. Both routes end in ToProgramPaths, and an empty
 * result stands for cancel. The hook is shared between threads behind a mutex. The item functions
 * at the end are separate and keep a path in a heap token.
 */
#include "platform/FileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>
#include <cwchar>
#include <mutex>
#include <sys/stat.h>

#include "platform/MessageBox.h"
#include "platform/QtWnd.h"
#include "platform/SysPath.h"

// The header leaves this type incomplete, so callers hold a bare pointer and must release it
// through ILFree.
struct ITEMIDLIST {
    std::wstring path;
};

namespace {

std::mutex g_hookMutex;
FileDialogHook g_hook;

// Returns a copy, so the lock is released before the hook runs; a hook that registers another one
// would otherwise block on the mutex.
FileDialogHook CurrentHook()
{
    std::lock_guard lock(g_hookMutex);
    return g_hook;
}

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    // Runs one step past the last character so that the end closes the final part. Empty parts are
    // kept: "a||" gives "a", "" and "".
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

std::wstring Trimmed(const std::wstring& text)
{
    const size_t b = text.find_first_not_of(L' ');
    if (b == std::wstring::npos)
        return {};
    // At least one non-blank exists here, so the second search succeeds: " *.txt " has b = 1 and
    // last 5, giving length 5.
    return text.substr(b, text.find_last_not_of(L' ') - b + 1);
}

std::vector<std::wstring> ToProgramPaths(const std::vector<std::wstring>& sysPaths)
{
    std::vector<std::wstring> result;
    for (const std::wstring& p : sysPaths) {
        std::wstring path;
        // A path that does not convert is dropped, so the result can be shorter than the input.
        if (FromSysPath(ToSysPath(p), path) && !path.empty())
            result.push_back(path);
    }
    return result;
}

void Configure(QFileDialog& dialog, const FileDialogRequest& request)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(ToQ(request.title));
    if (!request.startFolder.empty())
        dialog.setDirectory(QString::fromStdString(ToSysPath(request.startFolder)));
    // A folder request returns early: filters, default name, suffix and accept mode do not apply
    // to it.
    if (request.mode == FileDialogRequest::Folder) {
        const bool files = request.flags & BIF_BROWSEINCLUDEFILES;
        dialog.setFileMode(files ? QFileDialog::AnyFile : QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, !files);
        return;
    }
    dialog.setAcceptMode(request.mode == FileDialogRequest::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save target may not exist yet, so any name is accepted; opening requires existing files.
    if (request.mode == FileDialogRequest::Save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else
        dialog.setFileMode(request.flags & OFN_ALLOWMULTISELECT ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // The toolkit's option is the negative of the flag, hence the inversion.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & OFN_OVERWRITEPROMPT));
    QStringList filters;
    for (const std::wstring& f : request.nameFilters)
        filters << ToQ(f);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // Windows matches names in any case.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    // "*" would be taken literally as a suffix, so it counts as no default extension.
    if (!request.defaultExt.empty() && request.defaultExt != L"*")
        dialog.setDefaultSuffix(ToQ(request.defaultExt));
    if (!request.defaultName.empty())
        dialog.selectFile(ToQ(request.defaultName));
}

std::vector<std::wstring> Chosen(const QFileDialog& dialog)
{
    std::vector<std::wstring> paths;
    for (const QString& f : dialog.selectedFiles())
        paths.push_back(FromQ(f));
    return ToProgramPaths(paths);
}

// The hook's choice made in the real dialog, as a user would make it.
std::vector<std::wstring> AnswerDialog(QFileDialog& dialog, const FileDialogRequest& request,
                                       const FileDialogHook& hook)
{
    // Shown without a modal loop; the hook runs while the dialog is open.
    dialog.show();
    const FileDialogAnswer answer = hook(request);
    if (!answer.ok || answer.paths.empty()) {
        dialog.reject();
        return {};
    }
    if (answer.paths.size() == 1) {
        dialog.selectFile(ToQ(answer.paths.front()));
    } else {
        // Several names go into the name field as one text, each in quotes, which is how the
        // dialog separates them.
        QString names;
        for (const std::wstring& p : answer.paths)
            names += QLatin1Char('"') + ToQ(p) + QLatin1String("\" ");
        dialog.selectFile(names.trimmed());
    }
    // accept() is protected; as a slot it runs through the meta-object.
    QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
    // The direct call has finished by now, but the dialog may have refused the names and stayed
    // open, so its result decides.
    return dialog.result() == QDialog::Accepted ? Chosen(dialog) : std::vector<std::wstring>();
}

} // namespace

void SetFileDialogHook(FileDialogHook hook)
{
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}

std::vector<std::wstring> NameFiltersFromFilter(const std::wstring& filter)
{
    std::vector<std::wstring> result;
    const std::vector<std::wstring> parts = Split(filter, L'|');
    // Steps over label and pattern pairs; a last label without a partner fails the bound.
    // "Text|*.txt;*.log|All|*.*||" splits into six parts and gives "Text (*.txt *.log)" and "All
    // (*.*)", then the empty pair at index 4 ends the loop.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty())
            break;
        std::wstring patterns;
        for (const std::wstring& p : Split(parts[i + 1], L';')) {
            const std::wstring t = Trimmed(p);
            if (!t.empty())
                patterns += (patterns.empty() ? L"" : L" ") + t;
        }
        if (!patterns.empty())
            result.push_back(parts[i] + L" (" + patterns + L")");
    }
    return result;
}

std::vector<std::wstring> RunFileDialog(const FileDialogRequest& request, CWnd* owner)
{
    if (!AfxGetMainWnd())
        return {};
    const FileDialogHook hook = CurrentHook();
    // Without an application object no widget can be made, so the hook answers alone, or the call
    // counts as cancelled.
    if (!HasGuiApp()) {
        if (!hook)
            return {};
        const FileDialogAnswer answer = hook(request);
        return answer.ok ? ToProgramPaths(answer.paths) : std::vector<std::wstring>();
    }
    CWnd* parent = owner ? owner : AfxGetMainWnd();
    QFileDialog dialog(WidgetFromHandle(parent->GetSafeHwnd()));
    Configure(dialog, request);
    if (hook)
        return AnswerDialog(dialog, request, hook);
    return dialog.exec() == QDialog::Accepted ? Chosen(dialog) : std::vector<std::wstring>();
}

CFileDialog::CFileDialog(BOOL openFileDialog, const wchar_t* defExt, const wchar_t* fileName, DWORD flags,
                         const wchar_t* filter, CWnd* parent, DWORD, BOOL)
    : m_parent(parent)
{
    m_request.mode = openFileDialog ? FileDialogRequest::Open : FileDialogRequest::Save;
    // A null pointer must not reach a wstring, so each one becomes empty text.
    m_request.defaultExt = defExt ? defExt : L"";
    m_request.defaultName = fileName ? fileName : L"";
    m_request.flags = flags;
    m_request.nameFilters = NameFiltersFromFilter(filter ? filter : L"");
}

INT_PTR CFileDialog::DoModal()
{
    // Replaces the paths of an earlier run, also on cancel.
    m_paths = RunFileDialog(m_request, m_parent);
    return m_paths.empty() ? IDCANCEL : IDOK;
}

CString CFileDialog::GetPathName() const
{
    return m_paths.empty() ? CString() : CString(m_paths.front());
}

PIDLIST_ABSOLUTE ILCreateFromPathW(const wchar_t* path)
{
    if (!path || !*path || std::wcslen(path) > size_t(MAX_PATH))
        return nullptr;
    struct stat st{};
    // stat follows links, so a link whose target is gone gives no token.
    if (stat(ToSysPath(path).c_str(), &st) != 0)
        return nullptr;
    return new ITEMIDLIST{path};
}

void ILFree(PIDLIST_ABSOLUTE item)
{
    delete item;
}

BOOL SHGetPathFromIDListW(PIDLIST_ABSOLUTE item, wchar_t* buffer)
{
    // The copy needs a place for the terminating null, so the path must be shorter than the
    // buffer.
    if (!item || !buffer || item->path.size() >= size_t(MAX_PATH))
        return FALSE;
    std::wcscpy(buffer, item->path.c_str());
    return TRUE;
}
