// The bases of the part elements and of their arrays (the vertex table among
// them): each writes and reads its line or block of the parts text.
#pragma once

#include <string>

// Base of the element records; elements are values owned by their arrays,
// never deleted through this base.
class Parts_1_Base {
public:
    // The element's line: its fields, each followed by a blank.
    virtual std::wstring ToText() const = 0;
    // Sets every field from a line (missing tokens give the read defaults); 1.
    virtual int FromText(const std::wstring& line) = 0;

protected:
    Parts_1_Base() = default;
    Parts_1_Base(const Parts_1_Base&) = default;
    Parts_1_Base& operator=(const Parts_1_Base&) = default;
    ~Parts_1_Base() = default;
};

// Base of the element arrays and of the vertex table.
class Parts_A_Base {
public:
    virtual ~Parts_A_Base() = default;
    // The block text: block line and one line per element, each ended by CR LF.
    virtual std::wstring ToText() const = 0;
    // Replaces the elements and the auto-grow flag by the block's. False when
    // the block holds fewer element lines than it announces: the array then
    // ends with the last line present.
    virtual bool FromText(const std::wstring& text) = 0;

protected:
    Parts_A_Base() = default;
    Parts_A_Base(const Parts_A_Base&) = default;
    Parts_A_Base& operator=(const Parts_A_Base&) = default;
};
