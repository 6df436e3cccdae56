#include "model/formulas/DistributionList.h"

namespace molvex {

TDistributionList::TDistributionList(TDimension& dimension) : TDimensionObjectList(dimension, u"Distribution") {}

TDistributionList::~TDistributionList() = default;

void TDistributionList::DeleteItems() {}

void TDistributionList::DeleteItems(const TIdentifierArray&) {}

// An empty list keeps no file: nothing is read, and a save writes nothing beside the dimension's
// own files.
bool TDistributionList::LoadFile(TDataCommand&) { return true; }

bool TDistributionList::SaveFile(TDataCommand&) { return true; }

bool TDistributionList::SaveText(TTextExport&, int32_t, const TString&, bool, TTextEncoding) { return true; }

}  // namespace molvex
