// The formula calculator the rest of the program uses: named values and an
// expression evaluated to a double, by one or both of two independent
// calculators as the process-wide mode word says (bit 0x10 the first, bit
// 0x100 the second). With both, the first calculator's result and error
// state stand; a difference between the two is never reported.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>

#include "calc/VarC_16.h"
#include "calc/VarC_20.h"

constexpr int kVarCnvFirst = 0x10;
constexpr int kVarCnvSecond = 0x100;

// The preference "VarCnv_version" of section "Preference" (default 0x110)
// of the product profile, or the value of the source set below.
int VarCnvVersionSetting();
// Replaces where the preference comes from (tests); nullptr restores the
// default.
using VarCnvSettingSource = int (*)();
void SetVarCnvSettingSource(VarCnvSettingSource source);

// The process-wide cached mode word and the second (tick count / 1000) it
// was read; formulas are evaluated inside parallel loops.
struct VarCnvModeCache {
    std::atomic<int> mode{0};
    std::atomic<int64_t> second{INT64_MIN}; // INT64_MIN: never read
};
VarCnvModeCache& GetVarCnvModeCache();
// The mode word: the preference, re-read when the last read lies more than
// 10 s (tick count) away; a value with neither bit set counts as 0x110.
// Safe to call from several threads.
int GetVarCnvMode();
// Forgets the cached mode word, so the next call reads the preference.
void ResetVarCnvMode();

// A prepared formula read once for the calculators a mode word evaluates
// with, for evaluating it many times.
struct VarCnvProgram {
    std::wstring text;
    int degrees = 0;
    // The mode word it was read under: the calculators it holds.
    int mode = 0;
    VarC16Program first;
    VarC20Program second;
};

class VarCnv {
public:
    VarCnv();
    VarCnv(const VarCnv&) = default;
    VarCnv& operator=(const VarCnv&) = default;

    // From now on, while the first calculator is enabled, the second one is
    // left alone: it neither takes values nor evaluates, so its value table
    // stays empty, and the success answers of Exp and PostfixText are the
    // first's alone. For an evaluation that reads only the results, which
    // are the first calculator's then.
    void KeepResultOnly() { m_resultOnly = true; }

    // Sets the value in the second calculator always, in the first when it
    // is enabled (which keeps the substitute flag for Format). Returns 1.
    int Reg(const wchar_t* name, double value, int substitute);
    int Remove(const wchar_t* name);
    // Prepares the text (Exp_Normalize) unless it is postfix text and gives
    // it to the enabled calculators. 0 when one of them refused it.
    int Exp(const wchar_t* text, int postfix, int degrees);
    // Postfix text of the enabled calculators (second, then first); the
    // buffer keeps the last one's. 0 when one of them failed.
    int PostfixText(wchar_t* buffer, int size, wchar_t* errorBuffer, int errorSize);
    int PostfixText(wchar_t* buffer, int size);
    // The value of the expression (the first calculator's when enabled).
    double Calc(wchar_t* errorBuffer, int errorSize);
    double Calc();
    // The program of a postfix text: what Exp(text, 1, degrees) gives the
    // enabled calculators. The buffers of out are reused.
    void ReadPostfix(const wchar_t* text, int degrees, VarCnvProgram& out) const;
    // What Exp(the program's text, 1, its degrees) and then Calc() give; the
    // expression set stays. A calculator enabled since the program was read
    // reads its text now.
    double Run(const VarCnvProgram& program);
    // The expression with values put in (the first calculator's formatting
    // when enabled). Returns 1.
    int Format(wchar_t* buffer, int size, int width, int precision, int fill);
    // 1 when the calculator whose result counts has an error; its message
    // into buffer. With both enabled only the first is asked: the second
    // knows no length-unit functions and would flag valid formulas.
    int ErrorText(wchar_t* buffer, int size);
    int HasError();
    ValueTable GetValueTable() const;

    const VarC_16& First() const { return m_first; }
    const VarC_20& Second() const { return m_second; }

private:
    // The mode word, less the second calculator when it is left alone.
    int Mode() const;

    VarC_16 m_first;
    VarC_20 m_second;
    bool m_resultOnly = false;
    // A program's part for a calculator enabled after it was read.
    VarCnvProgram m_late;
};
