// Passes over a CStringArray that show a progress display on long lists:
// sort, removal of repeats and reversal. Each changes the array in place and
// returns 1.
#pragma once

#include "platform/Collections.h"

// Ascending code-unit order (CString::Collate); equal items keep their
// order. O(n log n).
int SortArrayCS(CStringArray& array);
// The first of exactly equal items stays, in its place; later
// repeats go. Expected O(n).
int UniqueArrayCS(CStringArray& array);
// UniqueArrayCS without a progress display, for work that may run at
// program exit, after the user interface is gone.
void UniqueArrayQuiet(CStringArray& array);
// The items in reverse order.
int ReverseArrayCS(CStringArray& array);
