/*
 * Checks how a document template splits its newline-separated string into fields picked by index,
 * and how a document takes its title from the path it is given. The two tests share no state.
 */
#include <gtest/gtest.h>

#include "platform/Document.h"

TEST(DocTemplate, DocStringFieldsByIndex)
{
    const CDocTemplate docTemplate(L"\nPattern\nPattern\nPattern files (*.tvk)\n.tvk\nQuelt.Pattern");
    const struct {
        CDocTemplate::DocStringIndex index;
        const wchar_t* text;
        BOOL found;
    } cases[] = {
        {CDocTemplate::windowTitle, L"", FALSE},
        {CDocTemplate::docName, L"Pattern", TRUE},
        {CDocTemplate::filterName, L"Pattern files (*.tvk)", TRUE},
        {CDocTemplate::filterExt, L".tvk", TRUE},
        {CDocTemplate::regFileTypeId, L"Quelt.Pattern", TRUE},
        {CDocTemplate::regFileTypeName, L"", FALSE}, // past the last field
    };
    for (const auto& c : cases) {
        // Starting from stale text shows that a failed look-up also empties the output:
        // windowTitle is the empty field before the first newline, so it gives FALSE and L"".
        CString text = L"stale";
        EXPECT_EQ(docTemplate.GetDocString(text, c.index), c.found) << c.index;
        EXPECT_EQ(text, c.text) << c.index;
    }
}

TEST(Document, PathNameSetsTheTitle)
{
    CDocument doc;
    EXPECT_TRUE(doc.GetPathName().IsEmpty());
    EXPECT_EQ(doc.GetDocTemplate(), nullptr);
    doc.SetPathName(L"\\home\\u\\stone.tvk");
    EXPECT_EQ(doc.GetPathName(), L"\\home\\u\\stone.tvk");
    EXPECT_EQ(doc.GetTitle(), L"stone.tvk");
}
