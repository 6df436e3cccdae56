#pragma once

#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "command/CommandAnswer.h"
#include "command/HttpCommandParameter.h"
#include "foundation/UtilJson.h"

namespace molvex {

// The base of every API command. A command class sets its lock mode, identifier, kind, needs and
// properties in its constructor and then calls LoadParameters and LoadFields; Run does the work.
// The loaders fill the input, call Execute and then Send.
class TDataCommand : public TCommandAnswer {
public:
    explicit TDataCommand(THttpServerContext* context);
    ~TDataCommand() override;

    bool Check() override;
    virtual TString Name() const = 0;
    virtual TString GroupName() const = 0;
    virtual void LoadParameters() = 0;
    virtual void LoadFields(TDataCommand& command) const = 0;
    virtual void Run() {}
    // Only the answer to a request name that matches no command says true.
    virtual bool IsUnknownCommand() const { return false; }

    // Name reduced to upper-case ASCII letters and digits: "Copy Command" gives COPYCOMMAND.
    TString CommandName() const;
    TString DocumentationUrl() const;

    bool Internal() const { return FInternal; }
    void SetInternal(bool internal);
    const THttpCommandParameterList& Parameters() const { return FParameters; }
    THttpCommandParameterArray ParametersSortedByNeeded() const;
    THttpCommandCategory Category() const { return FCategory; }
    void SetCategory(THttpCommandCategory category) { FCategory = category; }
    THttpCommandPropertySet Properties() const { return FProperties; }
    int ErrorCode() const { return FErrorCode; }
    void SetErrorCode(int code) { FErrorCode = code; }
    const TString& RpcVersion() const { return FRpcVersion; }
    void SetRpcVersion(TString version) { FRpcVersion = std::move(version); }
    const TJsonVariant& RpcId() const { return FRpcId; }
    void SetRpcId(TJsonVariant id) { FRpcId = std::move(id); }
    bool ConnectError() const { return FConnectError; }
    void SetConnectError(bool error) { FConnectError = error; }

    // The parameters' values, typed. Operations read them here, never through the input lines:
    // after the check each line is NAME=value with the declared name and treatment, and a command
    // run internally is read as its lines were given (by declared or short name). The check notes
    // per declared parameter the indexes of its lines, so a read is a lookup. Names ignore case,
    // blanks and punctuation; a parameter that is not given reads as its declared default, and
    // without one as empty, false or 0. Reading a name the command does not declare is a
    // programming error: the test build (AddressSanitizer) stops there with the command's and the
    // name's names, the others read the default. A command that declares no parameter at all (the
    // system's own and the tests' commands) reads its lines by name. Declares tells whether a name
    // may be read: the command declares it, or declares nothing.
    bool Declares(TStringView name) const;
    bool Given(TStringView name) const;
    using THttpCommand::Text;  // the request's text lines, beside the parameter's value
    TString Text(TStringView name) const;
    // Every given value in input order; none when the parameter is not given.
    TStringList Texts(TStringView name) const;
    bool Bool(TStringView name) const;
    int32_t Integer(TStringView name) const;
    int64_t Int64(TStringView name) const;
    double Double(TStringView name) const;
    // The lines of several parameters in the order of the request: for each, which of the names it
    // gives (its index in names) and its value, a view of the input line. What the walks need that
    // apply their parameters in the order they stand.
    struct TParameterLine {
        size_t Name;
        TStringView Value;
    };
    std::vector<TParameterLine> ParameterLines(std::span<const TStringView> names) const;
    // The same reads by the index of a declared parameter (Parameters().IndexOfName), for readers
    // that resolve their names once per set of declarations: the indexes of the input lines that
    // give it, in order, and the lines of several, as ParameterLines (Name is the position in
    // parameters; a negative index gives no lines).
    std::span<const uint32_t> LinesAt(size_t parameter) const;
    std::vector<TParameterLine> ParameterLinesAt(std::span<const int> parameters) const;

    // Declarations (constructor only).
    const THttpCommandParameter& AddParameter(const TString& name, THttpCommandParameterKind kind,
                                              THttpCommandParameterPropertySet properties = {},
                                              const char16_t* defaultValue = nullptr,
                                              const TStringList* allowedArray = nullptr,
                                              const char16_t* description = nullptr,
                                              const char16_t* versionInfo = nullptr);
    void AddField(const TString& name, TFieldKind kind, THttpCommandFieldPropertySet properties = {},
                  const char16_t* description = nullptr, const char16_t* versionInfo = nullptr);

    // The run: check, lock, run, unlock, then Finish.
    void Execute();
    // The command as it was constructed on its context, for another Execute with new lines: what
    // the last run checked, found, wrote and answered is gone. A replay of many calls of one
    // command makes its object once. The caller assigns the text and input lines.
    virtual void Renew();
    // The stages of the check that need nothing but the session: the server's state, the session,
    // the database and the rights. The request loaders run them before they read a large body, so
    // a request that the check would refuse is refused before its body costs anything; Check runs
    // them again. True for internal calls and the unknown-command answer, which need no session.
    bool CheckAccess();
    // What follows the run: masking, status, statistic, log entry, end of the stream. A loader that
    // refuses a request before its check writes the error to the output and calls this alone.
    void Finish();
    bool LockDatabase();
    void Send();
    void SendJson(bool formatted);
    void SendStream();
    // The JSON body that SendJson sends.
    std::string JsonAnswer();
    // Database name, user name and individual-log flag of the log entry.
    void LogInfo(TString& databaseName, TString& userName, bool& individualLog) const;

protected:
    void NeededChanged() override;

    bool FInternal = false;
    THttpCommandParameterList FParameters;
    THttpCommandCategory FCategory = THttpCommandCategory::ccNormal;
    THttpCommandPropertySet FProperties;
    int FErrorCode = -32000;
    TString FRpcVersion;
    TJsonVariant FRpcId;
    bool FConnectError = false;

private:
    // Per declared parameter the indexes of its input lines, ascending; noted by the check, or at
    // the first read.
    mutable std::vector<std::vector<uint32_t>> FParameterLines;
    mutable bool FParameterLinesNoted = false;
    mutable size_t FNotedLines = 0;
    // For a command without declarations: the lines by their key (StrKeyName).
    mutable std::unordered_map<TString, std::vector<uint32_t>> FNamedLines;
    void ReplaceVariables();
    void NormaliseNames();
    bool CheckParameterLines();
    bool CheckNeededParameters();
    // The declared parameter a line's key names, as the check matches it; -1 when none.
    int MatchParameter(TStringView key) const;
    // The indexes of the lines of the declared parameter of that name or, for a command without
    // declarations, of the lines that name it (made in scratch). A command that skipped the check
    // notes its lines at the first read.
    std::span<const uint32_t> LinesOf(TStringView name, std::vector<uint32_t>& scratch) const;
    void NoteParameterLines() const;
    // Empty lists of lines, one per declared parameter.
    void ClearParameterLines() const;
    // The first given value of the parameter, or nullptr.
    const TString* GivenLine(TStringView name) const;
    TString DefaultText(TStringView name) const;
    void SetStatusCode();
    void AddStatistic();
    void LogCommand();
    void FinishStream();
};

// A command the server makes for its own calls (loading the configured databases, the command
// line's create) or to gather answer lines: no request, no session, no check.
class TInternalDataCommand : public TDataCommand {
public:
    TInternalDataCommand(TString name, TString group);
    TString Name() const override { return FName; }
    TString GroupName() const override { return FGroup; }
    void LoadParameters() override {}
    void LoadFields(TDataCommand&) const override {}

private:
    TString FName;
    TString FGroup;
};

}  // namespace molvex
