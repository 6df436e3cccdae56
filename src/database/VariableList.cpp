/*
 * Keeps the variables of a database in memory and moves them between that list, its files and a
 * text export. Names and values are read under a shared FValuesLock and changed under an exclusive
 * one; Store and LoadList take no lock themselves and rely on their callers for it. Loading goes
 * in two steps: the list file gives the numbers and names, then each variable reads its own file.
 * Saving follows the same order, list file first.
 */
#include "database/VariableList.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "command/CommandHost.h"
#include "command/UtilImportExport.h"
#include "command/UtilObjectFile.h"
#include "foundation/FileReader.h"
#include "foundation/FileSystem.h"
#include "foundation/TextExport.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilParallel.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

// List files older than this carried no variables.
constexpr int32_t kFirstVariablesVersion = 16;

}  // namespace

TVariableList::TVariableList(TIdentifier* database, TCommandDatabase& commandDatabase)
    : TIdentifierList(database, u"Variable", 1024), FCommandDatabase(commandDatabase) {}

TString TVariableList::Folder() const { return FileToSlash(FCommandDatabase.DatabaseDirectory()) + u"/Variables"; }

// The value is copied while the shared lock is held, so the caller's text stays valid when the
// variable is edited or deleted afterwards. A missing name and a variable with an empty value give
// the same answer.
TString TVariableList::FindValue(TStringView name) const {
    std::shared_lock lock(FValuesLock);
    const TVariable* variable = FindVariable(name);
    return variable ? variable->Value() : TString();
}

// One lock spans the whole walk, so the pairs are copies from a single moment; an edit can't fall
// between two of them.
std::vector<std::pair<TString, TString>> TVariableList::Values() const {
    std::shared_lock lock(FValuesLock);
    std::vector<std::pair<TString, TString>> values;
    values.reserve(Count());
    for (size_t i = 0; i < Count(); ++i) values.emplace_back(Variable(i).Name(), Variable(i).Value());
    return values;
}

// The variable is built in full before the lock is taken, which keeps the exclusive hold short and
// shows readers nothing half filled. The list takes ownership; the returned reference points into
// it.
TVariable& TVariableList::CreateVariable(const TString& name, const TCaptionArray& captions, TString value) {
    auto variable = std::make_unique<TVariable>(Parent());
    variable->SetName(name);
    variable->SetCaptions(captions);
    variable->SetValue(std::move(value));
    std::unique_lock lock(FValuesLock);
    return static_cast<TVariable&>(InsertIdentifier(std::move(variable)));
}

void TVariableList::EditVariable(TVariable& variable, const TString& name, const TCaptionArray& captions,
                                 TString value) {
    std::unique_lock lock(FValuesLock);
    // DeleteName is given only the variable, so it has to run while the old name is still set, and
    // InsertName after the new one is. The comparison is exact: a change from "rate" to "Rate"
    // goes through the rename as well.
    if (name != variable.Name()) {
        DeleteName(&variable);
        variable.SetName(name);
        InsertName(&variable);
    }
    variable.SetCaptions(captions);
    variable.SetValue(std::move(value));
}

// The copy gets the database of its source as owner, where CreateVariable uses the parent of this
// list. Assign leaves the name alone, so the new name is set separately.
TVariable& TVariableList::CopyVariable(const TVariable& source, const TString& copyName) {
    auto copy = std::make_unique<TVariable>(source.Database());
    copy->SetName(copyName);
    copy->Assign(source);
    std::unique_lock lock(FValuesLock);
    return static_cast<TVariable&>(InsertIdentifier(std::move(copy)));
}

void TVariableList::DeleteVariables(const TIdentifierArray& variables) {
    std::unique_lock lock(FValuesLock);
    DeleteIdentifiers(variables);
}

void TVariableList::ClearVariables() {
    std::unique_lock lock(FValuesLock);
    Clear();
}

// Locks here and not in Store, because StoreVariables calls Store with the lock already held and a
// shared_mutex can't be taken twice by one thread.
void TVariableList::StoreVariable(const TString& name, const TCaptionArray& captions, TString value) {
    std::unique_lock lock(FValuesLock);
    Store(name, captions, std::move(value));
}

void TVariableList::StoreVariables(bool clear, std::vector<TVariableTexts>& variables) {
    std::unique_lock lock(FValuesLock);
    // Clear, not ClearVariables: the latter would lock FValuesLock again in the same thread. When
    // a name occurs twice in the array, the later entry overwrites the captions and value of the
    // earlier. Values are moved out of the caller's array.
    if (clear) Clear();
    for (TVariableTexts& variable : variables) Store(variable.Name, variable.Captions, std::move(variable.Value));
}

// A variable that is found keeps its number and the spelling of its name; only captions and value
// are replaced. A new one enters the list with its name alone and is filled below, which readers
// can't observe under the caller's exclusive lock.
void TVariableList::Store(const TString& name, const TCaptionArray& captions, TString value) {
    TVariable* variable = FindVariable(name);
    if (variable == nullptr) {
        auto created = std::make_unique<TVariable>(Parent());
        created->SetName(name);
        variable = static_cast<TVariable*>(&InsertIdentifier(std::move(created)));
    }
    variable->SetCaptions(captions);
    variable->SetValue(std::move(value));
}

// Reads into local variables and touches the list only after the reading succeeded, so a damaged
// file leaves the present list as it was.
bool TVariableList::LoadList(THttpCommandStrings& output, const TString& path) {
    TString error;
    const std::unique_ptr<TReadableFile> stream = FileSystem().NewReadableFile(path, error);
    TString message = error;
    if (stream) {
        TFileReader reader(*stream);
        std::vector<std::unique_ptr<TVariable>> variables;
        std::set<TString> names;
        int32_t version = 0;
        TString section;
        bool done = false;
        // Version 15 ends here as a success with no variables, 16 reads on. If the version itself
        // can't be read, the reader has failed, the loop below is skipped and the error is
        // reported.
        if (reader.ReadInteger(version) && version < kFirstVariablesVersion) {
            done = true;
        } else {
            // Only the word "End" completes the reading. A file that stops earlier makes
            // ReadString fail, so a cut-off list isn't taken for a short one.
            while (!reader.Failed() && reader.ReadString(section)) {
                if (section == u"End") {
                    done = true;
                    break;
                }
                if (section != u"Variables") continue;
                int32_t count = 0;
                if (!reader.ReadInteger(count)) break;
                if (count < 0) reader.Fail(u"Invalid property value");
                variables.clear();
                names.clear();
                // Numbers must rise strictly: 1, 3, 3 fails at the third entry. Names are compared
                // trimmed and in upper case, so "Rate" and " rate " collide. The breaks leave only
                // this loop; the outer one then stops on Failed().
                for (int32_t i = 0; i < count && !reader.Failed(); ++i) {
                    int32_t number = 0;
                    TString name;
                    if (!reader.ReadInteger(number) || !reader.ReadString(name)) break;
                    // A damaged file must not put two variables under one number or name.
                    if ((!variables.empty() && number <= variables.back()->Number()) ||
                        !names.insert(StrUpperTrim(name)).second) {
                        reader.Fail(u"Invalid property value");
                        break;
                    }
                    auto variable = std::make_unique<TVariable>(Parent());
                    variable->SetNumber(number);
                    variable->SetName(name);
                    variables.push_back(std::move(variable));
                }
            }
        }
        if (done) {
            Init(variables.size());
            for (size_t i = 0; i < variables.size(); ++i) SetIdentifier(std::move(variables[i]), i);
            SortNames();
            return true;
        }
        message = reader.Failed() ? reader.Error() : TString(u"Invalid property value");
    }
    output.Error(u"Reading file.");
    output.Value(u"File", TStringView(path));
    output.Value(u"Message", TStringView(message));
    return false;
}

// A missing list file counts as success and leaves the list unchanged. The exclusive lock is held
// until the object files are read too, so readers never meet names whose values are still to come.
// If an object file fails, the answer is false but the newly read list stays.
bool TVariableList::LoadFile(THttpCommandStrings& output, bool parallel) {
    const TString folder = Folder();
    const TString path = ListFileName(folder, u"tdat");
    if (!FileSystem().FileExists(path)) return true;
    std::unique_lock lock(FValuesLock);
    if (!LoadList(output, path)) return false;
    return ForEachIndex(output, Count(), parallel, [&](size_t index, THttpCommandStrings& report) {
        return Variable(index).LoadFile(report, folder);
    });
}

// A shared lock is enough, since saving changes nothing: readers go on, while edits wait until the
// last file is written. If the list file fails, no object file is written.
bool TVariableList::SaveFile(THttpCommandStrings& output, bool parallel) {
    const TString folder = Folder();
    std::shared_lock lock(FValuesLock);
    if (!SaveListFile(output, ListFileName(folder, u"temp"), u"Variables")) return false;
    return ForEachIndex(output, Count(), parallel, [&](size_t index, THttpCommandStrings& report) {
        return Variable(index).SaveFile(report, folder);
    });
}

bool TVariableList::SaveText(TTextExport& files, bool brackets, TTextEncoding coding) const {
    try {
        const TString path = files.Add(u"Variables", u"Variables");
        TTextWriter writer;
        // The lock is taken only after the file is open, so opening it doesn't hold up edits. When
        // opening fails, the writer still goes to Close below, which gives the result.
        if (OpenCaptionTextFile(writer, path, coding, u"Variable", u"Value")) {
            std::shared_lock lock(FValuesLock);
            for (size_t i = 0; i < Count(); ++i) {
                const TVariable& variable = Variable(i);
                const TString& value = variable.Value();
                writer.WriteLine(CaptionTextLine(variable, brackets) + u"\t" + (brackets ? StrBracket(value) : value));
            }
        }
        return files.Close(writer, path);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace molvex
