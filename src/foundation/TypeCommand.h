/*
 * Declares the vocabulary that describes HTTP commands with their fields and parameters, set types
 * over five of the enumerations, and the functions that give their texts. A set keeps a member at
 * the bit of its declared position, so reordering an enumeration moves the bits, while the order
 * of listed texts comes from the tables behind the functions.
 */
#pragma once

#include "foundation/TypeSet.h"
#include "foundation/TypeString.h"

namespace molvex {

// ckNone is the third member, so a value-initialized kind is ckConnect; name ckNone explicitly
// where no kind is meant.
enum class THttpCommandKind { ckConnect, ckError, ckNone, ckRead, ckSystem, ckWeb, ckWrite };
enum class THttpCommandEndpoint { ceNone, ceApi, ceFile, ceInternal, ceRpc, ceWellKnown };
// Each member is a separate bit in a set: Contains(cnSysTechOrAdmin) is false for a set that holds
// only cnAdmin.
enum class THttpCommandNeeded { cnAdmin, cnDatabase, cnDesigner, cnImport, cnSys, cnSysTech, cnSysTechOrAdmin, cnUid };
enum class THttpCommandProperty {
    cpCloseConnection,
    cpDeprecated,
    cpDynamicFields,
    cpNoFields,
    cpNoParameters,
    cpVisualDatabaseParameters,
    cpVisualQueryParameters
};
enum class THttpCommandCategory { ccNormal, ccInternal, ccInternalLocked, ccRunCommandLocked };
enum class THttpCommandFormat {
    cfJson,
    cfFormattedJson,
    cfFieldsJson,
    cfFieldsFormattedJson,
    cfStream,
    cfJavaScriptStream
};
enum class TDatabaseLock { dlNone, dlRead, dlWrite };

// fkNone comes first, so a value-initialized field kind means no kind.
enum class TFieldKind { fkNone, fkBoolean, fkDouble, fkInt64, fkInteger, fkString };
enum class THttpCommandFieldProperty { fpDeprecated, fpObsolete };

// There is no member for none: a value-initialized parameter kind is pkBoolean.
enum class THttpCommandParameterKind { pkBoolean, pkInt64, pkInteger, pkDouble, pkString, pkText };
enum class THttpCommandParameterProperty {
    ppBrackets,
    ppDeprecated,
    ppFile,
    ppNeeded,
    ppObsolete,
    ppTrim,
    ppUnique,
    ppUpper,
    ppVisual
};

using THttpCommandKindSet = TSet<THttpCommandKind>;
using THttpCommandNeededSet = TSet<THttpCommandNeeded>;
using THttpCommandPropertySet = TSet<THttpCommandProperty>;
using THttpCommandFieldPropertySet = TSet<THttpCommandFieldProperty>;
using THttpCommandParameterPropertySet = TSet<THttpCommandParameterProperty>;

// The texts that the log and the API documents use.
TString HttpCommandKindText(THttpCommandKind kind);
TString HttpCommandEndpointText(THttpCommandEndpoint endpoint);
TString HttpCommandNeededText(THttpCommandNeededSet needed);
TString HttpCommandPropertyText(THttpCommandPropertySet properties);
// Kinds are listed in the order None, System, Connect, Read, Write, Error, Web.
TString HttpCommandKindSetText(THttpCommandKindSet kinds);
TString FieldKindText(TFieldKind kind);
TString FieldPropertyText(THttpCommandFieldPropertySet properties);
TString ParameterKindText(THttpCommandParameterKind kind);
TString ParameterPropertyText(THttpCommandParameterPropertySet properties);

}  // namespace molvex
