// Hand-made 3MF model parts and packages for the reader's tests: parts are
// written file by file into a scratch folder and packed by the archive
// engine.
#pragma once

#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/SysPath.h"
#include "platform/ZipEngine.h"
#include "tests/common/Scratch.h"

namespace threemf_test {

constexpr const char* kCoreNs = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
constexpr const char* kOldNs = "http://schemas.microsoft.com/3dmanufacturing/2013/01";
constexpr const char* kMaterialNs = "http://schemas.microsoft.com/3dmanufacturing/material/2015/02";

inline const std::string kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"model\" ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>"
    "<Default Extension=\"png\" ContentType=\"image/png\"/></Types>";

// The package relationships naming the target as the 3D model, with extra
// attributes (TargetMode=...) when given.
inline std::string RootRels(const std::string& target, const std::string& extra = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Target=\"" +
           target + "\" Id=\"rel0\" " + extra +
           " Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/></Relationships>";
}

// A model document: root with the namespace and unit, then the body.
inline std::string Model(const std::string& body, const std::string& ns = kCoreNs, const std::string& unit = "millimeter",
                         const std::string& extraNs = "")
{
    std::string root = "<model";
    if (!unit.empty())
        root += " unit=\"" + unit + "\"";
    if (!ns.empty())
        root += " xmlns=\"" + ns + "\"";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root + extraNs + ">" + body + "</model>";
}

// A triangle of vertices (x0 + 0/1, y0 + 0/1, 0) as a mesh.
inline std::string TriangleMesh(int x0 = 0, int y0 = 0)
{
    const std::string x = std::to_string(x0), x1 = std::to_string(x0 + 1), y = std::to_string(y0),
                      y1 = std::to_string(y0 + 1);
    return "<mesh><vertices><vertex x=\"" + x + "\" y=\"" + y + "\" z=\"0\"/><vertex x=\"" + x1 + "\" y=\"" + y +
           "\" z=\"0\"/><vertex x=\"" + x + "\" y=\"" + y1 +
           "\" z=\"0\"/></vertices><triangles><triangle v1=\"0\" v2=\"1\" v3=\"2\"/></triangles></mesh>";
}

// Files written into a scratch folder; a package packs some of them.
class PackageParts {
public:
    // Writes bytes to the system path rel below the scratch folder; its
    // program path.
    std::wstring Put(const std::string& rel, const std::string& bytes)
    {
        if (rel.find('/') != std::string::npos)
            RunSh("mkdir -p \"$(dirname \"$0\")\"", {m_scratch.Path() + "/" + rel});
        std::ofstream(m_scratch.Path() + "/" + rel, std::ios::binary) << bytes;
        return m_scratch.WidePath("/" + rel);
    }
    // A ZIP archive rel holding the parts, name to bytes (names with "/").
    std::wstring Package(const std::string& rel, const std::map<std::string, std::string>& parts)
    {
        const std::string folder = rel + ".parts";
        for (const auto& [name, bytes] : parts)
            Put(folder + "/" + name, bytes);
        const std::wstring archive = m_scratch.WidePath("/" + rel);
        ZipWriter zip;
        EXPECT_TRUE(zip.Open(archive));
        EXPECT_TRUE(zip.Add(m_scratch.WidePath("/" + folder), true));
        EXPECT_TRUE(zip.Commit());
        return archive;
    }
    // A core package: content types, root relationships and 3D/3dmodel.model.
    std::wstring CorePackage(const std::string& rel, const std::string& model,
                             std::map<std::string, std::string> more = {})
    {
        more["[Content_Types].xml"] = kContentTypes;
        more["_rels/.rels"] = RootRels("/3D/3dmodel.model");
        more["3D/3dmodel.model"] = model;
        return Package(rel, more);
    }
    const ScratchFolder& Scratch() const { return m_scratch; }

private:
    ScratchFolder m_scratch;
    EnvOverride m_tmp{"TMP", m_scratch.Path()};
};

} // namespace threemf_test
