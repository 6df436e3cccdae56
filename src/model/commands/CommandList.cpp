#include "model/commands/CommandList.h"

#include <algorithm>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/UtilCommandParallel.h"
#include "command/UtilIdentifier.h"
#include "command/UtilObjectFile.h"
#include "foundation/UtilString.h"
#include "model/commands/CommandGroup.h"
#include "model/commands/CommandGroupList.h"
#include "model/dimensions/ModelDatabase.h"

namespace molvex {

TCommandList::TCommandList(TIdentifier* parent, TModelDatabase& database)
    : TTypedIdentifierList<TCommand>(parent, u"Command", 1024), FDatabase(database) {}

TCommand* TCommandList::FindCommand(TDataCommand& command) const {
    TIdentifier* identifier = nullptr;
    if (!ParseIdentifier(command, false, identifier)) return nullptr;
    return &Of(*identifier);
}

void TCommandList::CreateCommand(TDataCommand& command) {
    command.Guarded(u"48DA9826-E83B-436E-84CD-CDB170388E6E", [&] {
        TString name;
        TCaptionArray captions;
        if (!ParseCreate(command, name, captions)) return;
        auto created = std::make_unique<TCommand>(FDatabase);
        created->SetName(name);
        created->SetCaptions(captions);
        Insert(std::move(created)).ShowCommand(command);
    });
}

void TCommandList::CopyCommand(TDataCommand& command) {
    command.Guarded(u"78627D40-8966-43E1-B2AB-846756D20EE5", [&] {
        TIdentifier* identifier = nullptr;
        const TString copy = StrTrim(command.Text(u"Copy"));
        if (!ParseCopy(command.Output(), TStringView(StrTrim(KeyValue(command))), copy, identifier)) return;
        auto created = std::make_unique<TCommand>(FDatabase);
        created->SetName(copy);
        created->Assign(Of(*identifier));
        Insert(std::move(created)).ShowCommand(command);
    });
}

void TCommandList::EditCommand(TDataCommand& command) {
    command.Guarded(u"24124275-D3CC-4BF7-95E1-40E14B1B9340", [&] {
        TString name;
        TCaptionArray captions;
        TIdentifier* identifier = nullptr;
        if (!ParseEdit(command, name, captions, identifier)) return;
        TCommand& edited = Of(*identifier);
        edited.SetName(name);
        edited.SetCaptions(captions);
        edited.ShowCommand(command);
    });
}

void TCommandList::DeleteCommand(TDataCommand& command) {
    command.Guarded(u"0283DA84-40FC-4704-BCC5-A47167B5E057", [&] {
        TIdentifierArray commands;
        if (!ParseIdentifiers(command, false, commands)) return;
        if (FGroups) FGroups->DeleteCommands(Of(commands));
        // A replay in this request may be running one of them: they stay allocated until the list goes.
        const int32_t deleted = RetireIdentifiers(commands);
        command.Statistic().Value(u"Records", static_cast<int32_t>(deleted));
        command.Output().Ok();
    });
}

void TCommandList::ShowCommand(TDataCommand& command) const {
    command.Guarded(u"E9649690-569E-4418-A57A-B815599F3B24", [&] {
        if (const TCommand* found = FindCommand(command)) found->ShowCommand(command);
    });
}

void TCommandList::ShowCommands(TDataCommand& command) const {
    ShowObjects(command, u"FC87E0E2-740C-4E17-A0A3-AD4D98743F97",
                [&](TIdentifier& identifier) { Of(identifier).WriteRecord(command); });
}

void TCommandList::ShowCommandCommandGroups(TDataCommand& command) const {
    command.Guarded(u"AB0CB9A4-BE0E-4C5D-A0DF-93F0EA57EEB1", [&] {
        const bool brackets = command.Bool(u"Brackets");
        // An absent Nulls lists the commands in no group, whatever the declared default says.
        const bool nulls = !command.Given(u"Nulls") || command.Bool(u"Nulls");
        TIdentifierArray commands;
        if (!ParseIdentifiers(command, false, commands)) return;
        if (commands.empty())
            for (size_t i = 0; i < Count(); ++i) commands.push_back(&(*this)[i]);
        if (commands.empty()) {
            command.Output().Error(u"No commands.");
            return;
        }
        TIdentifierArray groups;
        if (FGroups) {
            if (!FGroups->ParseIdentifiers(command, false, groups)) return;
            if (groups.empty())
                for (size_t i = 0; i < FGroups->Count(); ++i) groups.push_back(&(*FGroups)[i]);
        }
        IdentifierSortArray(TIdentifierSort::isName, TIdentifierOrder::ioAscending, groups);
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t records = 0;
        for (TIdentifier* identifier : commands) {
            const TCommand& stored = Of(*identifier);
            TString text;
            for (TIdentifier* group : groups) {
                if (TCommandGroupList::Of(*group).FindCommand(&stored) < 0) continue;
                if (!text.empty()) text += u',';
                text += brackets ? u"[" + group->Name() + u"]" : group->Name();
            }
            if (text.empty() && !nulls) continue;
            command.WriteString(stored.Name());
            for (size_t c = 0; c < 10; ++c) command.WriteString(stored.Caption(c));
            command.WriteString(text);
            ++records;
        }
        command.EndRecords(records);
    });
}

void TCommandList::GetCommand(TDataCommand& command) const {
    command.Guarded(u"C4796BEC-68B3-4E77-8AA4-2714E7E71E55", [&] {
        if (const TCommand* found = FindCommand(command)) found->GetCommand(command);
    });
}

void TCommandList::SetCommand(TDataCommand& command) {
    command.Guarded(u"450A5519-6243-444D-9FF8-0C18CFDF5C95", [&] {
        if (TCommand* found = FindCommand(command)) found->SetCommand(command);
    });
}

void TCommandList::RunCommand(TDataCommand& command, TStoredCommandRunner& runner) const {
    command.Guarded(u"5D097E9D-466C-470F-9300-2C79A2D4E6B8", [&] {
        if (const TCommand* found = FindCommand(command)) found->RunCommand(command, runner);
    });
}

// ---- Files ---------------------------------------------------------------------------------

bool TCommandList::LoadFile(TDataCommand& command) {
    const TString folder = FDatabase.DatabaseDirectory() + u"/Commands";
    if (!LoadListFile(command.Output(), ListFileName(folder, u"tdat"), u"Commands",
                      [&] { return std::make_unique<TCommand>(FDatabase); }))
        return false;
    return ForEachIndexReported(
        command.Output(), Count(), CommandHost().Parallel(),
        [&](size_t index, THttpCommandStrings& report) { return Command(index).LoadFile(report); });
}

bool TCommandList::SaveFile(TDataCommand& command) const {
    const TString folder = FDatabase.DatabaseDirectory() + u"/Commands";
    if (!SaveListFile(command.Output(), ListFileName(folder, u"temp"), u"Commands")) return false;
    return SaveObjectFiles(command.Output(), Count(), CommandHost().Parallel(),
                           [&](size_t index, THttpCommandStrings& report) { return Command(index).SaveFile(report); });
}

}  // namespace molvex
