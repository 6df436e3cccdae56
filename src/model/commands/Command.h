#pragma once

#include "command/Identifier.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/TypeString.h"

namespace molvex {

class TCommandAnswer;
class TModelDatabase;
class TReplace;
class TStoredCommandRunner;

// What Run Command and Run Command Group give: the command or group, the REPLACE pairs
// ([Text].[Value]), IGNOREERRORS, and the caller's session, which every call runs in.
struct TRunCommandOptions {
    TString Name;
    TStringList Replaces;
    bool IgnoreErrors = false;
    TString Uid;
};

// What Set Command gives: the command and its TEXT values.
struct TSetCommandOptions {
    TString Command;
    TStringList Text;
};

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

    // Replays the calls in the session of options.Uid. On failure output holds why: the failing
    // call's answer (with Command=<name> when groupName is given, Number=<position> when the text
    // holds several calls), or "No commands.". Calls that ran stay done.
    bool Run(const TReplace& replace, const TRunCommandOptions& options, TStringView groupName,
             TStoredCommandRunner& runner, THttpCommandStrings& output) const;

    void WriteRecord(TCommandAnswer& command) const;
    void GetCommand(TCommandAnswer& answer) const;
    void SetCommand(const TStringList& values, THttpCommandStrings& output);

    // Commands/<number>.temp and Commands/<number>.tdat.
    bool SaveFile(THttpCommandStrings& output) const;
    bool LoadFile(THttpCommandStrings& output);

private:
    TModelDatabase& FDatabase;
    TStringList FText;
};

// The replacement pairs of the REPLACE values; false, with "Invalid replace.", for a pair that is
// not two parts. Run Command and Run Command Group read them alike.
bool ParseReplaces(const TStringList& values, TReplace& replace, THttpCommandStrings& output);

}  // namespace molvex
