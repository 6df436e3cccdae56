#pragma once

#include "command/Identifier.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/TypeString.h"

namespace molvex {

class TCommandAnswer;
class TDataCommand;
class TModelDatabase;
class TReplace;
class TStoredCommandRunner;

// A stored command: a named text of API calls in the NAME=value line form of a plain-text
// request, replayed call by call in the caller's session. The text is kept exactly as it was set;
// markers and replacements act only when it runs.
class TCommand : public TIdentifier {
public:
    explicit TCommand(TModelDatabase& database) : FDatabase(database) {}

    TModelDatabase& Database() const { return FDatabase; }
    const TStringList& Text() const { return FText; }
    void SetText(TStringList text) { FText = std::move(text); }
    // The text as one string, each line followed by CR LF.
    TString JoinedText() const;
    // Takes the lines of a text that breaks them with CR LF, CR or LF.
    void SetJoinedText(TStringView text);

    // The text and the captions; not the name or the number.
    void Assign(const TCommand& command);

    // Replays the calls. On failure the caller's output holds why: the failing call's answer (with
    // Command=<name> when groupName is given, Number=<position> when the text holds several
    // calls), or "No commands.". Calls that ran stay done.
    bool Run(TDataCommand& command, const TReplace& replace, bool ignoreErrors, TStringView groupName,
             TStoredCommandRunner& runner) const;

    void WriteRecord(TCommandAnswer& command) const;
    void GetCommand(TDataCommand& command) const;
    void SetCommand(TDataCommand& command);
    void RunCommand(TDataCommand& command, TStoredCommandRunner& runner) const;

    // Commands/<number>.temp and Commands/<number>.tdat.
    bool SaveFile(THttpCommandStrings& output) const;
    bool LoadFile(THttpCommandStrings& output);

private:
    TModelDatabase& FDatabase;
    TStringList FText;
};

// The replacement pairs of the REPLACE lines, and IGNOREERRORS; false, with "Invalid replace.",
// for a pair that is not two parts. Run Command and Run Command Group read them alike.
bool ParseRunOptions(TDataCommand& command, TReplace& replace, bool& ignoreErrors);

}  // namespace molvex
