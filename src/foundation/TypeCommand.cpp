/*
 * Turns command enumerations, and sets of them, into text through small tables that pair a member
 * with its wording. Single values go through EnumText with a fallback text, sets through
 * EnumSetText. The kind table serves both, so editing a row changes the wording of a lone kind and
 * of a set alike.
 */
#include "foundation/TypeCommand.h"

#include "foundation/UtilEnumText.h"

namespace molvex {

namespace {

// In the order a set of kinds is written.
constexpr TEnumTextRow<THttpCommandKind> kKindTexts[] = {
    {THttpCommandKind::ckNone, u"None"},       {THttpCommandKind::ckSystem, u"System"},
    {THttpCommandKind::ckConnect, u"Connect"}, {THttpCommandKind::ckRead, u"Read"},
    {THttpCommandKind::ckWrite, u"Write"},     {THttpCommandKind::ckError, u"Error"},
    {THttpCommandKind::ckWeb, u"Web"}};

}  // namespace

TString HttpCommandKindText(THttpCommandKind kind) { return EnumText(kind, kKindTexts, u"None"); }

// Apart from the prefix, ceWellKnown is the one endpoint whose text differs from its member name:
// it has a leading dot and a hyphen.
TString HttpCommandEndpointText(THttpCommandEndpoint endpoint) {
    using E = THttpCommandEndpoint;
    static const TEnumTextRow<E> texts[] = {{E::ceNone, u"None"}, {E::ceApi, u"Api"},
                                            {E::ceFile, u"File"}, {E::ceInternal, u"Internal"},
                                            {E::ceRpc, u"Rpc"},   {E::ceWellKnown, u".Well-Known"}};
    return EnumText(endpoint, texts, u"None");
}

// cnSysTechOrAdmin has a row of its own and is written SysTech/Admin; a set of cnSysTech and
// cnAdmin uses their two separate rows instead.
TString HttpCommandNeededText(THttpCommandNeededSet needed) {
    using N = THttpCommandNeeded;
    static const TEnumTextRow<N> names[] = {{N::cnAdmin, u"Admin"},
                                            {N::cnDatabase, u"Database"},
                                            {N::cnDesigner, u"Designer"},
                                            {N::cnImport, u"Import"},
                                            {N::cnSys, u"Sys"},
                                            {N::cnSysTech, u"SysTech"},
                                            {N::cnSysTechOrAdmin, u"SysTech/Admin"},
                                            {N::cnUid, u"Uid"}};
    return EnumSetText(needed, names);
}

// cpVisualDatabaseParameters and cpVisualQueryParameters have no row, so this table holds no text
// for them.
TString HttpCommandPropertyText(THttpCommandPropertySet properties) {
    using P = THttpCommandProperty;
    static const TEnumTextRow<P> names[] = {{P::cpCloseConnection, u"CloseConnection"},
                                            {P::cpDeprecated, u"Deprecated"},
                                            {P::cpDynamicFields, u"DynamicFields"},
                                            {P::cpNoFields, u"NoFields"},
                                            {P::cpNoParameters, u"NoParameters"}};
    return EnumSetText(properties, names);
}

TString HttpCommandKindSetText(THttpCommandKindSet kinds) { return EnumSetText(kinds, kKindTexts); }

// fkNone has no row and the fallback is empty, whereas the other functions for single values pass
// None.
TString FieldKindText(TFieldKind kind) {
    using K = TFieldKind;
    static const TEnumTextRow<K> texts[] = {{K::fkBoolean, u"Boolean"},
                                            {K::fkDouble, u"Double"},
                                            {K::fkInt64, u"Int64"},
                                            {K::fkInteger, u"Integer"},
                                            {K::fkString, u"String"}};
    return EnumText(kind, texts, u"");
}

// Obsolete does not hide Deprecated here, as it does in ParameterPropertyText: both have a row.
TString FieldPropertyText(THttpCommandFieldPropertySet properties) {
    using P = THttpCommandFieldProperty;
    static const TEnumTextRow<P> names[] = {{P::fpDeprecated, u"Deprecated"}, {P::fpObsolete, u"Obsolete"}};
    return EnumSetText(properties, names);
}

// None is only the fallback here, as THttpCommandParameterKind has no such member.
TString ParameterKindText(THttpCommandParameterKind kind) {
    using K = THttpCommandParameterKind;
    static const TEnumTextRow<K> texts[] = {{K::pkBoolean, u"Boolean"}, {K::pkInt64, u"Int64"},
                                            {K::pkInteger, u"Integer"}, {K::pkDouble, u"Double"},
                                            {K::pkString, u"String"},   {K::pkText, u"Text"}};
    return EnumText(kind, texts, u"None");
}

TString ParameterPropertyText(THttpCommandParameterPropertySet properties) {
    using P = THttpCommandParameterProperty;
    // Obsolete replaces all other properties: a set of ppObsolete and ppNeeded gives just
    // Obsolete. The table below therefore needs no row for it. ppVisual has no row either.
    if (properties.Contains(P::ppObsolete)) return u"Obsolete";
    static const TEnumTextRow<P> names[] = {
        {P::ppBrackets, u"Brackets"}, {P::ppDeprecated, u"Deprecated"}, {P::ppFile, u"File"},  {P::ppNeeded, u"Needed"},
        {P::ppTrim, u"Trim"},         {P::ppUnique, u"Unique"},         {P::ppUpper, u"Upper"}};
    return EnumSetText(properties, names);
}

}  // namespace molvex
