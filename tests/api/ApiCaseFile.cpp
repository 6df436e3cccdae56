/*
 * Turns *.case text files into TApiCase records and compares answer lines with expected lines that
 * hold placeholders. ReadApiCaseDirectory hands each file to ReadApiCaseFile, which splits it into
 * lines for a TCaseParser. The parser cuts the lines into blocks at the "case" lines, copies the
 * file's setup block into each case and reads the requests one after another. Errors do not throw:
 * the first one is kept as text in the case's Error, for whoever runs the case to report. Line
 * matching stands apart from this: ApiCaseLineMatches splits the expected line into parts, and
 * MatchFrom tries them by recursion.
 */
#include "api/ApiCaseFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace molvex::test {

namespace {

std::string Trim(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    const size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// The word must be the whole line or be followed by a space, so "user" does not take a line such
// as "username x".
bool StartsWord(const std::string& line, const std::string& word) {
    return line == word || line.starts_with(word + " ");
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

// Takes the words after "session": the Uid first, then flags and key=value words in any order. An
// unknown word is an error, so that a typing mistake cannot quietly weaken a case.
bool ParseSession(const std::string& arguments, TApiCaseSession& session, std::string& error) {
    const std::vector<std::string> words = Words(arguments);
    if (words.empty()) {
        error = "session needs a Uid";
        return false;
    }
    session.Uid = words[0];
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.starts_with("database="))
            session.Database = word.substr(9);
        else if (word.starts_with("user="))
            session.User = word.substr(5);
        else if (word == "sys")
            session.Sys = true;
        else if (word == "systech")
            session.SysTech = true;
        else if (word == "admin")
            session.Admin = true;
        else if (word == "designer")
            session.Designer = true;
        else if (word == "import")
            session.Import = true;
        else {
            error = "unknown session word: " + word;
            return false;
        }
    }
    return true;
}

// The parts of a case between its "case" line and the next: setup, request line, headers,
// body, "----" line, expected answer.
class TCaseParser {
public:
    TCaseParser(std::string file, std::vector<std::string> lines) : FFile(std::move(file)), FLines(std::move(lines)) {}

    // Each pass of the loop handles one block, and i then jumps to the block's end, which is the
    // next "case" line or the end of the file.
    std::vector<TApiCase> Parse() {
        std::vector<TApiCase> cases;
        // The file's setup block: its setup lines and requests open every case of the file.
        TApiCase setup;
        size_t i = 0;
        while (i < FLines.size()) {
            const std::string line = Trim(FLines[i]);
            if (line.empty() || line.starts_with("#")) {
                ++i;
                continue;
            }
            TApiCase apiCase;
            apiCase.File = FFile;
            apiCase.Line = static_cast<int>(i + 1);
            // The search for the end looks at the raw lines and knows nothing of bodies or
            // answers. A line starting with "case " in the first column therefore ends the block
            // wherever it stands, while an indented one stays part of it.
            size_t end = i + 1;
            while (end < FLines.size() && !StartsWord(FLines[end], "case")) ++end;
            // A Line of 0 means that no setup block was read yet; real line numbers start at 1.
            if (line == "setup" && cases.empty() && setup.Line == 0) {
                setup.Line = apiCase.Line;
                ParseCase(setup, i + 1, end, true);
                // A broken setup block would spoil each case that copies it, so the file yields
                // one case that carries the error, at the line of "setup".
                if (!setup.Error.empty()) {
                    apiCase.Error = setup.Error;
                    return {apiCase};
                }
                i = end;
                continue;
            }
            // Blocks run up to a "case" line, so this catches a file whose first line that is
            // neither blank nor a comment opens no block.
            if (!StartsWord(line, "case")) {
                apiCase.Error = "expected a \"case\" line";
                cases.push_back(apiCase);
                return cases;
            }
            apiCase.Title = Trim(line.substr(4));
            // The setup parts are copied before the case's own lines are parsed. ParseCase only
            // appends, so the setup's databases, sessions and requests come first.
            apiCase.Databases = setup.Databases;
            apiCase.Users = setup.Users;
            apiCase.Links = setup.Links;
            apiCase.Sessions = setup.Sessions;
            apiCase.Requests = setup.Requests;
            ParseCase(apiCase, i + 1, end, false);
            cases.push_back(apiCase);
            i = end;
        }
        return cases;
    }

private:
    // Keeps the first error only, since later ones are often just its result. The index counts
    // from 0 and the message from 1; an index equal to the block's end names the line after the
    // block.
    void Fail(TApiCase& apiCase, size_t index, const std::string& what) {
        if (apiCase.Error.empty()) apiCase.Error = FFile + ":" + std::to_string(index + 1) + ": " + what;
    }

    // A case's parts after its "case" line, or a setup block's after its "setup" line; only a
    // setup block may have no request.
    void ParseCase(TApiCase& apiCase, size_t i, size_t end, bool requestsOptional) {
        // Setup directives and comments up to the request line.
        for (; i < end; ++i) {
            const std::string line = Trim(FLines[i]);
            if (line.empty() || line.starts_with("#")) continue;
            // Blocks end only at "case" lines, so a second or late "setup" line turns up here,
            // among the setup lines of the block before it.
            if (line == "setup") return Fail(apiCase, i, "a setup block comes once, before the first case");
            if (StartsWord(line, "database")) {
                const std::vector<std::string> words = Words(line.substr(8));
                if (words.empty()) return Fail(apiCase, i, "database needs a name");
                TApiCaseDatabase database;
                database.Name = words[0];
                for (size_t w = 1; w < words.size(); ++w) {
                    if (!words[w].starts_with("admin=")) return Fail(apiCase, i, "unknown database word: " + words[w]);
                    database.AdminPassword = words[w].substr(6);
                }
                apiCase.Databases.push_back(database);
                continue;
            }
            if (StartsWord(line, "user")) {
                const std::vector<std::string> words = Words(line.substr(4));
                if (words.empty()) return Fail(apiCase, i, "user needs a name");
                // The database named by the user is not checked here, nor need it be given;
                // whoever sets up the case has to look it up.
                TApiCaseUser user;
                user.Name = words[0];
                for (size_t w = 1; w < words.size(); ++w) {
                    const std::string& word = words[w];
                    if (word.starts_with("database="))
                        user.Database = word.substr(9);
                    else if (word.starts_with("password="))
                        user.Password = word.substr(9);
                    else if (word == "admin")
                        user.Admin = true;
                    else if (word == "designer")
                        user.Designer = true;
                    else if (word == "import")
                        user.Import = true;
                    else if (word == "inactive")
                        user.Inactive = true;
                    else if (word == "oldhash")
                        user.OldHash = true;
                    else
                        return Fail(apiCase, i, "unknown user word: " + word);
                }
                apiCase.Users.push_back(user);
                continue;
            }
            if (StartsWord(line, "link")) {
                const std::vector<std::string> words = Words(line.substr(4));
                // Words are split at white space, so none of the three can contain a blank.
                if (words.size() != 3) return Fail(apiCase, i, "link needs a database, a name and a target");
                apiCase.Links.push_back({words[0], words[1], words[2]});
                continue;
            }
            if (StartsWord(line, "session")) {
                TApiCaseSession session;
                std::string error;
                if (!ParseSession(line.substr(7), session, error)) return Fail(apiCase, i, error);
                apiCase.Sessions.push_back(session);
                continue;
            }
            // The first line that is no setup line must be the request line; ParseRequest judges
            // it.
            break;
        }
        // A case without a request does not return here but goes on to ParseRequest, which reports
        // the missing request line.
        if (i == end && requestsOptional) return;
        // Requests are chained by "then" lines. ParseRequest returns the index of such a line or
        // the end of the block, so a "then" with nothing after it leads to one more round and a
        // "missing request line" error.
        for (;;) {
            TApiCaseRequest request;
            i = ParseRequest(apiCase, request, i, end);
            // After an error the half-read request is dropped and the rest of the block is left
            // unread.
            if (!apiCase.Error.empty()) return;
            apiCase.Requests.push_back(request);
            if (i == end) return;
            ++i;  // the "then" line
        }
    }

    // One request from its request line to its expected answer, which ends at a "then" line or
    // at the end of the case; the index of that line.
    size_t ParseRequest(TApiCase& apiCase, TApiCaseRequest& apiRequest, size_t i, size_t end) {
        while (i < end && (Trim(FLines[i]).empty() || Trim(FLines[i]).starts_with("#"))) ++i;
        if (i == end) {
            Fail(apiCase, i, "missing request line");
            return end;
        }
        apiRequest.Line = static_cast<int>(i + 1);
        // Exactly two words are allowed, so the path cannot contain blanks.
        const std::vector<std::string> request = Words(FLines[i]);
        if (request.size() != 2 || !request[1].starts_with("/")) {
            Fail(apiCase, i, "expected a request line such as \"POST /api/Test\"");
            return end;
        }
        apiRequest.Method = request[0];
        apiRequest.Path = request[1];
        ++i;
        // Headers, then an optional blank line and the body, up to "----".
        for (; i < end && !Trim(FLines[i]).empty() && !FLines[i].starts_with("----"); ++i) {
            // Only the first colon splits, so "Host: localhost:80" gives the value "localhost:80".
            // Comments are no longer skipped here: a "#" line counts as a header or fails for want
            // of a colon.
            const size_t colon = FLines[i].find(':');
            if (colon == std::string::npos || colon == 0) {
                Fail(apiCase, i, "expected a header \"Name: value\"");
                return end;
            }
            apiRequest.Headers.emplace_back(Trim(FLines[i].substr(0, colon)), Trim(FLines[i].substr(colon + 1)));
        }
        // One blank line ends the headers; further blank lines before the text belong to the body.
        if (i < end && Trim(FLines[i]).empty()) {
            std::vector<std::string> body;
            for (++i; i < end && !FLines[i].starts_with("----"); ++i) body.push_back(FLines[i]);
            while (!body.empty() && Trim(body.back()).empty()) body.pop_back();
            // Body lines are joined with CRLF whatever line ends the file has, with none after the
            // last: the lines "a" and "b" give "a\r\nb".
            for (size_t b = 0; b < body.size(); ++b) apiRequest.Body += (b ? "\r\n" : "") + body[b];
        }
        if (i == end) {
            Fail(apiCase, i, "missing \"---- <status>\" line");
            return end;
        }
        // Skips the four dashes, which the loops above have already found at the start of this
        // line.
        const std::string status = Trim(FLines[i].substr(4));
        if (status == "none") {
            apiRequest.ExpectAnswer = false;
        } else if (!status.empty() && std::all_of(status.begin(), status.end(), ::isdigit)) {
            apiRequest.ExpectStatus = std::stoi(status);
        } else {
            Fail(apiCase, i, "expected \"---- <status>\" or \"---- none\"");
            return end;
        }
        // Expected lines are kept untrimmed, so leading blanks count, and "#" lines are text to
        // compare. Blank lines at the end are dropped, which lets a file leave space before the
        // next "case" or "then".
        for (++i; i < end && Trim(FLines[i]) != "then"; ++i) apiRequest.ExpectLines.push_back(FLines[i]);
        while (!apiRequest.ExpectLines.empty() && Trim(apiRequest.ExpectLines.back()).empty())
            apiRequest.ExpectLines.pop_back();
        // Checked after the blank lines are dropped, so that space after "---- none" is no error.
        if (!apiRequest.ExpectAnswer && !apiRequest.ExpectLines.empty())
            Fail(apiCase, i, "a case without answer expects no body");
        return i;
    }

    // The bare file name, as it appears in error messages.
    std::string FFile;
    std::vector<std::string> FLines;
};

// Matches the expected line's parts from part index on against the actual text from position on.
using TCaptures = std::vector<std::pair<std::string, std::string>>;

// Goes through the parts one by one and must use up both the parts and the text. Position never
// passes the end of actual, which compare below needs, as it throws beyond it.
bool MatchFrom(const std::vector<std::string>& parts, size_t part, const std::string& actual, size_t position,
               TCaptures& captures) {
    if (part == parts.size()) return position == actual.size();
    const std::string& p = parts[part];
    const bool capture = p.starts_with("<=") && p.ends_with(">");
    if (p == "<*>" || capture) {
        // Tries the shortest text first and lengthens it until the remaining parts match, so
        // "<*>,b" against "a,b,b" first tries "a", fails on the rest and then settles on "a,b".
        for (size_t at = position; at <= actual.size(); ++at) {
            if (!MatchFrom(parts, part + 1, actual, at, captures)) continue;
            // Stored only once the rest has matched, so failed attempts leave nothing behind. The
            // recursion unwinds from the end, so the captures of one line are added from right to
            // left. For "<=id>" the name is the 2 characters from index 2.
            if (capture) captures.emplace_back(p.substr(2, p.size() - 3), actual.substr(position, at - position));
            return true;
        }
        return false;
    }
    // Takes the longest run that looks like a number and gives nothing back: "-1.5E-7" is taken
    // whole, but "<n>.txt" does not match "5.txt", because the dot goes to the number.
    if (p == "<n>") {
        size_t at = position;
        // Taking a leading minus here also means that a minus met in the loop has a character
        // before it, so actual[at - 1] is valid.
        if (at < actual.size() && actual[at] == '-') ++at;
        const size_t digits = at;
        while (at < actual.size() && (std::isdigit(static_cast<unsigned char>(actual[at])) || actual[at] == '.' ||
                                      actual[at] == 'E' || (actual[at] == '-' && actual[at - 1] == 'E')))
            ++at;
        if (at == digits) return false;
        return MatchFrom(parts, part + 1, actual, at, captures);
    }
    if (actual.compare(position, p.size(), p) != 0) return false;
    return MatchFrom(parts, part + 1, actual, position + p.size(), captures);
}

}  // namespace

std::vector<TApiCase> ReadApiCaseFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);) {
        // The stream is binary, so a CR is still there in files with CRLF ends; without it both
        // kinds of file parse alike.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    const std::string name = std::filesystem::path(path).filename().string();
    // Reading to the end sets eof, even for an empty file. A file that cannot be opened never gets
    // there, and its error becomes a case, so that it shows up as a failure instead of as missing
    // tests.
    if (!stream.eof()) {
        TApiCase apiCase;
        apiCase.File = name;
        apiCase.Error = "cannot read " + path;
        return {apiCase};
    }
    return TCaseParser(name, lines).Parse();
}

std::vector<TApiCase> ReadApiCaseDirectory(const std::string& directory) {
    std::vector<std::string> files;
    std::error_code ec;
    // With the error code a missing directory gives an empty list instead of an exception.
    // Subdirectories are not searched.
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".case") files.push_back(entry.path().string());
    // The order of a directory listing is unspecified; sorting keeps the order of the cases the
    // same from run to run.
    std::sort(files.begin(), files.end());
    std::vector<TApiCase> cases;
    for (const std::string& file : files) {
        std::vector<TApiCase> fileCases = ReadApiCaseFile(file);
        cases.insert(cases.end(), fileCases.begin(), fileCases.end());
    }
    return cases;
}

bool ApiCaseLineMatches(const std::string& expected, const std::string& actual) {
    TCaptures captures;
    return ApiCaseLineMatches(expected, actual, captures);
}

// Cuts the expected line into plain text and placeholders: "id=<n>;<=key>" becomes "id=", "<n>",
// ";" and "<=key>". An empty expected line has no parts and matches only an empty answer line.
bool ApiCaseLineMatches(const std::string& expected, const std::string& actual, TCaptures& captures) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < expected.size()) {
        size_t at = std::string::npos;
        size_t length = 3;
        for (const char* token : {"<n>", "<*>", "<="}) {
            const size_t found = expected.find(token, start);
            // npos is the largest size_t, so a token that is not found never wins over one that
            // is.
            if (found < at) at = found;
        }
        if (at != std::string::npos && expected.compare(at, 2, "<=") == 0) {
            const size_t close = expected.find('>', at);
            // With no ">" after the "<=" no other placeholder can follow either, so the rest of
            // the line is plain text.
            if (close == std::string::npos)
                at = std::string::npos;
            else
                length = close - at + 1;
        }
        if (at == std::string::npos) {
            parts.push_back(expected.substr(start));
            break;
        }
        if (at > start) parts.push_back(expected.substr(start, at - start));
        parts.push_back(expected.substr(at, length));
        start = at + length;
    }
    return MatchFrom(parts, 0, actual, 0, captures);
}

}  // namespace molvex::test
