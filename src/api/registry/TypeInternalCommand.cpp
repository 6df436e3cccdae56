#include "api/registry/TypeInternalCommand.h"

namespace molvex {

TString FieldTypeName(TInternalFieldType type) {
    switch (type) {
        case TInternalFieldType::ftBoolean:
            return u"Boolean";
        case TInternalFieldType::ftDouble:
            return u"Double";
        case TInternalFieldType::ftInt64:
            return u"Int64";
        case TInternalFieldType::ftInteger:
            return u"Integer";
        case TInternalFieldType::ftString:
            return u"String";
        case TInternalFieldType::ftNone:
            break;
    }
    return u"None";
}

}  // namespace molvex
