// A streaming walk over an XML file for readers that keep only what they
// parse: the walker hears of each element in document order and chooses
// which ones it takes whole; nothing else of the document is held.
#pragma once

#include <string>

#include "system/Xml_E.h"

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
};

// Reads the file as Xml_ReadFile does (decoding, the same forgiving rules,
// the 1000-level bound), telling the walker as it goes. The result is the
// document element as Xml_ReadFile would choose it, holding only the names
// of the elements walked into, without the elements taken whole; an empty
// element when the depth bound broke the reading (the walker then has
// heard part of the document), "root" when the file holds no element.
Xml_E Xml_WalkFileEvents(const std::wstring& path, Xml_Walker& walker);
