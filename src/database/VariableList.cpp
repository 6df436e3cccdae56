#include "database/VariableList.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "command/UtilImportExport.h"
#include "command/UtilObjectFile.h"
#include "database/VariablesExport.h"
#include "database/VariablesImport.h"
#include "foundation/FileReader.h"
#include "foundation/FileSystem.h"
#include "foundation/TextExport.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilParallel.h"
#include "foundation/UtilString.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

// List files older than this carried no variables.
constexpr int32_t kFirstVariablesVersion = 16;

// An option of an import or an export, set only when it is given: what is not given keeps the
// import's or export's own default, which for MaxRecords of an export is not the declared one. An
// internal caller's lines are read as they always were: the last value counts, and only TRUE
// switches a flag on.
template <typename T>
void ReadFlag(const TDataCommand& command, const char16_t* name, T& target, void (T::*set)(bool)) {
    TString value;
    if (LastGiven(command, name, value)) (target.*set)(value == u"TRUE");
}

template <typename T>
void ReadInteger(const TDataCommand& command, const char16_t* name, T& target, void (T::*set)(int32_t)) {
    TString value;
    int32_t number;
    if (LastGiven(command, name, value)) (target.*set)(StrTryInteger(value, number) ? number : 0);
}

// The columns and the coding of an import, each as it was given: the first that does not parse,
// in this order, ends the import with its error.
bool ReadImportFormat(TDataCommand& command, TVariablesImport& import) {
    const auto readColumn = [&](const TString& name, const auto& set) {
        if (!command.Given(name)) return true;
        int32_t column;
        if (!ParseColumn(command.Output(), command.Text(name), false, false, false, false, column)) return false;
        set(column);
        return true;
    };
    for (int n = 1; n <= 10; ++n)
        if (!readColumn(u"Caption" + IntToStr(n), [&](int32_t column) { import.SetCaption(n, column); })) return false;
    if (command.Given(u"Coding")) {
        std::optional<TTextEncoding> coding;
        if (!ParseCoding(command.Output(), command.Text(u"Coding"), coding)) return false;
        import.SetCoding(coding);
    }
    return readColumn(u"Value", [&](int32_t column) { import.SetValue(column); }) &&
           readColumn(u"Variable", [&](int32_t column) { import.SetName(column); });
}

// What an import and an export share: Quoted, MaxRecords and the field separator, then the options
// of their own (false ends the command with the error read wrote), then the run on the file the
// command names.
template <typename T>
void Transfer(TDataCommand& command, T& transfer, const std::function<bool()>& readOwn,
              void (T::*run)(TDataCommand&, const TString&)) {
    ReadFlag(command, u"Quoted", transfer, &T::SetQuoted);
    ReadInteger(command, u"MaxRecords", transfer, &T::SetMaxRecords);
    if (command.Given(u"FieldSeparator")) {
        char16_t separator;
        if (!ParseFieldSeparator(command.Output(), command.Text(u"FieldSeparator"), separator)) return;
        transfer.SetFieldSeparator(separator);
    }
    if (!readOwn()) return;
    TString path;
    if (DatabaseFilePath(command.Output(), command.Database().get(), command.Text(u"File"), path))
        (transfer.*run)(command, path);
}

}  // namespace

TVariableList::TVariableList(TIdentifier* database, TCommandDatabase& commandDatabase)
    : TIdentifierList(database, u"Variable", 1024), FCommandDatabase(commandDatabase) {}

TString TVariableList::Folder() const { return FileToSlash(FCommandDatabase.DatabaseDirectory()) + u"/Variables"; }

TString TVariableList::FindValue(TStringView name) const {
    std::shared_lock lock(FValuesLock);
    const TVariable* variable = FindVariable(name);
    return variable ? variable->Value() : TString();
}

std::vector<std::pair<TString, TString>> TVariableList::Values() const {
    std::shared_lock lock(FValuesLock);
    std::vector<std::pair<TString, TString>> values;
    values.reserve(Count());
    for (size_t i = 0; i < Count(); ++i) values.emplace_back(Variable(i).Name(), Variable(i).Value());
    return values;
}

TVariable* TVariableList::CreateVariable(TDataCommand& command) {
    TVariable* created = nullptr;
    command.Guarded(u"0C7A4E19-6B2D-4F83-8E5A-93D1F0B6A247", [&] {
        TString name;
        TCaptionArray captions;
        if (!ParseCreate(command, name, captions)) return;
        auto variable = std::make_unique<TVariable>(Parent());
        variable->SetName(name);
        variable->SetCaptions(captions);
        TString value;
        LastGiven(command, u"Value", value);
        variable->SetValue(std::move(value));
        {
            std::unique_lock lock(FValuesLock);
            created = static_cast<TVariable*>(&InsertIdentifier(std::move(variable)));
        }
        created->ShowVariable(command);
    });
    return created;
}

void TVariableList::EditVariable(TDataCommand& command) {
    command.Guarded(u"8D2F61B4-7E05-4A9C-B3D8-2C64E1F0A95B", [&] {
        TString name;
        TCaptionArray captions;
        TIdentifier* identifier;
        if (!ParseEdit(command, name, captions, identifier)) return;
        TVariable& variable = static_cast<TVariable&>(*identifier);
        // Without a Value the value becomes empty: an edit states the whole variable.
        TString value;
        LastGiven(command, u"Value", value);
        {
            std::unique_lock lock(FValuesLock);
            if (name != variable.Name()) {
                DeleteName(&variable);
                variable.SetName(name);
                InsertName(&variable);
            }
            variable.SetCaptions(captions);
            variable.SetValue(std::move(value));
        }
        variable.ShowVariable(command);
    });
}

void TVariableList::CopyVariable(TDataCommand& command) {
    command.Guarded(u"F4B93C07-1A6E-4D52-8C9F-6E0A7D3B5C18", [&] {
        const TString copyName = command.Text(u"Copy");
        TIdentifier* identifier;
        if (!ParseIdentifier(command, false, identifier)) return;
        if (!ParseCopy(command.Output(), command.Text(Key()), copyName, identifier)) return;
        const TVariable& source = static_cast<TVariable&>(*identifier);
        auto copy = std::make_unique<TVariable>(source.Database());
        copy->SetName(copyName);
        copy->Assign(source);
        TVariable* inserted;
        {
            std::unique_lock lock(FValuesLock);
            inserted = static_cast<TVariable*>(&InsertIdentifier(std::move(copy)));
        }
        inserted->ShowVariable(command);
    });
}

void TVariableList::DeleteVariable(TDataCommand& command) {
    command.Guarded(u"2A6E0D93-C45B-4F17-9B28-D71E83F0C6A4", [&] {
        TIdentifierArray identifiers;
        if (!ParseIdentifiers(command, false, identifiers)) return;
        {
            std::unique_lock lock(FValuesLock);
            DeleteIdentifiers(identifiers);
        }
        command.Output().Ok();
    });
}

void TVariableList::ShowVariable(TDataCommand& command) {
    ShowObject(command, u"B71C5E28-9D04-4A63-8F1E-40A2C6D9E357",
               [&](TIdentifier& variable) { static_cast<TVariable&>(variable).ShowVariable(command); });
}

void TVariableList::ShowVariables(TDataCommand& command) {
    ShowObjects(command, u"6E93A1F7-0B28-4C5D-A6E4-19F3D72B08C6",
                [&](TIdentifier& variable) { static_cast<TVariable&>(variable).WriteRecord(command); });
}

void TVariableList::ImportVariables(TDataCommand& command) {
    command.Guarded(u"B94C6245-F1A6-47C5-8A5C-47A04BE099D6", [&] {
        TVariablesImport import(*this);
        ReadFlag(command, u"Adjust", import, &TVariablesImport::SetAdjust);
        ReadFlag(command, u"Clear", import, &TVariablesImport::SetClear);
        ReadFlag(command, u"IgnoreErrors", import, &TVariablesImport::SetIgnoreErrors);
        ReadInteger(command, u"Headers", import, &TVariablesImport::SetHeaders);
        if (command.Given(u"Contains")) import.SetContains(command.Text(u"Contains"));
        if (command.Given(u"Skip")) import.SetSkip(command.Text(u"Skip"));
        Transfer(
            command, import, [&] { return ReadImportFormat(command, import); }, &TVariablesImport::ImportFile);
    });
}

void TVariableList::ExportVariables(TDataCommand& command) {
    command.Guarded(u"57A87D3C-02EE-4E91-B52B-888CBFB32D61", [&] {
        TVariablesExport exporter(*this);
        ReadFlag(command, u"Brackets", exporter, &TVariablesExport::SetBrackets);
        ReadFlag(command, u"Header", exporter, &TVariablesExport::SetHeader);
        ReadFlag(command, u"Value", exporter, &TVariablesExport::SetValue);
        for (int n = 1; n <= 10; ++n) {
            TString value;
            if (LastGiven(command, u"Caption" + IntToStr(n), value)) exporter.SetCaption(n, value == u"TRUE");
        }
        Transfer(
            command, exporter, [] { return true; }, &TVariablesExport::ExportFile);
    });
}

void TVariableList::ClearVariables() {
    std::unique_lock lock(FValuesLock);
    Clear();
}

void TVariableList::StoreVariable(const TString& name, const TCaptionArray& captions, TString value) {
    std::unique_lock lock(FValuesLock);
    Store(name, captions, std::move(value));
}

void TVariableList::StoreVariables(bool clear, std::vector<TVariableTexts>& variables) {
    std::unique_lock lock(FValuesLock);
    if (clear) Clear();
    for (TVariableTexts& variable : variables) Store(variable.Name, variable.Captions, std::move(variable.Value));
}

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
        if (reader.ReadInteger(version) && version < kFirstVariablesVersion) {
            done = true;
        } else {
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
