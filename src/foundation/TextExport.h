#pragma once

#include <mutex>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

class TTextWriter;

// The text files of one export into a directory. Each file is written under a hidden name of this
// export's own beside its final name, and takes the final name only at Commit, when every file was
// written: so an export renames and replaces nothing but its own files, and one that fails leaves
// the texts of the last export as they were. A name too long for a file is cut and given a hash of
// the whole, so it stays unique and recognisable. The lists of a database may write in parallel.
class TTextExport {
public:
    explicit TTextExport(TStringView directory);
    // Deletes what was not committed.
    ~TTextExport();
    TTextExport(const TTextExport&) = delete;
    TTextExport& operator=(const TTextExport&) = delete;

    const TString& Directory() const { return FDirectory; }
    // The path to write the file <directory>/<folder>/<name>.txt under; the folder must exist.
    TString Add(TStringView folder, TStringView name);
    // Closes the writer of the file at path (a path Add gave) and records whether all of it
    // reached the disk; false, with the failure kept, when it did not or never opened.
    bool Close(TTextWriter& writer, const TString& path);
    // Gives every file its final name and syncs the folders; false, with the failure kept, when a
    // file failed before or a rename or sync fails now.
    bool Commit();

    // The first failure: the final name of the file and the system's message.
    bool Failed() const;
    TString FailedFile() const;
    TString FailedMessage() const;

private:
    struct TFile {
        TString Folder;
        TString Temp;
        TString Final;
    };
    void Fail(const TString& file, const TString& message);

    TString FDirectory;
    TString FToken;
    mutable std::mutex FLock;
    std::vector<TFile> FFiles;
    size_t FCommitted = 0;
    bool FFailed = false;
    TString FFailedFile;
    TString FFailedMessage;
};

}  // namespace molvex
