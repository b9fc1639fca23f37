// A 3DS chunk tree as XML (the ew7 form): every chunk the element of
// Chunk3DS_ToXmlElement, its child chunks' elements appended after that
// element's own children, in chunk order.
#pragma once

#include "cad/Chunk_3DS.h"
#include "system/Xml_Out.h"

// The chunk's element with the elements of all its descendant chunks,
// walked with a stack of its own (no recursion however deep the tree).
Xml_E Chunk3DS_ToXml(const Chunk_3DS& chunk);
// The same element written into the sink (the stream form), chunk by chunk.
void Chunk3DS_WriteXml(Xml_Sink& out, const Chunk_3DS& chunk);
