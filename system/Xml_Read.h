// The forgiving XML reader and the sniffers that look at a text before any
// tree is built. The reader finds tags by "<" and ">", splits a tag into a
// name and attributes, keeps the texts of an element (joined by a blank) and
// recurses for children. Comments and processing instructions become
// elements; a DOCTYPE declaration swallows the rest of the document and is
// unwrapped at the end. It reports nothing: the caller judges the result by
// its name (an empty element, "root" or an unexpected name).
//
// Bad input: a ">" inside a quoted attribute value does not end a tag; an end
// tag closes only an element of exactly its name (an end tag of an enclosing
// element ends the inner ones, any other is skipped); a "<", "<!--" or "<?"
// that is never closed ends reading; nesting deeper than 1000 elements, and
// a name or attribute of a tag longer than Xml_GetLimits().maxToken (told as
// a read failure), make the document an empty element. Texts and attribute values have the five
// predefined entities and numeric character references decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/CharClass.h"
#include "platform/FillingBytes.h"
#include "platform/CString.h"
#include "system/Xml_E.h"

class MessageBase;

// Bounds of every reading: the longest name or attribute (name, "=" and
// value) of a tag, in units of the text read (bytes of UTF-8). A coordinate
// list of a model of millions of triangles takes some tens of MB.
struct Xml_Limits {
    size_t maxToken = size_t(256) << 20;
};
// The process-wide bounds (the defaults above unless changed).
Xml_Limits Xml_GetLimits();
// Tests lower the bounds with it.
void Xml_SetLimits(const Xml_Limits& limits);

// The white space of markup and the one the reader trims from the ends of a
// text: IsSpaceW, with the ASCII answer inline (asked for every unit of a tag).
inline bool Xml_IsSpace(uint32_t c)
{
    return c < 0x80 ? c == ' ' || (c >= '\t' && c <= '\r') : IsSpaceW(wchar_t(c));
}

// The document element of the text: the last top-level element that is
// neither a comment nor a processing instruction (the last top-level item
// when there is no such element; when the chosen one is a DOCTYPE, its last
// element child, or an empty element). A text without any element gives the
// element "root".
Xml_E Xml_ParseDocument(const std::wstring& text);

// Xml_ParseDocument of the file's text, decoded as LoadText decodes it,
// except that a file without a byte-order mark whose first bytes are
// 3C 00 3F 00, 3C 00 00 00, 00 3C 00 3F or 00 00 00 3C is UTF-16LE,
// UTF-32LE, UTF-16BE or UTF-32BE. UTF-8 and ASCII files are read from their
// bytes, without a decoded copy. A file that cannot be read gives the
// element "root".
Xml_E Xml_ReadFile(const std::wstring& path);

// Xml_ReadFile that holds only what the caller keeps: each outermost element
// named one of names is handed to take() whole as soon as it has been read,
// and in the document returned it stands as an empty element of its name
// whose Xml_HandedOutIndex is its place in the order of hand-outs (0, 1, ...).
// Outside those elements the document keeps names only (no attributes, texts
// or comment texts), with the structure and choice of document element of
// Xml_ReadFile. A UTF-8 or ASCII file is read in place from its bytes
// (mapped; from 8 MiB to 1 GiB read into one buffer filled in huge pages).
Xml_E Xml_WalkFile(const std::wstring& path, const std::vector<std::wstring>& names,
                   const std::function<void(Xml_E&&)>& take);
// The size from which Xml_ReadFile and Xml_WalkFile read a file into a buffer
// of their own instead of where it lies.
inline constexpr uint64_t kXmlFileHeldFrom = uint64_t(8) << 20;
// Xml_ReadFile and Xml_WalkFile of a file's bytes held in memory: decoded
// and read as the file of those bytes would be (UTF-8 and ASCII in place).
Xml_E Xml_ReadBytes(const unsigned char* data, size_t size);
Xml_E Xml_WalkBytes(const unsigned char* data, size_t size, const std::vector<std::wstring>& names,
                    const std::function<void(Xml_E&&)>& take);
// Xml_WalkBytes of bytes read while they arrive (see FillingBytes; it waits
// for them and for their end, and does not let them go). whole: they came
// whole and were read as Xml_WalkBytes reads them (UTF-8 and ASCII in
// place); else the result and what take() heard count for nothing.
Xml_E Xml_WalkFilling(FillingBytes& bytes, const std::vector<std::wstring>& names,
                      const std::function<void(Xml_E&&)>& take, bool& whole);

// The hand-out number of an element that stands for one handed out; -1 for
// any other element.
int Xml_HandedOutIndex(const Xml_E& stand);

// Xml_ParseElement under a progress counter "import xml ..." over the text.
Xml_E Xml_ParseWithProgress(const std::wstring& text, size_t& pos);

// Reads the element, comment or processing instruction at or after pos; pos
// then stands on the last character consumed. An empty element, pos
// unchanged, when there is none or it is never closed. progress may be null.
Xml_E Xml_ParseElement(const std::wstring& text, size_t& pos, MessageBase* progress);

// Name and attributes of the text between "<" and ">": the first token is
// the name; tokens with "=" give attributes (one pair of enclosing quotes
// removed, references decoded), others are ignored. Empty for an empty
// text, "?...?", a comment tag and a token past the bound.
Xml_E Xml_ParseTag(const std::wstring& tagText);

// The tokens of a tag: white space and "/" separate them, a quoted run
// (quotes included) stays in its token.
std::vector<std::wstring> Xml_SplitTag(const std::wstring& text);

// When text[pos] is the quote: the run up to the next quote (both included),
// pos on the closing quote; without one the rest of the text, pos on its last
// character. Otherwise an empty run.
std::wstring Xml_ReadQuoted(const std::wstring& text, wchar_t quote, size_t& pos);

// The characters after the next "<" at or after pos up to a blank, tab, CR,
// LF, "/" or ">"; empty when there is no "<" (and for an end tag).
std::wstring Xml_NextTagName(const std::wstring& text, size_t pos);

// Moves pos to the next c unless it stands on one; false (pos unchanged)
// when there is none.
bool Xml_SkipToChar(const std::wstring& text, size_t& pos, wchar_t c);

// At least five characters, "!--" at the start and "--" at the end.
bool Xml_IsCommentTag(const std::wstring& text);

// &lt; &gt; &amp; &quot; &apos; and &#...; / &#x...; replaced by their
// characters; anything else stays as written.
std::wstring Xml_DecodeEntities(const std::wstring& text);

// Encoding codes: 8 UTF-8, 16 UTF-16, 74 Shift-JIS, 0 none found.
// Looks at the first ten lines in three passes (XML declaration, HTML
// charset, VRML/X3D header); the first pass with a non-zero code decides.
int Xml_DeclaredEncodingOfLines(const std::vector<std::wstring>& lines);
// The whole text as one line.
int Xml_DeclaredEncoding(const std::wstring& text);
// The declaration pass alone over the first ten CR LF lines.
int Xml_DeclaredEncodingCS(const CString& text);

// The root element's name of a text with an XML declaration (the first tag
// after a DOCTYPE, else the first tag after the declaration); empty without
// "<?xml" or a tag.
std::wstring Xml_RootName(const std::wstring& text);
