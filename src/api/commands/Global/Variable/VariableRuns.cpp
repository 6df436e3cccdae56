#include "api/commands/Global/Variable/VariableRuns.h"

#include <cstdint>
#include <functional>
#include <optional>

#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "command/UtilImportExport.h"
#include "database/VariableList.h"
#include "database/VariablesExport.h"
#include "database/VariablesImport.h"
#include "foundation/UtilString.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

void WriteVariableRecord(TDataCommand& command, const TVariable& variable) {
    command.WriteString(variable.Name());
    for (const TString& caption : variable.Captions()) command.WriteString(caption);
    command.WriteString(variable.Value());
}

// The Value line of a create or an edit; without one the value is empty.
TString GivenValue(const TDataCommand& command) {
    TString value;
    LastGiven(command, u"Value", value);
    return value;
}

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
// command names, given its path on the server and its name within the file area; write (an export)
// makes a missing file area first.
template <typename T>
void Transfer(TDataCommand& command, T& transfer, const std::function<bool()>& readOwn,
              const std::function<void(const TString& path, const TString& name)>& run, bool write) {
    ReadFlag(command, u"Quoted", transfer, &T::SetQuoted);
    ReadInteger(command, u"MaxRecords", transfer, &T::SetMaxRecords);
    if (command.Given(u"FieldSeparator")) {
        char16_t separator;
        if (!ParseFieldSeparator(command.Output(), command.Text(u"FieldSeparator"), separator)) return;
        transfer.SetFieldSeparator(separator);
    }
    if (!readOwn()) return;
    TString path, name;
    if (DatabaseFilePath(command, command.Text(u"File"), path, &name, write)) run(path, name);
}

}  // namespace

void ShowVariable(TDataCommand& command, const TVariable& variable) {
    command.Guarded(u"5B0E2C8A-3F61-4D47-9A0C-1E7D2B94C6F3", [&] {
        command.WriteFieldsPart();
        command.InitRecords();
        WriteVariableRecord(command, variable);
        command.EndRecords(1);
    });
}

void RunCreateVariable(TVariableList& variables, TDataCommand& command) {
    command.Guarded(u"0C7A4E19-6B2D-4F83-8E5A-93D1F0B6A247", [&] {
        TString name;
        TCaptionArray captions;
        if (variables.ParseCreate(command, name, captions))
            ShowVariable(command, variables.CreateVariable(name, captions, GivenValue(command)));
    });
}

void RunEditVariable(TVariableList& variables, TDataCommand& command) {
    command.Guarded(u"8D2F61B4-7E05-4A9C-B3D8-2C64E1F0A95B", [&] {
        TString name;
        TCaptionArray captions;
        TIdentifier* identifier;
        if (!variables.ParseEdit(command, name, captions, identifier)) return;
        TVariable& variable = static_cast<TVariable&>(*identifier);
        variables.EditVariable(variable, name, captions, GivenValue(command));
        ShowVariable(command, variable);
    });
}

void RunCopyVariable(TVariableList& variables, TDataCommand& command) {
    command.Guarded(u"F4B93C07-1A6E-4D52-8C9F-6E0A7D3B5C18", [&] {
        const TString copyName = command.Text(u"Copy");
        TIdentifier* identifier;
        if (!variables.ParseIdentifier(command, false, identifier)) return;
        if (!variables.ParseCopy(command.Output(), command.Text(variables.Key()), copyName, identifier)) return;
        ShowVariable(command, variables.CopyVariable(static_cast<TVariable&>(*identifier), copyName));
    });
}

void RunDeleteVariable(TVariableList& variables, TDataCommand& command) {
    command.Guarded(u"2A6E0D93-C45B-4F17-9B28-D71E83F0C6A4", [&] {
        TIdentifierArray identifiers;
        if (!variables.ParseIdentifiers(command, false, identifiers)) return;
        variables.DeleteVariables(identifiers);
        command.Output().Ok();
    });
}

void RunShowVariable(TVariableList& variables, TDataCommand& command) {
    variables.ShowObject(command, u"B71C5E28-9D04-4A63-8F1E-40A2C6D9E357",
                         [&](TIdentifier& variable) { ShowVariable(command, static_cast<TVariable&>(variable)); });
}

void RunShowVariables(TVariableList& variables, TDataCommand& command) {
    variables.ShowObjects(command, u"6E93A1F7-0B28-4C5D-A6E4-19F3D72B08C6", [&](TIdentifier& variable) {
        WriteVariableRecord(command, static_cast<TVariable&>(variable));
    });
}

void RunImportVariables(TVariableList& variables, TDataCommand& command) {
    command.Guarded(u"B94C6245-F1A6-47C5-8A5C-47A04BE099D6", [&] {
        TVariablesImport import(variables);
        ReadFlag(command, u"Adjust", import, &TVariablesImport::SetAdjust);
        ReadFlag(command, u"Clear", import, &TVariablesImport::SetClear);
        ReadFlag(command, u"IgnoreErrors", import, &TVariablesImport::SetIgnoreErrors);
        ReadInteger(command, u"Headers", import, &TVariablesImport::SetHeaders);
        if (command.Given(u"Contains")) import.SetContains(command.Text(u"Contains"));
        if (command.Given(u"Skip")) import.SetSkip(command.Text(u"Skip"));
        Transfer(
            command, import, [&] { return ReadImportFormat(command, import); },
            [&](const TString& path, const TString& name) {
                import.ImportFile(command.Output(), command.Statistic(), path, name);
            },
            false);
    });
}

void RunExportVariables(TVariableList& variables, TDataCommand& command) {
    command.Guarded(u"57A87D3C-02EE-4E91-B52B-888CBFB32D61", [&] {
        TVariablesExport exporter(variables);
        ReadFlag(command, u"Brackets", exporter, &TVariablesExport::SetBrackets);
        ReadFlag(command, u"Header", exporter, &TVariablesExport::SetHeader);
        ReadFlag(command, u"Value", exporter, &TVariablesExport::SetValue);
        for (int n = 1; n <= 10; ++n) {
            TString value;
            if (LastGiven(command, u"Caption" + IntToStr(n), value)) exporter.SetCaption(n, value == u"TRUE");
        }
        Transfer(
            command, exporter, [] { return true; },
            [&](const TString& path, const TString&) {
                exporter.ExportFile(command.Output(), command.Statistic(), path);
            },
            true);
    });
}

}  // namespace molvex
