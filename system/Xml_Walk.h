// A streaming walk over an XML file for readers that keep only what they
// parse: the walker hears of each element in document order and chooses
// which ones it takes whole; nothing else of the document is held.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "system/Xml_E.h"

// An attribute of a plain element, as written: name="value".
struct Xml_PlainAttribute {
    std::string_view name, value;
};

// Takes a run of plain empty elements cut into pieces that are parsed on a
// team of threads (see Xml_Walker::RunTaker).
class Xml_RunTaker {
public:
    virtual ~Xml_RunTaker() = default;
    // Room for pieces 0 .. pieces - 1, before any Parse.
    virtual void Begin(size_t pieces) = 0;
    // The next element of a piece, by its attributes in the order written.
    // Several pieces are parsed at once, the elements of one piece in order.
    // False: this element is not taken here (nothing of it is kept); the walk
    // takes it.
    virtual bool Parse(size_t piece, const Xml_PlainAttribute* attributes, size_t count) = 0;
    // The elements of the first pieces, in order, as Take would have taken
    // them one by one; those of the other pieces are dropped.
    virtual void Join(size_t pieces) = 0;
};

class Xml_Walker {
public:
    virtual ~Xml_Walker() = default;
    // The start tag (name and attributes, no children) of an element met
    // outside the elements taken whole. True: the element is read whole and
    // handed to Take; false: the walk goes into it and End follows its end.
    virtual bool Start(const Xml_E& tag) = 0;
    // The end of the element of the last Start that answered false and has
    // not ended yet (also when the document breaks off inside it).
    virtual void End() = 0;
    // An element chosen by Start, whole.
    virtual void Take(Xml_E&& element) = 0;
    // Asked after an empty element of a UTF-8 or ASCII text was taken whole:
    // a taker for the siblings of its name that follow it and are plain,
    // which Start would take whole as it took this one; null for none. Plain:
    // white space only before it, then "<" name, attributes name="value"
    // each after white space, white space and "/>"; attribute names of ASCII
    // letters, digits, "_", "-" and ".", none beginning with "xmlns"; values
    // of printable ASCII without quotes, "&", "<", ">", "/" or "=".
    virtual Xml_RunTaker* RunTaker() { return nullptr; }
};

// Reads the file as Xml_ReadFile does (decoding, the same forgiving rules,
// the 1000-level bound), telling the walker as it goes. The result is the
// document element as Xml_ReadFile would choose it, holding only the names
// of the elements walked into, without the elements taken whole; an empty
// element when the depth bound broke the reading (the walker then has
// heard part of the document), "root" when the file holds no element.
Xml_E Xml_WalkFileEvents(const std::wstring& path, Xml_Walker& walker);
