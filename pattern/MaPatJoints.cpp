// Joints of faces: the converter joins the faces on the box's sides.
#include <cmath>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "pattern/MaPat.h"
#include "pattern/PatternAxes.h"
#include "system/NumberText.h"

namespace {

// Assigns faces to joints according to the side of the pattern's extent they lie on. SetFaceJoints
// derives a name from each face's direction, swaps it for an inner-plane name if the face is off
// that side, and then extends the joint of that name or creates it together with a variable. The
// face finally gets a flag computed from the same name. PurgeJoints and the two move methods
// maintain the joint list afterwards.
struct JointName {
    CString name;
    int kind;
};

// The six side names are fixed, so that all faces of one side meet in one joint. The other names
// carry n to tell them apart, and they use the code itself as their kind.
JointName NameOfSide(int code, int n)
{
    const CString number(std::to_wstring(n));
    switch (code) {
    case 0x12: return {L"MA1", 1};
    case 0x11: return {L"MA2", 1};
    case 0x22: return {L"MB1", 2};
    case 0x21: return {L"MB2", 2};
    case 0x32: return {L"MH1", 3};
    case 0x31: return {L"MH2", 3};
    case 0x81: return {L"MZ" + number, code};
    case 0x82: return {L"MX" + number, code};
    case 0x83: return {L"MY" + number, code};
    default: return {L"MJ" + number, code};
    }
}

// A side joint whose face is off the box's side is named after the
// inner plane instead.
CString OffSideName(const CString& name, const Box3& face, const Box3& box, int n)
{
    static const struct {
        const wchar_t* name;
        int axis;
        bool max;
        const wchar_t* inner;
    } sides[] = {{L"MA1", 0, false, L"MC"}, {L"MA2", 0, true, L"MC"}, {L"MB1", 1, false, L"MD"},
                 {L"MB2", 1, true, L"MD"},  {L"MH1", 2, false, L"ME"}, {L"MH2", 2, true, L"ME"}};
    for (const auto& side : sides) {
        if (name != side.name)
            continue;
        // The "1" names are checked against the minimum and the "2" names against the maximum. If
        // the box ends at x 600 and an MA2 face at 580, n 4 gives MC4.
        const double f = AxisCoord(side.max ? face.max : face.min, side.axis);
        const double b = AxisCoord(side.max ? box.max : box.min, side.axis);
        return std::fabs(f - b) < 1e-7 ? name : CString(side.inner + std::to_wstring(n));
    }
    return name;
}

// The flag is the position in the two tables: MB1 gives 3, MC 7 and MX 10, while any other name
// gives 14. Reordering an entry changes the flags written into faces.
int JointFlagOf(const CString& name)
{
    static const wchar_t* const exact[] = {L"MA1", L"MA2", L"MB1", L"MB2", L"MH1", L"MH2"};
    for (int k = 0; k < 6; ++k)
        if (name == exact[k])
            return k + 1;
    static const wchar_t* const prefixes[] = {L"MC", L"MD", L"ME", L"MX", L"MY", L"MZ", L"MJ"};
    for (int k = 0; k < 7; ++k)
        if (name.Left(2) == prefixes[k])
            return k + 7;
    return 14;
}

} // namespace

int MaPat::SetFaceJoints(const CArray<int, int>& faces, double value)
{
    const Box3 box = GetLineExtent();
    std::unordered_map<std::wstring, int> jointOf;
    // emplace keeps the first entry, so of several joints with one name the first receives the
    // faces.
    for (int j = 0; j < GetMejiCount(); ++j)
        if (const MaMeji* m = GetMeji(j))
            jointOf.emplace(m->GetName().Std(), j);
    // The faces of each joint touched so far, read from the joint once at its first use. A face it
    // already holds is then found without a new search and is not entered twice.
    std::unordered_map<int, std::unordered_set<int>> held;
    std::set<int> grown;
    P3A points;
    for (INT_PTR i = 0; i < faces.GetSize(); ++i) {
        const int f = faces[i];
        MaFace* face = GetFace(f);
        if (!face || !GetFacePoints(f, points) || points.GetSize() == 0)
            continue;
        // Counted anew for each face, as the loop itself may add joints.
        const int n = GetMejiCount() + 1;
        JointName side = NameOfSide(points.GetAreaVector().AxisCode(), n);
        side.name = OffSideName(side.name, points.GetExtent(), box, n);
        const auto found = jointOf.find(side.name.Std());
        if (found != jointOf.end()) {
            MaMeji* joint = GetMeji(found->second);
            auto [set, fresh] = held.try_emplace(found->second);
            if (fresh)
                for (int k = 0; k < joint->GetFaceCount(); ++k)
                    set->second.insert(joint->GetFace(k));
            if (set->second.insert(f).second) {
                joint->SetFace(joint->GetFaceCount(), f);
                // Each joint's line is written once, after the loop.
                grown.insert(found->second);
            }
        } else {
            CString line;
            // The line numbers faces from 1, so face index 0 is written as 1.
            line.Format(L"%d $%s %d %d %d", n, side.name.GetString(), 0, side.kind, f + 1);
            AddMeji(MaMeji(line));
            // Entered at once, so that a later face of the same side in this call joins the new
            // joint and does not create a second one.
            jointOf.emplace(side.name.Std(), GetMejiCount() - 1);
            CString var;
            var.Format(L"%d %s %s %d %s \"\"", GetVarCount() + 1, side.name.GetString(),
                       DoubleToCStr(value, 15).GetString(), side.kind, DoubleToCStr(value, 15).GetString());
            AddVarS(MaVarS(var));
            GetVarS(GetVarCount() - 1)->SetName(side.name);
        }
        face->SetJointFlag(JointFlagOf(side.name));
        face->MakeText();
    }
    for (const int j : grown)
        GetMeji(j)->MakeText();
    ClearCaches();
    return 1;
}

int MaPat::PurgeJoints()
{
    Records<MaMeji> kept;
    // A joint whose first face is negative counts as empty and is dropped, as are null entries.
    // The others are moved, not copied, and numbered anew because their positions shift.
    for (auto& joint : Mejis)
        if (joint && joint->GetFace(0) >= 0)
            kept.push_back(std::move(joint));
    Mejis = std::move(kept);
    for (size_t j = 0; j < Mejis.size(); ++j) {
        Mejis[j]->SetNo(int(j));
        Mejis[j]->MakeText();
    }
    ClearCaches();
    return 1;
}

bool MaPat::MoveJointDown(int i)
{
    // The last joint cannot move down: with 4 joints, i may run from 0 to 2.
    if (i < 0 || i > GetMejiCount() - 2)
        return false;
    std::swap(Mejis[size_t(i)], Mejis[size_t(i + 1)]);
    return true;
}

bool MaPat::MoveJointUp(int i)
{
    // The first joint cannot move up: with 4 joints, i may run from 1 to 3.
    if (i < 1 || i >= GetMejiCount())
        return false;
    std::swap(Mejis[size_t(i)], Mejis[size_t(i - 1)]);
    return true;
}
