/*
 * Keeps two independent stacks in fixed arrays, one of operator texts and one of numbers. Each
 * count is also the index of the next free slot, and a push when full or a pop when empty changes
 * no count.
 */
#include "calc/CalStack.h"

#include <cwchar>

CalStack::CalStack()
{
    wmemset(&m_ops[0][0], 0, sizeof(m_ops) / sizeof(wchar_t));
    for (double& v : m_values)
        v = 0;
    Reset();
}

// Slots above the counts are written before they are read again.
int CalStack::Reset()
{
    m_opCount = 0;
    m_valueCount = 0;
    return 1;
}

bool CalStack::PushOperator(const wchar_t* token)
{
    if (m_opCount >= kSlots)
        return false;
    wchar_t* slot = m_ops[m_opCount++];
    int i = 0;
    // A null token is stored as an empty text. The limit of 19 leaves the slot's last character
    // for the terminator.
    for (; token && token[i] && i < kOperatorChars; ++i)
        slot[i] = token[i];
    slot[i] = 0;
    return true;
}

const wchar_t* CalStack::PopOperator()
{
    return m_opCount > 0 ? m_ops[--m_opCount] : nullptr;
}

const wchar_t* CalStack::TopOperator() const
{
    return m_opCount > 0 ? m_ops[m_opCount - 1] : nullptr;
}

bool CalStack::PushValue(double value)
{
    if (m_valueCount >= kSlots)
        return false;
    m_values[m_valueCount++] = value;
    return true;
}

bool CalStack::PopValue(double& value)
{
    if (m_valueCount <= 0) {
        value = 0;
        return false;
    }
    value = m_values[--m_valueCount];
    return true;
}
