/*
 * Turns a request URI into name/value pairs and carries one file request from check to log entry.
 * Execute drives the order: the derived command's work before the lock, its work under the lock,
 * then its work after the release. Each stage starts only when the one before it succeeded.
 * FOutput links them: its first line decides whether RunUnlocked runs and which status Answer
 * sends, and answer, statistic and log follow a refused command too.
 */
#include "server/FileCommand.h"

#include <exception>
#include <string>

#include "command/UtilCommandParse.h"
#include "foundation/Log.h"
#include "foundation/UtilSecret.h"
#include "foundation/UtilString.h"
#include "foundation/UtilUrl.h"
#include "security/UtilFileArea.h"
#include "server/UtilHttp.h"

namespace molvex {

namespace {

constexpr TStringView kFileCommandRunId = u"0BD7AA1B-5230-4EA9-BFDE-D0B05C12C9BC";
// Answer compares the first output line with this whole text to pick status 500, so the wording is
// part of the logic and not only a message.
constexpr TStringView kFileUnexpectedError =
    u"Error: Unexpected error. Please copy this message and send it to the support.";
constexpr char kFileErrorContentType[] = "text/plain; charset=utf-8";

TString QueryDecode(std::string_view text) { return Utf8ToStr(PercentDecode(text, true)); }

}  // namespace

TQueryString ParseUrlQuery(std::string_view uri) {
    TQueryString pairs;
    const size_t mark = uri.find('?');
    if (mark == std::string_view::npos) return pairs;
    std::string_view query = uri.substr(mark + 1);
    // Without a "#", find gives npos and substr keeps the whole rest.
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        const size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (pair.empty()) continue;
        // Splitting comes before decoding, so an escaped separator stays data: "File=a%26b=c"
        // gives the name "File" and the value "a&b=c".
        const size_t equal = pair.find('=');
        if (equal == std::string_view::npos)
            pairs.push_back({QueryDecode(pair), TString()});
        else
            pairs.push_back({QueryDecode(pair.substr(0, equal)), QueryDecode(pair.substr(equal + 1))});
    }
    return pairs;
}

TFileCommand::TFileCommand(THttpServerContext* context) : THttpCommand(context) {
    FEndpoint = THttpCommandEndpoint::ceFile;
    // With no context the query stays empty, and ReadQuery then reports File as needed.
    if (context) FUrlQuery = ParseUrlQuery(context->RequestUrl());
}

bool TFileCommand::Check() { return THttpCommand::Check(); }

TString TFileCommand::CommandName() const {
    TString result;
    for (char16_t c : Name()) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) result += c;
    }
    return result;
}

// The default for a command that takes File alone, as the download does; the upload overrides it
// for its two flags.
bool TFileCommand::ReadParameter(const TString& name, const TString& /*value*/) {
    FailValue(FOutput, u"Wrong parameter.", u"Parameter", name);
    return false;
}

bool TFileCommand::ReadQuery() {
    bool given = false;
    for (const TQueryPair& pair : FUrlQuery) {
        const TString name = StrTrim(pair.Name);
        const TString value = StrTrim(pair.Value);
        if (StrSame(name, u"File")) {
            if (value.empty()) return FailValue(FOutput, u"Empty parameter.", u"Parameter", u"File");
            // A repeated File is no error: the last one wins.
            FFileName = value;
            given = true;
        } else if (!ReadParameter(name, value)) {
            return false;
        }
    }
    if (!given) return FailValue(FOutput, u"Parameter needed.", u"Parameter", u"File");
    if (!FileAreaPath(FOutput, FDatabase.get(), FFileName, FFullFileName)) return false;
    // The permissions know a file by its name inside the area; "a//./b" and "a\b" are "a/b" there.
    const TString root = GetFilesPath(FDatabase.get(), TStringView());
    // The extra 1 skips the separator after the root: with root "/data/files" (11 characters),
    // "/data/files/a/b.txt" is cut at 12 and gives "a/b.txt". A path no longer than the root gives
    // an empty name.
    FAreaName = FFullFileName.size() > root.size() ? FFullFileName.substr(root.size() + 1) : TString();
    return true;
}

// A file command never runs inside another command, so it takes the lock itself.
bool TFileCommand::LockDatabase() { return !NeedsDatabaseLock() || TakeDatabaseLock(); }

// A false result keeps Execute from taking the lock, so nothing has to be released after an
// exception here.
bool TFileCommand::Prepare() {
    try {
        return RunBeforeLock();
    } catch (const std::exception& e) {
        UnexpectedError(Utf8ToStr(e.what()), kFileCommandRunId);
        return false;
    }
}

void TFileCommand::Execute() {
    // The order matters: RunBeforeLock already works with the database and user of the checked
    // session, and the lock comes last so that slow work is done before it.
    if (Check() && Prepare() && LockDatabase()) {
        // Whatever else escapes Run still releases the lock on its way to the caller.
        try {
            Run();
        } catch (const std::exception& e) {
            UnexpectedError(Utf8ToStr(e.what()), kFileCommandRunId);
        } catch (...) {
            UnlockDatabase();
            throw;
        }
        UnlockDatabase();
        // Run reports success through the output, not a return value; a Run that writes nothing
        // also skips RunUnlocked.
        if (!FOutput.Empty() && FOutput[0] == u"OK") {
            try {
                RunUnlocked();
            } catch (const std::exception& e) {
                UnexpectedError(Utf8ToStr(e.what()), kFileCommandRunId);
            }
        }
    }
    Answer();
    CommandMaskSecrets(FInput);
    // Read after RunUnlocked and Answer, so the time spent sending a download is part of the
    // figure.
    FStatistic.Value(u"Server Milliseconds", ElapsedMilliseconds());
    FStatistic.Sort();
    TLog& log = Log();
    if (log.Active()) {
        // A command refused early may have no database or user; the entry is then written with
        // empty names.
        TString databaseName, userName;
        bool individualLog = false;
        if (FDatabase) databaseName = FDatabase->DatabaseName();
        if (FUser) {
            userName = FUser->UserName();
            individualLog = FUser->IsIndividualLog();
        }
        log.AddData(FContext, FEndpoint, FKind, databaseName, userName, individualLog, nullptr, nullptr, &FOutput,
                    &FStatistic);
    }
}

void TFileCommand::Answer() {
    if (!FContext) return;
    if (Success()) {
        FContext->SetStatusCode(200);
        // A download has sent its file; an upload answers with no body.
        if (!FAnswered) FContext->SendEmpty();
        return;
    }
    // The command has already set its status and begun its own response, so an error text can no
    // longer replace it.
    if (FAnswered) return;
    // Every expected failure shares 400: "File not found." and "No file permission." differ only
    // in their text.
    FContext->SetStatusCode(FOutput[0] == kFileUnexpectedError ? 500 : 400);
    SendTextResponse(*FContext, kFileErrorContentType, StrTrim(StrJoin(FOutput.Lines(), u"\r\n", false, false, false)));
}

}  // namespace molvex
