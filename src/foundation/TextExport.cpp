#include "foundation/TextExport.h"

#include <cstdint>
#include <random>
#include <set>

#include "foundation/FileSystem.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr char16_t kExtension[] = u".txt";
// A file name may have 255 bytes. The hidden name of the export's own adds "." in front and "."
// with the token behind, so the final name keeps to what leaves room for them.
constexpr size_t kMaxNameBytes = 255;
constexpr size_t kTokenLength = 8;
constexpr size_t kMaxFinalBytes = kMaxNameBytes - 2 - kTokenLength;
// "~" and eight hex digits of the hash stand for the part of a long name that is cut.
constexpr size_t kHashLength = 9;

size_t Utf8Length(TStringView text) { return StrToUtf8(text).size(); }

TString Hex(uint32_t value) {
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    TString text(8, u'0');
    for (size_t i = 8; i-- > 0; value >>= 4) text[i] = kDigits[value & 15];
    return text;
}

// FNV-1a over the UTF-8 bytes: the same name gives the same file in every run and on every host.
uint32_t NameHash(TStringView name) {
    uint32_t hash = 2166136261u;
    for (const unsigned char byte : StrToUtf8(name)) hash = (hash ^ byte) * 16777619u;
    return hash;
}

// The name and the extension, cut to fit a file name when needed.
TString FinalName(TStringView name) {
    const size_t extension = TStringView(kExtension).size();
    if (Utf8Length(name) + extension <= kMaxFinalBytes) return TString(name) + kExtension;
    const size_t budget = kMaxFinalBytes - extension - kHashLength;
    size_t bytes = 0, end = 0;
    while (end < name.size()) {
        // A surrogate pair is one character and stays whole.
        const size_t units = end + 1 < name.size() && (name[end] & 0xFC00) == 0xD800 ? 2 : 1;
        const size_t size = Utf8Length(name.substr(end, units));
        if (bytes + size > budget) break;
        bytes += size;
        end += units;
    }
    return TString(name.substr(0, end)) + u"~" + Hex(NameHash(name)) + kExtension;
}

TString NewToken() {
    std::random_device random;
    return Hex(random()).substr(0, kTokenLength);
}

}  // namespace

TTextExport::TTextExport(TStringView directory) : FDirectory(FileToSlash(directory)), FToken(NewToken()) {
    while (FDirectory.size() > 1 && FDirectory.ends_with(u'/')) FDirectory.pop_back();
}

TTextExport::~TTextExport() {
    TString ignored;
    for (size_t i = FCommitted; i < FFiles.size(); ++i) FileSystem().DeleteFile(FFiles[i].Temp, ignored);
}

TString TTextExport::Add(TStringView folder, TStringView name) {
    const TString path = FDirectory + u"/" + TString(folder) + u"/";
    const TString final = FinalName(name);
    TFile file{path, path + u"." + final + u"." + FToken, path + final};
    std::lock_guard lock(FLock);
    FFiles.push_back(file);
    return file.Temp;
}

void TTextExport::Fail(const TString& file, const TString& message) {
    if (FFailed) return;
    FFailed = true;
    FFailedFile = file;
    FFailedMessage = message;
}

bool TTextExport::Close(TTextWriter& writer, const TString& path) {
    const bool written = writer.IsOpen() && writer.Close();
    if (written) return true;
    std::lock_guard lock(FLock);
    for (const TFile& file : FFiles)
        if (file.Temp == path)
            Fail(file.Final, writer.Error().empty() ? TString(u"File not created.") : writer.Error());
    return false;
}

bool TTextExport::Commit() {
    std::lock_guard lock(FLock);
    if (FFailed) return false;
    TFileSystem& fileSystem = FileSystem();
    std::set<TString> folders;
    for (; FCommitted < FFiles.size(); ++FCommitted) {
        const TFile& file = FFiles[FCommitted];
        TString error;
        if (!fileSystem.RenameFile(file.Temp, file.Final, error)) {
            Fail(file.Final, error);
            return false;
        }
        folders.insert(file.Folder);
    }
    for (const TString& folder : folders) {
        TString error;
        if (!fileSystem.SyncDirectory(folder, error)) {
            Fail(folder, error);
            return false;
        }
    }
    return true;
}

bool TTextExport::Failed() const {
    std::lock_guard lock(FLock);
    return FFailed;
}

TString TTextExport::FailedFile() const {
    std::lock_guard lock(FLock);
    return FFailedFile;
}

TString TTextExport::FailedMessage() const {
    std::lock_guard lock(FLock);
    return FFailedMessage;
}

}  // namespace molvex
