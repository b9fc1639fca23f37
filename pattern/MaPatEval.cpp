// Pattern evaluation: the variables through the formula calculator, the
// vertices and size lines linked to them, and the setters of size and joint
// variables that re-evaluate.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <omp.h>

#include "calc/VarCnv.h"
#include "geometry/LenUnit.h"
#include "pattern/MaPat.h"
#include "pattern/MaVertLinker.h"
#include "platform/CrtNumbers.h"
#include "system/Dbg.h"
#include "system/EnvKAVO.h"
#include "system/Message.h"
#include "system/NumberText.h"

namespace {

// Vertex and variable counts worked on one thread.
constexpr int64_t kSerialLinkUpTo = 4096;
// Variables whose notes and programs are made at a time.
constexpr size_t kEvalBlock = 8192;

bool OnlySizeVars()
{
    static const bool only = EnvKAVO_GetInt(L"Debug\\MaPat\\GetVarCnv", L"IsOnlySizeAll", 0) != 0;
    return only;
}

// NaN counts as unchanged when it stays NaN: a cycle of NaN would otherwise
// never settle.
bool Changed(double before, double after)
{
    return !(before == after || (std::isnan(before) && std::isnan(after)));
}

// The variable's name and value registered in the calculator.
void RegisterIn(VarCnv& c, const MaVarS& v)
{
    v.NameText().Read([&](std::wstring_view name) { c.Reg(name.data(), v.GetValue(), 1); });
}

// One calculator pass over formulas, with the prepared-text buffer reused.
class Evaluator {
public:
    explicit Evaluator(VarCnv& c) : m_c(c) {}

    // The formula evaluated with preparation.
    double Evaluate(const CString& formula)
    {
        m_c.Exp(formula.GetString(), 0, 1);
        return m_c.Calc();
    }
    // The formula (ending in a NUL) prepared.
    void Prepare(std::wstring_view formula) { m_c.Exp(formula.data(), 0, 1); }
    // The calculator's prepared text of the expression set last (that
    // formula).
    CString Prepared(std::wstring_view formula)
    {
        const size_t size = (formula.size() + 1) * 10;
        if (m_buffer.size() < size)
            m_buffer.resize(size);
        m_buffer[0] = 0;
        m_c.PostfixText(m_buffer.data(), int(size));
        return CString(m_buffer.data());
    }
    void Register(const MaVarS& v) { RegisterIn(m_c, v); }

private:
    VarCnv& m_c;
    std::vector<wchar_t> m_buffer = std::vector<wchar_t>(65000);
};

// Texts met lately and what was made of each, in slots chosen by the
// text's hash: a text met again is looked up, not made anew, and a slot
// keeps its room for the next text.
template <typename Made> class RecentlyMadeOf {
public:
    explicit RecentlyMadeOf(size_t texts) : m_slots(std::clamp<size_t>(texts, 16, 1024)) {}

    // What make(text, out) makes of the text (ending in a NUL).
    template <typename Make> const Made& Get(std::wstring_view text, Make make)
    {
        Slot& slot = m_slots[std::hash<std::wstring_view>()(text) % m_slots.size()];
        if (!slot.used || slot.text != text) {
            slot.used = false;
            slot.text.assign(text);
            make(text, slot.made);
            slot.used = true;
        }
        return slot.made;
    }

private:
    struct Slot {
        std::wstring text;
        Made made;
        bool used = false;
    };
    std::vector<Slot> m_slots;
};

// One pass over the plain named variables; true when a value changed.
bool NamedPass(const MaVarSArray& vars, const std::vector<size_t>& named, Evaluator& e)
{
    bool changed = false;
    for (size_t i : named) {
        MaVarS& v = *vars[i];
        const double before = v.GetValue();
        v.SetValue(e.Evaluate(v.GetFormula()));
        if (Changed(before, v.GetValue())) {
            e.Register(v);
            changed = true;
        }
        if (!v.NoteText().IsEmpty())
            v.FormulaText().Read([&](std::wstring_view f) { v.SetNote(e.Prepared(f)); });
    }
    return changed;
}

// The variables registered as GetVarCnv registers them.
void RegisterVars(VarCnv& c, const MaVarSArray& vars)
{
    Message progress;
    progress.SetTextRange(L"変数登録中．．．", int(vars.size()), 0x8080FF);
    // Named first: the first calculator holds at most 20000 values and a
    // formula that names an input size must still find it.
    for (const auto& v : vars) {
        if (v && v->IsUserVar())
            RegisterIn(c, *v);
        progress.Step();
    }
    if (!OnlySizeVars())
        for (const auto& v : vars)
            if (v && v->IsAutoVar())
                RegisterIn(c, *v);
}

// What a thread makes the missing notes with: a calculator of its own and
// the texts it met lately (each distinct text is prepared once).
class NoteMaker {
public:
    explicit NoteMaker(size_t texts) : m_notes(texts) { m_c.KeepResultOnly(); }
    // A variable without a note gets its formula's prepared text.
    void Fill(MaVarS& v)
    {
        if (!v.NoteText().IsEmpty())
            return;
        const auto prepare = [this](std::wstring_view f, CString& note) {
            m_e.Prepare(f);
            note = m_e.Prepared(f);
        };
        v.FormulaText().Read([&](std::wstring_view f) { v.SetNote(m_notes.Get(f, prepare)); });
    }

private:
    VarCnv m_c;
    Evaluator m_e{m_c};
    RecentlyMadeOf<CString> m_notes;
};

} // namespace

VarCnv MaPat::GetVarCnv()
{
    VarCnv c;
    RegisterVars(c, Vars);
    return c;
}

int MaPat::Recalc()
{
    EvaluateVars();
    ClearCaches();
    Relink();
    return 1;
}

// The calculator and its table live here alone: they go before the relink.
void MaPat::EvaluateVars()
{
    // Only the results are read: the calculator whose result counts alone.
    VarCnv c;
    c.KeepResultOnly();
    RegisterVars(c, Vars);
    Evaluator e(c);
    std::vector<size_t> named;
    for (size_t i = 0; i < Vars.size(); ++i)
        if (Vars[i] && Vars[i]->IsPlainName())
            named.push_back(i);
    // A chain of n names settles within n + 1 passes; more means a cycle.
    const size_t passes = std::max<size_t>(3, named.size() + 1);
    for (size_t pass = 0; pass < passes && NamedPass(Vars, named, e); ++pass) {
    }
    // Blocks of variables: the missing notes and the notes' programs made
    // on the threads (a note depends on its formula's text alone, a
    // program on its note alone), then the values evaluated in order here,
    // each changed value registered for the variables after it.
    std::vector<std::unique_ptr<NoteMaker>> makers(size_t(std::max(1, omp_get_max_threads())));
    std::vector<VarCnvProgram> programs(std::min(Vars.size(), kEvalBlock));
    for (size_t from = 0; from < Vars.size(); from += kEvalBlock) {
        const int64_t count = int64_t(std::min(kEvalBlock, Vars.size() - from));
#pragma omp parallel for schedule(static) if (count > kSerialLinkUpTo)
        for (int64_t k = 0; k < count; ++k) {
            MaVarS* v = Vars[from + size_t(k)].get();
            if (!v)
                continue;
            std::unique_ptr<NoteMaker>& maker = makers[size_t(omp_get_thread_num())];
            if (!maker)
                maker = std::make_unique<NoteMaker>(Vars.size());
            maker->Fill(*v);
            v->NoteText().Read([&](std::wstring_view note) { c.ReadPostfix(note.data(), 1, programs[size_t(k)]); });
        }
        for (int64_t k = 0; k < count; ++k) {
            MaVarS* v = Vars[from + size_t(k)].get();
            if (!v)
                continue;
            const double before = v->GetValue();
            v->SetValue(c.Run(programs[size_t(k)]));
            if (Changed(before, v->GetValue()))
                e.Register(*v);
        }
    }
}

int MaPat::Relink()
{
    if (Version <= 19970920) {
        if (!SizPs.empty())
            Version = 19970920;
        if (!Vars.empty() && Vars[0])
            Version = std::max(Version, Vars[0]->GetLineVersion());
    }
    if (Version == 0) {
        DbgOut(L"■■　ERROR　■■ Recalc..............Unknown Version");
        return 0;
    }
    const MaVertLinker linker(Version, Vars);
    // Each vertex reads the variables and writes itself alone.
    const int64_t n = int64_t(Verts.size());
#pragma omp parallel for schedule(static) if (n > kSerialLinkUpTo)
    for (int64_t i = 0; i < n; ++i)
        if (Verts[size_t(i)])
            linker.Link(*Verts[size_t(i)]);
    if (Version != 19970620 && Version != 19970720)
        for (const auto& s : SizPs)
            if (s)
                s->LinkByNumber(Vars);
    return 1;
}

int MaPat::FindVarByName(const CString& name) const
{
    CString key(name);
    key.TrimRight(L' ');
    for (size_t i = 0; i < Vars.size() && Vars[i]; ++i)
        if (Vars[i]->IsPlainName() && Vars[i]->NameText().Equals(key.Std()))
            return int(i);
    return -1;
}

int MaPat::ConvertUnit(WORD unit, int shakuFlag)
{
    const WORD from = GeomUnit != 0x7FFF ? GeomUnit : Unit;
    if (from != unit) {
        const LenUnit length = LenUnit::LenUnit_Flag(from, unit, shakuFlag);
        for (const auto& v : Vars) {
            if (!v)
                continue;
            const bool sizeVar = v->IsPlainName() || v->IsInputName();
            if (sizeVar && v->IsMarkedName())
                continue;
            const double converted = length.Convert(v->GetValue());
            if (sizeVar && v->GetValue() != 0 && WinWcstod(v->GetFormula().GetString()) == v->GetValue())
                v->SetFormula(DoubleToCStr(converted, 15));
            v->SetValue(converted);
        }
        for (const auto& s : SizPs)
            if (s)
                s->SetValue(length.Convert(s->GetValue()));
        Box = Box3();
        Recalc();
    }
    Unit = unit;
    GeomUnit = unit;
    return 1;
}

// --- Size lines and joints ---------------------------------------------------------

namespace {

template <typename T> int FindByName(const std::vector<std::unique_ptr<T>>& records, const CString& name)
{
    CString key(name);
    key.TrimRight(L' ');
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i])
            continue;
        CString n = records[i]->GetName();
        n.TrimRight(L' ');
        if (n == key)
            return int(i);
    }
    return -1;
}

} // namespace

int MaPat::GetSizPVarIndex(int k) const
{
    int seen = 0;
    for (const auto& s : SizPs) {
        if (!s || s->IsAtName())
            continue;
        if (seen++ == k)
            return FindVarByName(s->GetName());
    }
    return -1;
}

int MaPat::GetMejiVarIndex(int k) const
{
    int seen = 0;
    for (const auto& m : Mejis) {
        if (!m)
            continue;
        if (seen++ == k)
            return FindVarByName(m->GetName());
    }
    return -1;
}

int MaPat::FindSizP(const CString& name) const { return FindByName(SizPs, name); }
int MaPat::FindMeji(const CString& name) const { return FindByName(Mejis, name); }

int MaPat::CountInputSizes() const
{
    int n = 0;
    for (size_t i = 0; i < SizPs.size() && SizPs[i]; ++i)
        if (!SizPs[i]->IsAtName())
            ++n;
    return n;
}

CString MaPat::GetSizPVarName(int k) const
{
    const MaVarS* v = GetVarS(GetSizPVarIndex(k));
    return v ? v->GetName() : CString();
}

double MaPat::GetSizPValue(int k) const
{
    const MaVarS* v = GetVarS(GetSizPVarIndex(k));
    return v ? v->GetValue() : 0;
}

CString MaPat::GetSizPFormula(int k) const
{
    const MaVarS* v = GetVarS(GetSizPVarIndex(k));
    return v ? v->GetFormula() : CString();
}

CString MaPat::GetMejiVarName(int k) const
{
    const MaVarS* v = GetVarS(GetMejiVarIndex(k));
    return v ? v->GetName() : CString();
}

double MaPat::GetMejiValue(int k) const
{
    const MaVarS* v = GetVarS(GetMejiVarIndex(k));
    return v ? v->GetValue() : 0;
}

CString MaPat::GetMejiFormula(int k) const
{
    const MaVarS* v = GetVarS(GetMejiVarIndex(k));
    return v ? v->GetFormula() : CString();
}

namespace {

// Value and its 15-digit text as formula; true when the value changed.
bool SetValueAndFormula(MaVarS& v, double value)
{
    const bool changed = Changed(v.GetValue(), value);
    v.SetValue(value);
    v.SetFormula(DoubleToCStr(value, 15));
    return changed;
}

} // namespace

bool MaPat::SetSizPValue(SHORT k, double value)
{
    MaVarS* v = GetVarS(GetSizPVarIndex(k));
    if (!v)
        return false;
    if (SetValueAndFormula(*v, value))
        Recalc();
    return true;
}

bool MaPat::SetVarValueByName(const CString& name, double value, bool recalc)
{
    MaVarS* v = GetVarS(FindVarByName(name));
    if (!v)
        return false;
    if (SetValueAndFormula(*v, value) && recalc)
        Recalc();
    return true;
}

bool MaPat::SetSizPFormula(int k, const CString& formula)
{
    MaVarS* v = GetVarS(GetSizPVarIndex(k));
    if (!v)
        return false;
    v->SetFormula(formula);
    Recalc();
    return true;
}

bool MaPat::SetVarFormulaByName(const CString& name, const CString& formula)
{
    MaVarS* v = GetVarS(FindVarByName(name));
    if (!v)
        return false;
    v->SetFormula(formula);
    Recalc();
    return true;
}

bool MaPat::SetMejiValue(int k, double value)
{
    MaVarS* v = GetVarS(GetMejiVarIndex(k));
    if (!v)
        return false;
    v->SetValue(value);
    return true;
}

bool MaPat::SetMejiFormula(int k, const CString& formula)
{
    MaVarS* v = GetVarS(GetMejiVarIndex(k));
    if (!v)
        return false;
    v->SetFormula(formula);
    Recalc();
    return true;
}

int MaPat::UpdateSizPLengths()
{
    for (const auto& v : Vars)
        if (v)
            v->MakeText();
    for (const auto& s : SizPs) {
        if (!s)
            continue;
        s->SetValue(s->GetStartPoint().Distance(s->GetEndPoint()));
        s->MakeText();
    }
    return 1;
}
