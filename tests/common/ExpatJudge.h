#pragma once
// libexpat as the judge of the XML documents the writers make.

#include <expat.h>

#include <map>
#include <string>
#include <vector>

// What expat reads of a document: whether it is well-formed, and every
// attribute value by "element@attribute", in document order.
struct ExpatRead {
    bool ok = false;
    std::string error;
    std::map<std::string, std::vector<std::string>> values;
};

inline ExpatRead ParseWithExpat(const std::string& bytes)
{
    ExpatRead read;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &read);
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* r = static_cast<ExpatRead*>(data);
        for (const XML_Char** a = attributes; *a; a += 2)
            r->values[std::string(name) + "@" + a[0]].push_back(a[1]);
    });
    read.ok = XML_Parse(parser, bytes.data(), int(bytes.size()), 1) == XML_STATUS_OK;
    if (!read.ok)
        read.error = XML_ErrorString(XML_GetErrorCode(parser)) + std::string(" at line ") +
                     std::to_string(XML_GetCurrentLineNumber(parser));
    XML_ParserFree(parser);
    return read;
}
