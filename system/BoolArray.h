// An array of int flags of a given size, every item set to one value.
// Reading outside the array raises CInvalidArgException, as CArray does.
#pragma once

#include "platform/Collections.h"

class BoolArray : public CArray<int, int> {
public:
    BoolArray(INT_PTR count, int value)
    {
        SetSize(count);
        for (int& item : *this)
            item = value;
    }
};
