#pragma once

// The public variables of the list dialogs (queryhelp, inshelp, BRHELP, clienthelp, conthelp,
// symbolhelp). A dialog is unloaded by every pick and Close, yet its variables keep their values
// from one opening to the next and are read by the opener after it has closed, so they live on
// the application object, as properties named "DIALOG.VARIABLE".

#include <QString>
#include <QVariant>

namespace tv {

// True when DIALOG has a public variable NAME (names as the dialogs declare them).
bool IsDialogVariable(const QString& dialog, const QString& name);

// The variable's value; an invalid QVariant while it was never set. Throws std::invalid_argument
// for an unknown dialog or variable.
QVariant DialogValue(const QString& dialog, const QString& name);
void SetDialogValue(const QString& dialog, const QString& name, const QVariant& value);

}  // namespace tv
