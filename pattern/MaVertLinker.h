// Linking vertex records outside a pattern's table as the pattern links
// its own.
#pragma once

#include <memory>

#include "pattern/MaRecords.h"

// Links vertex records to a variable table as MaPat::Relink links a
// pattern's vertices for its version: by name for 19970620, not at all for
// version 0, else by number.
class MaVertLinker {
public:
    // vars must outlive the linker and keep its names.
    MaVertLinker(int version, const MaVarSArray& vars);
    void Link(MaVert& v) const;
    // Whether Link reads a vertex's references as numbers.
    bool ByNumber() const { return m_version != 0 && !m_names; }
    // What Link gives a fresh vertex whose references are the texts of the
    // numbers, for a linker ByNumber.
    void LinkNumbers(const Vector3<int>& numbers, P3& position, Vector3<int>& indices) const;

private:
    int m_version;
    const MaVarSArray& m_vars;
    std::unique_ptr<VarNameIndex> m_names;
};
