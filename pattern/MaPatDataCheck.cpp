// The joint check and the record completeness check of a pattern, and the
// pieces every pattern check shares (marker parts, lists).
#include <map>
#include <vector>

#include "draw2d/Color16.h"
#include "pattern/MaPatE.h"
#include "pattern/PatternChecks.h"
#include "system/Message.h"
#include "system/Profile.h"
#include "system/ShellExec.h"

// The stored value and def are both Color16 indices, so a caller passes a number such as 6, not a
// COLORREF.
COLORREF CheckColor(const wchar_t* key, int def)
{
    static Profile profile(L"");
    return Color16ToRGB(profile.GetInt(L"MaPat\\DrawColor", key, def));
}

// The part comes back with a colour but no geometry. The filled flag chooses between the part's
// own colour and its pen colour, and the other one is not touched.
Parts1 CheckMarker(const wchar_t* key, int def, bool filled)
{
    Parts1 part;
    if (filled)
        part.SetColor(int(CheckColor(key, def)));
    else
        part.SetPenColor(CheckColor(key, def));
    return part;
}

CArray<int, int> ToIntList(const CDWordArray& list)
{
    CArray<int, int> out;
    for (INT_PTR k = 0; k < list.GetSize(); ++k)
        out.Add(int(list[k]));
    return out;
}

int MaPatE::CheckJoints(CArray<int, int>* list)
{
    CString report;
    const int result = CheckJoints(list, report);
    // A caller that passes a list gets no message box, only the result.
    if (!report.IsEmpty() && !list)
        ShowLessMsgBox(CString(L"ΘΘΘΘΘΘΘΘΘΘ\n以下の目地情報を確認してください\n\n") + report);
    return result;
}

int MaPatE::CheckJoints(CArray<int, int>*, CString& report)
{
    Message progress;
    progress.SetTextRange(L"頂点データのチェック．．．", GetVertCount() + GetFaceCount(), Color16ToRGB(1));
    // Emptying the layer first and adding one marker at the end keeps markers from piling up when
    // the check is run again.
    GetJointCheckLayer()->RemoveAll();
    const Parts1 marker = CheckMarker(L"SelectDraw", 6, false);

    // The later joints of each name, found through the groups of names.
    std::map<std::wstring, std::vector<int>> byName;
    for (int i = 0; i < GetMejiCount(); ++i)
        if (const MaMeji* m = GetMeji(i))
            byName[m->GetName().Std()].push_back(i);

    report.Empty();
    int result = 1;
    for (int i = 0; i < GetMejiCount(); ++i) {
        const MaMeji* m = GetMeji(i);
        if (!m)
            continue;
        // Taking just the later joints reports each pair once: for joints 0, 2 and 5 with one
        // name, i = 0 gives 0-2 and 0-5, i = 2 gives 2-5, and i = 5 gives none.
        for (int k : byName[m->GetName().Std()])
            if (k > i) {
                report += L"同じ名称の目地が存在する\n" + GetMejiText(i) + L"\n" + GetMejiText(k) + L"\n";
                result = 0;
            }
        if (m->GetLastFace() < 0) {
            report += L"面番号が正しくない\n" + GetMejiText(i) + L"\n";
            result = 0;
        }
    }
    GetJointCheckLayer()->Add(marker);
    return result;
}

int MaPat_CheckRecords(const MaPat& pattern)
{
    const std::pair<int, const wchar_t*> kinds[] = {
        {pattern.GetFaceCount(), L"面情報が存在しません"},   {pattern.GetVarCount(), L"変数情報が存在しません"},
        {pattern.GetSizPCount(), L"寸法情報が存在しません"}, {pattern.GetVertCount(), L"頂点情報が存在しません"},
        {pattern.GetEdgeCount(), L"稜線情報が存在しません"},
    };
    CString report;
    // The loop ends at the first kind with no records, so a pattern with neither faces nor edges
    // is told of the faces alone. The two tests below still add their own lines.
    for (const auto& [count, text] : kinds)
        if (count == 0) {
            report += CString(text) + L"\n\n";
            break;
        }
    if (pattern.GetRefVertexCount() == 0)
        report += L"基準頂点が設定されていません\n\n";
    if (pattern.GetUnit() == 0x7FFF)
        report += L"部材単位が設定されていません\n\n";
    if (report.IsEmpty())
        return 1;
    ShowLessMsgBox(CString(L"？？？？？？？？？？\n以下を確認してください\n\n") + report);
    return 0;
}
