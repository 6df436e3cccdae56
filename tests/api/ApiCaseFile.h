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

// A real database a case creates before its requests, in a directory of its own.
struct TApiCaseDatabase {
    std::string Name;
    std::string AdminPassword = "secret";  // of its user Admin
};

// A real user a case adds to one of its databases.
struct TApiCaseUser {
    std::string Name;
    std::string Database;
    std::string Password;
    bool Admin = false, Designer = false, Import = false, Inactive = false;
    // The hash in the older form (salted SHA-512), as users saved before the PBKDF2 form have it.
    bool OldHash = false;
};

// A symbolic link a case puts into the file area of one of its databases: Name (relative to the
// area) leads to Target, taken as written (a relative target counts from the link's folder).
struct TApiCaseLink {
    std::string Database;
    std::string Name;
    std::string Target;
};

// One request and the answer it must get.
struct TApiCaseRequest {
    int Line = 0;
    std::string Method;
    std::string Path;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    bool ExpectAnswer = true;  // false: "---- none"
    int ExpectStatus = 0;
    std::vector<std::string> ExpectLines;
};

// One case of a case file: its setup and its requests, run in order against the same state.
struct TApiCase {
    std::string File;
    int Line = 0;  // of the "case" line
    std::string Title;
    std::vector<TApiCaseDatabase> Databases;
    std::vector<TApiCaseUser> Users;
    std::vector<TApiCaseLink> Links;
    std::vector<TApiCaseSession> Sessions;
    std::vector<TApiCaseRequest> Requests;
    // Set when the file could not be read as cases; the case then fails with it.
    std::string Error;
};

// Every case of one file, in file order.
std::vector<TApiCase> ReadApiCaseFile(const std::string& path);
// Every case of the *.case files of a directory, files in name order.
std::vector<TApiCase> ReadApiCaseDirectory(const std::string& directory);

// True when the answer line matches the expected line, in which <n> stands for a number, <*> for
// any text and <=name> for any text that is kept as the value of name.
bool ApiCaseLineMatches(const std::string& expected, const std::string& actual);
bool ApiCaseLineMatches(const std::string& expected, const std::string& actual,
                        std::vector<std::pair<std::string, std::string>>& captures);

}  // namespace molvex::test
