// Loading a placed pattern by name or file, serialising it, and the
// operations that read and change the loaded pattern whichever kind it is.
#include <cmath>

#include "pattern/BAPat.h"
#include "platform/CrtNumbers.h"
#include "platform/File.h"
#include "platform/SettingsSnapshot.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/NumberText.h"
#include "system/Paths.h"

namespace {

// A pattern name that may be joined to a folder: no separator, drive colon,
// ".." or wildcard.
bool IsBarePatName(const CString& name)
{
    // LoadByName searches the pattern folders for a bare name; one that fails this test must pass
    // IsInside instead.
    return name.Find(L"..") < 0 && name.FindOneOf(L"\\/:*?") < 0;
}

CString FolderKey(CString path)
{
    // Makes paths comparable as plain text: one kind of separator, and A to Z lowered. "C:/Pat/A"
    // becomes "c:\pat\a". Letters outside A to Z keep their case and must match exactly.
    path.Replace(L'/', L'\\');
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] >= L'A' && path[i] <= L'Z')
            path.SetAt(i, wchar_t(path[i] - L'A' + L'a'));
    return path;
}

// An explicit path that lies below one of the folders (each ending in a
// separator) and does not climb out of it.
bool IsInside(const CString& path, std::initializer_list<CString> folders)
{
    // Climbing is ruled out first, because the prefix test below looks only at the text and would
    // accept "c:\pat\..\x".
    if (path.Find(L"..") >= 0)
        return false;
    const CString p = FolderKey(path);
    for (const CString& folder : folders) {
        // An empty layout folder arrives here when no layout is known. Without this check it would
        // become a lone separator and match a path that starts with one.
        if (folder.GetLength() < 2)
            continue;
        // The closing separator makes the match end at a folder boundary: "c:\pat" must not accept
        // "c:\pattern\a.tvk".
        CString f = FolderKey(folder);
        if (f[f.GetLength() - 1] != L'\\')
            f += L'\\';
        if (p.Left(f.GetLength()) == f)
            return true;
    }
    return false;
}

CString FirstExisting(std::initializer_list<CString> paths)
{
    // The list order is the priority, and empty candidates are passed over.
    for (const CString& p : paths)
        if (!p.IsEmpty() && FileExists(p))
            return p;
    return CString();
}

bool Near(const P3& a, const P3& b)
{
    // The tolerance applies to each coordinate by itself, not to the distance.
    return std::fabs(a.x - b.x) <= 1e-7 && std::fabs(a.y - b.y) <= 1e-7 && std::fabs(a.z - b.z) <= 1e-7;
}

// Value i of a copy of a legacy table set; false outside the table.
template <typename Table> bool WithValue(Table& table, int i, double value, bool& changed)
{
    if (!table.Has(i))
        return false;
    auto item = table.GetAt(i);
    // The comparison has to come before the assignment. An equal value still returns true but
    // leaves changed false, which lets SetSizeValue and SetJointValue skip the recalculation.
    changed = item.Value != value;
    item.Value = value;
    table.SetAt(i, item);
    return true;
}

// The file of a pattern name: the pattern folders' candidates of a bare
// name, then the layout's folder; empty when none exists.
CString SearchPatFile(const CString& name, const CString& layoutFolder, bool bare)
{
    // An explicit path is tried as it stands, with no folder or extension added.
    if (!bare)
        return FirstExisting({name});
    // The name's length picks the folder: seven characters or more look in the user's data,
    // shorter names in the KAVO data. For "1234" the order is FindPatFile, .tvk, the GetPatTVQPath
    // result, .tvq, the name itself, then .tvh.
    const CString f1 = name.GetLength() > 6 ? GetUser_PatData() : GetKAVO_PatData();
    const CString found = FirstExisting({FindPatFile(name), f1 + name + L".tvk",
                                         name.GetLength() > 4 ? f1 + name + L".tvq" : GetPatTVQPath(name),
                                         f1 + name + L".tvq", name, f1 + name + L".tvh"});
    // The layout's own folder is a last resort, so a pattern in the data folders wins over one of
    // the same name beside the layout.
    if (!found.IsEmpty() || layoutFolder.IsEmpty())
        return found;
    return FirstExisting({layoutFolder + name + L".tvk", layoutFolder + name + L".tvh", layoutFolder + name + L".tvq"});
}

// SearchPatFile, once per name inside a settings snapshot: the parts of a
// layout name the same few patterns, each tried in up to nine places.
CString FoundPatFile(const CString& name, const CString& layoutFolder, bool bare)
{
    // The memo is allocated once and not deleted, so it stays usable while other static objects
    // are being destroyed at exit.
    static auto& kept = *new SnapshotMemo<std::wstring, std::wstring>;
    // The separator keeps different pairs apart: "ab" with "c" must not share a key with "a" and
    // "bc". The flag bare can stay out of the key because LoadByName derives it from name.
    const std::wstring key = name.Std() + L'\x1' + layoutFolder.Std();
    return CString(kept.Get(key, [&] { return SearchPatFile(name, layoutFolder, bare).Std(); }));
}

CString Trimmed(CString s)
{
    // Only trailing blanks go; leading ones still count when FindSize and FindJoint compare names.
    s.TrimRight();
    return s;
}

} // namespace

// --- Loading -------------------------------------------------------------------------

bool BAPat::LoadByName(const CString& name, WORD unit, int option)
{
    // These two tests come before Reset, so an empty name or one starting with "?" leaves the
    // current pattern as it was, and a repeated request for the same name and unit costs no
    // search. The option is not part of that comparison.
    if (name.IsEmpty() || name[0] == L'?')
        return false;
    if (GetUnit() == unit && GetName() == name)
        return true;
    Reset();
    Kind = 0;
    const bool bare = IsBarePatName(name);
    const CString layoutFolder = LayoutPath.IsEmpty() ? CString() : GetFolderCS(LayoutPath) + L"\\";
    // A name with a separator, drive colon, wildcard or ".." is accepted only as a path below the
    // layout folder or one of the two data folders.
    if (!bare && !IsInside(name, {layoutFolder, GetKAVO_PatData(), GetUser_PatData()}))
        return false;

    const CString found = FoundPatFile(name, layoutFolder, bare);
    FoundPath = found;
    bool ok;
    if (!found.IsEmpty()) {
        ok = LoadCandidate(found, unit, option);
    } else {
        // With no file found, a name of eight characters or one starting with a character above
        // 0xFF is refused; other names go to the legacy loader as they are.
        if (name.GetLength() == 8 || unsigned(name[0]) > 0xFF)
            return false;
        ok = LoadLegacy(name, unit, option);
    }
    if (!ok) {
        Reset();
        return false;
    }
    // Only a model is converted afterwards, since LoadLegacy was already given the unit.
    if (IsMaPat())
        PatM->ConvertUnit(unit, option);
    // Unit and Name are set only after success, because the shortcut at the top takes a match as
    // proof that the pattern is loaded.
    Unit = unit;
    Name = name;
    return true;
}

bool BAPat::LoadCandidate(const CString& path, WORD unit, int option)
{
    // The raised depth tells Load to read a .tvq file directly. Without it Load would turn the
    // file back into a name and the two methods would call each other without end.
    ++ByNameDepth;
    const bool ok = Load(path, unit, option);
    --ByNameDepth;
    return ok;
}

bool BAPat::LoadLegacy(const CString& path, WORD unit, int option)
{
    // Kind is set before the read, so it stays 1 even when Legacy->Load fails.
    Kind = 1;
    return Legacy->Load(path, unit, option);
}

bool BAPat::Load(const CString& path, WORD unit, int option)
{
    const CString ext = GetExtLowerCS(path);
    if (ext == L"tvk" || ext == L"tvh") {
        if (!FileExists(path, true) || GetBaseNameCS(path).Left(3) == L"???")
            return false;
        if (!PatM->Load(path))
            return false;
        // Kind must be set before AfterLoad, which asks IsMaPat whether to recalculate the model
        // or mirror the legacy pattern. A failed model load returns above with Kind unchanged.
        Kind = 0;
        AfterLoad();
        return true;
    }
    if (ext != L"tvq")
        return LoadLegacy(path, unit, option);
    // Reached from LoadByName the file itself is read: handing its title
    // back would find the same file again.
    if (ByNameDepth > 0)
        return LoadLegacy(path, unit, option);
    // A .tvq path from outside is turned into names, tried in turn. For "pat12.tvq" these are
    // "pat12", then "112" (the number after PAT plus 100), then the file name "pat12.tvq" itself.
    const CString title = GetBaseNameCS(path);
    if (LoadByName(title, unit, option))
        return true;
    CString upper = title;
    upper.MakeUpper();
    const CString numbered =
        upper.Left(3) == L"PAT" ? LongToCStr(WinWtoi(upper.Mid(3)) + 100) : CString();
    if (!numbered.IsEmpty() && LoadByName(numbered, unit, option))
        return true;
    return LoadByName(GetFileNameCS(path), unit, option);
}

void BAPat::ClearBuiltLayers()
{
    // Unlike OnPlacementChanged this drops the local geometry as well, so the next request for
    // these layers runs their builders again.
    for (Layer kind : {kBody, kFaceEdge, kJoint, kFace}) {
        EmptyLayer(Layers[size_t(kind)].local);
        EmptyLayer(Layers[size_t(kind)].placed);
    }
}

bool BAPat::AfterLoad()
{
    ClearBuiltLayers();
    if (IsMaPat())
        return PatM->Recalc() != 0;
    Legacy->SetMirror(Legacy->Mirror, true);
    return true;
}

bool BAPat::CanSerializeTo(const wchar_t* path)
{
    // Only the extension is judged; the file need not exist.
    const CString ext = GetExtLowerCS(path);
    return ext == L"tvk" || ext == L"tvh";
}

int BAPat::Serialize(CArchive& ar)
{
    // An archive without a file gives an empty path, which has no accepted extension and so ends
    // in the message and 0.
    const CString path = ar.GetFile() ? ar.GetFile()->GetFilePath() : CString();
    if (CanSerializeTo(path))
        return PatM->Serialize(ar);
    LogMessageBox(L"この形式のシリアライズはサポートしていません\n書込み時はファイルサイズが０になります");
    return 0;
}

// --- Forwarding ----------------------------------------------------------------------

bool BAPat::GetVertexPoints(P3A& out) const
{
    if (IsMaPat()) {
        out = PatM->GetVertPoints();
        return true;
    }
    out.RemoveAll();
    for (const PatVItem& v : Legacy->Verts.Items())
        out.Add(v.Position);
    return true;
}

bool BAPat::GetFacePoints(int i, P3A& out)
{
    if (IsMaPat())
        return PatM->GetFacePoints(i, out);
    out.RemoveAll();
    // The size test counts the raw outline, before near-equal points are merged, so a successful
    // call can still return five points or fewer. On failure out is left empty.
    if (!Legacy->MakeFaceOutline(i) || Legacy->Outline.GetCount() <= 5)
        return false;
    // Each point is compared with the last one kept, so only neighbours merge. A closing point
    // that repeats the first one stays, and MakeFacePart relies on that to recognise a closed
    // quad.
    for (const P3& p : Legacy->Outline.Points)
        if (out.GetSize() == 0 || !Near(p, out.GetAt(out.GetSize() - 1)))
            out.Add(p);
    return true;
}

int BAPat::GetFaceCount() const
{
    return IsMaPat() ? PatM->GetFaceCount() : Legacy->Faces.GetCount();
}

int BAPat::CountSizes() const
{
    return IsMaPat() ? PatM->CountInputSizes() : Legacy->Sizes.GetCount();
}

int BAPat::CountJoints() const
{
    return IsMaPat() ? PatM->CountMeji() : Legacy->Joints.GetCount();
}

int BAPat::FindSize(const CString& name) const
{
    if (IsMaPat())
        return PatM->FindSizP(name);
    // Blanks at the end of either name are ignored, the first match wins, and -1 means not found.
    for (int i = 0; i < Legacy->Sizes.GetCount(); ++i)
        if (Trimmed(Legacy->Sizes.GetAt(i).Name) == Trimmed(name))
            return i;
    return -1;
}

int BAPat::FindJoint(const CString& name) const
{
    if (IsMaPat())
        return PatM->FindMeji(name);
    for (int i = 0; i < Legacy->Joints.GetCount(); ++i)
        if (Trimmed(Legacy->Joints.GetAt(i).Name) == Trimmed(name))
            return i;
    return -1;
}

int BAPat::GetJointFace(int i) const
{
    if (IsMaPat()) {
        const MaMeji* joint = PatM->GetMeji(i);
        return joint ? joint->GetLastFace() : -1;
    }
    return Legacy->Joints.Has(i) ? Legacy->Joints.GetFaceIndex(i) : -1;
}

CString BAPat::GetSizeName(int i) const
{
    return IsMaPat() ? PatM->GetSizPVarName(i) : Legacy->Sizes.GetAt(i).Name;
}

double BAPat::GetSizeValue(int i) const
{
    return IsMaPat() ? PatM->GetSizPValue(i) : Legacy->Sizes.GetAt(i).Value;
}

CString BAPat::GetSizeValueText(int i) const
{
    if (IsMaPat())
        return PatM->GetSizPFormula(i);
    // A missing row gives an empty text, which a caller can tell apart from a value of 0.
    return Legacy->Sizes.Has(i) ? DoubleToCStr(Legacy->Sizes.GetAt(i).Value, 15) : CString();
}

CString BAPat::GetJointName(int i) const
{
    return IsMaPat() ? PatM->GetMejiVarName(i) : Legacy->Joints.GetAt(i).Name;
}

double BAPat::GetJointValue(int i) const
{
    return IsMaPat() ? PatM->GetMejiValue(i) : Legacy->Joints.GetAt(i).Value;
}

CString BAPat::GetJointValueText(int i) const
{
    if (IsMaPat())
        return PatM->GetMejiFormula(i);
    return Legacy->Joints.Has(i) ? DoubleToCStr(Legacy->Joints.GetAt(i).Value, 15) : CString();
}

CString BAPat::GetPartName() const
{
    // A legacy pattern answers with its key here and also for the cut and volume formulas; the
    // matching setters refuse it.
    return IsMaPat() ? PatM->GetPartName() : Legacy->GetKey();
}

CString BAPat::GetCutFormula() const
{
    return IsMaPat() ? PatM->GetCutFormula() : Legacy->GetKey();
}

CString BAPat::GetVolumeFormula() const
{
    return IsMaPat() ? PatM->GetVolumeFormula() : Legacy->GetKey();
}

bool BAPat::SetSizeValue(int i, double value)
{
    // The layers are dropped before the index is checked, so even a refused change costs a
    // rebuild.
    ClearBuiltLayers();
    if (IsMaPat())
        return PatM->SetSizPValue(SHORT(i), value);
    // The change is made in a copy of the table and handed back whole through SetSizeValues, so a
    // refused index leaves Legacy's sizes alone.
    PatS sizes;
    Legacy->GetSizes(sizes);
    bool changed = false;
    if (!WithValue(sizes, uint16_t(i), value, changed))
        return false;
    if (changed) {
        Legacy->SetSizeValues(sizes);
        AfterLoad();
    }
    return true;
}

bool BAPat::SetSizeValueByName(const CString& name, double value)
{
    if (IsMaPat())
        return PatM->SetVarValueByName(name, value, true);
    // The cast turns the -1 of an unknown name into 65535, and for a legacy pattern Has is then
    // asked about that row.
    return SetSizeValue(uint16_t(FindSize(name)), value);
}

bool BAPat::SetSizeFormula(int i, const CString& text)
{
    if (IsMaPat())
        return PatM->SetSizPFormula(i, text);
    PatS sizes;
    Legacy->GetSizes(sizes);
    bool changed = false;
    // A legacy row holds a number and no formula, so the text is converted by WinWtoi first. The
    // comma operator discards what SetSizeValues returns: the result is true whenever the row
    // exists.
    return WithValue(sizes, i, double(WinWtoi(text)), changed) && (Legacy->SetSizeValues(sizes), true);
}

bool BAPat::SetSizeFormulaByName(const CString& name, const CString& text)
{
    return IsMaPat() ? PatM->SetVarFormulaByName(name, text) : SetSizeFormula(FindSize(name), text);
}

bool BAPat::SetJointValue(int i, double value)
{
    if (IsMaPat())
        return PatM->SetMejiValue(i, value);
    ::PatM joints;
    // The table type above is written ::PatM because the plain name means the member inside this
    // class. As with sizes, the edit goes through a copy.
    Legacy->GetJoints(joints);
    bool changed = false;
    if (!WithValue(joints, i, value, changed))
        return false;
    // AfterLoad also clears the built layers, so an unchanged value keeps them.
    if (changed) {
        Legacy->SetJointValues(joints);
        AfterLoad();
    }
    return true;
}

bool BAPat::SetJointValueByName(const CString& name, double value)
{
    return IsMaPat() ? PatM->SetMejiValueByName(name, value, true) : SetJointValue(FindJoint(name), value);
}

bool BAPat::SetJointFormula(int i, const CString& text)
{
    if (IsMaPat())
        return PatM->SetMejiFormula(i, text);
    ::PatM joints;
    Legacy->GetJoints(joints);
    bool changed = false;
    return WithValue(joints, i, double(WinWtoi(text)), changed) && (Legacy->SetJointValues(joints), true);
}

bool BAPat::SetJointFormulaByName(const CString& name, const CString& text)
{
    return IsMaPat() ? PatM->SetMejiFormulaByName(name, text) : SetJointFormula(FindJoint(name), text);
}

bool BAPat::SetPartName(const CString& text)
{
    // The short circuit makes this false for a legacy pattern without touching it; the two setters
    // below work the same way.
    return IsMaPat() && PatM->SetName(text) != 0;
}

bool BAPat::SetCutFormula(const CString& text)
{
    return IsMaPat() && PatM->SetCutFormula(text) != 0;
}

bool BAPat::SetVolumeFormula(const CString& text)
{
    return IsMaPat() && PatM->SetVolumeFormula(text) != 0;
}
