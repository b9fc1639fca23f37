#include <gtest/gtest.h>

#include "import/MeshImport.h"
#include "tests/xmlformats/ThreeMFFixtures.h"

using namespace threemf_test;

namespace {

// The dispatcher reads 3MF by the extensions "3mf" and "model" and by the
// XML root "model".
TEST(ThreeMFImport, ByExtensionAndRoot)
{
    PackageParts parts;
    const std::string doc = Model("<resources><object>" + TriangleMesh(3) + "</object></resources>", kOldNs);
    const std::wstring files[] = {parts.CorePackage("a.3mf", doc), parts.Put("b.model", doc), parts.Put("c.xml", doc)};
    for (const std::wstring& f : files) {
        EXPECT_TRUE(HasMeshReader(f.c_str()));
        const GonsA m = GonsA_FromFile(f.c_str());
        ASSERT_EQ(1u, m.size());
        EXPECT_EQ(3.0, m[0].Points()[0].x);
    }
    EXPECT_TRUE(GonsA_FromFile(parts.Put("e.3mf", "<amf/>").c_str()).empty());
}

} // namespace
