#pragma once

#include <memory>
#include <string_view>

#include "foundation/FileDescriptor.h"
#include "foundation/FileSystem.h"
#include "foundation/TypeString.h"

namespace molvex {

class TFileArea;

// A file of the file area written without ever leaving it half written: the bytes go to a hidden
// temporary file in the file's folder, which is synced and only then renamed over the file. The
// steps may lie apart (an upload writes and syncs without the database lock and takes it for the
// rename alone). Whatever fails, and a writer given up before Commit, removes the temporary file;
// the old file stays untouched. Through the file system, so tests can make each step fail.
class TFileAreaWriter {
public:
    TFileAreaWriter() = default;
    ~TFileAreaWriter();
    TFileAreaWriter(const TFileAreaWriter&) = delete;
    TFileAreaWriter& operator=(const TFileAreaWriter&) = delete;

    // Starts the file name of the area: its folder (which must exist) is held open, so the file
    // lands there whatever happens to the names on the way to it. Fails for the area itself. The
    // area must outlive the writer.
    bool Open(const TFileArea& area, TStringView name, TString& error);
    // Starts the file name in a folder given by its path.
    bool Open(TStringView directory, TStringView name, TString& error);
    // Appends bytes; Finish syncs and closes the file once all are written. Write does both.
    bool Append(std::string_view bytes, TString& error);
    bool Finish(TString& error);
    bool Write(std::string_view bytes, TString& error);
    // Puts the written file in place. overwrite off fails, with exists set, when the name is taken
    // by anything; otherwise a file or link of that name is replaced (a folder is not).
    bool Commit(bool overwrite, bool& exists, TString& error);
    // Syncs the folder after Commit, so that the rename survives a crash; a failure only leaves
    // that to the system, the new content being in place either way.
    void SyncFolder();
    // Removes the temporary file; the writer then holds nothing.
    void Discard();

    // Where the file goes now, as the area keys it (Open with an area only): the folder held open
    // may have been renamed since, and a permission checked again must be that of its new place.
    TString Key() const;

private:
    // Makes the temporary file in the folder of that path.
    bool Begin(TStringView directory, TStringView name, TString& error);

    const TFileArea* FArea = nullptr;
    TFileDescriptor FFolder;
    TString FDirectory;
    TString FName;
    TString FTemporary;
    TString FKey;
    std::unique_ptr<TWritableFile> FFile;
    bool FWritten = false;
};

}  // namespace molvex
