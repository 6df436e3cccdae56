/*
 * Runs the commands that create, copy, edit, clear and delete the distributions of one dimension,
 * and the one that sets a distribution's items from rows. The shared list template does the
 * parsing of names and the bookkeeping; a parse or check that returns false ends the command
 * before anything is changed. New distributions are built in a unique_ptr outside the list and
 * handed over once they are complete. Command bodies are lambdas run by Guarded, so a return
 * inside one leaves the lambda, not the method around it.
 */
#include "model/formulas/DistributionList.h"

#include <memory>
#include <vector>

#include "command/DataCommand.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionObjectListImpl.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/formulas/Distribution.h"
#include "model/formulas/DistributionImport.h"

namespace molvex {

// Matches the extern template declaration in the header: the list's code is generated here, where
// TDistribution is a complete type.
template class TDimensionObjectList<TDistribution>;

TDistributionList::TDistributionList(TDimension& dimension)
    : TDimensionObjectList(dimension, u"Distribution", u"Distributions") {}

TDistributionList::~TDistributionList() = default;

TDimension& TDistributionList::Dimension() const { return Owner(); }

// ---- Commands ------------------------------------------------------------------------------

void TDistributionList::ClearDistribution(TDataCommand& command) {
    command.Guarded(u"24579D5F-6D63-4C74-AC86-E314F079C93B", [&] {
        TIdentifierArray identifiers;
        if (!ParseIdentifiers(command, false, identifiers)) return;
        // The whole list of names is parsed before the first distribution is cleared, so a list
        // that fails to parse clears none. The emptied distributions stay in the list.
        for (TIdentifier* identifier : identifiers) Of(*identifier).DeleteItems();
        command.Output().Ok();
    });
}

TDistribution* TDistributionList::CopyDistribution(TDataCommand& command) {
    // Stays null when the command ends early, which is how the caller learns that there is no
    // copy.
    TDistribution* copied = nullptr;
    command.Guarded(u"C7F3526A-D2FF-435E-BD17-1605148BE81F", [&] {
        const TString copyName = command.Text(u"Copy");
        TIdentifier* identifier;
        if (!ParseCopy(command.Output(), command.Text(Key()), copyName, identifier)) return;
        const TDistribution& source = Of(*identifier);
        auto distribution = std::make_unique<TDistribution>(Dimension());
        // copyName is const and reaches ParseCopy as typed, so the blanks around it are taken off
        // here.
        distribution->SetName(StrTrim(copyName));
        distribution->SetCaptions(source.Captions());
        distribution->SetAttributes(source.Attributes());
        distribution->Assign(source, command.Integer(u"DateOffset"));
        // The list owns the copy from here on; the pointer returned to the caller is only a view
        // of it.
        copied = &Insert(std::move(distribution));
        ShowRecord(*copied, command);
    });
    return copied;
}

TDistribution* TDistributionList::CreateDistribution(TDataCommand& command, bool show) {
    TDistribution* created = nullptr;
    command.Guarded(u"5B4BDE5D-F7BD-4F6A-AB1F-45F0C5B72622", [&] {
        TString name;
        TCaptionArray captions;
        if (!ParseCreate(command, name, captions)) return;
        auto distribution = std::make_unique<TDistribution>(Dimension());
        distribution->SetName(name);
        distribution->SetCaptions(captions);
        created = &Insert(std::move(distribution));
        if (show) ShowRecord(*created, command);
    });
    return created;
}

void TDistributionList::DeleteDistribution(TDataCommand& command) {
    command.Guarded(u"2F7D37B4-C59B-4DA5-AC66-86DA7FC270E1", [&] {
        TIdentifierArray identifiers;
        if (!ParseIdentifiers(command, false, identifiers)) return;
        // The count is taken from the deletion itself, so Records tells what was deleted.
        command.Statistic().Value(u"Records", DeleteIdentifiers(identifiers));
        command.Output().Ok();
    });
}

// The distribution's own name in another case is a new spelling, not a name taken.
void TDistributionList::EditDistribution(TDataCommand& command) {
    command.Guarded(u"A89615D1-CFFB-4E5B-996E-C973FCEEBEDD", [&] {
        if (const TDistribution* distribution = EditNameCaptions(command)) ShowRecord(*distribution, command);
    });
}

// ---- Text ----------------------------------------------------------------------------------

// A distribution made here is filled before it joins the list, so rows that fail leave none
// behind.
void TDistributionList::SetDistributionItems(const TSetDistributionItemsOptions& options, TDataCommand& command) {
    command.Guarded(u"93A0BFC7-FBED-49F2-AB9D-D45DE80687D0", [&] {
        // Both cases go through the same import: distribution points either at an entry of the
        // list or at the new object that created still owns.
        auto* distribution = FindName(options.Distribution);
        std::unique_ptr<TDistribution> created;
        if (!distribution) {
            if (!options.Create) {
                command.Output().Error(u"Distribution not found.");
                command.Output().Value(u"Distribution", options.Distribution);
                return;
            }
            if (!CheckNewName(command.Output(), options.Distribution)) return;
            created = std::make_unique<TDistribution>(Dimension());
            created->SetName(StrTrim(options.Distribution));
            distribution = created.get();
        }
        TDistributionImport import(*distribution, TDistributionImport::SetDistributionItemsImport(options));
        // The import keeps a reference to the distribution, so created must hold on to it until
        // the rows are read. On failure the return destroys a new distribution together with
        // created.
        if (!import.ImportList(command, TDistributionImport::SetDistributionItemsLines(options))) return;
        // Null for a distribution found by name, which is in the list already.
        if (created) InsertIdentifier(std::move(created));
    });
}

}  // namespace molvex
