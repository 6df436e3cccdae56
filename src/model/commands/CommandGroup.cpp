/*
 * Keeps an ordered list of pointers to stored commands and edits, shows, runs, saves and loads it.
 * The editing methods that take command names first resolve them through the command list and
 * change FList only when all of them parse, so a wrong name leaves the group as it was. Commands
 * are compared by address throughout. Running walks the list in order and stops at the first
 * command that fails. Files hold command numbers, so the command list must be loaded before a
 * group is.
 */
#include "model/commands/CommandGroup.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "command/Replace.h"
#include "command/UtilObjectFile.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/commands/CommandList.h"
#include "model/dimensions/ModelDatabase.h"

namespace molvex {

// Copies the pointers, not the commands, so both groups then refer to the same commands.
void TCommandGroup::Assign(const TCommandGroup& group) {
    SetCaptions(group.Captions());
    FList = group.FList;
}

int TCommandGroup::FindCommand(const TCommand* command) const {
    const auto it = std::find(FList.begin(), FList.end(), command);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

// Only addresses are compared and no command is read. The entries that stay keep their order, and
// so the order of the run.
void TCommandGroup::DeleteCommands(const TCommandArray& commands) {
    std::erase_if(FList, [&](const TCommand* entry) {
        return std::find(commands.begin(), commands.end(), entry) != commands.end();
    });
}

bool TCommandGroup::ParseCommands(const TStringList& values, THttpCommandStrings& output,
                                  TCommandArray& commands) const {
    TIdentifierArray identifiers;
    // On failure commands is left untouched and the error is already in output, so callers just
    // return.
    if (!FCommands.ParseIdentifiers(output, values, false, identifiers)) return false;
    commands = TCommandList::Of(identifiers);
    return true;
}

void TCommandGroup::WriteRecord(TCommandAnswer& command) const {
    command.WriteString(Name());
    for (size_t c = 0; c < 10; ++c) command.WriteString(Caption(c));
    command.WriteInteger(static_cast<int32_t>(FList.size()));
}

void TCommandGroup::ShowCommandGroupCommands(TCommandAnswer& answer) const {
    answer.Guarded(u"E83B05DD-ED81-4AF0-9ECD-AC8CA8D1A6D4", [&] {
        answer.WriteFieldsPart();
        answer.InitRecords();
        for (const TCommand* entry : FList) {
            answer.WriteString(entry->Name());
            for (size_t c = 0; c < 10; ++c) answer.WriteString(entry->Caption(c));
        }
        // The count must match the records written above: one for each entry, of a name and ten
        // captions.
        answer.EndRecords(static_cast<int32_t>(FList.size()));
    });
}

void TCommandGroup::AddCommandGroupCommand(const TStringList& values, TCommandAnswer& answer) {
    TCommandArray commands;
    if (!ParseCommands(values, answer.Output(), commands)) return;
    int32_t added = 0;
    for (TCommand* entry : commands) {
        // Entries just appended are found here too, so no command enters twice. With A and B in
        // the group, adding B and C appends C alone and reports 1.
        if (FindCommand(entry) >= 0) continue;
        FList.push_back(entry);
        ++added;
    }
    answer.Statistic().Value(u"Records", added);
    answer.Output().Ok();
}

void TCommandGroup::ClearCommandGroupCommands(TCommandAnswer& answer) {
    // Taken before the clear, which would leave 0 to report.
    const auto cleared = static_cast<int32_t>(FList.size());
    FList.clear();
    answer.Statistic().Value(u"Records", cleared);
    answer.Output().Ok();
}

void TCommandGroup::DeleteCommandGroupCommand(const TStringList& values, TCommandAnswer& answer) {
    TCommandArray commands;
    if (!ParseCommands(values, answer.Output(), commands)) return;
    const size_t before = FList.size();
    DeleteCommands(commands);
    // Counts what really went: of a list of 5, naming three commands of which two are in the group
    // gives 5 - 3 = 2.
    answer.Statistic().Value(u"Records", static_cast<int32_t>(before - FList.size()));
    answer.Output().Ok();
}

void TCommandGroup::MoveCommandGroupCommand(const TMoveCommandGroupCommandOptions& options, TCommandAnswer& answer) {
    answer.Guarded(u"271CF280-2148-43F7-8251-3B379702AA0B", [&] {
        THttpCommandStrings& output = answer.Output();
        TIdentifier* identifier = nullptr;
        if (!FCommands.ParseIdentifier(output, TStringView(options.Command), identifier)) return;
        const TCommand* moved = &TCommandList::Of(*identifier);
        // Without a direction the command moves up.
        bool up = true;
        if (options.Direction) {
            const TString& direction = *options.Direction;
            if (direction == u"DOWN") {
                up = false;
            } else if (direction != u"UP") {
                output.Error(u"Invalid direction.");
                output.Value(u"Direction", TStringView(direction));
                return;
            }
        }
        const int position = FindCommand(moved);
        if (position < 0) {
            output.Error(u"Command not in command group.");
            output.Value(u"Command", TStringView(moved->Name()));
            return;
        }
        const auto at = static_cast<size_t>(position);
        // Moves by one place: B moved down in A, B, C gives A, C, B. A command already at the end
        // it moves towards stays there and the answer is still OK. The test for at > 0 also keeps
        // the unsigned at - 1 from wrapping round.
        if (up && at > 0) std::swap(FList[at], FList[at - 1]);
        if (!up && at + 1 < FList.size()) std::swap(FList[at], FList[at + 1]);
        output.Ok();
    });
}

void TCommandGroup::SetCommandGroupCommands(const TStringList& values, TCommandAnswer& answer) {
    // The new list is built aside, so an error in a later value leaves FList unchanged. Values are
    // parsed one at a time, which puts the commands of an earlier value before those of a later
    // one; a repeated command keeps its first place. No values at all empty the group.
    TCommandArray list;
    for (const TString& value : values) {
        TIdentifierArray identifiers;
        if (!FCommands.ParseIdentifiers(answer.Output(), TStringView(value), identifiers)) return;
        for (TCommand* entry : TCommandList::Of(identifiers))
            if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
    }
    FList = std::move(list);
    ShowCommandGroupCommands(answer);
}

bool TCommandGroup::RunCommandGroup(const TReplace& replace, const TRunCommandOptions& options,
                                    TStoredCommandRunner& runner, THttpCommandStrings& output) const {
    // A call of the run may change this group meanwhile: the entry is read anew for every step.
    // Deleted commands and groups stay allocated until their list goes, so none is freed under
    // the run.
    const TString name = Name();
    // The size is read again in each round, so commands that a call appends are run as well. An
    // empty group succeeds without a call.
    for (size_t i = 0; i < FList.size(); ++i)
        if (!FList[i]->Run(replace, options, name, runner, output)) return false;
    return true;
}

// ---- Files ---------------------------------------------------------------------------------

bool TCommandGroup::SaveFile(THttpCommandStrings& output) const {
    // Written with the extension temp, while LoadFile reads tdat.
    const TString path = ObjectFileName(FDatabase.DatabaseDirectory() + u"/CommandGroups", Number(), u"temp");
    return SaveCaptionedFile(output, path, *this, [&](TFileWriter& writer) {
        writer.WriteString(u"Commands");
        writer.WriteInteger(static_cast<int32_t>(FList.size()));
        // Numbers survive a renaming of the command. Commands 4, 9 and 7 are stored as the count
        // 3, then 4, 9, 7, in running order.
        for (const TCommand* entry : FList) writer.WriteInteger(entry->Number());
    });
}

bool TCommandGroup::LoadFile(THttpCommandStrings& output) {
    const TString path = ObjectFileName(FDatabase.DatabaseDirectory() + u"/CommandGroups", Number(), u"tdat");
    return LoadCaptionedFile(output, path, *this, [&](TFileReader& reader, int32_t, const TString& section) {
        if (section == u"Commands") {
            int32_t count = 0;
            if (!reader.ReadInteger(count) || count < 0) return false;
            // Cleared only once a valid count is read, so a file with a bad count leaves the list
            // alone.
            FList.clear();
            for (int32_t i = 0; i < count; ++i) {
                int32_t number = 0;
                if (!reader.ReadInteger(number)) return false;
                // The list can end up shorter than count: if 9 is gone, the numbers 4, 9, 7 load
                // as two entries in the same order.
                if (TCommand* entry = FCommands.Find(number)) FList.push_back(entry);
            }
        }
        return !reader.Failed();
    });
}

}  // namespace molvex
