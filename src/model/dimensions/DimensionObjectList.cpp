/*
 * Derives list file stems from numbers, not names: dimension 12 gives "12", and its tree 3 gives
 * "12_3".
 */
#include "model/dimensions/DimensionObjectList.h"

#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/trees/Tree.h"

namespace molvex {

TString ObjectListStem(const TDimension& dimension) { return IntToStr(dimension.Number()); }

TString ObjectListStem(const TTree& tree) { return ObjectListStem(tree.Dimension()) + u"_" + IntToStr(tree.Number()); }

}  // namespace molvex
