#pragma once

#include "app/CommandLine.h"
#include "foundation/TypeString.h"

namespace molvex {

class TServerSettings;

// The command line's editor of the control file, in place of a configuration window: it shows the
// settings section by section and changes them one key at a time as the window's controls would.
// The file itself is read and written by TServerSettings alone, so the server and the editor never
// disagree about its format.
//
// A change takes keys in any case and under their older names, and values trimmed. SET takes only
// a value the key can hold, as the window's controls do: a number within the key's range, a Boolean
// word, one of the choices; anything else is refused with what the key takes, so a typing error
// never reaches the file as a default or as a limit that leaves the server unusable. The lists
// (DatabaseDirectory, ScriptProgram, BuiltInIp, ProxyIp, Cors, AllowedClientIp) take single entries
// with Add and Remove, with the checks of the window's input dialogs, never with SET.
class TConfigEditor {
public:
    explicit TConfigEditor(TServerSettings& settings) : FSettings(settings) {}

    // One setting. An empty value changes nothing, except that it empties a text setting (a
    // directory, a file name, a header name). The password hashes are refused (SETPASSWORD sets
    // them), and so is a key password given here, where every user of the machine could read it:
    // SetKeyPassword takes it.
    bool Set(TStringView key, TStringView value, TString& error);
    // One entry into a list, or out of it.
    bool Add(TStringView key, TStringView value, TString& error);
    bool Remove(TStringView key, TStringView value, TString& error);
    bool Apply(const TConfigEdit& edit, TString& error);
    // Whether the edit asks for the key password, which comes from standard input.
    static bool AsksForKeyPassword(const TConfigEdit& edit);
    void SetKeyPassword(TString password);

    // Replaces the allowed client addresses by the lines of a text file (its coding from its byte
    // order mark, else UTF-8), each an address or a range. Reading stops at the first line that is
    // none, with "Error Line <n>", a line break and the parser's message; the lines before it stay.
    bool LoadClientIps(const TString& file, TString& error);
    // The allowed client addresses, one a line, as UTF-8.
    bool SaveClientIps(const TString& file, TString& error) const;

    // "# <section>" and "<key>=<value>" lines in the order of the control file; the password hashes
    // and the key password are never shown, only whether they are set.
    TStringList Lines() const;

private:
    TServerSettings& FSettings;
};

// Applies the changes the command line asks of the control file to the settings: the allowed
// client addresses of CLIENTIPS, then SET, ADD and REMOVE in the order given (a key password read
// from standard input). False, with the reason, at the first that fails.
bool ApplyConfigChanges(const TCommandLine& commandLine, TServerSettings& settings, TString& error);
// Whether the command line asks for such changes.
bool HasConfigChanges(const TCommandLine& commandLine);

// Runs CONFIG on the control file (empty: none, the settings at creation are shown); the process's
// exit code. A file that cannot be read is never written. The values its reading corrected are
// reported on standard error. Every change is made in memory first; the file is written only when
// all succeeded.
int RunConfig(const TCommandLine& commandLine, const TString& controlFile);

// The directory made absolute against the working directory and normalised, without a trailing
// "/": as the server finds it whatever its own working directory.
TString AbsoluteDirectory(const TString& directory);

// One line of standard input, not echoed at a terminal, where the prompt is shown on standard
// error. For the passwords that never come from the command line. Ctrl+C or SIGTERM meanwhile ends
// the process with the echo back on.
TString ReadSecretLine(const TString& prompt);

}  // namespace molvex
