/*
 * Sorts the pattern codes of a layout's parts into four classes by the number each code stands
 * for. PatternCodeClass judges one code and gives its listed form; ClassifyPatternCodes collects
 * these per class, and GetPatternCodes34 passes on two of the classes.
 */
#include "blocklayout/PatternCodes.h"

#include <array>

#include "blocklayout/BLInf.h"
#include "pattern/PatFile.h"
#include "platform/CrtNumbers.h"
#include "system/ArrayPasses.h"
#include "system/EnvKAVO.h"

// With maxTVQ 3499, "13500" has the leading part 1 and is class 4, while "03500" has 0 there and
// 3500 behind it, so class 3.
int PatternCodeClass(const CString& code, int maxTVQ, CString* listed)
{
    CString c = code;
    int g = 0;
    int f = WinWtoi(c);
    if (c.GetLength() >= 5) {
        g = WinWtoi(c.Left(c.GetLength() - 4));
        f = WinWtoi(c.Right(4));
    }
    if (c.GetLength() == 3) {
        f = PatCodeToNumber(c);
        c.Format(L"%05d", f);
    }
    if (listed)
        *listed = c;
    const unsigned n = unsigned(f), top = unsigned(maxTVQ);
    if (g != 0)
        return 4;
    if (n >= 100 && n <= top)
        return 1;
    if (n > top && n < 4000)
        return 3;
    return 2;
}

int ClassifyPatternCodes(const BLInf& parts, CStringArray* class1, CStringArray* class2, CStringArray* class3,
                         CStringArray* class4)
{
    // Read once ahead of the loop, so one upper end holds for the whole list.
    const int maxTVQ = EnvKAVO_GetInt(L"PatData", L"SettingMaxTVQ", 3499);
    std::array<CStringArray, 4> classes;
    for (const auto& record : parts.GetArray()) {
        if (!record || !record->HasColorAndSizes() || record->InCompound())
            continue;
        CString listed;
        const int k = PatternCodeClass(record->GetShape(), maxTVQ, &listed);
        classes[size_t(k - 1)].Add(listed);
    }
    CStringArray* outs[] = {class1, class2, class3, class4};
    for (size_t k = 0; k < classes.size(); ++k) {
        UniqueArrayCS(classes[k]);
        if (outs[k])
            *outs[k] = classes[k];
    }
    return 1;
}

int GetPatternCodes34(const BLInf& parts, CStringArray& codes)
{
    CStringArray class3, class4;
    ClassifyPatternCodes(parts, nullptr, nullptr, &class3, &class4);
    // Earlier contents of codes stay, and repeats against them are not removed.
    codes.Append(class3);
    codes.Append(class4);
    return 1;
}
