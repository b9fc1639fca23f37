// The editor's current item: an input size chosen by index, by item number
// or as the next one, and its formula set from a text.
#include "pattern/MaPatE.h"

namespace {

constexpr int kInputSize = 1;
// Item numbers above this are joints, which these operations do not select.
constexpr int kLastSizeItemNo = 10;

} // namespace

bool MaPatE::SetCurrentItem(int kind, WORD index)
{
    if (kind == kInputSize && index >= WORD(CountInputSizes()))
        return false;
    SetCursor(kind, index);
    return true;
}

bool MaPatE::SelectItemNo(WORD number)
{
    const int count = WORD(CountInputSizes());
    if (number == 0 || (number > kLastSizeItemNo && number > count)) {
        SetCursor(0, 0);
        return true;
    }
    if (number <= count) {
        SetCursor(kInputSize, number - 1);
        return true;
    }
    if (count == 0)
        return false;
    SetCursor(kInputSize, count - 1);
    return true;
}

bool MaPatE::NextSizeItem()
{
    const int count = WORD(CountInputSizes());
    if (GetCursorKind() == kInputSize && GetCursorIndex() + 1 < count) {
        SetCursor(kInputSize, GetCursorIndex() + 1);
        return true;
    }
    if (count == 0) {
        SetCursor(0, -1);
        return false;
    }
    SetCursor(kInputSize, 0);
    return true;
}

bool MaPatE::SetCurrentValueText(const CString& text)
{
    if (GetCursorKind() != kInputSize)
        return false;
    return SetSizPFormula(GetCursorIndex(), text);
}
