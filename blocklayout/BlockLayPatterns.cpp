// The layout's part lists, pattern-code classes and pattern files.
#include "blocklayout/BlockLay.h"

#include "blocklayout/LayoutPatterns.h"
#include "blocklayout/PatternCodes.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "system/ArrayPasses.h"
#include "system/ShellExec.h"

// Passes the layout's questions about pattern codes and files on to free functions that work on
// its BLInf. ShowMissingParts builds on GetMissingPatterns and turns its list into a message.
int BlockLay::UniqueStrings(CStringArray& list)
{
    return UniqueArrayCS(list);
}

int BlockLay::ClassifyPatternCodes(CStringArray* class1, CStringArray* class2, CStringArray* class3,
                                   CStringArray* class4)
{
    // The leading :: is needed: without it the name would be looked up in the class and stop at
    // this member.
    return ::ClassifyPatternCodes(GetBLInf(), class1, class2, class3, class4);
}

int BlockLay::GetPatternCodes34(CStringArray& codes)
{
    return ::GetPatternCodes34(GetBLInf(), codes);
}

int BlockLay::CopyPatternsOnce(CArchive& ar)
{
    // An archive may have no file behind it; the path is then empty.
    const CFile* file = ar.GetFile();
    return CopyLayoutPatterns(GetBLInf(), file ? file->GetFilePath() : CString(), ar.IsStoring());
}

int BlockLay::GetMissingPatterns(CStringArray& codes)
{
    return AppendMissingPatterns(GetBLInf(), codes);
}

int BlockLay::CopyPlacedPatterns()
{
    return CopyPlacedPatternFiles(GetBLInf());
}

int BlockLay::ShowMissingParts()
{
    CStringArray missing;
    GetMissingPatterns(missing);
    // With nothing missing no box appears; the result is 1 either way.
    if (missing.GetSize() > 0)
        ShowLessMsgBox(MissingPartsText(missing));
    return 1;
}
