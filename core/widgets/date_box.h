#pragma once

// Date text boxes: the focus-leaving check and the whole-text selection on entry.

class QLineEdit;

namespace tv {

class Interaction;

// Normalises the box's date text; a non-empty text that is no date gives "Invalid Date", the
// text is selected and the focus goes back to the box. Returns true when the box is accepted.
bool ValidateDateBox(QLineEdit& box, Interaction& ui);

void SelectAllText(QLineEdit& box);

}  // namespace tv
