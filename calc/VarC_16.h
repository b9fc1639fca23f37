// The first formula calculator: named double values in blocks of 2000
// entries, one stored expression turned into postfix text and evaluated with
// two fixed stacks, and one error message. No operation throws; failures
// return 0 and leave a message (ErrorText, HasError).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "calc/CalStack.h"
#include "geometry/FlatTable.h"

// A postfix text read into its tokens once: what Calc reads of the text,
// for evaluating it many times against the values as they are then.
struct VarC16Program {
    struct Step {
        int code;
        // The value of a number token.
        double number;
        // Where the token's text starts in texts (ending in a NUL); numbers
        // keep none.
        size_t text;
    };
    std::vector<Step> steps;
    std::wstring texts;
    // Whether the expression's text is set: a value missing then is an
    // error.
    bool textSet = false;
    int degrees = 0;
};

// One variable. A cleared entry is all zero.
struct VarData {
    int32_t inUse;
    wchar_t name[17];
    double value;
    int32_t substitute;
};

class VarC_16 {
public:
    static constexpr uint32_t kVarMax = 20000;
    static constexpr uint32_t kBlockSize = 2000;
    static constexpr int kBlocks = int(kVarMax / kBlockSize);
    static constexpr int kErrorChars = 1024;
    static constexpr int kTokenChars = 1000;

    // An empty calculator for up to capacity variables (at most 20000; more
    // records a message and takes 20000). Blocks are allocated when the
    // first entry in them is used.
    explicit VarC_16(uint32_t capacity);
    // Deep copies of variables, flags, expression and error; the stacks of a
    // copy start empty.
    VarC_16(const VarC_16& other);
    VarC_16& operator=(const VarC_16& other);
    ~VarC_16() = default;

    // Releases variables, expression and error text; afterwards the
    // calculator takes no variable until assigned anew. Returns 1.
    int Clear();
    // Stores or overwrites a variable under its cleaned name (cut to 16
    // characters, ended at the first character not allowed in a name);
    // freed entries are reused first. 0 with a message when full.
    int Reg(const wchar_t* name, double value, int substitute);
    // Frees the entry of the name as written (cut to 16 characters, not
    // cleaned); 0 when it is not registered.
    int Remove(const wchar_t* name);
    // Value of the name as written (cut to 16 characters, not cleaned); 0
    // and a message when it is not registered.
    double GetValue(const wchar_t* name);

    // Stores the expression (white space removed unless it is postfix text)
    // and the flags; does not evaluate. 0 when it cannot be stored.
    int Exp(const wchar_t* text, int postfix, int degrees);
    // The postfix form of the expression into buffer (cut to size, an output
    // that does not fit fails with a message); 1 on success. errorBuffer
    // receives the message or " ".
    int PostfixText(wchar_t* buffer, int size, wchar_t* errorBuffer, int errorSize);
    int PostfixText(wchar_t* buffer, int size);
    // The value of the expression; 0 on any failure (message in errorBuffer
    // and in the error state).
    double Calc(wchar_t* errorBuffer, int errorSize);
    double Calc();
    // The program of a postfix text with the angle flag: what Exp(text, 1,
    // degrees) gives Calc to read. The buffers of out are reused.
    static void ReadPostfix(const wchar_t* text, int degrees, VarC16Program& out);
    // What Calc gives for the program's text: the value against the values
    // now, 0 on any failure (message in errorBuffer and in the error
    // state). The stored expression stays.
    double Run(const VarC16Program& program, wchar_t* errorBuffer, int errorSize);
    // The expression with the values of variables whose substitute flag is
    // set written in ("%.*f", or "%*.*f" when width >= 0, trailing zeros
    // trimmed and padded with fill); cut to size. Returns 1.
    int Format(wchar_t* buffer, int size, int width, int precision, int fill);

    // 1 when an error is recorded. With a buffer of more than one character:
    // " ", or the message when it fits.
    int ErrorText(wchar_t* buffer, int size) const;
    int HasError() const { return ErrorText(nullptr, 0); }
    // Records the message (cut to 1023 characters); returns 1.
    int SetError(const wchar_t* format, ...);
    // The message as it stands (shorter than the error buffer).
    int SetErrorText(const wchar_t* text);
    int ClearError();

    // Converts the stored infix expression into postfix text in buffer
    // (nothing written when size is 0); 0 on any message, also when the
    // output does not fit.
    int ToPostfix(wchar_t* buffer, int size);

    // The stacks with the calculator's messages.
    int PushOperator(const wchar_t* token);
    const wchar_t* PopOperator();
    const wchar_t* TopOperator() const { return m_stack.TopOperator(); }
    int PushValue(double value);
    double PopValue();

    uint32_t Capacity() const { return m_capacity; }
    uint32_t Count() const { return m_count; }
    // Blocks of entries allocated so far.
    int AllocatedBlocks() const;

private:
    using Block = std::unique_ptr<VarData[]>;

    VarData& Entry(uint32_t i) const { return m_blocks[i / kBlockSize][i % kBlockSize]; }
    bool EnsureBlock(uint32_t index);
    void CopyFrom(const VarC_16& other);
    void EnsureIndex() const;
    // Index of the entry in use under the cut name, -1 when none.
    int64_t Find(const wchar_t* name) const;
    int64_t FindClean(std::wstring_view name) const;
    std::wstring_view NameOf(uint32_t i) const;
    // The index's slot of entry i under the name's hash.
    static TaggedIndexSlot SlotOf(uint32_t i, uint64_t hash) { return {i, uint32_t(hash >> 32)}; }
    // The error of a name past the capacity.
    void SetFullError();
    void Store(uint32_t index, std::wstring_view name, double value, int substitute);

    // Postfix conversion into a text that grows as needed.
    int ConvertToPostfix(std::wstring& out);
    void ConvertOperator(int code, const wchar_t* token, std::wstring& out);
    // One token of a postfix text applied to the value stack.
    void Apply(int code, const wchar_t* token, double number);
    void ApplyOperator(int code);
    bool ApplyFunction(int code);
    bool ApplyGeometric(int code);
    double PopArgs(double* args, int count);

    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
    int m_postfix = 0;
    int m_degrees = 0;
    int m_ok = 1;
    bool m_hasErrorText = false;
    std::wstring m_error;
    std::wstring m_exp;
    int m_holes = 0;
    std::array<Block, kBlocks> m_blocks;
    CalStack m_stack;
    // The program Calc reads its text into, and the flags of the program
    // running (valid while m_running).
    VarC16Program m_program;
    bool m_running = false;
    bool m_runTextSet = false;
    int m_runDegrees = 0;

    // Lookup aids, rebuilt from the entries when needed (not copied).
    mutable bool m_indexValid = false;
    // The entries in use by name: their position, the name's hash beside it.
    mutable FlatTable<TaggedIndexSlot> m_index;
    // The last error text of a name past the capacity, for the count and
    // capacity in m_fullKey.
    std::wstring m_fullText;
    uint64_t m_fullKey = 0;
    mutable std::set<uint32_t> m_free;
};

// The cleaning Reg applies to a name: the first 16 characters, ended at the
// first one not allowed ("@", "$", letter or digit first; "@", "_", letter
// or digit second; "_", letter or digit later).
std::wstring CleanVarName(const wchar_t* name);
// The name a lookup compares: its first 16 characters, nothing removed.
std::wstring CutVarName(const wchar_t* name);

// Trims a number text in place: unless it has no "." or fill is '0', up to
// count trailing zeros (count 0 to 9) and then a bare "." are removed, and a
// fill other than 0 pads the text back to its length. Returns 1.
int TrimZeroDecimalsInPlace(wchar_t* text, int count, int fill);
