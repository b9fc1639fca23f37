/*
 * Compares the header block that each export writer puts into its file with hand-written text. A
 * model of box, set count, paths and stamps goes through ExportHeaderEntries, which gives the
 * block as a list of strings, and through ExportSizeText, which gives the size part alone. Stored
 * joins the entries as a file would hold them, while Middle builds the expected lines shared by
 * the forms. Fixed stamps keep the dates and program path the same on every run; the last test
 * reads the real ones and checks little more than their shape.
 */
#include <gtest/gtest.h>

#include "meshio/ExportHeader.h"
#include "platform/Utf8.h"
#include "tests/meshio/FixedStamps.h"

namespace {

// The block as a line writer stores it: every entry followed by CR LF.
std::wstring Stored(ExportWriter writer, const ExportHeaderModel& model)
{
    // An entry may hold several lines with CR LF of its own, so the line end added here closes an
    // entry, not necessarily a single line.
    std::wstring text;
    for (const std::wstring& entry : ExportHeaderEntries(writer, model))
        text += entry + L"\r\n";
    return text;
}

// 1500 x 20 x 0.5, three sets.
ExportHeaderModel Plank(const std::wstring& read = L"C:\\in\\m.3ds", const std::wstring& save = L"C:\\out\\m.x")
{
    // The sizes differ by axis, so a swapped width, depth or height shows in the text.
    return {Box3{P3(0, 0, 0), P3(1500, 20, 0.5)}, 3, read, save, kFixedStamps};
}

// Starts after the 13-character label: a tab, four blanks where the exporter line has its version,
// and a tab. The date and path must equal those in kFixedStamps, as the blocks under test are made
// from it.
const std::wstring kExe = L"\t    \t2023/11/01 13:18:33\t/opt/quelt/bin/quelt";
const std::wstring kTime = L"\t    \t2026/12/14 14:20:05";

// The middle lines with the prefix p: EXE, Time, then Size, Read and Save
// with their label padding.
std::wstring Middle(const std::wstring& p, const std::wstring& size, const std::wstring& pad = L"\t",
                    const std::wstring& read = L"C:\\in\\m.3ds")
{
    // The Save path is fixed, so a model compared through this helper must save to C:\out\m.x. The
    // Save line ends with CR LF too, so a caller appends just the closing lines.
    return p + L"EXE          " + kExe + L"\r\n" + p + L"Time         " + kTime + L"\r\n" + p + L"Size         " + pad +
           size + L"\r\n" + p + L"Read         " + pad + read + L"\r\n" + p + L"Save         " + pad +
           L"C:\\out\\m.x\r\n";
}

} // namespace

// The six forms, each against its hand-written text.
TEST(ExportHeader, SixForms)
{
    // These writers divide the box by 1000: 1500, 20 and 0.5 become 1.5, 0.02 and 0.0005. The OBJ
    // form keeps 1500 and adds the set count instead of the unit.
    const std::wstring metres = L"W = 1.5\tD = 0.02\tH = 0.0005\tm";
    struct Case {
        ExportWriter writer;
        std::vector<std::wstring> entries;
    } cases[] = {
        {ExportWriter::GonsObj,
         {L"#\r\n#\t\tOBJ Exporter \t1.40\t2021/07/07 16:40:10\tfe_obj\r\n" +
          Middle(L"#\t\t", L"W = 1500\tD = 20\tH = 0.5\tsize= 3\t") + L"#\t\t\r\n#"}},
        {ExportWriter::GonsAc3d,
         {L"#\t", L"#\t\tAC3D Exporter\t1.10\t2021/07/07 16:41:37\tga_ac3", L"#\t\tEXE          " + kExe,
          L"#\t\tTime         " + kTime, L"#\t\tSize         \t" + metres, L"#\t\tRead         \tC:\\in\\m.3ds",
          L"#\t\tSave         \tC:\\out\\m.x", L"#\t\t", L"#\t"}},
        {ExportWriter::GonsMqo,
         {L"#\t", L"#\t\tMQO Exporter \t1.20\t2021/07/07 16:44:37\tga_mqo", L"#\t\tEXE          " + kExe,
          L"#\t\tTime         " + kTime, L"#\t\tSize         \t" + metres, L"#\t\tRead         \tC:\\in\\m.3ds",
          L"#\t\tSave         \tC:\\out\\m.x", L"#\t\t", L"#\t\r\n"}},
        {ExportWriter::GonsPly,
         {L"comment", L"comment\tPLY Exporter \t1.10\t2021/07/07 16:46:46\tga_ply", L"comment\tEXE          " + kExe,
          L"comment\tTime         " + kTime, L"comment\tSize         \t" + metres,
          L"comment\tRead         \tC:\\in\\m.3ds", L"comment\tSave         \tC:\\out\\m.x", L"comment\t", L"comment"}},
        {ExportWriter::GonsAmf,
         {L"AMF Exporter \t1.10\t2021/07/07 16:40:11\tga_amf\r\n" + Middle(L"", metres) + L"\r\n"}},
        {ExportWriter::GonsEw7,
         {L"\r\n\t\tew7 Exporter \t1.21\t2021/07/07 17:01:43\tga_ew7\r\n" + Middle(L"\t\t", metres) + L"\t\t\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.writer));
        // Compares the lists rather than joined text, so the split into entries counts as well:
        // OBJ is one entry with inner line ends, AC3D is nine, and the last MQO entry carries a CR
        // LF of its own.
        EXPECT_EQ(c.entries, ExportHeaderEntries(c.writer, Plank()));
    }
}

// Every row's exporter line and size line; the rule-15 rows write a third
// with 15 digits, the rule-6 rows with 6.
TEST(ExportHeader, RowsOfBothFamilies)
{
    // A width of 1000 / 3 never ends in decimals, so it tells the two roundings apart: 333.333333
    // has six decimals, 333.333333333333 has 15 significant digits. Divided by 1000 they read
    // 0.333333 and 0.333333333333333.
    const ExportHeaderModel third{Box3{P3(0, 0, 0), P3(1000.0 / 3, 20, 0.5)}, 3, L"r", L"s", kFixedStamps};
    struct Row {
        ExportWriter writer;
        // The exporter text includes the line's prefix, which the loop below cuts off again to
        // find the Save line.
        std::wstring exporter, size;
        // True when a line of the prefix alone comes straight after the Save line.
        bool contact;
    } rows[] = {
        {ExportWriter::GonsObj, L"#\t\tOBJ Exporter \t1.40\t2021/07/07 16:40:10\tfe_obj", L"W = 333.333333\tD = 20\tH = 0.5\tsize= 3\t", true},
        {ExportWriter::GonsAc3d, L"#\t\tAC3D Exporter\t1.10\t2021/07/07 16:41:37\tga_ac3", L"W = 0.333333\tD = 0.02\tH = 0.0005\tm", true},
        {ExportWriter::GonsMqo, L"#\t\tMQO Exporter \t1.20\t2021/07/07 16:44:37\tga_mqo", L"W = 0.333333\tD = 0.02\tH = 0.0005\tm", true},
        {ExportWriter::GonsPly, L"comment\tPLY Exporter \t1.10\t2021/07/07 16:46:46\tga_ply", L"W = 0.333333\tD = 0.02\tH = 0.0005\tm", true},
        {ExportWriter::GonsWrl, L"#\t\tWRL Exporter \t1.11\t2021/07/07 16:48:24\tga_wrl", L"W = 0.333333\tD = 0.02\tH = 0.0005\tm\tsize= 3\t", true},
        {ExportWriter::GonsX3d, L"X3D Exporter \t1.22\t2021/07/07 16:50:13\tga_x3d", L"W = 0.333333\tD = 0.02\tH = 0.0005\tm\tsize= 3\t", true},
        {ExportWriter::GonsDqv, L"DQV Exporter \t1.20\t2021/07/07 16:45:33\tga_dqv", L"W = 0.333333\tD = 0.02\tH = 0.0005\tm", true},
        {ExportWriter::GonsAmf, L"AMF Exporter \t1.10\t2021/07/07 16:40:11\tga_amf", L"W = 0.333333\tD = 0.02\tH = 0.0005\tm", true},
        {ExportWriter::Gons3mf, L"3MF Exporter \t1.10\t2021/07/07 16:40:54\tga_3mf", L"W = 0.333333\tD = 0.02\tH = 0.0005\tm", true},
        {ExportWriter::GonsDae, L"DAE Exporter \t1.20\t2021/07/07 16:43:04\tga_dae", L"W = 0.333333\tD = 0.02\tH = 0.0005\tm", true},
        {ExportWriter::GonsEw7, L"\t\tew7 Exporter \t1.21\t2021/07/07 17:01:43\tga_ew7", L"W = 0.333333\tD = 0.02\tH = 0.0005\tm", true},
        {ExportWriter::PgonsAmf, L"AMF Exporter \t1.01\t2023/04/17 17:51:12\tPgA_AMF", L"W = 0.333333\tD = 0.02\tH = 0.0005\tm", true},
        {ExportWriter::Pgons3mf, L"3MF Exporter \t1.01\t2023/04/17 17:43:23\tPgA_3MF", L"W = 0.333333\tD = 0.02\tH = 0.0005\tm", true},
        {ExportWriter::PgonsDae, L"DAE Exporter \t1.11\t2015/07/16 18:17:13\tP_A_DAE", L"W = 0.333333333333333\tD = 0.02\tH = 0.0005\tm", true},
        // The nine rows of the six-line shape: no contact line.
        {ExportWriter::PgonsObj, L"#\t\tOBJ Exporter \t1.20\t2017/06/21 17:19:20\tP_A_OBJ", L"W = 333.333333333333\tD = 20\tH = 0.5\t", false},
        {ExportWriter::PgonsAc3d, L"#\t\tAC3D Exporter\t1.01\t2023/04/17 17:44:56\tPgA_AC3", L"W = 0.333333333333333\tD = 0.02\tH = 0.0005\tm", false},
        {ExportWriter::PgonsMqo, L"#\t\tMQO Exporter \t1.10\t2023/04/17 17:44:20\tPgA_MQO", L"W = 0.333333333333333\tD = 0.02\tH = 0.0005\tm", false},
        {ExportWriter::PgonsPly, L"comment\tPLY Exporter \t1.01\t2023/04/17 17:45:18\tPgA_PLY", L"W = 0.333333333333333\tD = 0.02\tH = 0.0005\tm", false},
        {ExportWriter::PgonsWrl, L"#\t\tWRL Exporter \t1.01\t2023/04/17 17:51:12\tPgA_WRL", L"W = 0.333333333333333\tD = 0.02\tH = 0.0005\tm", false},
        {ExportWriter::PgonsX3d, L"X3D Exporter \t1.11\t2023/04/17 17:35:57\tPgA_X3D", L"W = 0.333333333333333\tD = 0.02\tH = 0.0005\tm", false},
        {ExportWriter::PgonsDqv, L"DQV Exporter \t1.12\t2016/09/28 15:03:49\tP_A_DQV", L"W = 0.333333333333333\tD = 0.02\tH = 0.0005\tm", false},
        {ExportWriter::PgonsEw7, L"\t\tew7 Exporter \t1.11\t2015/07/03 13:54:46\tP_A_ew7", L"W = 0.333333333333333\tD = 0.02\tH = 0.0005\tm", false},
        {ExportWriter::Efk, L"#\t\tEFK exporter \t1.02\t2023/10/04 13:27:40\tf_efk", L"W = 333.333333\tD = 20\tH = 0.5\tsize= 3\t", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(WideToUtf8(r.exporter));
        std::wstring text = Stored(r.writer, third);
        // Where the prefix is empty, a contact line is a bare CR LF, and the writer's own line end
        // left in place could pass for one.
        text.resize(text.size() - 2); // the line end a writer adds after the last entry
        EXPECT_NE(std::wstring::npos, text.find(r.exporter + L"\r\n"));
        EXPECT_EQ(r.size, ExportSizeText(ExportHeaderRowOf(r.writer), third));
        // The contact line, where the row has one, is the prefix alone.
        const std::wstring prefix = r.exporter.substr(0, r.exporter.find_first_not_of(L"#\t"));
        // Cutting at the first character other than # or tab gives "#\t\t" for OBJ and nothing for
        // X3D. It would give nothing for PLY too, as "comment" starts with a letter, so that
        // prefix is set by hand.
        const std::wstring linePrefix = r.exporter.rfind(L"comment", 0) == 0 ? L"comment\t" : prefix;
        const size_t save = text.find(linePrefix + L"Save         ");
        // Stops here because the search below starts from this position; with npos the sum would
        // wrap round to 1 and the check would look at the wrong text.
        ASSERT_NE(std::wstring::npos, save);
        // The 2 skips the CR LF of the Save line, so the text begins with the line after it.
        const std::wstring after = text.substr(text.find(L"\r\n", save) + 2);
        // Searching backwards from position 0 can match only at the start. The efk block closes
        // with "#\t", which is shorter than its prefix "#\t\t", so it counts as no contact line.
        EXPECT_EQ(r.contact, after.rfind(linePrefix + L"\r\n", 0) == 0) << WideToUtf8(after);
    }
}

// The six-line OBJ block of the drawing side whole, a model without a name,
// and the efk block with and without its Extent part.
TEST(ExportHeader, SixLineShapes)
{
    // With an empty name the Read line stays, label and tab with nothing after them.
    EXPECT_EQ(L"#\r\n#\t\tOBJ Exporter \t1.20\t2017/06/21 17:19:20\tP_A_OBJ\r\n" +
                  Middle(L"#\t\t", L"W = 1500\tD = 20\tH = 0.5\t", L"\t", L"") + L"#\r\n",
              Stored(ExportWriter::PgonsObj, Plank(L"")));
    const std::wstring efkAtOrigin = L"W = 3\tD = 4\tH = 5\tsize= 2\t";
    // The box from (1, 2, 3.5) to (4, 6, 8.5) has the same extents 3, 4 and 5 as the one at the
    // origin, so the texts differ only by the Extent part, which gives both corners.
    const std::wstring efkMoved = L"W = 3\tD = 4\tH = 5\tsize= 2\tExtent= 1 2 3.5\t4 6 8.5\t";
    // In the efk block Size, Read and Save also have the blank version column, hence the wider
    // padding.
    EXPECT_EQ(
        L"#\t\r\n#\t\tEFK exporter \t1.02\t2023/10/04 13:27:40\tf_efk\r\n" +
            Middle(L"#\t\t", efkAtOrigin, L"\t    \t", L"part.dxf") + L"#\t\r\n",
        Stored(ExportWriter::Efk, {Box3{P3(0, 0, 0), P3(3, 4, 5)}, 2, L"part.dxf", L"C:\\out\\m.x", kFixedStamps}));
    EXPECT_EQ(efkMoved, ExportSizeText(ExportHeaderRowOf(ExportWriter::Efk),
                                       {Box3{P3(1, 2, 3.5), P3(4, 6, 8.5)}, 2, L"", L"", {}}));
}

// Without fixed stamps the block shows this build, the program file and
// the clock.
TEST(ExportStampsTest, RealStamps)
{
    const ExportStamps real = CurrentExportStamps();
    // A stamp such as 2023/11/01 13:18:33 has 19 characters, with a slash at index 4 after the
    // year and a colon at index 13 after the hour. The values change with build and clock, so only
    // this shape can be checked.
    EXPECT_EQ(19u, real.build.size()) << WideToUtf8(real.build);
    EXPECT_EQ(L'/', real.build[4]);
    EXPECT_EQ(L':', real.build[13]);
    EXPECT_FALSE(real.program.empty());
    EXPECT_EQ(19u, real.now.size());
}
