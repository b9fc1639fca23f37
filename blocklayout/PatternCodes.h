// Pattern codes of the placed parts sorted into four classes by number
// range. A code of five or more characters whose leading part (all but the
// last four characters) reads as a number other than 0 is class 4; else the
// number f it stands for (a three-character code through PatCodeToNumber,
// then listed as "%05d" of it) is class 1 from 100 to the setting
// "PatData"/"SettingMaxTVQ" (3499), class 3 above that and below 4000, and
// class 2 otherwise (f compared unsigned, so -1 counts as very large).
#pragma once

#include "platform/CString.h"
#include "platform/Collections.h"

class BLInf;

// The class (1 to 4) of a code under the upper end maxTVQ of class 1;
// listed receives the code as it is listed (may be null).
int PatternCodeClass(const CString& code, int maxTVQ, CString* listed);

// The codes of the valid placed parts outside a composite, in list order,
// each class without repeats; each non-null list is replaced by its class.
// 1.
int ClassifyPatternCodes(const BLInf& parts, CStringArray* class1, CStringArray* class2, CStringArray* class3,
                         CStringArray* class4);
// Appends the codes of classes 3 and 4 (where user patterns fall). 1.
int GetPatternCodes34(const BLInf& parts, CStringArray& codes);
