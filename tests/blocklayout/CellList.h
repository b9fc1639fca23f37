// A list receiver that keeps the cells it is given, for the list-row tests.
#pragma once

#include <string>
#include <vector>

#include "draw2d/List.h"

class CellList : public List {
public:
    std::vector<std::wstring> cells;

    int AddItem(const wchar_t* text) override
    {
        cells.emplace_back(text ? text : L"");
        return 1;
    }
};
