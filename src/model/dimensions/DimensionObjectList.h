#pragma once

#include "command/IdentifierList.h"

namespace molvex {

class TDimension;
class TModelDatabase;

// A list of the named objects built over one dimension's items (its trees, formulas or
// distributions): the dimension is the list's parent, and the objects are found through a hash of
// 1024 buckets.
class TDimensionObjectList : public TIdentifierList {
public:
    TDimensionObjectList(TDimension& dimension, TString key);
    ~TDimensionObjectList() override;

    TDimension& Dimension() const;
    TModelDatabase* Database() const;
};

}  // namespace molvex
