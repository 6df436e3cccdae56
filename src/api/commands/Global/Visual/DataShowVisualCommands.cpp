/*
 * Lists the visual commands with their group, optionally narrowed to one target. The run parses
 * the filter before it writes anything, then creates an item for each registered name, since the
 * targets and the description come from the item and not from the registry entry. Items that pass
 * the filter are written and counted.
 */
#include "api/commands/CommandDeclarations.h"
#include "api/commands/Global/Visual/VisualCommands.h"
#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualRegistry.h"

namespace molvex {

namespace {

// The target a Filter word names (the value is upper-cased already); an empty value lists every
// function. Any other word answers "Invalid filter.".
bool ParseVisualTargetFilter(TDataCommand& command, TStringView value, TVisualTarget& target) {
    // vtNone stands for no filter, so an empty value can return at once with the target already
    // set.
    target = TVisualTarget::vtNone;
    if (value.empty()) return true;
    // The names are upper-cased to match the value, as the comparison is case-sensitive. vtAll is
    // accepted as well and later has the same effect as no filter.
    for (TVisualTarget named : {TVisualTarget::vtAll, TVisualTarget::vtSelect, TVisualTarget::vtStep,
                                TVisualTarget::vtTable, TVisualTarget::vtTablecalculation})
        if (value == StrUpper(VisualTargetToText(named))) {
            target = named;
            return true;
        }
    command.Output().Error(u"Invalid filter.");
    command.Output().Value(u"Filter", value);
    return false;
}

void RunShowVisualCommands(TDataCommand& command) {
    command.Guarded(u"FE12CA5F-880F-4425-A2E4-CB3F295DB1F2", [&] {
        TVisualTarget filter = TVisualTarget::vtNone;
        // A wrong filter has to end the run here, while the output holds only the error and no
        // field part.
        if (!ParseVisualTargetFilter(command, command.Text(u"Filter"), filter)) return;
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t records = 0;
        std::vector<TVisualInfo> infos;
        GetVisualInfos(infos, false);
        for (const TVisualInfo& info : infos) {
            const std::unique_ptr<TVisualItem> item = CreateVisualItem(info.Name);
            // A registered name for which no item can be created is left out of the list and does
            // not end it.
            if (!item) continue;
            const TVisualTargetSet targets = item->Targets();
            // An item is skipped only if a specific target is asked for and the item has neither
            // that target nor vtAll. With the filter vtStep, items for vtStep or vtAll are listed
            // and one for vtTable alone is not.
            if (filter != TVisualTarget::vtNone && filter != TVisualTarget::vtAll &&
                !targets.Contains(TVisualTarget::vtAll) && !targets.Contains(filter))
                continue;
            command.WriteString(info.Group);
            WriteVisualItemDescription(command, *item);
            // Counted after both skips, so the number given to EndRecords matches the records
            // written.
            ++records;
        }
        command.EndRecords(records);
    });
}

}  // namespace

const TCommandDeclaration& ShowVisualCommandsDeclaration() {
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckRead, {THttpCommandNeeded::cnUid}), u"Show Visual Commands", u"Global/Visual",
        u"5C1A7E94-3D2B-4E60-8F1C-A6B9D0E4F273", u"Shows the visual commands.",
        {{u"Filter",
          THttpCommandParameterKind::pkString,
          {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
          nullptr,
          nullptr,
          u"Filters by group: [Select], [Step], [Table] or [Tablecalculation]."}},
        [] {
            // Group goes first because the run writes info.Group ahead of the shared description.
            // The lambda is called on the spot, only to build the list inside the declaration.
            std::vector<TFieldDeclaration> fields = {
                {u"Group", TFieldKind::fkString, {}, u"Group of the visual command, e.g. Logic, Math, Text..."}};
            for (const TFieldDeclaration& field : VisualCommandFields()) fields.push_back(field);
            return fields;
        }(),
        RunShowVisualCommands);
    return declaration;
}

}  // namespace molvex
