/*
 * Holds a named text as a list of lines with captions and role and user permissions, answers
 * commands about it, and saves and loads it as a file of named sections. The permission checks and
 * the text methods are separate: GetText and SetText ask for no permission, so their caller has to
 * call CheckRead or CheckWrite first. SaveFile and LoadFile must agree on section names and on the
 * order of values within a section.
 */
#include "model/texts/Text.h"

#include "command/DataCommand.h"
#include "command/UtilObjectFile.h"
#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/UtilString.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/texts/UtilTextLines.h"
#include "security/User.h"
#include "security/UtilPermission.h"

namespace molvex {

namespace {

// Written before the lines and compared on loading, so another value would leave the lines of
// files already saved unread.
constexpr char16_t kTextSection[] = u"Text";

// The entries of a permission section. A number that names no role or user any more, and a
// permission that is neither Read nor Write, are read past and dropped: the list never holds an
// entry without its object or with None.
template <typename TAdd>
bool LoadPermissions(TFileReader& reader, TAdd add) {
    int32_t count = 0;
    if (!reader.ReadInteger(count) || count < 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t number = 0;
        TString name;
        // Number and name are both read before the entry is judged, so a dropped entry still
        // leaves the reader at the start of the next one.
        if (!reader.ReadInteger(number) || !reader.ReadString(name)) return false;
        const TPermission permission = ParseReadWritePermission(name);
        if (permission == TPermission::pmRead || permission == TPermission::pmWrite) add(number, permission);
    }
    return true;
}

}  // namespace

// Takes over captions and lines only; the name and the permissions of this text stay as they are.
void TText::Assign(const TText& text) {
    SetCaptions(text.Captions());
    FLines = text.FLines;
}

TPermission TText::Permission(const TUser* user) const {
    if (user == nullptr) return TPermission::pmNone;
    // The greater of the two wins: a role with Read and a user entry with Write give Write, and a
    // user entry cannot lower what the role grants.
    return MaxReadWritePermission(RolePermissions().ReadWritePermission(user->Role()),
                                  UserPermissions().ReadWritePermission(*user));
}

TString TText::PermissionString(const TUser* user) const { return PermissionName(Permission(user)); }

bool TText::CheckRead(const TUser* user, THttpCommandStrings& output) const {
    const TPermission permission = Permission(user);
    if (permission == TPermission::pmRead || permission == TPermission::pmWrite) return true;
    output.Error(u"No read permission.");
    output.Value(u"Text", TStringView(Name()));
    return false;
}

bool TText::CheckWrite(const TUser* user, THttpCommandStrings& output) const {
    if (Permission(user) == TPermission::pmWrite) return true;
    output.Error(u"No write permission.");
    output.Value(u"Text", TStringView(Name()));
    return false;
}

// The values are written by position, so their order and the ten captions are part of the answer's
// format. The last one depends on the user who sent the command.
void TText::WriteRecord(TCommandAnswer& command) const {
    command.WriteString(Name());
    for (size_t i = 0; i < 10; ++i) command.WriteString(Caption(i));
    command.WriteInteger(static_cast<int32_t>(FLines.size()));
    command.WriteString(PermissionString(CommandUser(command)));
}

void TText::GetText(TCommandAnswer& answer) const { AnswerTextLines(FLines, answer); }

void TText::SetText(const TStringList& values, THttpCommandStrings& output) {
    // Replaces all the lines in memory; the file changes only through SaveFile.
    FLines = TrimmedTextLines(values);
    output.Ok();
}

// ---- Files ---------------------------------------------------------------------------------

bool TText::SaveFile(THttpCommandStrings& output) const {
    const TString path = ObjectFile(u"Texts", u"temp");
    return SaveCaptionedFile(output, path, *this, [&](TFileWriter& writer) {
        writer.WriteString(kTextSection);
        // The lines are stored as one joined string, which LoadFile splits again.
        writer.WriteString(JoinTextLines(FLines));
        SavePermissions(writer);
    });
}

// A text listed without its own file keeps no lines, empty captions and no permissions.
bool TText::LoadFile(THttpCommandStrings& output) {
    const TString path = ObjectFile(u"Texts", u"tdat");
    // Sections are told apart by name, so their order in the file does not matter. A failed read
    // of the text returns before FLines is replaced.
    return LoadCaptionedFile(output, path, *this, [&](TFileReader& reader, int32_t, const TString& section) {
        if (section == kTextSection) {
            TString text;
            if (!reader.ReadString(text)) return false;
            TStringList lines;
            StrSplitLines(text, lines);
            FLines = std::move(lines);
        } else if (section == kRolePermissionsSection) {
            return LoadPermissions(
                reader, [&](int32_t number, TPermission permission) { RolePermissions().AddRole(number, permission); });
        } else if (section == kUserPermissionsSection) {
            return LoadPermissions(
                reader, [&](int32_t number, TPermission permission) { UserPermissions().AddUser(number, permission); });
        }
        return !reader.Failed();
    });
}

}  // namespace molvex
