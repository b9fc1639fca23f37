// The "&TVK に" command: the model scaled into a pattern file under the next
// single-use code, handed to the companion program.
#include <algorithm>

#include "app/CompanionWindow.h"
#include "app/OutputNames.h"
#include "app/QueltDlg.h"
#include "app/WorkProgress.h"
#include "conversion/PatternExport.h"
#include "outline/FaceLines.h"
#include "platform/Cursors.h"
#include "platform/FreeHeap.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Paths.h"
#include "system/TempFolders.h"
#include "web/GonsPage.h"
#include "web/LocalServer.h"
#include "web/Publish.h"
#include "web/UpFile.h"

namespace {

constexpr WORD kUnitBu = 5;
constexpr wchar_t kPublishQuestion[] = L"モデルのページをアップロードして公開しますか";

// The room of the view caches a copy took along (a transform empties them).
void LetViewCachesGo(PartsA& parts)
{
    for (int i = 0; i < parts.GetSize(); ++i) {
        Parts1& part = parts.At(i);
        if (part.HasView() && part.ViewCache().IsEmpty() && part.ScreenCache().IsEmpty()) {
            part.ViewCache().Items().FreeExtra();
            part.ScreenCache().Items().FreeExtra();
        }
    }
}

} // namespace

PartsA_C3M ScaledPattern(const PartsA_C3M& model)
{
    PartsA_C3M copy;
    static_cast<PartsA_C3D&>(copy) = model;
    copy.SetUnit(model.GetUnit());
    const Box3 e = copy.GetExtent();
    const double m = std::max({std::max(0.0, e.max.x - e.min.x), e.max.y - e.min.y, e.max.z - e.min.z});
    copy.Scale(m == 0 ? 80 : 80 / m);
    LetViewCachesGo(copy);
    copy.SetUnit(kUnitBu);
    RegisterFaceLines(copy);
    return copy;
}

namespace {

// The export into the work file; the pattern's parts go on the way. On
// failure the message for the user: the export's own when it names the
// work file, else the one of the output path. Empty on success.
std::wstring ExportWorkFile(PartsA_C3M& pattern, const std::wstring& workFile, const std::wstring& output)
{
    std::wstring failure;
    if (!ExportLettingPartsGo(pattern, workFile.c_str(), &failure) || !FileExistsW(workFile))
        return failure.empty() ? CannotSaveText(output) : failure;
    return {};
}

// The work file copied to the output path (its folder made as needed); on
// failure the message for the user, else empty.
std::wstring CopyToOutput(const std::wstring& workFile, const std::wstring& output)
{
    const std::wstring folder = GetFolder(output);
    if ((!FolderExistsW(folder) && !CreateFolders(folder)) || !CopyFileMkDir(workFile, output, false))
        return CannotSaveText(output);
    return {};
}

} // namespace

std::wstring PageNotShownText(const std::wstring& page)
{
    return L"モデルのページを書き出しました\n" + Utf8ToWide(ToSysPath(page)) +
           L"\nローカルのページサーバーもアップロードサーバーもないため、表示できません";
}

void ShowModelPage(const PartsA_C3M& pattern, const std::wstring& workFile)
{
    const GonsA model = PartsA_ToGonsA(pattern);
    const std::wstring page = ChangeExt(workFile, L"htm");
    if (!FindLocalServerExe().empty()) {
        if (GonsA_ToHTML(model, page))
            OpenWithLocalServer(page);
        return;
    }
    // Nothing leaves the machine unasked: publishing needs a Yes.
    if (!GetUploadServer().empty()) {
        const std::wstring question = std::wstring(kPublishQuestion) + L"\n" + GetLinkBase();
        if (LogMessageBox(question.c_str(), MB_YESNO | MB_DEFBUTTON2) == IDYES) {
            PublishPageAndOpen(workFile, model, L"");
            return;
        }
    }
    GonsA_ToHTML(model, page);
    LogMessageBox(PageNotShownText(page).c_str(), MB_OK | MB_ICONINFORMATION);
}

void CQueltDlg::OnToTVK()
{
    // Last out: the room of the export's forms, let go by then, goes back to
    // the system, as after a drop.
    struct HeapReturn {
        ~HeapReturn() { ReturnFreeHeap(); }
    } heapReturn;
    CWaitCursor wait;
    if (!FindCompanionWindow()) {
        // Without the companion the model is shown as a web page; the code
        // drawn for it stays used.
        const PartsA_C3M pattern = ScaledPattern(m_model);
        const std::wstring output = NextOutputName(0, true);
        ShowModelPage(pattern, GetDatedWorkFolder() + GetFileName(output));
        return;
    }
    try {
        // Made before a code is drawn: a cancel meanwhile uses none.
        PartsA_C3M pattern = ScaledPattern(m_model);
        const std::wstring output = NextOutputName(0, true);
        const std::wstring workFile = GetDatedWorkFolder() + GetFileName(output);
        std::wstring failure = ExportWorkFile(pattern, workFile, output);
        // The work file is written whole or not at all (the export writes
        // it through one safe replace); from here it is handed over.
        m_progress.ForbidCancel();
        if (failure.empty())
            failure = CopyToOutput(workFile, output);
        // A failed save hands nothing over and leaves nothing to delete.
        if (!failure.empty()) {
            LogMessageBox(failure.c_str(), MB_OK);
            return;
        }
        DelFF_E_DeleteShared(output);
        HandOverToCompanion(GetBaseName(output));
    } catch (const WorkCancelled&) {
        LogLine(kExportCancelledText);
    }
}
