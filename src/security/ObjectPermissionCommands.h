#pragma once

#include <cstdint>
#include <vector>

#include "command/DataCommand.h"
#include "command/IdentifierList.h"
#include "security/TypePermission.h"

namespace molvex {

// The permission commands of the lists whose objects carry role and user permissions (texts,
// calculations, scripts): one shape, the list's objects and the permission kind apart.

// The Permission parameter of a setter, read by parse ("Permission is empty.", "Invalid
// permission." with Permission=); then the objects, then the roles or users (the built-in ones
// refused) are all checked before apply sets anything.
template <typename TAccount, typename TList, typename TApply>
void SetObjectPermission(const TList& list, TDataCommand& command, const TIdentifierList& accounts,
                         bool (*parse)(THttpCommandStrings&, TStringView, TPermission&), TApply apply) {
    TPermission permission;
    TIdentifierArray objects;
    TIdentifierArray holders;
    if (!parse(command.Output(), command.Text(u"Permission"), permission) ||
        !list.ParseIdentifiers(command, false, objects) || !accounts.ParseIdentifiers(command, true, holders))
        return;
    std::vector<TAccount*> accountObjects;
    for (TIdentifier* holder : holders) accountObjects.push_back(static_cast<TAccount*>(holder));
    for (TIdentifier* object : objects) apply(TList::Of(*object), accountObjects, permission);
    command.Statistic().Value(u"Records", static_cast<int32_t>(objects.size()));
    command.Output().Ok();
}

// One record per role or user and object, all objects of the first (by number) before the next:
// the holder's name, the object's name and ten captions, then what writeRest writes (the
// permission's name, after any column of the list's own).
template <typename TAccount, typename TList, typename TWriteRest>
void ShowObjectPermissions(const TList& list, TDataCommand& command, const TIdentifierList& accounts,
                           TWriteRest writeRest) {
    TIdentifierArray holders;
    if (!accounts.ParseIdentifiers(command, false, holders)) return;
    command.WriteFieldsPart();
    command.InitRecords();
    for (const TIdentifier* holder : holders)
        for (size_t i = 0; i < list.Count(); ++i) {
            const auto& object = list.At(i);
            command.WriteString(holder->Name());
            command.WriteString(object.Name());
            for (size_t c = 0; c < 10; ++c) command.WriteString(object.Caption(c));
            writeRest(object, static_cast<const TAccount&>(*holder));
        }
    command.EndRecords(static_cast<int32_t>(holders.size() * list.Count()));
}

}  // namespace molvex
