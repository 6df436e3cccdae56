/*
 * Declares the commands that show, list, create, copy, edit and delete texts and that get and set
 * their lines. Each accessor builds its declaration in a local static on the first call and
 * returns a reference to that one object. Most runs are TTextList methods wrapped by
 * RunTextOperation; only the two line commands have their own small runs, which take the
 * parameters from the command and pass them to the database's text list.
 */
#include "api/commands/CopyDeclarations.h"
#include "api/commands/Global/Text/TextCommands.h"
#include "api/commands/ListingDeclarations.h"

namespace molvex {

namespace {

using PK = THttpCommandParameterKind;
using PP = THttpCommandParameterProperty;
using L = TTextList;

constexpr char16_t kTextGroup[] = u"Global/Text";
// A named array rather than a literal, because it is a template argument of ObjectSortDescription
// and C++ does not accept a string literal there.
constexpr char16_t kTextKeyword[] = u"Text";

void RunGetText(TDatabase& database, TDataCommand& command) {
    database.Texts().GetText(command.Text(u"Text"), command);
}

// Line is read with the plural Texts because it can be repeated, while Text names a single text.
// The key has to match the parameter name declared in SetTextDeclaration.
void RunSetText(TDatabase& database, TDataCommand& command) {
    database.Texts().SetText({.Text = command.Text(u"Text"), .Lines = command.Texts(u"Line")}, command);
}

}  // namespace

// Create, copy and edit pass the address of this declaration as their answer, so it has to be a
// static object and not a temporary.
const TCommandDeclaration& ShowTextDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Text", kTextGroup, u"EB7044C0-39ED-4317-958B-E30698C4CAE9", u"Shows the text.",
                        {ExistingTextParameter()}, TextFields(), RunTextOperation<&L::ShowOne>);
    return declaration;
}

// Uses the same TextFields() as Show Text, so a field added there appears in the list and in the
// single record alike.
const TCommandDeclaration& ShowTextsDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Texts", kTextGroup, u"D06CE4DE-24BF-421F-A03A-3A697D469AC3", u"Shows the texts.",
        ListingParameters(ObjectSortDescription<kTextKeyword>()), TextFields(), RunTextOperation<&L::ShowAll>);
    return declaration;
}

// The properties passed leave out ppUpper, which Delete Text does pass: here the name is a new
// one, there it has to match names that exist.
const TCommandDeclaration& CreateTextDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Create Text", kTextGroup, u"4E53B426-C4C2-4FDF-9448-C3E9D222C300", u"Creates a text.",
                         WithCaptions({TextParameter({PP::ppBrackets, PP::ppNeeded, PP::ppUnique})}),
                         &ShowTextDeclaration(), RunTextOperation<&L::CreateObject>, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& CopyTextDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Copy Text", kTextGroup, u"D10A1C02-DBA9-429A-897A-6D547EF60C7E", u"Copies a text.",
                         {CopyParameter(), ExistingTextParameter()}, &ShowTextDeclaration(),
                         RunTextOperation<&L::CopyObject>, kAdminCommandNeeded);
    return declaration;
}

// Text selects the text to change and Name carries its new name. Name is declared without
// ppNeeded, so an edit of the captions alone can leave it out.
const TCommandDeclaration& EditTextDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Edit Text", kTextGroup, u"FFA26FBE-B4CB-4B8A-9FBA-6945EFBD2E43", u"Edits a text.",
                         WithCaptions({{u"Name",
                                        PK::pkString,
                                        {PP::ppBrackets, PP::ppUnique},
                                        nullptr,
                                        nullptr,
                                        u"New name of the text ([Name])."},
                                       ExistingTextParameter()}),
                         &ShowTextDeclaration(), RunTextOperation<&L::EditObject>, kAdminCommandNeeded);
    return declaration;
}

// Text is neither unique nor bracketed: each line is a comma list of names, which may stand in
// brackets one by one.
const TCommandDeclaration& DeleteTextDeclaration() {
    // No Show Text declaration is passed here, unlike for create, copy and edit, since no text is
    // left to answer with.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Text", kTextGroup, u"F6770E9E-0BBD-4F97-8A50-60513EACE792", u"Deletes one or multiple texts.",
        {TextParameter({PP::ppNeeded, PP::ppUpper})}, RunTextOperation<&L::DeleteObjects>, kAdminCommandNeeded);
    return declaration;
}

// Declares its own single field Line instead of TextFields(), because the answer is the content of
// the text and not its record.
const TCommandDeclaration& GetTextDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Get Text", kTextGroup, u"FBCEB8A2-DBCD-4306-B31B-238341D0FAE8", u"Shows the lines of a text.",
        {ExistingTextParameter()}, {{u"Line", TFieldKind::fkString, {}, u"Line of the text."}}, RunGetText);
    return declaration;
}

// Line may stand on any number of lines; an empty one is an empty line of the text.
const TCommandDeclaration& SetTextDeclaration() {
    // Passes no kAdminCommandNeeded, unlike create, copy, edit and delete, so the defaults of
    // WriteDeclaration apply.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Set Text", kTextGroup, u"9DBC4514-38F7-4DBF-B75A-D81CD8C03BC6", u"Sets the text lines.",
        {ExistingTextParameter(), {u"Line", PK::pkText, {}, nullptr, nullptr, u"Line of the text."}}, RunSetText);
    return declaration;
}

}  // namespace molvex
