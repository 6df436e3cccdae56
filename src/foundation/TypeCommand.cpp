#include "foundation/TypeCommand.h"

#include <utility>

namespace molvex {

namespace {

template <typename E, size_t N>
TString SetText(TSet<E> set, const std::pair<E, const char16_t*> (&names)[N]) {
    TString out;
    for (const auto& [member, name] : names) {
        if (!set.Contains(member)) continue;
        if (!out.empty()) out += u',';
        out += name;
    }
    return out;
}

}  // namespace

TString HttpCommandKindText(THttpCommandKind kind) {
    switch (kind) {
        case THttpCommandKind::ckConnect:
            return u"Connect";
        case THttpCommandKind::ckError:
            return u"Error";
        case THttpCommandKind::ckNone:
            return u"None";
        case THttpCommandKind::ckRead:
            return u"Read";
        case THttpCommandKind::ckSystem:
            return u"System";
        case THttpCommandKind::ckWeb:
            return u"Web";
        case THttpCommandKind::ckWrite:
            return u"Write";
    }
    return u"None";
}

TString HttpCommandEndpointText(THttpCommandEndpoint endpoint) {
    switch (endpoint) {
        case THttpCommandEndpoint::ceNone:
            return u"None";
        case THttpCommandEndpoint::ceApi:
            return u"Api";
        case THttpCommandEndpoint::ceFile:
            return u"File";
        case THttpCommandEndpoint::ceInternal:
            return u"Internal";
        case THttpCommandEndpoint::ceRpc:
            return u"Rpc";
        case THttpCommandEndpoint::ceWellKnown:
            return u".Well-Known";
    }
    return u"None";
}

TString HttpCommandNeededText(THttpCommandNeededSet needed) {
    using N = THttpCommandNeeded;
    static const std::pair<N, const char16_t*> names[] = {{N::cnAdmin, u"Admin"},
                                                          {N::cnDatabase, u"Database"},
                                                          {N::cnDesigner, u"Designer"},
                                                          {N::cnImport, u"Import"},
                                                          {N::cnSys, u"Sys"},
                                                          {N::cnSysTech, u"SysTech"},
                                                          {N::cnSysTechOrAdmin, u"SysTech/Admin"},
                                                          {N::cnUid, u"Uid"}};
    return SetText(needed, names);
}

TString HttpCommandPropertyText(THttpCommandPropertySet properties) {
    using P = THttpCommandProperty;
    static const std::pair<P, const char16_t*> names[] = {{P::cpCloseConnection, u"CloseConnection"},
                                                          {P::cpDeprecated, u"Deprecated"},
                                                          {P::cpDynamicFields, u"DynamicFields"},
                                                          {P::cpNoFields, u"NoFields"},
                                                          {P::cpNoParameters, u"NoParameters"}};
    return SetText(properties, names);
}

TString HttpCommandKindSetText(THttpCommandKindSet kinds) {
    using K = THttpCommandKind;
    static const std::pair<K, const char16_t*> names[] = {
        {K::ckNone, u"None"},   {K::ckSystem, u"System"}, {K::ckConnect, u"Connect"}, {K::ckRead, u"Read"},
        {K::ckWrite, u"Write"}, {K::ckError, u"Error"},   {K::ckWeb, u"Web"}};
    return SetText(kinds, names);
}

TString FieldKindText(TFieldKind kind) {
    switch (kind) {
        case TFieldKind::fkBoolean:
            return u"Boolean";
        case TFieldKind::fkDouble:
            return u"Double";
        case TFieldKind::fkInt64:
            return u"Int64";
        case TFieldKind::fkInteger:
            return u"Integer";
        case TFieldKind::fkString:
            return u"String";
        case TFieldKind::fkNone:
            break;
    }
    return TString();
}

TString FieldPropertyText(THttpCommandFieldPropertySet properties) {
    using P = THttpCommandFieldProperty;
    static const std::pair<P, const char16_t*> names[] = {{P::fpDeprecated, u"Deprecated"},
                                                          {P::fpObsolete, u"Obsolete"}};
    return SetText(properties, names);
}

TString ParameterKindText(THttpCommandParameterKind kind) {
    switch (kind) {
        case THttpCommandParameterKind::pkBoolean:
            return u"Boolean";
        case THttpCommandParameterKind::pkInt64:
            return u"Int64";
        case THttpCommandParameterKind::pkInteger:
            return u"Integer";
        case THttpCommandParameterKind::pkDouble:
            return u"Double";
        case THttpCommandParameterKind::pkString:
            return u"String";
        case THttpCommandParameterKind::pkText:
            return u"Text";
    }
    return u"None";
}

TString ParameterPropertyText(THttpCommandParameterPropertySet properties) {
    using P = THttpCommandParameterProperty;
    if (properties.Contains(P::ppObsolete)) return u"Obsolete";
    static const std::pair<P, const char16_t*> names[] = {
        {P::ppBrackets, u"Brackets"}, {P::ppDeprecated, u"Deprecated"}, {P::ppFile, u"File"},  {P::ppNeeded, u"Needed"},
        {P::ppTrim, u"Trim"},         {P::ppUnique, u"Unique"},         {P::ppUpper, u"Upper"}};
    return SetText(properties, names);
}

}  // namespace molvex
