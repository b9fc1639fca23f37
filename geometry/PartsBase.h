// The bases of the part elements and of their arrays (the vertex table among
// them): each writes and reads its line or block of the parts text, and
// stores itself in an archive as that text.
#pragma once

#include <string>

#include "geometry/PartsTextLine.h"

class CArchive;

// Base of the element records; elements are values owned by their arrays,
// never deleted through this base.
class Parts_1_Base {
public:
    // The element's line: its fields, each followed by a blank.
    virtual std::wstring ToText() const = 0;
    // Sets every field from a line (missing tokens give the read defaults); 1.
    virtual int FromText(const std::wstring& line) = 0;
    // Loading: one line of the archive (UTF-16LE up to the line break) to
    // FromText. Storing: the line and CR LF as UTF-16LE, no mark. 1; the
    // archive's errors pass through.
    virtual int Serialize(CArchive& ar);

protected:
    Parts_1_Base() = default;
    Parts_1_Base(const Parts_1_Base&) = default;
    Parts_1_Base& operator=(const Parts_1_Base&) = default;
    ~Parts_1_Base() = default;
};

// Base of the element arrays, of the vertex table and of the parts list.
class Parts_A_Base {
public:
    virtual ~Parts_A_Base() = default;
    // The block text: block line and one line per element, each ended by CR LF.
    virtual std::wstring ToText() const = 0;
    // FromLines of the text's lines.
    virtual bool FromText(const std::wstring& text);
    // Replaces the elements and the auto-grow flag by the block's (its block
    // line first). False when the block holds fewer element lines than it
    // announces: the array then ends with the last line present.
    virtual bool FromLines(PartsLines lines) = 0;
    // The text form. Storing: ToText as UTF-16LE, no mark. Loading: the
    // block line and the lines it counts (ReadLineBlock) to FromText. 1; the
    // archive's errors pass through.
    virtual int Serialize(CArchive& ar);

protected:
    Parts_A_Base() = default;
    Parts_A_Base(const Parts_A_Base&) = default;
    Parts_A_Base& operator=(const Parts_A_Base&) = default;
};
