/*
 * Answers the subtable commands: a subtable writes its own record and item listing, and the list
 * looks up, creates, copies, clears, deletes and fills subtables. The list methods run inside
 * Guarded and return as soon as a parse or check step fails, before they change a subtable. A new
 * subtable is prepared outside the list under its own unique_ptr and handed over by Insert, so an
 * early return frees it. Answers with records write the fields part first, then the records, and
 * close with their count.
 */
#include <memory>

#include "command/DataCommand.h"
#include "command/UtilImportExport.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/UtilSelection.h"
#include "model/subtables/Subtable.h"
#include "model/subtables/SubtableImport.h"
#include "model/subtables/SubtableList.h"
#include "model/tables/Table.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"
#include "model/trees/TreeSum.h"

namespace molvex {

// ---- TSubtable -----------------------------------------------------------------------------------

void TSubtable::WriteRecord(TCommandAnswer& answer) const {
    answer.WriteString(Name());
    for (size_t c = 0; c < 10; ++c) answer.WriteString(Caption(c));
    // Counted from the filters and not from the source, so an item chosen both directly and
    // through a sum counts once.
    answer.WriteInteger(static_cast<int32_t>(FFilters.ItemsCount()));
}

void TSubtable::ShowSubtable(TCommandAnswer& answer) const {
    answer.Guarded(u"B583217F-DDE2-4200-BA36-80F3DF93CE09", [&] {
        answer.WriteFieldsPart();
        answer.InitRecords();
        WriteRecord(answer);
        // The count must match the records written, here the single WriteRecord above.
        answer.EndRecords(1);
    });
}

// The source items stand grouped by dimension, so the permitted items are looked up once a
// dimension. Sums are the table owner's choice and are shown whatever the user may see below them.
void TSubtable::ShowSubtableItems(TCommandAnswer& answer) const {
    answer.WriteFieldsPart();
    answer.InitRecords();
    int32_t records = 0;
    // Items and sums share this writer, so both give the same 13 values: dimension, tree, name and
    // ten captions. It also keeps the count that EndRecords needs.
    const auto row = [&](const TDimension& dimension, TStringView tree, const TIdentifier& object) {
        answer.WriteString(dimension.Name());
        answer.WriteString(tree);
        answer.WriteString(object.Name());
        for (size_t c = 0; c < 10; ++c) answer.WriteString(object.Caption(c));
        ++records;
    };
    const TDimension* dimension = nullptr;
    TPermittedItemsPtr permitted;
    for (const TItem* item : FSourceItems) {
        // The null start makes the first item do a lookup. Source items that are not grouped still
        // give the right rows, only with more lookups: dimensions A, B, A take three.
        if (item->Dimension() != dimension) {
            dimension = item->Dimension();
            permitted = dimension->Items().PermittedItems(CommandUser(answer));
        }
        // An item the user may not see is left out without an error and is not counted.
        if (permitted->All || permitted->Contains(item->Number())) row(*dimension, TStringView(), *item);
    }
    // An entry whose dimension, tree or sum cannot be found gives no row, and the listing goes on.
    for (const TSourceDimensionTreeSum& entry : FSourceSums) {
        const TTree* tree = entry.Dimension ? entry.Dimension->Trees().Find(entry.Tree) : nullptr;
        const TTreeSum* sum = tree ? tree->FindSum(entry.Sum) : nullptr;
        if (sum) row(*entry.Dimension, tree->Name(), *sum);
    }
    answer.EndRecords(records);
}

// ---- TSubtableList -------------------------------------------------------------------------------

void TSubtableList::ClearSubtable(const TStringList& subtables, TCommandAnswer& answer) {
    answer.Guarded(u"7469611B-8B6E-4F09-A0EF-80EBED2F8394", [&] {
        TIdentifierArray identifiers;
        // All names are parsed before the first subtable is cleared, so a failed parse leaves
        // every one as it was.
        if (!ParseIdentifiers(answer.Output(), subtables, false, identifiers)) return;
        // Only the selection is emptied; the subtables stay in the list with their names and
        // captions.
        for (TIdentifier* identifier : identifiers) Of(*identifier).Clear();
        answer.Output().Ok();
    });
}

TSubtable* TSubtableList::CopySubtable(TStringView subtable, TStringView copy, TCommandAnswer& answer) {
    TSubtable* copied = nullptr;
    answer.Guarded(u"8B03394F-7546-4588-93DA-C976B1D058B8", [&] {
        TIdentifier* identifier;
        // The identifier has no value until the parse succeeds, so it must not be read on the
        // failing path.
        if (!ParseCopy(answer.Output(), subtable, copy, identifier)) return;
        const TSubtable& source = Of(*identifier);
        auto made = std::make_unique<TSubtable>(FTable);
        made->SetName(TString(copy));
        made->SetCaptions(source.Captions());
        // Has to come before the filters are copied, because it rebuilds them from the source and
        // would overwrite the copy.
        made->Assign(source);
        // The filters of the source stand as they are, also where they were loaded rather than
        // derived.
        made->Filters().Assign(source.Filters());
        // Set only here, so the caller gets null when the names were refused.
        copied = &Insert(std::move(made));
        copied->ShowSubtable(answer);
    });
    return copied;
}

// Returns null when the parse fails. With show false the new subtable is inserted but its record
// is not written, which leaves the answer to the caller.
TSubtable* TSubtableList::CreateSubtable(TDataCommand& command, bool show) {
    TSubtable* created = nullptr;
    command.Guarded(u"B26A653E-E20A-4368-9097-D62DA126FB0F", [&] {
        TString name;
        TCaptionArray captions;
        if (!ParseCreate(command, name, captions)) return;
        auto subtable = std::make_unique<TSubtable>(FTable);
        subtable->SetName(name);
        subtable->SetCaptions(captions);
        created = &Insert(std::move(subtable));
        if (show) created->ShowSubtable(command);
    });
    return created;
}

void TSubtableList::DeleteSubtable(const TStringList& subtables, TCommandAnswer& answer) {
    answer.Guarded(u"6AD77BE5-EAEE-46B6-A126-0D5D4147BFC7", [&] {
        TIdentifierArray identifiers;
        if (!ParseIdentifiers(answer.Output(), subtables, false, identifiers)) return;
        const int32_t deleted = DeleteIdentifiers(identifiers);
        // Reports the number DeleteIdentifiers returned, not the number of names given.
        answer.Statistic().Value(u"Records", deleted);
        answer.Output().Ok();
    });
}

void TSubtableList::EditSubtable(TDataCommand& command) {
    command.Guarded(u"3F4036B7-B6F4-4103-BEC7-C408F81BF3F2", [&] {
        // A null result means there is no edited subtable to show, so no record is written.
        if (const TSubtable* subtable = EditNameCaptions(command)) subtable->ShowSubtable(command);
    });
}

// The rows are read into the subtable by an import that keeps what it builds apart until the end,
// so a failing row leaves an existing subtable as it was; a new one waits outside the list.
void TSubtableList::SetSubtableItems(const TSetSubtableItemsOptions& options, TDataCommand& command) {
    command.Guarded(u"616C041D-8281-4EA3-97EB-E3E7FC9F3C46", [&] {
        THttpCommandStrings& output = command.Output();
        TSubtable* subtable = FindSubtable(options.Subtable);
        // Owns a new subtable until the end, while the plain pointer refers to either the new or
        // the existing one, so the import below treats both alike.
        std::unique_ptr<TSubtable> created;
        if (!subtable) {
            if (!options.Create) {
                output.Error(u"Subtable not found.");
                output.Value(u"Subtable", options.Subtable);
                return;
            }
            // The new name is trimmed before it is checked and set, whereas the error above gives
            // the name as it was received.
            const TString name = StrTrim(options.Subtable);
            if (!CheckNewName(output, name)) return;
            created = std::make_unique<TSubtable>(FTable);
            created->SetName(name);
            subtable = created.get();
        }
        // The tab holds when the command names no separator.
        char16_t separator = u'\t';
        if (options.FieldSeparator && !ParseFieldSeparator(output, *options.FieldSeparator, separator)) return;
        TSubtableImportOptions rows{
            .EditItems = options.EditItems, .EditSums = options.EditSums, .IgnoreErrors = options.IgnoreErrors};
        SelectionEntryColumns(rows);
        TSubtableImport import(*subtable, rows);
        if (!import.ImportList(command, SelectionEntryLines(options.Entries, separator))) return;
        // Reached only after the import has succeeded. Moving the pointer hands over ownership and
        // leaves the subtable itself where it is.
        if (created) Insert(std::move(created));
    });
}

void TSubtableList::ShowSubtable(TStringView subtable, TCommandAnswer& answer) const {
    Show(subtable, answer, u"A00409C1-0CCC-4097-987D-3E7BE6BF4EED", &TSubtable::ShowSubtable);
}

void TSubtableList::ShowSubtableItems(TStringView subtable, TCommandAnswer& answer) const {
    Show(subtable, answer, u"22FADE0E-93B2-407E-BBE8-1DB3ED02BC67", &TSubtable::ShowSubtableItems);
}

// Shared path of the two show commands: the caller passes its guard text and the member function
// that writes the answer, which runs only when the name was resolved.
void TSubtableList::Show(TStringView subtable, TCommandAnswer& answer, TStringView guard,
                         void (TSubtable::*show)(TCommandAnswer&) const) const {
    answer.Guarded(guard, [&] {
        TIdentifier* identifier;
        if (ParseIdentifier(answer.Output(), subtable, false, identifier)) (Of(*identifier).*show)(answer);
    });
}

}  // namespace molvex
