// User patterns that travel with a layout file. Saving puts copies of the
// used user patterns (pattern-code classes 3 and 4) beside the file; loading
// appends the file's folder to the user-pattern folders (last, so it never
// shadows the user's own) and copies the user's own patterns found there
// into the temporary folder KAVO.tmp\BL_PCTV.tmp. A code names a file only
// when it is a bare file title; other codes are skipped with a log line, so
// a crafted layout writes nothing outside its folder. Here too: the codes
// whose pattern cannot be found, the private numbered copies of the used
// user patterns and the message naming the missing patterns.
#pragma once

#include "platform/CString.h"
#include "platform/Collections.h"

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

// Appends the codes of classes 1, 2, 4 and 3 (in that order) whose pattern
// a fresh BAPat cannot load by name in unit 5; a code that is no bare file
// title is appended without a look-up. 1.
int AppendMissingPatterns(const BLInf& parts, CStringArray& missing);

// The private copies of the used user patterns: for every used code that
// is a bare file title and a user pattern name but no private copy (its
// fifth character "#"), the source FindPatFile finds is copied (never over
// a file) to the user pattern folder as the first four characters + "#" +
// the next free counter number ("%03d", of at most 900 tried) + ".tvk",
// registered for deletion at exit, and every placed part of the code gets
// the copy's title. A failed copy gives the parts the source path; no free
// number, or no source, leaves them as they are, with a log line. The
// counter lives for the run, starts from "BlockLay\2006_08_16"/
// "CopyPatBAPOnce" (500) and is written back on every number taken. 1.
int CopyPlacedPatternFiles(BLInf& parts);
// The next CopyPlacedPatternFiles reads the counter setting again (tests).
void ResetPlacedCopyCounter();

// The message naming the missing patterns: the lead text, two line feeds,
// then each name followed by five blanks, every fifth by a line feed
// instead.
CString MissingPartsText(const CStringArray& names);
