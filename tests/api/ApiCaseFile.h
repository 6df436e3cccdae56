#pragma once

#include <string>
#include <vector>

namespace molvex::test {

// A session that a case sets up before its request, made for the request's client.
struct TApiCaseSession {
    std::string Uid;
    std::string Database;  // none when empty
    std::string User = "Admin";
    bool Sys = false, SysTech = false, Admin = false, Designer = false, Import = false;
};

// One request of a case file and the answer it must get.
struct TApiCase {
    std::string File;
    int Line = 0;  // of the "case" line
    std::string Title;
    std::vector<TApiCaseSession> Sessions;
    std::string Method;
    std::string Path;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    bool ExpectAnswer = true;  // false: "---- none"
    int ExpectStatus = 0;
    std::vector<std::string> ExpectLines;
    // Set when the file could not be read as cases; the case then fails with it.
    std::string Error;
};

// Every case of one file, in file order.
std::vector<TApiCase> ReadApiCaseFile(const std::string& path);
// Every case of the *.case files of a directory, files in name order.
std::vector<TApiCase> ReadApiCaseDirectory(const std::string& directory);

// True when the answer line matches the expected line, in which <n> stands for a number and <*>
// for any text.
bool ApiCaseLineMatches(const std::string& expected, const std::string& actual);

}  // namespace molvex::test
