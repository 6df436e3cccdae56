#pragma once

#include <vector>

#include "api/commands/Table/TableCommands.h"

namespace molvex {

// Texts that several commands of the group declare.
inline constexpr char16_t kLinkParameterLink[] = u"Name of the link ([Link]).";
inline constexpr char16_t kLinkFieldDerivation[] =
    u"If 'True' the destination table is a subset of the source table. Any change in the source table changes the "
    u"destination table. The destination table cannot be changed with commands like 'Set Records' or 'Update "
    u"Records'.";

// LINK as the commands that work on one existing link declare it.
inline TParameterDeclaration LinkParameter() { return TableNameParameter(u"Link", kLinkParameterLink); }

// The record of one link: "Show Link" declares it, the others answer with it.
inline std::vector<TFieldDeclaration> LinkFields() {
    using FK = TFieldKind;
    std::vector<TFieldDeclaration> fields = {{u"Link", FK::fkString, {}, u"Name of the link."}};
    AddCaptionFields(fields);
    fields.insert(fields.end(), {
                                    {u"Source", FK::fkString, {}, u"Source table of the link."},
                                    {u"Destination", FK::fkString, {}, u"Destination table of the link."},
                                    {u"Fields", FK::fkInteger, {}, u"Number of the linked fields."},
                                    {u"Derivation", FK::fkBoolean, {}, kLinkFieldDerivation},
                                });
    return fields;
}

}  // namespace molvex
