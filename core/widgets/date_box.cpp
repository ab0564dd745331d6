#include "date_box.h"

#include <QLineEdit>

#include "date_helpers.h"
#include "interaction.h"

namespace tv {

bool ValidateDateBox(QLineEdit& box, Interaction& ui) {
    const QString rewritten = NormaliseDateText(box.text());
    if (rewritten != box.text()) {
        box.setText(rewritten);
        box.setCursorPosition(0);
    }
    if (box.text().isEmpty() || IsDateText(box.text())) return true;
    ui.message(QStringLiteral("Invalid Date"));
    const int start = box.hasSelectedText() ? box.selectionStart() : box.cursorPosition();
    box.setSelection(start, box.text().size());
    box.setFocus();
    return false;
}

void SelectAllText(QLineEdit& box) {
    box.selectAll();
}

}  // namespace tv
