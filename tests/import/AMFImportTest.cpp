/*
 * Feeds a one-triangle AMF document to GonsA_FromFile, plain under two extensions and then zipped,
 * and checks the model that comes back. The fixture writes its inputs below a scratch folder. The
 * zip limits are shared state, so the archive test saves them, lowers them for one read and puts
 * them back.
 */
#include <gtest/gtest.h>

#include "import/MeshImport.h"
#include "platform/ZipEngine.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"

namespace {

const std::string kTriangle =
    "<?xml version=\"1.0\"?>\n<amf unit=\"meter\"><object><mesh><vertices>"
    "<vertex><coordinates><x>1</x><y>0</y><z>0</z></coordinates></vertex>"
    "<vertex><coordinates><x>0</x><y>1</y><z>0</z></coordinates></vertex>"
    "<vertex><coordinates><x>0</x><y>0</y><z>1</z></coordinates></vertex>"
    "</vertices><volume><triangle><v1>0</v1><v2>1</v2><v3>2</v3></triangle></volume></mesh></object></amf>\n";

class AMFImportTest : public testing::Test {
protected:
    ScratchFolder m_scratch;
    // Must stay declared after m_scratch, whose path it takes; members are built in this order and
    // destroyed in reverse.
    EnvOverride m_tmp{"TMP", m_scratch.Path()};

    std::wstring Put(const std::string& rel, const std::string& bytes)
    {
        const std::wstring path = m_scratch.WidePath("/" + rel);
        WriteFileBytes(path, ByteVec(bytes.begin(), bytes.end()));
        return path;
    }
};

// The row "amf", the XML root "amf" under another extension, and a zipped
// document under the row, whose unpacking counts against the import's
// inflate budget.
TEST_F(AMFImportTest, ReadByRowRootAndArchive)
{
    for (const char* name : {"d.amf", "d.xml"}) {
        const GonsA model = GonsA_FromFile(Put(name, kTriangle).c_str());
        ASSERT_EQ(model.size(), 1u) << name;
        // The document's unit is the metre, so x = 1 arrives as 1000.
        EXPECT_DOUBLE_EQ(model[0].Points()[0].x, 1000);
    }
    const std::wstring member = Put("m.amf", kTriangle);
    const std::wstring archive = m_scratch.WidePath("/z.amf");
    ZipWriter zip;
    ASSERT_TRUE(zip.Open(archive));
    ASSERT_TRUE(zip.Add(member));
    ASSERT_TRUE(zip.Commit());
    EXPECT_EQ(GonsA_FromFile(archive.c_str()).size(), 1u);
    const ZipLimits saved = GetZipLimits();
    // One byte less than the document needs. The check below is an EXPECT, so the restoring line
    // runs even if it fails.
    SetZipLimits({kTriangle.size() - 1, saved.maxEntries});
    EXPECT_TRUE(GonsA_FromFile(archive.c_str()).empty());
    SetZipLimits(saved);
}

} // namespace
