#include "model/trees/TreeList.h"

namespace molvex {

TTreeList::TTreeList(TDimension& dimension) : TDimensionObjectList(dimension, u"Tree") {}

TTreeList::~TTreeList() = default;

void TTreeList::DeleteItems() {}

void TTreeList::DeleteItems(const TIdentifierArray&) {}

void TTreeList::AddNewItem(TItem&) {}

// An empty list keeps no file: nothing is read, and a save writes nothing beside the dimension's
// own files.
bool TTreeList::LoadFile(TDataCommand&) { return true; }

bool TTreeList::SaveFile(TDataCommand&) { return true; }

bool TTreeList::SaveText(TTextExport&, int32_t, const TString&, bool, TTextEncoding) { return true; }

}  // namespace molvex
