/*
 * Puts one BlockLay document behind the TvrLayoutBuilder interface, so that the export can fill,
 * save, reopen and read back a layout. Sizes, common dimensions and parts all go into the same
 * m_layout, which lives as long as the builder, and the export parts and pattern names are taken
 * from it.
 */
#include "blocklayout/TvrLayoutBuilder.h"

#include "blocklayout/BlockLay.h"
#include "system/NumberText.h"

namespace {

class BlockLayBuilder : public TvrLayoutBuilder {
public:
    WORD PartUnit() const override { return WORD(m_layout.GetFenceBL().GetPartUnit()); }

    void SetModelSize(double w, double d, double h) override
    {
        // This is a copy, so the new size reaches the layout only through SetFenceBL.
        FenceBL fence = m_layout.GetFenceBL();
        fence.SetSizeWDH(w, d, h);
        m_layout.SetFenceBL(fence);
    }

    VarCnv CommonDims(const Box3& box, double w, double d, double h) override
    {
        // A reference, so the box and the dimensions land in the layout itself.
        ParamBL& params = m_layout.GetParamBL();
        params.SetSiteBox(box);
        params.Add(Dimension(SizeVarLW(), w, L"間口"));
        params.Add(Dimension(SizeVarLD(), d, L"奥行"));
        params.Add(Dimension(SizeVarLH(), h, L"高さ"));
        // Recalculated after the three dimensions are in, so that the returned conversion is taken
        // from the complete set.
        params.Recalc();
        return params.GetVarCnv();
    }

    void AddPart(std::unique_ptr<DaverErf> part) override { m_layout.AddPart(std::move(part)); }

    bool Save(const wchar_t* path) override { return m_layout.Save(path) != 0; }

    bool Open(const wchar_t* path) override { return m_layout.Open(path) != 0; }

    PartsA ExportParts() override
    {
        PartsA parts;
        m_layout.MakeExportParts(parts, 1, 0, 0);
        return parts;
    }

    std::vector<CString> PatternNames() const override
    {
        std::vector<CString> names;
        // Empty slots are skipped, so an index into the names need not be a part index.
        for (int i = 0; i < m_layout.GetPartCount(); ++i)
            if (const DaverErf* part = m_layout.GetPart(i))
                names.push_back(part->GetShape());
        return names;
    }

private:
    static std::unique_ptr<Param1> Dimension(const CString& name, double value, const wchar_t* label)
    {
        auto p = std::make_unique<Param1>();
        p->SetName(name);
        // The formula is the value itself as text with precision 15, so formula and value start
        // out in agreement.
        p->SetFormula(DoubleToCStr(value, 15));
        p->SetValue(value);
        p->SetRemark(label);
        return p;
    }

    BlockLay m_layout;
};

} // namespace

std::unique_ptr<TvrLayoutBuilder> MakeBlockLayBuilder() { return std::make_unique<BlockLayBuilder>(); }
