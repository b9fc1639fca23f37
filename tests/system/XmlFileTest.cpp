#include <gtest/gtest.h>

#include "platform/UtfBytes.h"
#include "system/TextFiles.h"
#include "system/Xml_Out.h"
#include "system/Xml_Read.h"
#include "tests/system/TempEnv.h"

namespace {

TEST(XmlFile, ExportWritesTheDocumentAndReadsBack)
{
    TempEnv env;
    Xml_E doc(L"doc", L"a<b");
    doc.AddAttribute(L"name", L"\x00FC");
    doc.AddChild(Xml_E(L"c"));
    const std::wstring path = env.Wide("/out.xml");
    ASSERT_TRUE(Xml_Out::ExportI(doc, path));
    const ByteVec bytes = ReadFileBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Xml_Out::DocumentUtf8(doc));
    const Xml_E back = Xml_ReadFile(path);
    EXPECT_EQ(back.GetText(), L"a<b");
    EXPECT_EQ(back.GetAttributeValue(L"name"), L"\x00FC");
    EXPECT_EQ(back.GetChild(0).GetName(), L"c");
}

TEST(XmlFile, ExportReportsAFileThatCannotBeCreated)
{
    TempEnv env;
    EXPECT_FALSE(Xml_Out::ExportI(Xml_E(L"doc"), L""));
}

TEST(XmlFile, ReadFileDecodesByTheByteOrderMark)
{
    TempEnv env;
    const std::wstring path = env.Wide("/in.xml");
    const std::string utf16 = "\xFF\xFE" + WideToUtf16(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"\x00E9\"/>",
                                                       ByteOrder::LittleEndian);
    ASSERT_TRUE(WriteFileBytes(path, ByteVec(utf16.begin(), utf16.end())));
    EXPECT_EQ(Xml_ReadFile(path).GetAttributeValue(L"a"), L"\x00E9");
    EXPECT_EQ(Xml_ReadFile(env.Wide("/missing.xml")).GetName(), L"root");
}

} // namespace
