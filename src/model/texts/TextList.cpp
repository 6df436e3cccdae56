/*
 * Connects the text commands of one database to its texts. The constructor tells the base list the
 * key word, the directory, the command guards and the permission kind, and NewObject supplies the
 * empty texts. Both line commands go the same way: OnObject takes the name and a guard and hands
 * over the text, the text checks the user's permission, and the lines are touched only when that
 * check passes.
 */
#include "model/texts/TextList.h"

#include "command/CommandAnswer.h"
#include "security/User.h"

namespace molvex {

TTextList::TTextList(TIdentifier* parent, TModelDatabase& database)
    : TPermissionedList<TText, &TText::WriteRecord>(parent, u"Text", database, u"Texts",
                                                    {.ShowGuard = u"EF017F53-CD0E-4C37-AA7F-9BC1C4B57F9C",
                                                     .ShowAllGuard = u"06086A88-3AAC-4B12-87DE-91D7A55A9992",
                                                     .RecordGuard = u"B355E160-88F6-40E1-9710-9A77A25A290D",
                                                     .CreateGuard = u"BB907720-525D-48BD-8E52-5787901AC8E9",
                                                     .CopyGuard = u"9DCEEF8D-8EEB-4CBA-A7FE-932D35BCBECB",
                                                     .EditGuard = u"EB53F43F-E47F-4524-9F98-20C6E1AB5421",
                                                     .DeleteGuard = u"940C2639-5AAA-4B79-A616-343C46A872EB",
                                                     .DeleteRefusesFixed = true},
                                                    {.Kind = TObjectPermissionKind::okReadWrite,
                                                     .SetRoleGuard = u"0D3E43B9-7E35-4597-8716-B711C594678D",
                                                     .SetUserGuard = u"DAA9060C-AFE0-45A7-9386-574A41F66AD9",
                                                     .ShowRoleGuard = u"F9CB10ED-FE2A-4464-9CF1-EAC68D133B8A",
                                                     .ShowUserGuard = u"2D125D34-CA09-43DA-A6B8-B006CCB15405"}) {}

std::unique_ptr<TText> TTextList::NewObject() const { return std::make_unique<TText>(Database()); }

// ---- Texts ---------------------------------------------------------------------------------

void TTextList::GetText(TStringView name, TCommandAnswer& answer) const {
    // The check stands inside the callback because permission is kept per text, so the text must
    // be found first. CheckRead writes its own refusal to the output, so nothing is added here.
    OnObject(name, answer, u"80551EB8-B486-4F1D-BA9C-E5E6BE5C4C18", [&](const TText& text) {
        if (text.CheckRead(CommandUser(answer), answer.Output())) text.GetText(answer);
    });
}

void TTextList::SetText(const TSetTextOptions& options, TCommandAnswer& answer) {
    // Write permission is asked for, so a user who may only read is refused and the lines stay as
    // they were.
    OnObject(options.Text, answer, u"7D78232E-1BD2-4E64-A9A5-B59BE82FB571", [&](TText& text) {
        if (text.CheckWrite(CommandUser(answer), answer.Output())) text.SetText(options.Lines, answer.Output());
    });
}

}  // namespace molvex
