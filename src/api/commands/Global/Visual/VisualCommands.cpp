/*
 * Holds what the visual commands share: the fields of a description, the lookup of an item by the
 * name in the command, and the writer of the description. The lookup reports its own errors, so a
 * caller only has to stop on null.
 */
#include "api/commands/Global/Visual/VisualCommands.h"

#include <algorithm>

#include "api/commands/Database/Command/UtilDatabaseCommand.h"
#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualRegistry.h"

namespace molvex {

// The order has to match the writes in WriteVisualItemDescription, which carry no field names.
std::vector<TFieldDeclaration> VisualCommandFields() {
    using FK = TFieldKind;
    return {{u"Name", FK::fkString, {}, kVisualCommandName},
            {u"Caption", FK::fkString, {}, kVisualCommandCaption},
            {u"ItemInputs", FK::fkInteger, {}, kVisualCommandItemInputs},
            {u"Target", FK::fkString, {}, kVisualCommandTarget},
            {u"Description", FK::fkString, {}, kVisualCommandDescription},
            {u"VersionInfo", FK::fkString, {}, kVisualCommandVersionInfo, kAddedV510},
            {u"Count", FK::fkInteger, {THttpCommandFieldProperty::fpDeprecated}, kVisualCommandCount}};
}

std::unique_ptr<TVisualItem> CreateDescribedVisualItem(TDataCommand& command) {
    TString name = StrUpperTrim(command.Text(u"Command"));
    // Inner spaces are dropped as well, so " if else " is looked up as "IFELSE". The empty check
    // comes after this step.
    name.erase(std::remove(name.begin(), name.end(), u' '), name.end());
    if (name.empty()) {
        command.Output().Error(u"Empty command.");
        return nullptr;
    }
    // For an unknown name the error is written and the null pointer is returned, with the
    // normalized name in the answer instead of the typed one.
    std::unique_ptr<TVisualItem> item = CreateVisualItem(name);
    if (!item) {
        command.Output().Error(u"Invalid command.");
        command.Output().Value(u"Command", name);
    }
    return item;
}

void WriteVisualItemDescription(TDataCommand& command, const TVisualItem& item) {
    command.WriteString(item.Name());
    command.WriteString(item.Caption());
    command.WriteInteger(item.ItemInputCount());
    command.WriteString(VisualTargetsToText(item.Targets()));
    command.WriteString(item.Description());
    command.WriteString(item.VersionInfo());
    // The deprecated Count repeats the value of ItemInputs. It still has to be written last, as
    // long as VisualCommandFields declares it.
    command.WriteInteger(item.ItemInputCount());
}

}  // namespace molvex
