/*
 * Shows and changes the settings of a control file from the command line, and reads a secret from
 * the terminal without echo. A static table of rows ties each key to its section, its older names
 * and the functions that read and apply its value. TConfigEditor looks a key up there, checks the
 * value by the row's kind and changes the TServerSettings it was given. RunConfig drives it in a
 * fixed order: load the file, apply the edits, save, write the client addresses, or list the
 * settings when nothing else was asked. Saving comes after the last edit succeeded, so a refused
 * edit leaves the file as it was.
 */
#include "app/ConfigCommand.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/UtilEncoding.h"
#include "foundation/UtilProcess.h"
#include "foundation/UtilString.h"
#include "server/ServerSettings.h"
#include "server/UtilIp.h"
#include "server/UtilServer.h"

namespace molvex {

namespace {

// Begins the messages of RunConfig on both streams; the setting lines of a listing go out without
// it, so they keep the form Key=value.
constexpr char16_t kConfigPrefix[] = u"MolvexServer: ";
// Stands in a listing for a secret, so that the output tells that one is set without giving it
// away.
constexpr char16_t kNotShown[] = u"<not shown>";

// The kind steers TConfigEditor::Set: hashes, the key password and lists are turned away, texts
// are applied as they are, and Booleans, numbers and choices are checked first. ADD and REMOVE
// accept vkList alone.
enum class TValueKind { vkBoolean, vkNumber, vkText, vkChoice, vkHash, vkKeyPassword, vkList };

// One key of the control file: its section, its name and older names, how it is shown and how a
// value read for it is applied.
struct TSettingRow {
    // Lines prints this as a heading whenever it differs from the row before, so rows of one
    // section must stand together in the table or their heading appears twice.
    const char16_t* Section;
    // The name used in output and in the editor's branches, also when the user typed an older one.
    const char16_t* Key;
    // These are views, not copies: the texts must outlive the table, which the string literals
    // used here do.
    std::vector<TStringView> OldKeys;
    TValueKind Kind;
    // Gives one text for each line to show: a single one for a plain setting, one per entry for a
    // list, and none for an empty list.
    std::function<TStringList(const TServerSettings&)> Values;
    // Gets a trimmed value the key can hold; an empty one only for texts. None for the lists, the
    // hashes and the key password, which SET does not take.
    std::function<void(TServerSettings&, const TString&)> Apply;
};

using S = TServerSettings;

// Every number a row applies has passed TServerSettings::ReadNumber, which holds it to the key's
// range; for the 32-bit keys that range lies within 32 bits.
int64_t CheckedNumber(TStringView key, const TString& value) {
    // Set has already read the same text and reported any error, so the message of this second
    // reading is dropped.
    int64_t number = 0;
    TString ignored;
    S::ReadNumber(key, value, number, ignored);
    return number;
}

// The accessors come in as member pointers, so one pair of lambdas serves every Boolean key.
// StrToBoolean has no way to report a bad word here; Set tests the word with StrTryBoolean before
// it applies the row.
TSettingRow Boolean(const char16_t* section, const char16_t* key, std::vector<TStringView> oldKeys,
                    bool (S::*get)() const, void (S::*set)(bool)) {
    return {section,
            key,
            std::move(oldKeys),
            TValueKind::vkBoolean,
            [get](const S& s) { return TStringList{StrBool((s.*get)())}; },
            [set](S& s, const TString& value) { (s.*set)(StrToBoolean(value)); }};
}

// The setter's lambda keeps the row's current key, so the range is looked up under that name even
// when the command used an older one.
TSettingRow Number(const char16_t* section, const char16_t* key, std::vector<TStringView> oldKeys,
                   int32_t (S::*get)() const, void (S::*set)(int32_t)) {
    return {section,
            key,
            std::move(oldKeys),
            TValueKind::vkNumber,
            [get](const S& s) { return TStringList{IntToStr((s.*get)())}; },
            [set, key](S& s, const TString& value) { (s.*set)(static_cast<int32_t>(CheckedNumber(key, value))); }};
}

// Like Number but without the narrowing cast, for settings whose values may exceed 32 bits. It
// takes no older names, since none of its keys has any.
TSettingRow Number64(const char16_t* section, const char16_t* key, int64_t (S::*get)() const, void (S::*set)(int64_t)) {
    return {section,
            key,
            {},
            TValueKind::vkNumber,
            [get](const S& s) { return TStringList{IntToStr((s.*get)())}; },
            [set, key](S& s, const TString& value) { (s.*set)(CheckedNumber(key, value)); }};
}

// An empty value reaches the setter too, because Set applies texts before its test for empty
// values. SET=LogDirectory= therefore empties that setting, while SET=WebServicePort= changes
// nothing.
TSettingRow Text(const char16_t* section, const char16_t* key, std::vector<TStringView> oldKeys,
                 const TString& (S::*get)() const, void (S::*set)(TString)) {
    return {section,
            key,
            std::move(oldKeys),
            TValueKind::vkText,
            [get](const S& s) { return TStringList{(s.*get)()}; },
            [set](S& s, const TString& value) { (s.*set)(value); }};
}

// Presents one member of the log set as a Boolean key of its own, so six keys share the single
// value behind Log() and SetLog().
TSettingRow LogKind(const char16_t* key, std::vector<TStringView> oldKeys, THttpCommandKind kind) {
    return {u"Log",
            key,
            std::move(oldKeys),
            TValueKind::vkBoolean,
            [kind](const S& s) { return TStringList{StrBool(s.Log().Contains(kind))}; },
            [kind](S& s, const TString& value) {
                // Works on a copy of the whole set and writes it back, so switching one kind
                // leaves the others as they were. With LogRead and LogWrite on, SET=LogRead=False
                // leaves LogWrite on.
                THttpCommandKindSet kinds = s.Log();
                if (StrToBoolean(value))
                    kinds.Include(kind);
                else
                    kinds.Exclude(kind);
                s.SetLog(kinds);
            }};
}

// Shows no more than whether the initial password is still in place. The flag chooses between the
// two built-in users: false for Sys, true for SysTech. There is no apply function, so Set must
// return before it reaches one.
TSettingRow Hash(const char16_t* key, const char16_t* oldKey, bool sysTech) {
    return {u"Passwords",
            key,
            {oldKey},
            TValueKind::vkHash,
            [sysTech](const S& s) {
                return TStringList{s.HasInitialPassword(sysTech) ? TString(u"<initial password>") : TString(kNotShown)};
            },
            nullptr};
}

// These texts serve both the listing and the search in Remove, so an entry can be removed by the
// text the listing shows.
TStringList RangeTexts(const TIpRangeList& list) {
    TStringList texts;
    for (size_t i = 0; i < list.Count(); ++i) texts.push_back(list.Strings(i));
    return texts;
}

// In the order of the control file.
const std::vector<TSettingRow>& Rows() {
    // Built once, on the first call, and constant afterwards, so the row pointers that FindRow
    // hands out stay valid until the program ends.
    static const std::vector<TSettingRow> rows = [] {
        // A running variable: each row takes the value it has at that moment, so a row moved to
        // another place in the list may change its section.
        const char16_t* section = u"Databases";
        std::vector<TSettingRow> r;
        r.push_back(Boolean(section, u"Parallel", {}, &S::Parallel, &S::SetParallel));
        // A list row without an apply function. Add and Remove change the directories through the
        // settings' own methods and use the row just for its key and kind.
        r.push_back({section,
                     u"DatabaseDirectory",
                     {u"Directory"},
                     TValueKind::vkList,
                     [](const S& s) { return s.Directories(); },
                     nullptr});
        section = u"Passwords";
        r.push_back(Hash(u"SysPasswordHash", u"SysPassword", false));
        r.push_back(Hash(u"SysTechPasswordHash", u"SysTechPassword", true));
        r.push_back(Number(section, u"PasswordIterations", {}, &S::PasswordIterations, &S::SetPasswordIterations));
        r.push_back(Number(section, u"PasswordThreads", {}, &S::PasswordThreads, &S::SetPasswordThreads));
        section = u"Services";
        r.push_back(Boolean(section, u"DataService", {u"DataServer"}, &S::DataService, &S::SetDataService));
        r.push_back(
            Number(section, u"DataServicePort", {u"DataServerPort"}, &S::DataServicePort, &S::SetDataServicePort));
        r.push_back(Number(section, u"DataServiceMaxThreadsPerQuery",
                           {u"DataServiceMaxThreads", u"DataServerMaxThreads"}, &S::DataServiceMaxThreadsPerQuery,
                           &S::SetDataServiceMaxThreadsPerQuery));
        r.push_back(Number64(section, u"DataServiceMaxCreateRecords", &S::DataServiceMaxCreateRecords,
                             &S::SetDataServiceMaxCreateRecords));
        r.push_back(Number64(section, u"DataServiceMaxAnswerBytes", &S::DataServiceMaxAnswerBytes,
                             &S::SetDataServiceMaxAnswerBytes));
        r.push_back(Number64(section, u"DataServiceMaxAnonymousBody", &S::DataServiceMaxAnonymousBody,
                             &S::SetDataServiceMaxAnonymousBody));
        r.push_back(Number(section, u"DataServiceMaxNameLength", {}, &S::DataServiceMaxNameLength,
                           &S::SetDataServiceMaxNameLength));
        r.push_back(Number64(section, u"DataServiceMaxInternalCommands", &S::DataServiceMaxInternalCommands,
                             &S::SetDataServiceMaxInternalCommands));
        r.push_back(Number(section, u"DataServiceMaxLineLength", {}, &S::DataServiceMaxLineLength,
                           &S::SetDataServiceMaxLineLength));
        r.push_back(Number(section, u"ScriptMaxSeconds", {}, &S::ScriptMaxSeconds, &S::SetScriptMaxSeconds));
        r.push_back(Number(section, u"ScriptMaxMegabytes", {}, &S::ScriptMaxMegabytes, &S::SetScriptMaxMegabytes));
        r.push_back(
            Number(section, u"ScriptMaxRunsPerUser", {}, &S::ScriptMaxRunsPerUser, &S::SetScriptMaxRunsPerUser));
        r.push_back(Number(section, u"ScriptMaxRunsPerDatabase", {}, &S::ScriptMaxRunsPerDatabase,
                           &S::SetScriptMaxRunsPerDatabase));
        r.push_back({section,
                     u"ScriptProgram",
                     {},
                     TValueKind::vkList,
                     [](const S& s) { return s.ScriptPrograms(); },
                     nullptr});
        r.push_back(Boolean(section, u"WebService", {u"WebServer"}, &S::WebService, &S::SetWebService));
        r.push_back(Number(section, u"WebServicePort", {u"WebServerPort"}, &S::WebServicePort, &S::SetWebServicePort));
        r.push_back(Text(section, u"WebServiceDirectory", {u"WebServerDirectory"}, &S::WebServiceDirectory,
                         &S::SetWebServiceDirectory));
        section = u"Server";
        // Set compares the word with the accepted spellings before this conversion runs, so an
        // unknown word is reported instead of being converted.
        r.push_back({section,
                     u"ServerType",
                     {},
                     TValueKind::vkChoice,
                     [](const S& s) { return TStringList{ServerTypeToText(s.ServerType())}; },
                     [](S& s, const TString& value) { s.SetServerType(TextToServerType(value)); }});
        r.push_back(Number(section, u"AutoDisconnect", {}, &S::AutoDisconnect, &S::SetAutoDisconnect));
        // Names its section directly, since that section has this one row; the variable moves on
        // with the next group.
        r.push_back({u"Server, BuiltIn Server IPs",
                     u"BuiltInIp",
                     {u"IndyIp"},
                     TValueKind::vkList,
                     [](const S& s) { return s.IndyIps(); },
                     nullptr});
        section = u"Server, BuiltIn Connection";
        r.push_back(Number(section, u"BuiltInMaxConnections", {u"IndyMaxConnections"}, &S::IndyMaxConnections,
                           &S::SetIndyMaxConnections));
        r.push_back(
            Number(section, u"BuiltInThreadPool", {u"IndyThreadPool"}, &S::IndyThreadPool, &S::SetIndyThreadPool));
        r.push_back(
            Number(section, u"BuiltInMaxRequestMegabytes", {}, &S::MaxRequestMegabytes, &S::SetMaxRequestMegabytes));
        r.push_back(Number(section, u"BuiltInMaxRequestLines", {}, &S::MaxRequestLines, &S::SetMaxRequestLines));
        r.push_back(Number(section, u"BuiltInRequestSeconds", {}, &S::RequestSeconds, &S::SetRequestSeconds));
        r.push_back(
            Number(section, u"BuiltInMaxConnectionsPerIp", {}, &S::MaxConnectionsPerIp, &S::SetMaxConnectionsPerIp));
        r.push_back(
            Number(section, u"BuiltInMaxUnreadMegabytes", {}, &S::MaxUnreadMegabytes, &S::SetMaxUnreadMegabytes));
        r.push_back(Number(section, u"BuiltInMaxUnreadMegabytesPerIp", {}, &S::MaxUnreadMegabytesPerIp,
                           &S::SetMaxUnreadMegabytesPerIp));
        section = u"Server, BuiltIn TLS";
        r.push_back(Boolean(section, u"BuiltInTls", {u"IndyTls"}, &S::IndyTls, &S::SetIndyTls));
        r.push_back(Text(section, u"BuiltInTlsCertificateFile",
                         {u"BuiltInTlsCertFile", u"BuiltInTlsPublicCertificate", u"IndyTlsCertFile"},
                         &S::IndyTlsCertificateFile, &S::SetIndyTlsCertificateFile));
        r.push_back(Text(section, u"BuiltInTlsKeyFile", {u"BuiltInTlsPrivateKey", u"IndyTlsKeyFile"},
                         &S::IndyTlsKeyFile, &S::SetIndyTlsKeyFile));
        // An empty text tells that no key password is set. Any other password is replaced by the
        // placeholder, so a listing can be passed on without it.
        r.push_back(
            {section,
             u"BuiltInTlsKeyPassword",
             {u"BuiltInTlsPassword", u"IndyTlsPassword"},
             TValueKind::vkKeyPassword,
             [](const S& s) { return TStringList{s.IndyTlsKeyPassword().empty() ? TString() : TString(kNotShown)}; },
             nullptr});
        r.push_back(Text(section, u"BuiltInTlsRootCertificateFile",
                         {u"BuiltInTlsRootCertFile", u"BuiltInTlsRootCertificate", u"IndyTlsRootCertFile"},
                         &S::IndyTlsRootCertificateFile, &S::SetIndyTlsRootCertificateFile));
        r.push_back(Text(section, u"BuiltInTlsDhParametersFile", {u"BuiltInTlsDhParameters"},
                         &S::IndyTlsDhParametersFile, &S::SetIndyTlsDhParametersFile));
        r.push_back(Boolean(u"Server, HTTP.sys (Windows)", u"HttpSysTls", {}, &S::HttpSysTls, &S::SetHttpSysTls));
        r.push_back(Boolean(u"Security, Proxy", u"Proxy", {}, &S::Proxy, &S::SetProxy));
        r.push_back({u"Security, Proxy",
                     u"ProxyIp",
                     {},
                     TValueKind::vkList,
                     [](const S& s) { return s.ProxyIps(); },
                     [](S& s, const TString& value) { s.AddProxyIp(value); }});
        r.push_back({u"Security, CORS",
                     u"Cors",
                     {},
                     TValueKind::vkList,
                     [](const S& s) { return s.Cors(); },
                     [](S& s, const TString& value) { s.AddCors(value); }});
        section = u"Security, CSRF";
        r.push_back(Text(section, u"CsrfServerHeader", {}, &S::CsrfServerHeader, &S::SetCsrfServerHeader));
        r.push_back(Text(section, u"CsrfClientHeader", {}, &S::CsrfClientHeader, &S::SetCsrfClientHeader));
        section = u"Security, Client";
        r.push_back(Boolean(section, u"DynamicUserAgent", {}, &S::DynamicUserAgent, &S::SetDynamicUserAgent));
        r.push_back(Boolean(section, u"DynamicClientIp", {}, &S::DynamicClientIp, &S::SetDynamicClientIp));
        r.push_back({section,
                     u"AllowedClientIp",
                     {},
                     TValueKind::vkList,
                     [](const S& s) { return RangeTexts(s.ClientIps()); },
                     [](S& s, const TString& value) { s.ClientIps().AddRange(value); }});
        r.push_back({u"Log",
                     u"LogDirectory",
                     {},
                     TValueKind::vkText,
                     [](const S& s) { return TStringList{s.LogDirectory()}; },
                     [](S& s, const TString& value) { s.SetLogDirectory(value); }});
        r.push_back(LogKind(u"LogSystem", {}, THttpCommandKind::ckSystem));
        r.push_back(LogKind(u"LogConnect", {}, THttpCommandKind::ckConnect));
        r.push_back(LogKind(u"LogRead", {}, THttpCommandKind::ckRead));
        r.push_back(LogKind(u"LogWrite", {}, THttpCommandKind::ckWrite));
        r.push_back(LogKind(u"LogError", {}, THttpCommandKind::ckError));
        r.push_back(LogKind(u"LogWeb", {u"LogRequest"}, THttpCommandKind::ckWeb));
        section = u"Startup (Windows)";
        r.push_back({section,
                     u"Priority",
                     {},
                     TValueKind::vkChoice,
                     [](const S& s) { return TStringList{s.Priority()}; },
                     [](S& s, const TString& value) { s.SetPriority(NormalizePriorityName(value)); }});
        r.push_back(Text(section, u"ServiceName", {}, &S::ServiceName, &S::SetServiceName));
        return r;
    }();
    return rows;
}

// A key must equal the row's key or one of its older names. Reading a file takes any line that
// begins with "DatabaseDirectory" or "Directory" as a database; a command names its key in full, so
// a misspelt key is refused, never taken as a directory.
const TSettingRow* FindRow(TStringView key) {
    // The first match wins, so a name must belong to one row alone, as a key or as an older name.
    // The comparison does not trim; RowFor and AsksForKeyPassword trim the key before they call.
    for (const TSettingRow& row : Rows()) {
        if (StrSameNoTrim(key, row.Key)) return &row;
        for (TStringView old : row.OldKeys)
            if (StrSameNoTrim(key, old)) return &row;
    }
    return nullptr;
}

// Sets the row in either case, to null when the key is unknown. The error is written on failure
// alone, which is why the editor's methods clear it first.
bool RowFor(TStringView key, const TSettingRow*& row, TString& error) {
    row = FindRow(StrTrim(key));
    if (row == nullptr) error = u"Unknown setting '" + TString(StrTrim(key)) + u"'.";
    return row != nullptr;
}

// Tells an unknown key from a known one that holds a single value, so the user learns which of the
// two went wrong. The message spells out the list keys and must grow with the table.
bool ListRow(TStringView key, const TSettingRow*& row, TString& error) {
    if (!RowFor(key, row, error)) return false;
    if (row->Kind == TValueKind::vkList) return true;
    error = u"'" + TString(row->Key) +
            u"' is no list; ADD and REMOVE take DatabaseDirectory, ScriptProgram, BuiltInIp, ProxyIp, Cors and "
            u"AllowedClientIp.";
    return false;
}

// Compares with the row's current key, not with what was typed. ADD=Directory=/srv/db finds the
// DatabaseDirectory row by its older name and so takes the same branch as the current name.
bool IsKey(const TSettingRow& row, const char16_t* key) { return TStringView(row.Key) == key; }

// Removes the entry equal to text, case ignored; false when there is none.
bool RemoveEntry(TStringList& list, TStringView text) {
    // Stops at the first match, so one call takes out one entry even if the list holds the text
    // twice.
    const auto at = std::find_if(list.begin(), list.end(), [text](const TString& e) { return StrSameNoTrim(e, text); });
    if (at == list.end()) return false;
    list.erase(at);
    return true;
}

// The terminal's settings while a secret is read without echo. The stop signals' handler reads
// them, so they live here; only the main thread reads secrets.
termios SavedTerminal{};

// Ctrl+C or SIGTERM while the echo is off: the echo comes back, then the signal ends the process
// as it would have.
void RestoreTerminalAndStop(int signal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &SavedTerminal);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// The flush after each line keeps messages on stdout and stderr in the order they were made when
// both go to the same place.
void ConfigLine(std::FILE* stream, const TString& line) {
    const std::string bytes = StrToUtf8(line) + "\n";
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

}  // namespace

// Makes a directory absolute against the current directory and tidies it by its text alone: the
// directory need not exist and symbolic links are not followed. In /srv, "data/../db/" becomes
// "/srv/data/../db/", then "/srv/db/", and at last "/srv/db". If the system cannot make it
// absolute, the trimmed text comes back unchanged.
TString AbsoluteDirectory(const TString& directory) {
    const TString text = StrTrim(directory);
    std::error_code failure;
    std::filesystem::path path = std::filesystem::absolute(StrToUtf8(text), failure);
    if (failure) return text;
    path = path.lexically_normal();
    // A trailing slash leaves the path without a file name; dropping it lets "/srv/db/" and
    // "/srv/db" compare equal. The root itself is kept as "/".
    if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
    return Utf8ToStr(path.string());
}

// Returns false with a message when the key or value is refused, and the settings are then
// untouched. True can also mean that nothing changed, as for a number with an empty value.
bool TConfigEditor::Set(TStringView key, TStringView value, TString& error) {
    error.clear();
    const TSettingRow* row = nullptr;
    if (!RowFor(key, row, error)) return false;
    const TString text = StrTrim(value);
    // Used in messages with the row's current key, so a command with an older name is answered
    // with the name to use from now on.
    const TString line = TString(row->Key) + u"=" + text;
    bool boolean = false;
    switch (row->Kind) {
        case TValueKind::vkHash:
            error = u"The password hashes are not set here; set the password with SETPASSWORD=" +
                    TString(IsKey(*row, u"SysPasswordHash") ? u"Sys" : u"SysTech") + u".";
            return false;
        case TValueKind::vkKeyPassword:
            // No change here: ApplyConfigChanges catches this form before it calls Apply, and
            // reads the password itself.
            if (text.empty()) return true;
            error =
                u"The key password is read from standard input (SET=BuiltInTlsKeyPassword without a value), "
                u"never taken from the command line.";
            return false;
        case TValueKind::vkList:
            // SET of a list would replace it by one entry, or, read as a file line, add an entry
            // without the checks of ADD.
            error = u"'" + TString(row->Key) + u"' is a list: add an entry with ADD=" + row->Key +
                    u"=<value>, remove one with REMOVE=" + row->Key + u"=<value>.";
            return false;
        case TValueKind::vkText:
            // Must stay ahead of the test for empty values below, because for a text the empty
            // value is a real setting.
            row->Apply(FSettings, text);
            return true;
        // Booleans, numbers and choices go on to the checks below.
        default:
            break;
    }
    // As a control file line with an empty value, which reading skips.
    if (text.empty()) return true;
    // The number read here serves the check alone; the row reads the text again when it is
    // applied.
    if (row->Kind == TValueKind::vkNumber) {
        int64_t number = 0;
        if (!TServerSettings::ReadNumber(row->Key, text, number, error)) return false;
    } else if (row->Kind == TValueKind::vkBoolean && !StrTryBoolean(text, boolean)) {
        error = line + u" is no Boolean word (True or False).";
        return false;
    } else if (IsKey(*row, u"ServerType") && !StrSame(text, u"BuiltIn") && !StrSame(text, u"Built-in") &&
               !StrSame(text, u"Indy") && !StrSame(text, u"HttpSys") && !StrSame(text, u"HTTP.sys")) {
        // The test also accepts the spellings Built-in, Indy and HTTP.sys; the message names just
        // the two usual ones.
        error = line + u" is no server type (BuiltIn or HttpSys).";
        return false;
    } else if (IsKey(*row, u"Priority") && !StrSame(NormalizePriorityName(text), text)) {
        // A word counts as a priority when normalising it gives the same word back; a word that
        // comes back as another one is refused instead of being silently replaced.
        error = line + u" is no priority (High, Above Normal, Normal, Below Normal or Low).";
        return false;
    }
    row->Apply(FSettings, text);
    return true;
}

// Each list has its own checks. A directory or script program listed already is an error, while a
// client range listed already is accepted.
bool TConfigEditor::Add(TStringView key, TStringView value, TString& error) {
    error.clear();
    const TSettingRow* row = nullptr;
    if (!ListRow(key, row, error)) return false;
    const TString text = StrTrim(value);
    if (IsKey(*row, u"DatabaseDirectory")) {
        if (text.empty()) {
            error = u"Database directory is empty.";
            return false;
        }
        // The listed entry that equals it may be written either way.
        const TString directory = AbsoluteDirectory(text);
        // An entry in the file may be relative. In /srv, adding "data" is refused when the list
        // holds either "data" or "/srv/data".
        for (const TString& entry : FSettings.Directories())
            if (StrSameNoTrim(entry, text) || StrSameNoTrim(entry, directory)) {
                error = u"Database directory '" + text + u"' already in list.";
                return false;
            }
        // Stores the absolute form, so the entry no longer depends on the directory a later
        // process is started from.
        FSettings.AddDirectory(directory);
    } else if (IsKey(*row, u"ScriptProgram")) {
        // Scripts start a program by its exact path, never through a search of PATH.
        if (!text.starts_with(u'/')) {
            error = u"Script program '" + text + u"' is no absolute path.";
            return false;
        }
        // The list itself looks for duplicates here and answers false, so no search is needed
        // before the call.
        if (!FSettings.AddScriptProgram(text)) {
            error = u"Script program '" + text + u"' already in list.";
            return false;
        }
    } else if (IsKey(*row, u"BuiltInIp")) {
        // The server can listen only on an address this computer has, so the text is compared with
        // the system's own addresses first.
        if (!IsLocalIp(FSettings.SystemIps(), text)) {
            error = u"Server IP '" + text + u"' is not an address of this computer.";
            return false;
        }
        FSettings.AddIndyIp(text);
    } else if (IsKey(*row, u"ProxyIp")) {
        if (text.empty()) {
            error = u"Proxy IP is empty.";
            return false;
        }
        FSettings.AddProxyIp(text);
    } else if (IsKey(*row, u"Cors")) {
        if (text.empty()) {
            error = u"CORS is empty.";
            return false;
        }
        FSettings.AddCors(text);
    } else {
        // What remains is AllowedClientIp, as ListRow lets nothing but lists through. A new list
        // row needs a branch of its own above, or its values would be read as address ranges.
        TIpRangeData range;
        if (!ParseIpRange(text, range, error)) return false;
        // A range listed already is no error: the list holds it once.
        TString ignored;
        FSettings.ClientIps().AddRange(range, ignored);
    }
    return true;
}

// Each branch copies the list, takes the entry out of the copy, then clears the settings' list and
// fills it again in the old order. An entry that is not found returns before the clearing, so a
// failed removal changes nothing.
bool TConfigEditor::Remove(TStringView key, TStringView value, TString& error) {
    error.clear();
    const TSettingRow* row = nullptr;
    if (!ListRow(key, row, error)) return false;
    const TString text = StrTrim(value);
    // Sets the message and yields false, so that a branch can report and return in one statement.
    const auto notListed = [&](const TString& what) {
        error = what + u" '" + text + u"' not in list.";
        return false;
    };
    if (IsKey(*row, u"DatabaseDirectory")) {
        TStringList directories = FSettings.Directories();
        // The text as typed is tried first, which finds a relative entry written the same way; the
        // absolute form is tried only if that fails. So at most one entry goes, even if both forms
        // are listed.
        if (!RemoveEntry(directories, text) && !RemoveEntry(directories, AbsoluteDirectory(text)))
            return notListed(u"Database directory");
        FSettings.ClearDirectories();
        for (const TString& directory : directories) FSettings.AddDirectory(directory);
    } else if (IsKey(*row, u"ScriptProgram")) {
        TStringList programs = FSettings.ScriptPrograms();
        if (!RemoveEntry(programs, text)) return notListed(u"Script program");
        FSettings.ClearScriptPrograms();
        for (const TString& program : programs) FSettings.AddScriptProgram(program);
    } else if (IsKey(*row, u"BuiltInIp")) {
        TStringList ips = FSettings.IndyIps();
        if (!RemoveEntry(ips, text)) return notListed(u"Server IP");
        FSettings.ClearIndyIps();
        for (const TString& ip : ips) FSettings.AddIndyIp(ip);
    } else if (IsKey(*row, u"ProxyIp")) {
        TStringList ips = FSettings.ProxyIps();
        if (!RemoveEntry(ips, text)) return notListed(u"Proxy IP");
        FSettings.ClearProxyIps();
        for (const TString& ip : ips) FSettings.AddProxyIp(ip);
    } else if (IsKey(*row, u"Cors")) {
        TStringList origins = FSettings.Cors();
        if (!RemoveEntry(origins, text)) return notListed(u"CORS");
        FSettings.ClearCors();
        for (const TString& origin : origins) FSettings.AddCors(origin);
    } else {
        // Found by its normalised text, so any spelling of the range removes it.
        TIpRangeData range;
        if (!ParseIpRange(text, range, error)) return false;
        // A copy of the texts, taken before Clear empties the list they come from.
        TStringList ranges = RangeTexts(FSettings.ClientIps());
        if (!RemoveEntry(ranges, range.Text())) return notListed(u"Client IP");
        FSettings.ClientIps().Clear();
        for (const TString& entry : ranges) FSettings.ClientIps().AddRange(entry);
    }
    return true;
}

bool TConfigEditor::Apply(const TConfigEdit& edit, TString& error) {
    switch (edit.Kind) {
        case TConfigEditKind::ekSet:
            return Set(edit.Key, edit.Value, error);
        case TConfigEditKind::ekAdd:
            return Add(edit.Key, edit.Value, error);
        case TConfigEditKind::ekRemove:
            return Remove(edit.Key, edit.Value, error);
    }
    // Reached only by a Kind outside the three above; no message is set then.
    return false;
}

// Recognises SET of the key password without a value, under its current name or an older one such
// as IndyTlsPassword. The caller must ask this before Apply, which takes such an edit as no
// change.
bool TConfigEditor::AsksForKeyPassword(const TConfigEdit& edit) {
    const TSettingRow* row = FindRow(StrTrim(edit.Key));
    return edit.Kind == TConfigEditKind::ekSet && row != nullptr && row->Kind == TValueKind::vkKeyPassword &&
           StrTrim(edit.Value).empty();
}

// Spaces around the password are lost by the trimming. An empty line read for it passes an empty
// password on, which the listing shows as none.
void TConfigEditor::SetKeyPassword(TString password) { FSettings.SetIndyTlsKeyPassword(StrTrim(password)); }

// Replaces the whole list by the file's ranges, one a line. A bad line stops the reading with the
// list holding just the lines before it, so after a false the settings must not be saved;
// RunConfig returns before its save.
bool TConfigEditor::LoadClientIps(const TString& file, TString& error) {
    error.clear();
    std::ifstream in(StrToUtf8(file), std::ios::binary);
    if (!in) {
        error = u"File '" + file + u"' not found.";
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t bomLength = 0;
    // A byte order mark decides the encoding; without one the file is read as UTF-8.
    const TString text = DecodeText(bytes, EncodingFromBom(bytes, bomLength).value_or(TTextEncoding::teUtf8));
    TStringList lines;
    StrSplitLines(text, lines);
    FSettings.ClientIps().Clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        TIpRangeData range;
        TString message;
        if (!ParseIpRange(StrTrim(lines[i]), range, message)) {
            error = u"Error Line " + IntToStr(static_cast<int64_t>(i + 1)) + u"\n" + message;
            return false;
        }
        // A range that occurs twice in the file is no error, as with ADD.
        TString ignored;
        FSettings.ClientIps().AddRange(range, ignored);
    }
    return true;
}

// Writes one range a line in UTF-8, the form LoadClientIps reads back. An existing file is
// overwritten.
bool TConfigEditor::SaveClientIps(const TString& file, TString& error) const {
    error.clear();
    std::string bytes;
    for (size_t i = 0; i < FSettings.ClientIps().Count(); ++i)
        bytes += StrToUtf8(FSettings.ClientIps().Strings(i)) + "\n";
    std::ofstream out(StrToUtf8(file), std::ios::binary | std::ios::trunc);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One test for all failures: a file that did not open and a write that failed leave the stream
    // in a failed state, and the flush brings out errors of buffered data, such as a full disk.
    if (!out.flush()) {
        error = u"Cannot write file '" + file + u"'.";
        return false;
    }
    return true;
}

TStringList TConfigEditor::Lines() const {
    TStringList lines;
    const char16_t* section = nullptr;
    for (const TSettingRow& row : Rows()) {
        // Compares the texts, not the pointers, since equal literals may lie at different
        // addresses.
        if (section == nullptr || TStringView(section) != row.Section) {
            section = row.Section;
            lines.push_back(u"# " + TString(section));
        }
        // A list of three entries gives three lines with the same key. An empty list gives none,
        // though its section's heading is still printed.
        for (const TString& value : row.Values(FSettings)) lines.push_back(TString(row.Key) + u"=" + value);
    }
    return lines;
}

// Asks whether edits were given, not whether they alter a value: SET=WebServicePort= alone still
// counts, and the file is written again. SAVEAS and SAVECLIENTIPS do not count.
bool HasConfigChanges(const TCommandLine& commandLine) {
    return !commandLine.ConfigEdits.empty() || !commandLine.ClientIpsFile.empty();
}

// Stops at the first edit that fails, with the earlier ones already made in the settings. The
// caller must then give the settings up instead of saving them.
bool ApplyConfigChanges(const TCommandLine& commandLine, TServerSettings& settings, TString& error) {
    TConfigEditor editor(settings);
    // The file comes first because loading it clears the list. ADD and REMOVE of AllowedClientIp
    // then work on the ranges it brought, wherever they stood on the command line.
    if (!commandLine.ClientIpsFile.empty() && !editor.LoadClientIps(commandLine.ClientIpsFile, error)) return false;
    for (const TConfigEdit& edit : commandLine.ConfigEdits) {
        if (TConfigEditor::AsksForKeyPassword(edit)) {
            // Read when the edit's turn comes, so an edit refused before it ends the run without a
            // prompt.
            editor.SetKeyPassword(ReadSecretLine(u"TLS key password: "));
            continue;
        }
        if (!editor.Apply(edit, error)) return false;
    }
    return true;
}

// Returns the exit code: 0 when all went well, 1 after the first failure, which is reported on
// stderr.
int RunConfig(const TCommandLine& commandLine, const TString& controlFile) {
    const TString name = kConfigPrefix;
    const auto fail = [&name](const TString& error) {
        ConfigLine(stderr, name + error);
        return 1;
    };
    TServerSettings settings;
    TString error;
    // Without a control file the default settings are used. A load that fails without a message is
    // reported as a missing file.
    if (!controlFile.empty() && !settings.LoadControlFile(controlFile, error))
        return fail(error.empty() ? u"File '" + controlFile + u"' not found." : error);
    // What the server will do with the file's values out of range, before anything is shown or
    // written: the corrected values are the ones the file then gets.
    for (const TString& correction : settings.Corrections()) ConfigLine(stderr, name + correction);
    // Shares the settings with the editor inside ApplyConfigChanges, so what it saves or lists
    // below includes the changes made there.
    TConfigEditor editor(settings);

    const bool changes = HasConfigChanges(commandLine);
    // With SAVEAS the settings are read from one file and written to another: CONTROLFILE=a and
    // SAVEAS=b read a, apply the edits and write b.
    const TString target = commandLine.ConfigSaveAs.empty() ? controlFile : commandLine.ConfigSaveAs;
    // Tested before the edits are applied, so nobody is asked for a password that could not be
    // stored.
    if ((changes || !commandLine.ConfigSaveAs.empty()) && target.empty())
        return fail(u"No control file to change; name one with CONTROLFILE= or SAVEAS=.");
    if (!ApplyConfigChanges(commandLine, settings, error)) return fail(error);
    if (changes || !commandLine.ConfigSaveAs.empty()) {
        if (!settings.SaveControlFile(target, error)) return fail(error);
        ConfigLine(stdout, name + u"control file " + target + u" written");
    }
    // Comes after the edits, so the file gets the changed list. If this write fails, the control
    // file has already been written and stays so.
    if (!commandLine.SaveClientIpsFile.empty()) {
        if (!editor.SaveClientIps(commandLine.SaveClientIpsFile, error)) return fail(error);
        ConfigLine(stdout, name + IntToStr(static_cast<int64_t>(settings.ClientIps().Count())) +
                               u" allowed client IPs written to " + commandLine.SaveClientIpsFile);
    }
    // The listing is for CONFIG without a change or an output file. Its first line tells whether
    // the values come from a file or are the defaults.
    if (!changes && commandLine.ConfigSaveAs.empty() && commandLine.SaveClientIpsFile.empty()) {
        ConfigLine(stdout, name + (controlFile.empty() ? TString(u"no control file, default settings")
                                                       : u"control file " + controlFile));
        for (const TString& line : editor.Lines()) ConfigLine(stdout, line);
    }
    return 0;
}

// Reads one line from standard input. On a terminal it prompts and hides the typing; from a pipe
// or file it reads without a prompt, so a script can supply the secret. At the end of the input
// the result is empty.
TString ReadSecretLine(const TString& prompt) {
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios saved{};
    const bool silenced = terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    struct sigaction restore {
    }, previousInterrupt{}, previousTerminate{};
    if (silenced) {
        // Must be filled before the handlers are installed, since a signal may arrive at once and
        // the handler restores the terminal from it. The echo goes off only after that, so no
        // moment is left in which a stop signal would leave it off.
        SavedTerminal = saved;
        restore.sa_handler = RestoreTerminalAndStop;
        sigemptyset(&restore.sa_mask);
        ::sigaction(SIGINT, &restore, &previousInterrupt);
        ::sigaction(SIGTERM, &restore, &previousTerminate);
        termios silent = saved;
        // Clears the echo alone. Line editing stays with the terminal, so Backspace still works
        // and input arrives when Enter is pressed.
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
        const std::string text = StrToUtf8(prompt);
        // The prompt goes to stderr, so it does not mix with output redirected from stdout.
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
    std::string line;
    std::getline(std::cin, line);
    if (silenced) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        ::sigaction(SIGINT, &previousInterrupt, nullptr);
        ::sigaction(SIGTERM, &previousTerminate, nullptr);
        // The Enter that ended the input was not echoed either; without this the next message
        // would follow the prompt on the same line.
        std::fputc('\n', stderr);
    }
    // getline removes the line feed alone, so a piped line with a Windows ending would otherwise
    // keep a carriage return as part of the secret.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return Utf8ToStr(line);
}

}  // namespace molvex
