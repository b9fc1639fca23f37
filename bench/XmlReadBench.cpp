// Xml_ReadFile against libexpat on two 50 MB files in the private temporary
// folder, in one run: a 3MF-style mesh (vertex and triangle elements with
// three attributes each) and a text-heavy document. Reports MB/s of both
// readers, their ratio, and the reader's peak heap against the file's bytes.
// Expat only counts elements; it stands here as the yardstick.
#include <benchmark/benchmark.h>

#include "bench/HeapCounter.h"

#include <expat.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench/RatioReporter.h"
#include "platform/FileApi.h"
#include "system/Files.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"
#include "system/Xml_Read.h"

namespace {

// 50u << 20 is 52,428,800 bytes. Both generators test their string against it as they grow, so the
// two files come out near this size, not exactly on it.
constexpr size_t kFileBytes = 50u << 20;

std::wstring Folder() { return GetTempFolder() + L"\\XmlReadBench"; }
std::wstring MeshPath() { return Folder() + L"\\mesh.model"; }
std::wstring TextPath() { return Folder() + L"\\text.xml"; }

// The remainder lies in 0 to 1,999,999, so the value runs from -100.0000 to 99.9999. A draw of
// 1,234,567 becomes 234,567 / 10,000, written as 23.4567 with four decimals and 23.457 with three.
std::string Number(std::mt19937& random, int decimals)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, (double(random() % 2000000) - 1000000.0) / 10000.0);
    return buffer;
}

// A 3MF model part: vertices, then twice as many triangles.
std::string MakeMesh()
{
    // The fixed seed gives the same mesh on every run, so times from separate runs measure the
    // same input.
    std::mt19937 random(3);
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"millimeter\" xml:lang=\"en-US\" "
                    "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n <resources>\n  "
                    "<object id=\"1\" type=\"model\">\n   <mesh>\n    <vertices>\n";
    // Vertices fill the first 45% (23,592,960 bytes) and triangles the rest. Triangle lines are
    // shorter, which is how they come to outnumber the vertices.
    const size_t vertexBytes = kFileBytes * 45 / 100;
    int vertices = 0;
    for (; s.size() < vertexBytes; ++vertices)
        s += "     <vertex x=\"" + Number(random, 4) + "\" y=\"" + Number(random, 4) + "\" z=\"" + Number(random, 3) +
             "\"/>\n";
    s += "    </vertices>\n    <triangles>\n";
    // The 100 bytes held back are roughly what the closing tags take.
    while (s.size() < kFileBytes - 100) {
        // v stays within 0 to vertices - 3, so v + 2 is at most the last vertex index. This needs
        // more than two vertices, which the byte target guarantees.
        const int v = int(random() % unsigned(vertices - 2));
        s += "     <triangle v1=\"" + std::to_string(v) + "\" v2=\"" + std::to_string(v + 1) + "\" v3=\"" +
             std::to_string(v + 2) + "\"/>\n";
    }
    s += "    </triangles>\n   </mesh>\n  </object>\n </resources>\n <build><item objectid=\"1\"/></build>\n</model>\n";
    return s;
}

// Sections of paragraphs: long texts with references, a few inline
// elements and some non-ASCII letters.
std::string MakeText()
{
    // The words go into the file as they stand, so markup characters are already written as
    // entities and the non-ASCII words are UTF-8 bytes, as the XML declaration says.
    static const char* const words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "m\xC3\xBCller", "\xE6\x97\xA5\xE6\x9C\xAC",
                                        "&amp;", "consectetur", "adipiscing", "elit", "&lt;tag&gt;", "sed", "do"};
    std::mt19937 random(5);
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<book>\n";
    // The size is tested only between sections, and a section takes several kilobytes, so the file
    // can end somewhat past kFileBytes.
    for (int section = 0; s.size() < kFileBytes - 1000; ++section) {
        s += " <section id=\"s" + std::to_string(section) + "\">\n  <title>Section " + std::to_string(section) +
             "</title>\n";
        for (int p = 0; p < 8; ++p) {
            s += "  <p class=\"body\">";
            for (int w = 0; w < 120; ++w) {
                s += words[random() % (sizeof words / sizeof *words)];
                // A line breaks after words 39, 79 and 119, giving three lines of 40 words in each
                // paragraph.
                s += w % 40 == 39 ? "\n   " : " ";
            }
            s += "<em>note</em></p>\n";
        }
        s += " </section>\n";
    }
    return s + "</book>\n";
}

void WriteFile(const std::wstring& path, const std::string& bytes)
{
    WriteFileBytes(path, ByteVec(bytes.begin(), bytes.end()));
}

// Counts e itself and all its descendants, one call level per tree level. The total is comparable
// with the start tags that CountStart sees.
size_t CountElements(const Xml_E& e)
{
    size_t n = 1;
    for (const Xml_E& c : e.Children())
        n += CountElements(c);
    return n;
}

void ReadWithReader(benchmark::State& state, const std::wstring& path)
{
    // Read once before the timed loop, only to learn the file's size.
    const size_t bytes = ReadFileBytes(path).size();
    double peak = 0;
    size_t elements = 0;
    for (auto _ : state) {
        PeakScope scope;
        const Xml_E doc = Xml_ReadFile(path);
        // The walk over the tree is inside the timed part, a cost that the expat side does not
        // have.
        elements = CountElements(doc);
        // Taken while doc is still alive. The scope opened before the read, so it covers loading
        // the file as well as building the tree.
        peak = scope.Mb();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
    state.counters["elements"] = double(elements);
    // Turns megabytes back into bytes and divides by the file size: a peak of 150 MB on a 50 MB
    // file gives 3.
    state.counters["peak_x_file"] = peak * 1024.0 * 1024.0 / double(bytes);
}

// Expat passes the pointer set by XML_SetUserData as the first argument, here the address of the
// caller's elements counter.
void XMLCALL CountStart(void* count, const XML_Char*, const XML_Char**) { ++*static_cast<size_t*>(count); }

void ReadWithExpat(benchmark::State& state, const std::wstring& path)
{
    size_t bytes = 0;
    size_t elements = 0;
    for (auto _ : state) {
        // The file is loaded inside the loop because Xml_ReadFile also starts from the path, so
        // both times include the disk read.
        const ByteVec data = ReadFileBytes(path);
        bytes = data.size();
        // Without this reset the three iterations would add up to three times the element count.
        elements = 0;
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &elements);
        XML_SetElementHandler(parser, CountStart, nullptr);
        // The whole file goes in as one buffer, and the final 1 tells expat that no more follows.
        // SkipWithError does not leave the loop body, so the parser is still freed after a
        // failure.
        if (XML_Parse(parser, reinterpret_cast<const char*>(data.data()), int(data.size()), 1) != XML_STATUS_OK)
            state.SkipWithError("expat failed");
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
    state.counters["elements"] = double(elements);
}

void BM_Mesh_Reader(benchmark::State& s) { ReadWithReader(s, MeshPath()); }
void BM_Mesh_Expat(benchmark::State& s) { ReadWithExpat(s, MeshPath()); }
void BM_Text_Reader(benchmark::State& s) { ReadWithReader(s, TextPath()); }
void BM_Text_Expat(benchmark::State& s) { ReadWithExpat(s, TextPath()); }

} // namespace

BENCHMARK(BM_Mesh_Expat)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Mesh_Reader)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Text_Expat)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Text_Reader)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CreateFolders(Folder());
    WriteFile(MeshPath(), MakeMesh());
    WriteFile(TextPath(), MakeText());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("(straightforward = libexpat, new = Xml_ReadFile: below 1 means the reader is slower)\n");
    reporter.PrintRatio("3MF-style mesh", "BM_Mesh_Expat", "BM_Mesh_Reader");
    reporter.PrintRatio("text-heavy", "BM_Text_Expat", "BM_Text_Reader");
    // RemoveDirectoryW removes only an empty folder, so both files must go first.
    DeleteFileW(MeshPath().c_str());
    DeleteFileW(TextPath().c_str());
    RemoveDirectoryW(Folder().c_str());
    benchmark::Shutdown();
    return 0;
}
