// Member-form lines as far as the data holds them.
#pragma once

#include "blocklayout/RecordSection.h"

// LoadMemberLines without the entries past the end of the data: a stored
// line keeps its LF, so only a line that was never read is empty. A count
// larger than the lines stored then adds no blank record.
inline CStringArray LoadStoredMemberLines(CArchive& ar, int count)
{
    CStringArray lines = LoadMemberLines(ar, count);
    INT_PTR read = lines.GetSize();
    while (read > 0 && lines[read - 1].IsEmpty())
        --read;
    lines.SetSize(read);
    return lines;
}
