#include "model/formulas/FormulaList.h"

namespace molvex {

TFormulaList::TFormulaList(TDimension& dimension) : TDimensionObjectList(dimension, u"Formula") {}

TFormulaList::~TFormulaList() = default;

void TFormulaList::DeleteItems() {}

void TFormulaList::DeleteItems(const TIdentifierArray&) {}

// An empty list keeps no file: nothing is read, and a save writes nothing beside the dimension's
// own files.
bool TFormulaList::LoadFile(TDataCommand&) { return true; }

bool TFormulaList::SaveFile(TDataCommand&) { return true; }

bool TFormulaList::SaveText(TTextExport&, int32_t, const TString&, bool, TTextEncoding) { return true; }

}  // namespace molvex
