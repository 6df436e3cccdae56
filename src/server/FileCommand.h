#pragma once

#include <cstdint>
#include <vector>

#include "command/HttpCommand.h"
#include "foundation/HttpServerContext.h"
#include "foundation/TypeString.h"

namespace molvex {

// One name/value pair of a request URI's query, percent escapes decoded.
struct TQueryPair {
    TString Name;
    TString Value;
};
// The pairs in the order they stand; names are compared ignoring case where they are read.
using TQueryString = std::vector<TQueryPair>;

// The query of a URI or of a request target ("/file/?File=a.txt"): the text after the first "?" up
// to a "#", split at "&", each pair at its first "="; "+" stands for a blank and "%XX" for a byte,
// the bytes read as UTF-8. Empty pairs are skipped.
TQueryString ParseUrlQuery(std::string_view uri);

// The base of the file endpoint's commands. Unlike the API commands they declare no parameters,
// read the request URI's query themselves and answer an error as plain text. One object runs one
// request, from the check of the session and rights to the log entry.
class TFileCommand : public THttpCommand {
public:
    explicit TFileCommand(THttpServerContext* context);

    bool Check() override;
    virtual TString Name() const = 0;
    // Name reduced to upper-case ASCII letters and digits: "GET", "PUT".
    TString CommandName() const;
    const TQueryString& UrlQuery() const { return FUrlQuery; }

    // Check, RunBeforeLock, lock, Run, unlock, RunUnlocked, then the answer, the statistic and the
    // log entry. The caller has filled the input (the Uid line).
    void Execute();

protected:
    // The work after the check and before the database lock is taken; false ends the command with
    // what it wrote. An upload writes its file here, so that the commands of the database never
    // wait for the disk.
    virtual bool RunBeforeLock() { return true; }
    // The work under the database lock that the command declares.
    virtual void Run() {}
    // The work after the lock is released, when Run succeeded: a download sends its file here, so
    // that a client that reads slowly never holds back the database's writers.
    virtual void RunUnlocked() {}
    // Set once the command sent its own answer, which Execute then leaves alone.
    bool FAnswered = false;

    // The query walk shared by both commands: the value of File into FFileName; every other name
    // goes to ReadParameter. After the walk the name must be given and must stay inside the file
    // area: FFullFileName is its path there and FAreaName the name relative to the area, "/"
    // separated, as the file permissions know it. False with the error in the output.
    bool ReadQuery();
    // A parameter other than File: true when the command takes it (and its value is good).
    virtual bool ReadParameter(const TString& name, const TString& value);

    TString FFileName;
    TString FFullFileName;
    TString FAreaName;

private:
    // RunBeforeLock, with an exception answered as one of Run is.
    bool Prepare();
    bool LockDatabase();
    void Answer();

    TQueryString FUrlQuery;
};

}  // namespace molvex
