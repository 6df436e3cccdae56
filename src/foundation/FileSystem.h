#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "foundation/TypeString.h"

namespace molvex {

// Every object file and every step of a database save reaches the disk through these few calls,
// so tests can put a file system in between that fails writes, syncs and closes on purpose or
// forgets what was never synced, as a crash would. Paths use "/" ("\" is accepted too). Each
// call that can fail answers false (or no file) and puts the reason into error.

// A file being written from its start. Closing without Sync leaves the data to the operating
// system's cache: only synced bytes survive a crash.
class TWritableFile {
public:
    virtual ~TWritableFile() = default;
    // All of data or false: a short write is a failure.
    virtual bool Append(std::string_view data, TString& error) = 0;
    virtual bool Sync(TString& error) = 0;
    // A hint that the file will be synced soon: its data may start on its way to the disk now, so
    // that the sync has less to wait for. Makes nothing durable and cannot fail.
    virtual void StartWriteback() {}
    virtual bool Close(TString& error) = 0;
};

class TReadableFile {
public:
    virtual ~TReadableFile() = default;
    // Up to size bytes into buffer; got is 0 only at the end of the file.
    virtual bool Read(char* buffer, size_t size, size_t& got, TString& error) = 0;
};

class TFileSystem {
public:
    virtual ~TFileSystem() = default;
    // Creates the file or truncates an existing one, for this writer alone. A file it creates is
    // the server user's alone (0600), whatever the process umask; an existing one keeps its mode.
    // On failure the error reads: Cannot create file "<path>". <reason>
    virtual std::unique_ptr<TWritableFile> NewWritableFile(TStringView path, TString& error) = 0;
    // NewWritableFile for a file that is not there yet: when one of that name exists, answers no
    // file with exists set, and touches nothing. One call where a check and a create took two.
    virtual std::unique_ptr<TWritableFile> NewExclusiveFile(TStringView path, bool& exists, TString& error);
    // Opens the file for reading with writers kept out. On failure the error reads:
    // Cannot open file "<path>". <reason>
    virtual std::unique_ptr<TReadableFile> NewReadableFile(TStringView path, TString& error) = 0;
    virtual bool FileExists(TStringView path) = 0;
    // A file that is not there counts as deleted.
    virtual bool DeleteFile(TStringView path, TString& error) = 0;
    // Atomically replaces to when it exists. Durable only once the directory is synced.
    virtual bool RenameFile(TStringView from, TStringView to, TString& error) = 0;
    virtual bool SyncDirectory(TStringView directory, TString& error) = 0;
    // Makes files that were written and closed without Sync durable, as a Sync of each before its
    // Close would have: all of them, or false with the path of one that failed in failed (the
    // first of paths when the failure names none) and the reason in error. Many small files are
    // made durable far faster together than one by one.
    virtual bool SyncFiles(const TStringList& paths, TString& failed, TString& error) = 0;
};

// The <reason> of an error of NewWritableFile or NewReadableFile, the system's message alone; any
// other text as it is.
TString FileErrorReason(TStringView error);

// The process-wide file system: the operating system's, unless a test set another.
TFileSystem& FileSystem();
// Only while no file is open; nullptr restores the operating system's.
void SetFileSystem(std::shared_ptr<TFileSystem> fileSystem);
// The operating system's file system, for wrappers that pass calls on to it.
TFileSystem& PosixFileSystem();

}  // namespace molvex
