/*
 * Fixes the lock, kind and properties of request errors in the constructor, so a derived class
 * adds only its id, name and output.
 */
#include "api/registry/DataRequestError.h"

namespace molvex {

TDataRequestError::TDataRequestError(THttpServerContext* context, const char16_t* id) : TDataCommand(context) {
    FDatabaseLock = TDatabaseLock::dlNone;
    FDescription = u"Unknown data command.";
    FId = id;
    FKind = THttpCommandKind::ckError;
    FProperties = {THttpCommandProperty::cpCloseConnection, THttpCommandProperty::cpNoFields,
                   THttpCommandProperty::cpNoParameters};
}

}  // namespace molvex
