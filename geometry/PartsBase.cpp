/*
 * Stores part elements and arrays as the text their ToText gives and loads them by handing the
 * lines read to FromText, so a derived class need only supply the text form.
 */
#include "geometry/PartsBase.h"

#include "platform/Archive.h"
#include "system/TextArchive.h"

int Parts_1_Base::Serialize(CArchive& ar)
{
    if (ar.IsLoading()) {
        CString line;
        ar.ReadString(line);
        FromText(line.Std());
        return 1;
    }
    CStringArray lines;
    lines.Add(CString(ToText()));
    return SerializeLinesCS(ar, lines, true);
}

bool Parts_A_Base::FromText(const std::wstring& text) { return FromLines(SplitPartsLineViews(text)); }

int Parts_A_Base::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Lives past the archive write, so all names changed within ToText share one log line.
        PartsTextExport names;
        return WriteTextCS(ar, CString(ToText()), true);
    }
    FromText(ReadLineBlock(ar).Std());
    return 1;
}
