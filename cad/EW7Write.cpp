#include "cad/EW7Write.h"

#include <utility>

#include "cad/Chunk3DSXml.h"
#include "cad/GonsTo3DS.h"
#include "meshio/ExportHeader.h"
#include "meshio/GonsOps.h"
#include "system/Xml_Out.h"

bool GonsA_ToEW7(GonsA model, const std::wstring& outputPath)
{
    const ExportHeaderModel sizes{GonsA_GetExtent(model), model.size(), model.GetName(), outputPath};
    const Chunk_3DS tree = GonsA_To3DS(std::move(model), outputPath);
    Xml_OutStream out;
    if (!out.Begin(outputPath))
        return false;
    out.Open(L"e_xml_3DS");
    for (const std::wstring& entry : ExportHeaderEntries(ExportWriter::GonsEw7, sizes)) {
        Xml_E comment;
        comment.SetComment(entry);
        out.Element(comment);
    }
    Chunk3DS_WriteXml(out, tree);
    out.Close();
    return out.Commit();
}
