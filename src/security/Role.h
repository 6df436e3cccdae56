#pragma once

#include "command/Identifier.h"

namespace molvex {

// A role of a database: admin, designer and import flags and a default worksheet that users of
// the role inherit.
class TRole : public TIdentifier {
public:
    const TString& Worksheet() const { return FWorksheet; }
    void SetWorksheet(TString worksheet) { FWorksheet = std::move(worksheet); }

    bool IsAdmin() const { return Options().Contains(TIdentifierOption::ioAdmin); }
    bool IsDesigner() const { return IsAdmin() || Options().Contains(TIdentifierOption::ioDesigner); }
    bool IsImport() const { return IsAdmin() || Options().Contains(TIdentifierOption::ioImport); }

private:
    TString FWorksheet;
};

using TRoleArray = std::vector<TRole*>;

}  // namespace molvex
