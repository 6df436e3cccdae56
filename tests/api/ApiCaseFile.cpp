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

bool StartsWord(const std::string& line, const std::string& word) {
    return line == word || line.starts_with(word + " ");
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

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

    std::vector<TApiCase> Parse() {
        std::vector<TApiCase> cases;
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
            if (!StartsWord(line, "case")) {
                apiCase.Error = "expected a \"case\" line";
                cases.push_back(apiCase);
                return cases;
            }
            apiCase.Title = Trim(line.substr(4));
            size_t end = i + 1;
            while (end < FLines.size() && !StartsWord(FLines[end], "case")) ++end;
            ParseCase(apiCase, i + 1, end);
            cases.push_back(apiCase);
            i = end;
        }
        return cases;
    }

private:
    void Fail(TApiCase& apiCase, size_t index, const std::string& what) {
        if (apiCase.Error.empty()) apiCase.Error = FFile + ":" + std::to_string(index + 1) + ": " + what;
    }

    void ParseCase(TApiCase& apiCase, size_t i, size_t end) {
        // Setup directives and comments up to the request line.
        for (; i < end; ++i) {
            const std::string line = Trim(FLines[i]);
            if (line.empty() || line.starts_with("#")) continue;
            if (StartsWord(line, "session")) {
                TApiCaseSession session;
                std::string error;
                if (!ParseSession(line.substr(7), session, error)) return Fail(apiCase, i, error);
                apiCase.Sessions.push_back(session);
                continue;
            }
            break;
        }
        if (i == end) return Fail(apiCase, i, "missing request line");
        const std::vector<std::string> request = Words(FLines[i]);
        if (request.size() != 2 || !request[1].starts_with("/"))
            return Fail(apiCase, i, "expected a request line such as \"POST /api/Test\"");
        apiCase.Method = request[0];
        apiCase.Path = request[1];
        ++i;
        // Headers, then an optional blank line and the body, up to "----".
        for (; i < end && !Trim(FLines[i]).empty() && !FLines[i].starts_with("----"); ++i) {
            const size_t colon = FLines[i].find(':');
            if (colon == std::string::npos || colon == 0) return Fail(apiCase, i, "expected a header \"Name: value\"");
            apiCase.Headers.emplace_back(Trim(FLines[i].substr(0, colon)), Trim(FLines[i].substr(colon + 1)));
        }
        if (i < end && Trim(FLines[i]).empty()) {
            std::vector<std::string> body;
            for (++i; i < end && !FLines[i].starts_with("----"); ++i) body.push_back(FLines[i]);
            while (!body.empty() && Trim(body.back()).empty()) body.pop_back();
            for (size_t b = 0; b < body.size(); ++b) apiCase.Body += (b ? "\r\n" : "") + body[b];
        }
        if (i == end) return Fail(apiCase, i, "missing \"---- <status>\" line");
        const std::string status = Trim(FLines[i].substr(4));
        if (status == "none") {
            apiCase.ExpectAnswer = false;
        } else if (!status.empty() && std::all_of(status.begin(), status.end(), ::isdigit)) {
            apiCase.ExpectStatus = std::stoi(status);
        } else {
            return Fail(apiCase, i, "expected \"---- <status>\" or \"---- none\"");
        }
        for (++i; i < end; ++i) apiCase.ExpectLines.push_back(FLines[i]);
        while (!apiCase.ExpectLines.empty() && Trim(apiCase.ExpectLines.back()).empty()) apiCase.ExpectLines.pop_back();
        if (!apiCase.ExpectAnswer && !apiCase.ExpectLines.empty())
            Fail(apiCase, i, "a case without answer expects no body");
    }

    std::string FFile;
    std::vector<std::string> FLines;
};

// Matches the expected line's parts from part index on against the actual text from position on.
bool MatchFrom(const std::vector<std::string>& parts, size_t part, const std::string& actual, size_t position) {
    if (part == parts.size()) return position == actual.size();
    const std::string& p = parts[part];
    if (p == "<*>") {
        for (size_t at = position; at <= actual.size(); ++at)
            if (MatchFrom(parts, part + 1, actual, at)) return true;
        return false;
    }
    if (p == "<n>") {
        size_t at = position;
        if (at < actual.size() && actual[at] == '-') ++at;
        const size_t digits = at;
        while (at < actual.size() && (std::isdigit(static_cast<unsigned char>(actual[at])) || actual[at] == '.' ||
                                      actual[at] == 'E' || (actual[at] == '-' && actual[at - 1] == 'E')))
            ++at;
        if (at == digits) return false;
        return MatchFrom(parts, part + 1, actual, at);
    }
    if (actual.compare(position, p.size(), p) != 0) return false;
    return MatchFrom(parts, part + 1, actual, position + p.size());
}

}  // namespace

std::vector<TApiCase> ReadApiCaseFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    const std::string name = std::filesystem::path(path).filename().string();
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
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".case") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    std::vector<TApiCase> cases;
    for (const std::string& file : files) {
        std::vector<TApiCase> fileCases = ReadApiCaseFile(file);
        cases.insert(cases.end(), fileCases.begin(), fileCases.end());
    }
    return cases;
}

bool ApiCaseLineMatches(const std::string& expected, const std::string& actual) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < expected.size()) {
        size_t at = std::string::npos;
        for (const char* token : {"<n>", "<*>"}) at = std::min(at, expected.find(token, start));
        if (at == std::string::npos) {
            parts.push_back(expected.substr(start));
            break;
        }
        if (at > start) parts.push_back(expected.substr(start, at - start));
        parts.push_back(expected.substr(at, 3));
        start = at + 3;
    }
    return MatchFrom(parts, 0, actual, 0);
}

}  // namespace molvex::test
