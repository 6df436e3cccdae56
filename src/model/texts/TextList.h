#pragma once

#include "model/objects/PermissionedList.h"
#include "model/texts/Text.h"

namespace molvex {

// What Set Text gives: the text's name and its LINE values.
struct TSetTextOptions {
    TString Text;
    TStringList Lines;
};

class TCommandAnswer;
class TModelDatabase;

// The texts of one database: the text and text permission commands, the role and user cascades,
// and the list and object files under Texts. Its key word is "Text".
class TTextList : public TPermissionedList<TText, &TText::WriteRecord> {
public:
    TTextList(TIdentifier* parent, TModelDatabase& database);

    TText& Text(size_t index) const { return At(index); }

    // ---- Texts ---------------------------------------------------------------------------------
    // Neither the show commands nor the edits need a permission on the text; its lines do.
    void GetText(TStringView name, TCommandAnswer& answer) const;
    void SetText(const TSetTextOptions& options, TCommandAnswer& answer);

private:
    std::unique_ptr<TText> NewObject() const override;
};

}  // namespace molvex
