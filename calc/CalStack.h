// The fixed-size operator and value stacks of the first formula calculator.
#pragma once

class CalStack {
public:
    static constexpr int kSlots = 100;
    static constexpr int kOperatorChars = 19;

    CalStack();

    // Both stacks emptied; returns 1.
    int Reset();
    // False when full; otherwise stores at most 19 characters of the token.
    bool PushOperator(const wchar_t* token);
    // The removed top's text (valid until the next push), null when empty.
    const wchar_t* PopOperator();
    // The top's text, null when empty.
    const wchar_t* TopOperator() const;
    // False when full.
    bool PushValue(double value);
    // False and value 0 when empty; otherwise the removed top.
    bool PopValue(double& value);

private:
    int m_opCount;
    wchar_t m_ops[kSlots][kOperatorChars + 1];
    int m_valueCount;
    double m_values[kSlots];
};
