#pragma once

#include <cstdint>

#include "security/SecurityDatabase.h"

namespace molvex {

class TDimensionList;
class TDimensionUsers;

// What the model needs of its database: the dimension list it belongs to, the tables and links
// that hold its dimensions, and the month the fiscal year starts in. The database implements it
// beside the security lists' view of it.
class TModelDatabase : public TSecurityDatabase {
public:
    // The control file of a database directory; a directory that has one was saved before.
    static constexpr char16_t kControlFile[] = u"Control.txt";

    virtual TDimensionList& Dimensions() = 0;
    // nullptr while the database has no table subsystem.
    virtual TDimensionUsers* DimensionUsers() const = 0;
    // 1 to 12.
    virtual int32_t OffsetMonth() const = 0;
    // The value of the database variable of that name; empty when there is none.
    virtual TString VariableValue(TStringView name) const = 0;
};

}  // namespace molvex
