/*
 * Holds a stored text of API calls as lines and replays it through a runner. Run joins the lines,
 * applies the replacements to the whole text, and only then splits it into calls, which go to the
 * runner one at a time with the caller's Uid. The same joined form serves copying and the file's
 * Text section, so SetJoinedText is the one way back from string to lines.
 */
#include "model/commands/Command.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "command/Replace.h"
#include "command/UtilObjectFile.h"
#include "foundation/UtilString.h"
#include "model/commands/StoredCommandRunner.h"
#include "model/commands/UtilCommandText.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/texts/UtilTextLines.h"

namespace molvex {

namespace {

// Whether a line of a call names a session, in any spelling the command core reads as Uid.
bool IsUidLine(TStringView line) { return StrKeyName(line) == u"UID"; }

}  // namespace

TString TCommand::JoinedText() const { return JoinTextLines(FText); }

void TCommand::SetJoinedText(TStringView text) {
    FText.clear();
    StrSplitLines(text, FText);
}

// JoinedText returns a new string, so clearing FText in SetJoinedText cannot disturb the source,
// even when a command is assigned to itself.
void TCommand::Assign(const TCommand& command) {
    SetJoinedText(command.JoinedText());
    SetCaptions(command.Captions());
}

bool TCommand::Run(const TReplace& replace, const TRunCommandOptions& options, TStringView groupName,
                   TStoredCommandRunner& runner, THttpCommandStrings& output) const {
    // A call may rename this command while it runs; the answer names it as it was called.
    const TString name = Name();
    TString text = JoinedText();
    // Pairs act in order, each on the result of the one before: A to B followed by B to C turns A
    // into C. A value may also bring in line breaks, since splitting comes later.
    for (int32_t i = 0; i < replace.Count(); ++i) {
        const TReplaceItem item = replace.GetItem(i);
        text = StrReplaceAllText(text, item.Old, item.New);
    }
    TListCommandArray calls;
    CommandSplitText(text, calls);
    text.clear();
    if (calls.empty()) {
        output.Error(u"No commands.");
        return false;
    }
    const TString uidLine = u"Uid=" + options.Uid;
    TStringList lines;
    THttpCommandStrings callOutput;
    for (size_t i = 0; i < calls.size(); ++i) {
        CommandCallLines(calls[i].Text, lines);
        // A call runs in the caller's session, whatever the stored text or a replacement names: a
        // Uid of its own would run it with another session's rights.
        if (!lines.empty()) lines.erase(std::remove_if(lines.begin() + 1, lines.end(), IsUidLine), lines.end());
        // Added after the erase, which would otherwise remove this line too.
        lines.push_back(uidLine);
        callOutput.Clear();
        if (runner.RunStoredCall(lines, callOutput)) continue;
        // Ignoring errors does not outlast the runner: once RunEnded is true, a failed call stops
        // the replay.
        if (options.IgnoreErrors && !runner.RunEnded()) continue;
        output = std::move(callOutput);
        if (!groupName.empty()) output.Value(u"Command", name);
        // Counts from 1: when the second of three calls fails, i is 1 and Number is 2.
        if (calls.size() > 1) output.Value(u"Number", static_cast<int32_t>(i + 1));
        return false;
    }
    return true;
}

// The last value counts text lines, not calls.
void TCommand::WriteRecord(TCommandAnswer& command) const {
    command.WriteString(Name());
    for (size_t c = 0; c < 10; ++c) command.WriteString(Caption(c));
    command.WriteInteger(static_cast<int32_t>(FText.size()));
}

void TCommand::GetCommand(TCommandAnswer& answer) const { AnswerTextLines(FText, answer); }

// Calls are not checked here; a text without one is accepted and fails in Run.
void TCommand::SetCommand(const TStringList& values, THttpCommandStrings& output) {
    FText = TrimmedTextLines(values);
    output.Ok();
}

// Pairs parsed before a bad one stay in replace.
bool ParseReplaces(const TStringList& values, TReplace& replace, THttpCommandStrings& output) {
    for (const TString& value : values)
        if (!replace.Parse(output, value)) return false;
    return true;
}

// ---- Files ---------------------------------------------------------------------------------

bool TCommand::SaveFile(THttpCommandStrings& output) const {
    const TString path = ObjectFileName(FDatabase.DatabaseDirectory() + u"/Commands", Number(), u"temp");
    return SaveCaptionedFile(output, path, *this, [&](TFileWriter& writer) {
        writer.WriteString(u"Text");
        writer.WriteString(JoinedText());
    });
}

bool TCommand::LoadFile(THttpCommandStrings& output) {
    const TString path = ObjectFileName(FDatabase.DatabaseDirectory() + u"/Commands", Number(), u"tdat");
    return LoadCaptionedFile(output, path, *this, [&](TFileReader& reader, int32_t, const TString& section) {
        // Sections with other names leave the command unchanged.
        if (section == u"Text") {
            TString text;
            if (!reader.ReadString(text)) return false;
            SetJoinedText(text);
        }
        return !reader.Failed();
    });
}

}  // namespace molvex
