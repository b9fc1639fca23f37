// Setting, converting, evaluating and formatting the stored expression.
#include <algorithm>
#include <cwchar>
#include <new>

#include "calc/Exp16Token.h"
#include "calc/VarC_16.h"
#include "platform/CharClass.h"
#include "platform/CrtNumbers.h"
#include "platform/MsvcFormat.h"

namespace {

// Compares the whole text, so only the one-character "+" and "-" count as low; a longer token that
// starts with either does not.
bool IsLowOperator(const wchar_t* op)
{
    return (op[0] == L'+' || op[0] == L'-') && op[1] == 0;
}

// The plain numbers are the character codes of * + - / < = > ^. Function codes pass as well, so a
// caller that needs binary operators alone must also ask IsFormulaFuncCode, as Apply does.
bool IsOperatorCode(int code)
{
    switch (code) {
    case 42: case 43: case 45: case 47: case 60: case 61: case 62: case 94:
    case kTokLessEqual: case kTokGreaterEqual: case kTokNotEqual: case kTokAnd: case kTokOr:
        return true;
    default:
        return IsFormulaFuncCode(code);
    }
}

// Copies text into buffer, cut to size - 1 characters; false when cut.
bool CopyCut(wchar_t* buffer, int size, const std::wstring& text)
{
    // No buffer or no size means nothing was asked for, which is not a cut; ToPostfix with size 0
    // therefore records no length error.
    if (!buffer || size <= 0)
        return true;
    const size_t n = std::min(text.size(), size_t(size - 1));
    wmemcpy(buffer, text.c_str(), n);
    buffer[n] = 0;
    return n == text.size();
}

// The trimming of TrimZeroDecimalsInPlace on a text of known length, told
// whether it holds a "."; it only works at the end. Returns the new length.
size_t TrimZerosAt(wchar_t* text, size_t length, bool hasDot, int count, int fill)
{
    if (!hasDot || fill == '0')
        return length;
    size_t n = length;
    // With count 4, "2.5000" loses three zeros and stops at the 5, giving "2.5"; a fill of ' '
    // then pads it back to six characters. "3.00" with count 2 becomes "3." here and "3" after the
    // next step. A count outside 0 to 9 removes no zeros, but a bare "." still goes.
    for (int i = 0; count >= 0 && count <= 9 && i < count && n > 0 && text[n - 1] == L'0'; ++i)
        --n;
    if (n > 0 && text[n - 1] == L'.')
        --n;
    const wchar_t pad = wchar_t(static_cast<unsigned char>(fill));
    while (pad && n < length)
        text[n++] = pad;
    // n never exceeds length, so the terminator lands on the old one or before it and the text
    // needs no extra room.
    text[n] = 0;
    return n;
}

} // namespace

int VarC_16::Exp(const wchar_t* text, int postfix, int degrees)
{
    m_postfix = postfix;
    m_degrees = degrees;
    m_exp.clear();
    const wchar_t* src = text ? text : L"";
    const size_t len = wcslen(src);
    try {
        // Reserving first puts the allocation inside the try; the appends below stay within it and
        // cannot throw.
        m_exp.reserve(len + 2);
    } catch (const std::bad_alloc&) {
        SetError(L"VarC_16::Exp(%s,..) Can't new char[%d]", src, int(len + 1));
        return 0;
    }
    // Postfix text keeps its white space because that is what separates its tokens: "1 2 +" must
    // not become "12+", while infix "1 + 2" can shrink to "1+2".
    for (size_t i = 0; i < len; ++i)
        if (postfix || !IsSpaceW(src[i]))
            m_exp += src[i];
    return 1;
}

// --- Postfix conversion --------------------------------------------------------

void VarC_16::ConvertOperator(int code, const wchar_t* token, std::wstring& out)
{
    const bool low = code == 43 || code == 45;
    for (const wchar_t* top = TopOperator(); top && !(top[0] == L'(' && top[1] == 0); top = TopOperator()) {
        if (!low && IsLowOperator(top))
            break;
        if (low)
            out += L' ';
        out += PopOperator();
    }
    PushOperator(token);
}

// Operands go straight to the output while operators wait on the operator stack. (1+2)*3 becomes 1
// 2 + 3 * once the extra spaces are left out. The error state is not cleared here, and an error
// already recorded ends the loop after its first token, so Calc and PostfixText clear it first.
int VarC_16::ConvertToPostfix(std::wstring& out)
{
    wchar_t token[kTokenChars];
    m_stack.Reset();
    out.clear();
    const wchar_t* text = m_exp.c_str();
    const int len = int(m_exp.size());
    for (int pos = 0; pos < len;) {
        const int code = Exp16_NextToken(text, pos, token, kTokenChars - 1);
        if (code == kTokNumber && token[0] == 0)
            break;
        if (code == kTokNumber || code == kTokVariable) {
            out += L' ';
            out += token;
            out += L' ';
        } else if (code == kTokPi) {
            out += token;
            out += L' ';
        } else if (code == L',') {
            out += L' ';
        } else if (code == L'(') {
            PushOperator(token);
        } else if (code == L')') {
            // Unwinds to the matching "(", which is taken off the stack but not written, since
            // postfix order needs no brackets.
            for (const wchar_t* op = PopOperator(); op && !(op[0] == L'(' && op[1] == 0); op = PopOperator()) {
                out += op;
                out += L' ';
            }
        } else if (code == L'\n') {
            while (const wchar_t* op = m_stack.PopOperator())
                out += op;
        } else if (IsOperatorCode(code)) {
            ConvertOperator(code, token, out);
        } else {
            SetError(L"Unknown command %s", token);
        }
        if (!m_ok)
            return 0;
    }
    // Takes from m_stack directly because running empty is the normal end of this loop, whereas
    // the calculator's own PopOperator is the one that reports.
    while (const wchar_t* op = m_stack.PopOperator()) {
        out += op;
        out += L' ';
    }
    return 1;
}

int VarC_16::ToPostfix(wchar_t* buffer, int size)
{
    std::wstring out;
    int ok = 0;
    try {
        ok = ConvertToPostfix(out);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // The terminator needs a place too, so a text of 10 characters needs size 11. The cut text is
    // in buffer even when this fails.
    if (!CopyCut(buffer, size, out)) {
        SetError(L"VarC_16::ToPostfix(..) len(%d) >= size(%d)", int(out.size()), size);
        return 0;
    }
    return ok;
}

int VarC_16::PostfixText(wchar_t* buffer, int size, wchar_t* errorBuffer, int errorSize)
{
    ClearError();
    m_stack.Reset();
    if (m_postfix) {
        CopyCut(buffer, size, m_exp);
        return 1;
    }
    ToPostfix(buffer, size);
    return ErrorText(errorBuffer, errorSize) ? 0 : 1;
}

int VarC_16::PostfixText(wchar_t* buffer, int size)
{
    return PostfixText(buffer, size, nullptr, 0);
}

// --- Evaluation ------------------------------------------------------------------

double VarC_16::Calc(wchar_t* errorBuffer, int errorSize)
{
    std::wstring postfix;
    ClearError();
    m_stack.Reset();
    try {
        if (m_postfix)
            postfix = m_exp;
        else
            ConvertToPostfix(postfix);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Has to be asked before Run, which clears the error state and would lose the conversion's
    // message.
    if (!m_postfix && ErrorText(errorBuffer, errorSize))
        return 0;
    try {
        ReadPostfix(postfix.c_str(), m_degrees, m_program);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Replaces what ReadPostfix found in the postfix text: an expression such as "()" is set
    // although its postfix form is empty.
    m_program.textSet = !m_exp.empty();
    return Run(m_program, errorBuffer, errorSize);
}

// Steps hold offsets into texts, not pointers, because texts may move while it grows. For "A 2 +"
// texts holds "A", NUL, "+", NUL, and the two steps point to 0 and 2; the number keeps its value
// instead. A line end stops the reading, so later tokens are not evaluated.
void VarC_16::ReadPostfix(const wchar_t* text, int degrees, VarC16Program& out)
{
    wchar_t token[kTokenChars];
    out.steps.clear();
    out.texts.clear();
    out.textSet = text && text[0];
    out.degrees = degrees;
    const wchar_t* src = text ? text : L"";
    const int len = int(wcslen(src));
    for (int pos = 0; pos < len;) {
        const int code = Exp16_NextToken(src, pos, token, kTokenChars - 1);
        if (code == L'\n' || (code == kTokNumber && token[0] == 0))
            break;
        if (code == kTokNumber) {
            out.steps.push_back({code, WinWcstod(token), 0});
            continue;
        }
        out.steps.push_back({code, 0.0, out.texts.size()});
        out.texts += token;
        out.texts += L'\0';
    }
}

double VarC_16::Run(const VarC16Program& program, wchar_t* errorBuffer, int errorSize)
{
    // The flags are the program's while it runs, whatever the stored
    // expression says.
    struct Running {
        // Reset by the destructor, so every way out of Run makes ApplyFunction use m_degrees again
        // instead of the program's flag.
        explicit Running(bool& flag) : on(flag) { on = true; }
        ~Running() { on = false; }
        bool& on;
    } running(m_running);
    m_runTextSet = program.textSet;
    m_runDegrees = program.degrees;
    ClearError();
    m_stack.Reset();
    // For 1 2 3 * + the value stack holds 1 2 3, then 1 6, then 7. The error state is asked after
    // each step, so evaluation ends at the first message instead of working on with a value
    // missing.
    for (const VarC16Program::Step& step : program.steps) {
        Apply(step.code, program.texts.c_str() + (step.code == kTokNumber ? 0 : step.text), step.number);
        if (ErrorText(errorBuffer, errorSize))
            return 0;
    }
    ClearError();
    return PopValue();
}

double VarC_16::Calc()
{
    return Calc(nullptr, 0);
}

void VarC_16::Apply(int code, const wchar_t* token, double number)
{
    switch (code) {
    case kTokNumber:
        PushValue(number);
        return;
    case kTokVariable: {
        const double value = GetValue(token);
        // A failed lookup also returns 0, so m_ok is what tells it from a variable whose value is
        // 0.
        if (m_ok)
            PushValue(value);
        return;
    }
    case kTokPi:
        PushValue(3.141592653589793);
        return;
    default:
        break;
    }
    // Function codes must be kept out, since ApplyOperator takes two values off the stack whatever
    // the code.
    if (IsOperatorCode(code) && !IsFormulaFuncCode(code)) {
        ApplyOperator(code);
        return;
    }
    // True means the code was recognised, not that it succeeded: the root of a negative value
    // returns true with its own message, which the one below must not replace.
    if (ApplyFunction(code) || ApplyGeometric(code))
        return;
    SetError(L"式が未完成です \"%s\"", token);
}

// --- Formatting ----------------------------------------------------------------

// Trims the end of out as TrimZeroDecimalsInPlace would trim all of it,
// keeping the count of "." in out (which the trimming asks) up to date; the
// trimming changes at most the last 11 characters.
void TrimFormatted(std::wstring& out, size_t& dots, int count, int fill)
{
    // Recounting only the tail avoids scanning all of out for each value. "A+2.000" with count 3
    // and no fill ends as "A+2", so dots falls from 1 to 0.
    const size_t tail = out.size() - std::min<size_t>(out.size(), 11);
    const size_t before = size_t(std::count(out.begin() + tail, out.end(), L'.'));
    out.resize(TrimZerosAt(out.data(), out.size(), dots > 0, count, fill));
    dots = dots - before + size_t(std::count(out.begin() + std::min(tail, out.size()), out.end(), L'.'));
}

int VarC_16::Format(wchar_t* buffer, int size, int width, int precision, int fill)
{
    if (!buffer || size <= 0)
        return 1;
    buffer[0] = 0;
    const size_t room = size_t(size - 1);
    std::wstring out;
    size_t dots = 0;
    const wchar_t* text = m_exp.c_str();
    for (size_t i = 0; text[i] && text[i] != L' ' && out.size() < room;) {
        const int len = Exp16_VarNameLen(text + i);
        const size_t start = out.size();
        const int64_t at = len > 0 ? Find(std::wstring(text + i, size_t(len)).c_str()) : -1;
        const bool substitute = at >= 0 && Entry(uint32_t(at)).substitute;
        if (len == 0) {
            out += text[i++];
        } else if (substitute) {
            const double v = Entry(uint32_t(at)).value;
            out += width < 0 ? FormatText(L"%.*f", precision, v) : FormatText(L"%*.*f", width, precision, v);
            out.resize(std::min(out.size(), room));
        } else {
            out.append(text + i, size_t(len));
        }
        dots += size_t(std::count(out.begin() + start, out.end(), L'.'));
        // Only a value just written in is trimmed; constants keep their zeros. With A = 3,
        // precision 2 and no fill, "A*2.50" becomes "3*2.50".
        if (substitute)
            TrimFormatted(out, dots, precision, fill);
        // Adds nothing when len is 0, because that branch has already moved i by one.
        i += size_t(len);
    }
    CopyCut(buffer, size, out);
    return 1;
}

int TrimZeroDecimalsInPlace(wchar_t* text, int count, int fill)
{
    if (text)
        TrimZerosAt(text, wcslen(text), wcschr(text, L'.') != nullptr, count, fill);
    return 1;
}
