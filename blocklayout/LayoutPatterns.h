// User patterns that travel with a layout file. Saving puts copies of the
// used user patterns (pattern-code classes 3 and 4) beside the file; loading
// appends the file's folder to the user-pattern folders (last, so it never
// shadows the user's own) and copies the user's own patterns found there
// into the temporary folder KAVO.tmp\BL_PCTV.tmp. A code names a file only
// when it is a bare file title; other codes are skipped with a log line, so
// a crafted layout writes nothing outside its folder.
#pragma once

#include "platform/CString.h"

class BLInf;

// The user number: "BlockLay\2006_08_16"/"UserNumber" (0).
int LayoutUserNumber();
// The folder the user's own patterns beside a loaded layout are copied to:
// the product's temporary folder + "BL_PCTV.tmp" (not created).
CString LayoutPatternTempFolder();

// Saving (storing): each used code through CopyUserPatOnce into the layout
// file's folder, then each code of eight characters not starting with the
// user number ("%04d") copied there from FindPatFile as code + ".tvk" unless
// that file exists. Loading: the folder appended to the user-pattern
// folders, its files user number + "????.tvk" copied into the temporary
// folder unless there already (each registered for deletion at exit), and
// a log of them written there. 1.
int CopyLayoutPatterns(const BLInf& parts, const CString& layoutPath, bool storing);
