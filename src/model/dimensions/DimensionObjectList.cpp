#include "model/dimensions/DimensionObjectList.h"

#include "model/dimensions/Dimension.h"

namespace molvex {

namespace {

constexpr int32_t kObjectHashSize = 1024;

}  // namespace

TDimensionObjectList::TDimensionObjectList(TDimension& dimension, TString key)
    : TIdentifierList(&dimension, std::move(key), kObjectHashSize) {}

TDimensionObjectList::~TDimensionObjectList() = default;

TDimension& TDimensionObjectList::Dimension() const { return static_cast<TDimension&>(*Parent()); }

TModelDatabase* TDimensionObjectList::Database() const { return Dimension().Database(); }

const TString& TDimensionObjectList::DimensionName() const { return Dimension().Name(); }

}  // namespace molvex
