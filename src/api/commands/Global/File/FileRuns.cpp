#include "api/commands/Global/File/FileRuns.h"

#include <sys/stat.h>

#include <array>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "foundation/FileSystem.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "security/FileArea.h"
#include "security/FileAreaWriter.h"
#include "security/FilePermissionList.h"
#include "security/SecurityDatabase.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

// The id of the unexpected-error block of "File Exists".
constexpr char16_t kFileExistsFailure[] = u"3B8E5F1A-92C4-4D07-A6E3-0F7C2B9D5E18";

// Bytes of a file per Base64 line: 57 bytes give the 76 characters of a full line.
constexpr size_t kBase64LineBytes = 57;

// Every body but that of "File Exists" answers an exception by its message alone.
template <typename F>
void Caught(TDataCommand& command, F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        command.Output().Error(Utf8ToStr(e.what()));
    }
}

TSecurityDatabase* Security(TDataCommand& command) {
    return dynamic_cast<TSecurityDatabase*>(command.Database().get());
}

// The permissions are changed only where the database has them; a database without any leaves
// every file open.
TFilePermissionList* Permissions(TDataCommand& command) {
    TSecurityDatabase* security = Security(command);
    return security ? &security->FilePermissions() : nullptr;
}

// The entry of the name as given and that of the file it leads to: a link to a directory inside
// the area must not open a restricted file under a second name.
bool MayUse(TDataCommand& command, TStringView name) {
    return FileAreaAllowed(command.Database().get(), command.User().get(), name);
}

// The entry of the place a file was really opened or is really written at: scripts change the
// area without the database lock, so the name may lead elsewhere by the time it is used.
bool MayUseKey(TDataCommand& command, TStringView key) {
    const TFilePermissionList* permissions = Permissions(command);
    return permissions == nullptr || permissions->HasPermission(command.User().get(), key);
}

// Where the name's own entry really lies; the name's key when its directory leads nowhere.
TString EntryKeyOf(const TFileArea& area, TStringView name) {
    TString key;
    return area.EntryKey(name, key) ? key : FileAreaKey(name);
}

// A name of the area's root itself counts as no name at all.
TString Named(TStringView value) {
    TString name = FileToBackslash(value);
    return FileAreaKey(name).empty() ? TString() : name;
}

// The full path of a name that must not be empty: "<empty>" answers when it is.
bool NamedPath(TDataCommand& command, const TString& name, const char16_t* label, const char16_t* empty,
               TString& path) {
    if (name.find(u"..") != TString::npos)
        return FailValue(command.Output(), u"Directory up (..) not allowed.", label, name);
    if (name.empty()) {
        command.Output().Error(empty);
        return false;
    }
    return FileAreaPath(command.Output(), command.Database().get(), name, path, label);
}

void WriteRecord(TDataCommand& command, const TFileRecord& record) {
    command.WriteString(record.Kind);
    command.WriteString(record.Name);
    command.WriteString(record.File);
    command.WriteString(record.Parent);
    command.WriteInt64(record.Size);
    command.WriteInteger(record.Permissions);
}

// An answer of the one record that write writes.
template <typename F>
void AnswerRecord(TDataCommand& command, F&& write) {
    command.WriteFieldsPart();
    command.InitRecords();
    write();
    command.EndRecords(1);
}

void ShowFileRecord(TDataCommand& command, const TString& name) {
    TFileRecord record;
    if (!ReadFileRecord(command.Output(), command.Database().get(), name, record)) return;
    AnswerRecord(command, [&] { WriteRecord(command, record); });
}

// The parts of a list line (comma-separated, each part freed of one pair of brackets). A line of
// nothing but points and brackets ("." or "..") does not split; it stands as one part, for the
// caller to refuse as the root or as a way up.
TStringArray ListedNames(TStringView value) {
    TStringArray parts;
    if (!ParseSplitComma(value, parts)) parts.assign(1, ParseTrimBracket(StrTrim(value)));
    return parts;
}

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

TString Base64Line(std::string_view bytes) {
    TString line;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t value = static_cast<uint8_t>(bytes[i]) << 16;
        if (n > 1) value |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (n > 2) value |= static_cast<uint8_t>(bytes[i + 2]);
        line += static_cast<char16_t>(kBase64Alphabet[(value >> 18) & 63]);
        line += static_cast<char16_t>(kBase64Alphabet[(value >> 12) & 63]);
        line += n > 1 ? static_cast<char16_t>(kBase64Alphabet[(value >> 6) & 63]) : u'=';
        line += n > 2 ? static_cast<char16_t>(kBase64Alphabet[value & 63]) : u'=';
    }
    return line;
}

// Line breaks and blanks between the groups are no part of the data; anything else outside the
// alphabet, or padding anywhere but at the end, is no Base64.
bool DecodeBase64(const TStringList& lines, std::string& bytes) {
    std::array<int, 128> index;
    index.fill(-1);
    for (int i = 0; i < 64; ++i) index[static_cast<unsigned char>(kBase64Alphabet[i])] = i;
    bytes.clear();
    uint32_t buffer = 0;
    int bits = 0;
    int padding = 0;
    size_t symbols = 0;
    for (const TString& line : lines) {
        for (char16_t c : line) {
            if (c == u'\r' || c == u'\n' || c == u' ' || c == u'\t') continue;
            if (c == u'=') {
                ++padding;
                ++symbols;
                continue;
            }
            if (padding > 0 || c >= 128 || index[c] < 0) return false;
            buffer = (buffer << 6) | static_cast<uint32_t>(index[c]);
            bits += 6;
            ++symbols;
            if (bits >= 8) {
                bits -= 8;
                bytes.push_back(static_cast<char>((buffer >> bits) & 0xFF));
            }
        }
    }
    return symbols % 4 == 0 && padding <= 2;
}

// The lines of a file, one at a time, read in blocks so that no file is held whole: as UTF-8
// text split at CR LF, CR or LF (without a leading byte-order mark), or as Base64 lines.
class TFileLines {
public:
    TFileLines(std::unique_ptr<TReadableFile> file, bool base64) : FFile(std::move(file)), FBase64(base64) {}

    // false at the end or on a read error (then Error is set).
    bool Next(TString& line) {
        if (FBase64) {
            if (!Fill(kBase64LineBytes)) return false;
            const size_t n = std::min(kBase64LineBytes, FBuffer.size() - FStart);
            line = Base64Line(std::string_view(FBuffer).substr(FStart, n));
            FStart += n;
            return n > 0;
        }
        for (;;) {
            const size_t end = FBuffer.find_first_of("\r\n", FStart);
            if (end != std::string::npos && (FBuffer[end] == '\n' || end + 1 < FBuffer.size() || FEnd)) {
                line = Utf8ToStr(std::string_view(FBuffer).substr(FStart, end - FStart));
                FStart = end + (FBuffer[end] == '\r' && end + 1 < FBuffer.size() && FBuffer[end + 1] == '\n' ? 2 : 1);
                return true;
            }
            if (FEnd) {
                if (FStart >= FBuffer.size()) return false;
                line = Utf8ToStr(std::string_view(FBuffer).substr(FStart));
                FStart = FBuffer.size();
                return true;
            }
            if (!Read()) return false;
        }
    }

    TString Error;

private:
    // Reads until at least want bytes are buffered or the file ends.
    bool Fill(size_t want) {
        while (!FEnd && FBuffer.size() - FStart < want)
            if (!Read()) return false;
        return Error.empty();
    }

    bool Read() {
        FBuffer.erase(0, FStart);
        FStart = 0;
        char block[65536];
        size_t got = 0;
        if (!FFile->Read(block, sizeof block, got, Error)) return false;
        if (got == 0) FEnd = true;
        FBuffer.append(block, got);
        if (!FBase64 && !FBomChecked && (FBuffer.size() >= 3 || FEnd)) {
            FBomChecked = true;
            if (FBuffer.starts_with("\xEF\xBB\xBF")) FBuffer.erase(0, 3);
        }
        return true;
    }

    std::unique_ptr<TReadableFile> FFile;
    bool FBase64;
    bool FEnd = false;
    bool FBomChecked = false;
    std::string FBuffer;
    size_t FStart = 0;
};

}  // namespace

void RunCreateDirectory(TDataCommand& command) {
    Caught(command, [&] {
        const TString directory = Named(command.Text(u"Directory"));
        TString path;
        if (!NamedPath(command, directory, u"Directory", u"Directory is empty.", path)) return;
        const TFileArea area(command.Database().get(), true);
        if (!area.CreateDirectory(directory))
            return void(FailValue(command.Output(), u"Directory not created.", u"Directory", directory));
        AnswerRecord(command, [&] { command.WriteString(directory); });
    });
}

void RunDeleteDirectory(TDataCommand& command) {
    Caught(command, [&] {
        const TString directory = Named(command.Text(u"Directory"));
        TString path;
        if (!NamedPath(command, directory, u"Directory", u"Directory is empty.", path)) return;
        // A link to a directory is no directory of its own: what it leads to is not deleted.
        const TFileArea area(command.Database().get());
        if (!area.IsDirectory(directory, false))
            return void(FailValue(command.Output(), u"Directory not found.", u"Directory", directory));
        if (!area.DeleteDirectory(directory))
            return void(FailValue(command.Output(), u"Directory not deleted.", u"Directory", directory));
        command.Output().Ok();
    });
}

void RunDeleteFile(TDataCommand& command) {
    struct TDelete {
        TString Name;
        bool Directory;
    };
    Caught(command, [&] {
        const TFileArea area(command.Database().get());
        std::vector<TDelete> deletes;
        for (const TString& value : command.Texts(u"FILE")) {
            if (StrTrim(value).empty()) continue;
            for (const TString& part : ListedNames(value)) {
                const TString name = Named(part);
                TString path;
                if (!NamedPath(command, name, u"File", u"File is empty.", path)) return;
                struct stat status;
                if (!area.Status(name, false, status))
                    return void(FailValue(command.Output(), u"File not found.", u"File", name));
                deletes.push_back({name, S_ISDIR(status.st_mode)});
            }
        }
        for (const TDelete& entry : deletes) {
            if (entry.Directory) {
                if (!area.DeleteDirectory(entry.Name))
                    return void(FailValue(command.Output(), u"Directory not deleted.", u"Directory", entry.Name));
                continue;
            }
            // Only the entries of what is deleted go; a name in another case is another file.
            const TString key = EntryKeyOf(area, entry.Name);
            if (!area.DeleteFile(entry.Name))
                return void(FailValue(command.Output(), u"File not deleted.", u"File", entry.Name));
            if (TFilePermissionList* permissions = Permissions(command))
                permissions->DeleteEntry(FileAreaKey(entry.Name), key);
        }
        command.Output().Ok();
    });
}

void RunFileExists(TDataCommand& command) {
    command.Guarded(kFileExistsFailure, [&] {
        const TString name = Named(command.Text(u"File"));
        bool exists = false;
        if (!name.empty()) {
            TString path;
            if (!FileAreaPath(command.Output(), command.Database().get(), name, path)) return;
            exists = TFileArea(command.Database().get()).IsFile(name);
        }
        AnswerRecord(command, [&] { command.WriteBoolean(exists); });
    });
}

void RunGetFile(TDataCommand& command) {
    Caught(command, [&] {
        const TString name = Named(command.Text(u"File"));
        TString path;
        if (!NamedPath(command, name, u"File", u"File is empty.", path)) return;
        const TFileArea area(command.Database().get());
        if (!area.IsFile(name)) return void(FailValue(command.Output(), u"File not found.", u"File", name));
        if (!MayUse(command, name)) return void(FailValue(command.Output(), u"No file permission.", u"File", name));
        const auto notLoaded = [&](const TString& error) {
            command.Output().Error(u"File not loaded.");
            command.Output().Value(u"File", name);
            command.Output().Value(u"Message", FileErrorReason(error));
        };
        TString key, error;
        std::unique_ptr<TReadableFile> file = area.OpenFile(name, key, error);
        if (!file) return notLoaded(error);
        if (!MayUseKey(command, key)) return void(FailValue(command.Output(), u"No file permission.", u"File", name));
        TFileLines lines(std::move(file), command.Bool(u"Base64"));
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t records = 0;
        TString line;
        // Past the answer's limit the command answers that alone, so reading on is no use.
        while (!command.AnswerTooLarge() && lines.Next(line)) {
            command.WriteString(line);
            ++records;
        }
        if (!lines.Error.empty()) {
            command.Output().Clear();
            return notLoaded(lines.Error);
        }
        command.EndRecords(records);
    });
}

void RunMoveFile(TDataCommand& command) {
    Caught(command, [&] {
        static constexpr std::array<TStringView, 2> kNames{u"Directory", u"File"};
        const TFileArea area(command.Database().get());
        TString directory, directoryPath;
        TStringList moves;
        for (const auto& line : command.ParameterLines(kNames)) {
            if (line.Name == 0) {
                directory = Named(line.Value);
                if (!FileAreaPath(command.Output(), command.Database().get(), directory, directoryPath, u"Directory",
                                  true))
                    return;
                if (!area.IsDirectory(directory))
                    return void(FailValue(command.Output(), u"Directory not found.", u"Directory", directory));
                continue;
            }
            if (StrTrim(line.Value).empty()) continue;
            for (const TString& part : ListedNames(line.Value)) {
                const TString name = Named(part);
                TString path;
                if (!NamedPath(command, name, u"File", u"File is empty.", path)) return;
                if (!area.IsFile(name)) return void(FailValue(command.Output(), u"File not found.", u"File", name));
                moves.push_back(name);
            }
        }
        TFilePermissionList* permissions = Permissions(command);
        const TString directoryKey = FileAreaKey(directory);
        for (const TString& name : moves) {
            const TString key = FileAreaKey(name);
            const TString fileName = key.substr(key.rfind(u'/') + 1);
            const TString newKey = directoryKey.empty() ? fileName : directoryKey + u"/" + fileName;
            const TString entry = EntryKeyOf(area, name);
            const auto move = [&] {
                TString error;
                return area.RenameNew(name, newKey, error);
            };
            // A file of that name in the target stays, and so does the one that would replace it.
            if (permissions)
                permissions->ChangeEntry(key, entry, newKey, EntryKeyOf(area, newKey), move);
            else
                move();
        }
        command.Output().Ok();
    });
}

void RunRenameFile(TDataCommand& command) {
    Caught(command, [&] {
        const TString file = Named(command.Text(u"File"));
        const TString name = command.Text(u"Name");
        if (file.find(u"..") != TString::npos)
            return void(FailValue(command.Output(), u"Directory up (..) not allowed.", u"File", file));
        if (name.find(u"..") != TString::npos)
            return void(FailValue(command.Output(), u"Directory up (..) not allowed.", u"Name", name));
        TString path;
        if (!NamedPath(command, file, u"File", u"File is empty.", path)) return;
        const TFileArea area(command.Database().get());
        if (!area.Exists(file)) return void(FailValue(command.Output(), u"File not found.", u"File", file));
        if (name.empty()) return command.Output().Error(u"Name is empty.");
        const size_t slash = file.rfind(u'\\');
        const TString newFile =
            (slash == TString::npos ? TString() : file.substr(0, slash + 1)) + FileToBackslash(name);
        const TString entry = EntryKeyOf(area, file);
        TString newPath, error;
        const auto rename = [&] { return area.RenameNew(file, newFile, error); };
        // A directory takes the entries of the files inside it along, so that a restricted file
        // does not come open under its new path.
        TFilePermissionList* permissions = Permissions(command);
        if (FileAreaKey(newFile).empty() ||
            !FileAreaPath(command.Output(), command.Database().get(), newFile, newPath, u"NewFile") ||
            !(permissions ? permissions->ChangeEntry(FileAreaKey(file), entry, FileAreaKey(newFile),
                                                     EntryKeyOf(area, newFile), rename)
                          : rename())) {
            command.Output().Clear();
            command.Output().Error(u"File not renamed.");
            command.Output().Value(u"OldFile", file);
            command.Output().Value(u"NewFile", newFile);
            return;
        }
        ShowFileRecord(command, newFile);
    });
}

void RunSetFile(TDataCommand& command) {
    Caught(command, [&] {
        const TString file = FileToBackslash(command.Text(u"File"));
        const bool base64 = command.Bool(u"Base64");
        TString path;
        if (file.find(u"..") != TString::npos)
            return void(FailValue(command.Output(), u"Directory up (..) not allowed.", u"File", file));
        if (FileAreaKey(file).empty() || file.ends_with(u'\\')) return command.Output().Error(u"File is empty.");
        if (!FileAreaPath(command.Output(), command.Database().get(), file, path)) return;
        const TFileArea area(command.Database().get(), true);
        const bool overwrite = command.Bool(u"Overwrite");
        if (!overwrite && area.Exists(file)) return command.Output().Error(u"File already exists.");
        // Before anything is made: a refused user leaves no directory behind.
        const TString key = FileAreaKey(file);
        if (!MayUse(command, file)) return void(FailValue(command.Output(), u"No file permission.", u"File", file));

        const TStringList lines = command.Texts(u"Text");
        std::string bytes;
        if (base64) {
            if (!DecodeBase64(lines, bytes))
                return void(FailValue(command.Output(), u"File not saved.", u"File", file));
        } else {
            bytes = "\xEF\xBB\xBF";
            for (const TString& line : lines) bytes += StrToUtf8(line) + "\r\n";
        }

        const size_t slash = key.rfind(u'/');
        if (command.Bool(u"CreateDirectory") && slash != TString::npos) {
            // The name as a client gives it, not the server's own path.
            if (!area.CreateDirectory(key.substr(0, slash)))
                return void(FailValue(command.Output(), u"Directory not created.", u"Directory",
                                      FileToBackslash(key.substr(0, slash))));
        }
        TString error;
        bool exists = false;
        TFileAreaWriter writer;
        if (area.IsDirectory(file, false) || !writer.Open(area, file, error))
            return void(FailValue(command.Output(), u"File not saved.", u"File", file));
        if (!MayUseKey(command, writer.Key()))
            return void(FailValue(command.Output(), u"No file permission.", u"File", file));
        if (!writer.Write(bytes, error) || !writer.Commit(overwrite, exists, error)) {
            if (exists) return command.Output().Error(u"File already exists.");
            return void(FailValue(command.Output(), u"File not saved.", u"File", file));
        }
        writer.SyncFolder();
        ShowFileRecord(command, file);
    });
}

void RunShowFile(TDataCommand& command) {
    Caught(command, [&] { ShowFileRecord(command, Named(command.Text(u"File"))); });
}

void RunShowFiles(TDataCommand& command) {
    Caught(command, [&] {
        const bool onlyDirectories = command.Bool(u"OnlyDirectories");
        const bool subDirectories = command.Bool(u"SubDirectories");
        const TString directory = Named(command.Text(u"Directory"));
        TString path;
        if (!FileAreaPath(command.Output(), command.Database().get(), directory, path, u"Directory", true)) return;
        const TFilePermissionList* permissions = Permissions(command);
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t records = 0;
        WalkFileArea(command.Database().get(), directory, subDirectories, [&](const TFileAreaEntry& entry) {
            if (onlyDirectories && !entry.Directory) return true;
            command.WriteInteger(entry.Level);
            WriteRecord(command,
                        {entry.Directory ? u"Directory" : u"File", entry.Name, entry.File, entry.Parent, entry.Size,
                         entry.Directory || !permissions ? 0 : permissions->PermissionCount(entry.Key)});
            ++records;
            return !command.AnswerTooLarge();
        });
        if (command.AnswerTooLarge()) return;
        command.WriteRecords(records);
        command.Output().Ok();
    });
}

}  // namespace molvex
