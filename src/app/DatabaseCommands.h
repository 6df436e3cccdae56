#pragma once

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "foundation/TypeString.h"

namespace molvex {

class TServerSettings;

// The answer of one API request: the HTTP status, and the command's output lines when it failed
// (the error and the values naming it), else its records under their field names.
struct TApiAnswer {
    int Status = 0;
    TStringList Fields;
    std::vector<TStringList> Records;
    TStringList Output;
    bool Succeeded() const { return Status == 200; }
};

// A client of the running server's data service on this computer, as the control file describes
// it: the data port on loopback (or on the first address the built-in server binds when loopback is
// not among them), over TLS when the built-in server speaks it. The server's certificate is trusted
// only when it is the configured certificate or issued under the configured root certificate; the
// name in it is not checked, since the address is the computer's own. One connection per request.
class TApiClient {
public:
    explicit TApiClient(const TServerSettings& settings);

    // Whether anything accepts a connection on the data port.
    bool Listening() const;
    // Runs the command (its name, as "Load Database") with the lines "<Name>=<value>" in the session
    // of uid (none when empty). False with the reason when no answer came.
    bool Run(const TString& command, const TStringList& lines, const std::string& uid, TApiAnswer& answer,
             TString& error) const;

private:
    std::string FHost;
    int32_t FPort = 0;
    bool FTls = false;
    TString FCertificateFile;
    TString FRootCertificateFile;
};

// DATABASES, LOADDATABASE, SAVEDATABASE, RELOADDATABASE, UNLOADDATABASE: the command runs on the
// server in a session of SysTech, whose password is the environment's MOLVEX_SYSTECH_PASSWORD or a
// line of standard input. The process's exit code: 1 when the command or the session failed, with
// the server's output on standard error.
int RunDatabaseCommand(const TCommandLine& commandLine, const TString& controlFile);
// CREATEDATABASE while a server answers on the data port: "Create Database" runs there, with the
// directory's name as the database's and an admin whose password is MOLVEX_ADMIN_PASSWORD or a
// random one printed once. False when no server answers; the caller then creates the database in
// this process.
bool RunCreateDatabaseOnServer(const TCommandLine& commandLine, const TString& controlFile, int& exitCode);

}  // namespace molvex
