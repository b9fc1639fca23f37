// The "&TVK に" command: the model scaled into a pattern file under the next
// single-use code, handed to the companion program.
#include <algorithm>

#include "app/CompanionWindow.h"
#include "app/FaceLines.h"
#include "app/OutputNames.h"
#include "app/QueltDlg.h"
#include "platform/Cursors.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Paths.h"
#include "system/TempFolders.h"

namespace {

constexpr WORD kUnitBu = 5;

} // namespace

PartsA_C3M ScaledPattern(const PartsA_C3M& model)
{
    PartsA_C3M copy;
    static_cast<PartsA_C3D&>(copy) = model;
    copy.SetUnit(model.GetUnit());
    const Box3 e = copy.GetExtent();
    const double m = std::max({std::max(0.0, e.max.x - e.min.x), e.max.y - e.min.y, e.max.z - e.min.z});
    copy.Scale(m == 0 ? 80 : 80 / m);
    copy.SetUnit(kUnitBu);
    RegisterFaceLines(copy);
    return copy;
}

namespace {

// The export into the work file and its copy at the output path; false
// when either failed.
bool SavePattern(PartsA_C3M& pattern, const std::wstring& workFile, const std::wstring& output)
{
    if (!pattern.Export(workFile.c_str()) || !FileExistsW(workFile))
        return false;
    const std::wstring folder = GetFolder(output);
    if (!FolderExistsW(folder) && !CreateFolders(folder))
        return false;
    return CopyFileMkDir(workFile, output, false);
}

} // namespace

void CQueltDlg::OnToTVK()
{
    CWaitCursor wait;
    const std::wstring output = NextOutputName(0, true);
    const std::wstring workFile = GetDatedWorkFolder() + GetFileName(output);
    PartsA_C3M pattern = ScaledPattern(m_model);
    if (!FindCompanionWindow())
        return;
    // A failed save hands nothing over and leaves nothing to delete.
    if (!SavePattern(pattern, workFile, output)) {
        LogMessageBox((L"ファイルに保存できません\n" + output).c_str(), MB_OK);
        return;
    }
    DelFF_E_DeleteShared(output);
    HandOverToCompanion(GetBaseName(output));
}
