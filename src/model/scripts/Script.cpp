/*
 * Holds what a stored script consists of, decides who may run it, and writes its records, answers
 * and file. RunAllowed is the single decision behind both the permission column and the refusal in
 * CheckRun. SaveFile writes named sections and LoadFile picks its branch by section name, so the
 * two must agree on the names and on what follows each.
 */
#include "model/scripts/Script.h"

#include "command/DataCommand.h"
#include "command/UtilObjectFile.h"
#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/UtilString.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/scripts/UtilScript.h"
#include "model/texts/UtilTextLines.h"
#include "security/User.h"
#include "security/UtilPermission.h"

namespace molvex {

namespace {

// These names are stored in the files and compared on loading, so changing one makes existing
// files lose that section.
constexpr char16_t kScriptLanguageSection[] = u"Language";
constexpr char16_t kScriptDoublesSection[] = u"DoubleOutputs";
constexpr char16_t kScriptStringsSection[] = u"StringOutputs";
constexpr char16_t kScriptTextSection[] = u"Text";
// The section older files wrote the users' entries under.
constexpr char16_t kScriptPermissionsSection[] = u"Permissions";

void WriteScriptNames(TFileWriter& writer, TStringView section, const TStringList& names) {
    writer.WriteString(section);
    // The count goes first so that the reader knows where the names end: names A and B are written
    // as the section, 2, A, B.
    writer.WriteInteger(static_cast<int32_t>(names.size()));
    for (const TString& name : names) writer.WriteString(name);
}

bool ReadScriptNames(TFileReader& reader, TStringList& names) {
    int32_t count = 0;
    // A negative count fails the load, while zero is valid and gives an empty list.
    if (!reader.ReadInteger(count) || count < 0) return false;
    TStringList read;
    for (int32_t i = 0; i < count; ++i) {
        TString name;
        if (!reader.ReadString(name)) return false;
        read.push_back(std::move(name));
    }
    // Handed over only once every name was read, so a failure halfway leaves the caller's list as
    // it was.
    names = std::move(read);
    return true;
}

}  // namespace

void TScript::Assign(const TScript& script) {
    SetCaptions(script.Captions());
    FLanguage = script.FLanguage;
    // Both scripts now share one list of lines. A later SetText on either gives that script a new
    // list and leaves the other's alone.
    FText = script.FText;
    FDoubleOutputs = script.FDoubleOutputs;
    FStringOutputs = script.FStringOutputs;
}

bool TScript::RunAllowed(const TUser* user) const {
    // Must come first, since the next line dereferences the user for the role.
    if (user == nullptr) return false;
    return HasRunPermission(RolePermissions().RunPermission(user->Role()), UserPermissions().RunPermission(*user));
}

TString TScript::PermissionString(const TUser* user) const {
    return PermissionName(RunAllowed(user) ? TPermission::pmRun : TPermission::pmNone);
}

bool TScript::CheckRun(const TUser* user, THttpCommandStrings& output) const {
    // Writes nothing when the run is allowed; on false the error is already in the output, so a
    // caller only has to return.
    if (RunAllowed(user)) return true;
    output.Error(u"No run permission.");
    output.Value(u"Script", TStringView(Name()));
    return false;
}

TScriptRunSource TScript::RunSource() const {
    return {.Script = Name(),
            .Language = FLanguage,
            .Text = FText,
            .DoubleOutputs = FDoubleOutputs,
            .StringOutputs = FStringOutputs};
}

void TScript::WriteRecord(TCommandAnswer& command) const {
    command.WriteString(Name());
    // All ten caption columns are written for each script, so the columns after them keep their
    // place.
    for (size_t i = 0; i < 10; ++i) command.WriteString(Caption(i));
    // This is the number of source lines, not of characters.
    command.WriteInteger(static_cast<int32_t>(FText->size()));
    command.WriteString(ScriptLanguageName(FLanguage));
    // Worked out for the user of this command, so one script can show "Run" to one user and "None"
    // to another.
    command.WriteString(PermissionString(CommandUser(command)));
}

void TScript::ShowScriptFields(TCommandAnswer& answer) const {
    answer.Guarded(u"F68249D0-FAD6-4B7A-8467-EBD3E615377A", [&] {
        answer.WriteFieldsPart();
        answer.InitRecords();
        for (const TString& name : FDoubleOutputs) {
            answer.WriteString(u"Double");
            answer.WriteString(name);
        }
        for (const TString& name : FStringOutputs) {
            answer.WriteString(u"String");
            answer.WriteString(name);
        }
        // Each name above wrote one record, so the two sizes add up to the records written: two
        // number names and one text name give 3.
        answer.EndRecords(static_cast<int32_t>(FDoubleOutputs.size() + FStringOutputs.size()));
    });
}

void TScript::GetScript(TCommandAnswer& answer) const { AnswerTextLines(*FText, answer); }

void TScript::SetScript(const TStringList& values, THttpCommandStrings& output) {
    SetText(TrimmedTextLines(values));
    output.Ok();
}

// ---- Files ---------------------------------------------------------------------------------

bool TScript::SaveFile(THttpCommandStrings& output) const {
    // The extension differs from the one LoadFile reads, so the path written here is not the path
    // loaded.
    const TString path = ObjectFile(u"Scripts", u"temp");
    return SaveCaptionedFile(output, path, *this, [&](TFileWriter& writer) {
        writer.WriteString(kScriptLanguageSection);
        writer.WriteString(ScriptLanguageName(FLanguage));
        WriteScriptNames(writer, kScriptDoublesSection, FDoubleOutputs);
        WriteScriptNames(writer, kScriptStringsSection, FStringOutputs);
        writer.WriteString(kScriptTextSection);
        // The lines are stored as one string, which LoadFile splits into lines again.
        writer.WriteString(JoinTextLines(*FText));
        SavePermissions(writer);
    });
}

// A script listed without its own file stays an empty Pascal script without output names,
// permissions or captions.
bool TScript::LoadFile(THttpCommandStrings& output) {
    const TString path = ObjectFile(u"Scripts", u"tdat");
    // Each branch has to read exactly what SaveFile wrote after that section's name, or the next
    // read would start in the wrong place.
    return LoadCaptionedFile(output, path, *this, [&](TFileReader& reader, int32_t, const TString& section) {
        if (section == kScriptLanguageSection) {
            TString name;
            if (!reader.ReadString(name)) return false;
            FLanguage = ScriptLanguageFromName(name);
        } else if (section == kScriptDoublesSection) {
            return ReadScriptNames(reader, FDoubleOutputs);
        } else if (section == kScriptStringsSection) {
            return ReadScriptNames(reader, FStringOutputs);
        } else if (section == kScriptTextSection) {
            TString text;
            // Read into a local first, so a failed read leaves the script's text unchanged.
            if (!reader.ReadString(text)) return false;
            TStringList lines;
            StrSplitLines(text, lines);
            SetText(std::move(lines));
        } else if (section == kRolePermissionsSection) {
            return RolePermissions().LoadSection(reader, ParseRunPermission);
        } else if (section == kUserPermissionsSection || section == kScriptPermissionsSection) {
            // Both section names fill the same user list, and SaveFile writes it back through
            // SavePermissions.
            return UserPermissions().LoadSection(reader, ParseRunPermission);
        }
        // Reached after the language and the text, and for a section no branch knows; nothing of
        // an unknown section is read here.
        return !reader.Failed();
    });
}

}  // namespace molvex
