/*
 * Keeps the list dialogs' public variables as dynamic properties of the application object. A
 * fixed table says which variable names each dialog has, and every read or write goes through one
 * check that rejects an unknown pair or a missing application object before it builds the property
 * name.
 */
#include "dialog_values.h"

#include <QCoreApplication>
#include <QStringList>
#include <stdexcept>

namespace tv {

namespace {

// One dialog's variable names: up to three, with unused slots left nullptr, which IsDialogVariable
// skips.
struct DialogVariables {
    const char* dialog;
    const char* names[3];
};

// Dialog and variable names are compared case-sensitively, so "BRHELP" must be asked for in
// capitals.
const DialogVariables kVariables[] = {
    {"queryhelp", {"v_name", "v_query", nullptr}},
    {"inshelp", {"v_symbol", "v_expdate", nullptr}},
    {"BRHELP", {"v_brcode", nullptr, nullptr}},
    {"clienthelp", {"v_client", "v_clname", nullptr}},
    {"conthelp", {"v_cont", "v_exch", "v_expdate"}},
    {"symbolhelp", {"v_symbol", nullptr, nullptr}},
};

// The variable check runs first, so an unknown name throws invalid_argument even without an
// application; ("clienthelp", "v_client") gives "clienthelp.v_client".
QByteArray propertyName(const QString& dialog, const QString& name) {
    if (!IsDialogVariable(dialog, name))
        throw std::invalid_argument(
            QStringLiteral("%1 has no public variable %2").arg(dialog, name).toStdString());
    if (!QCoreApplication::instance())
        throw std::logic_error("the dialogs' variables need the application object");
    return (dialog + QLatin1Char('.') + name).toUtf8();
}

}  // namespace

bool IsDialogVariable(const QString& dialog, const QString& name) {
    for (const DialogVariables& d : kVariables) {
        if (dialog != QLatin1String(d.dialog)) continue;
        for (const char* n : d.names)
            if (n && name == QLatin1String(n)) return true;
    }
    return false;
}

QVariant DialogValue(const QString& dialog, const QString& name) {
    const QByteArray key = propertyName(dialog, name);
    return QCoreApplication::instance()->property(key.constData());
}

void SetDialogValue(const QString& dialog, const QString& name, const QVariant& value) {
    const QByteArray key = propertyName(dialog, name);
    // An undeclared property name becomes a dynamic property; setting an invalid QVariant removes
    // it again.
    QCoreApplication::instance()->setProperty(key.constData(), value);
}

}  // namespace tv
