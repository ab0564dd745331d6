// The driver's table for masters: its windows by designer name, its procedures by name.

#include <QApplication>

#include "client_master_window.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "terminal_id_maintenance_window.h"
#include "terminal_list_dialog.h"
#include "expo_margin_window.h"
#include "margin_benefit_window.h"
#include "margin_detail_popup_window.h"
#include "saved_query_picker_dialog.h"

namespace tv {

namespace {

// A window's public procedures act on its open instance.
template <class W>
W& openWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<W*>(w)) return *window;
    throw std::invalid_argument(std::string("the window ") + name + " is not open");
}

}  // namespace

void RegisterMasters(DriveRegistry& r) {
    // The saved-query picker of the query builder.
    r.windows["queryhelp"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<SavedQueryPickerDialog>(c); }, true};

    r.windows["ClientMaster"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<ClientMasterWindow>(c); },
        true,
        {},
        "m_clientmaster"};
    r.procedures["Ref"] = [](AppContext&, const QStringList&) {
        openWindow<ClientMasterWindow>("ClientMaster").Ref();
        return QString();
    };
    r.procedures["ShowClientList"] = [](AppContext&, const QStringList&) {
        openWindow<ClientMasterWindow>("ClientMaster").ShowClientList();
        return QString();
    };

    // Terminal-id map: the maintenance window with its list, and its list dialog.
    r.windows["cruser"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<TerminalIdWindow>(c); },
        true,
        {},
        "m_cruser"};
    r.windows["useridhelp"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<TerminalListDialog>(c); }, true};
    r.procedures["ListID_Detail"] = [](AppContext&, const QStringList& a) {
        const QString dup = drive::arg(a, 0);
        if (dup.compare("True", Qt::CaseInsensitive) != 0 &&
            dup.compare("False", Qt::CaseInsensitive) != 0)
            throw std::invalid_argument("Dup_Checking is True or False: " + dup.toStdString());
        openWindow<TerminalIdWindow>("cruser").ListID_Detail(
            dup.compare("True", Qt::CaseInsensitive) == 0);
        return QString();
    };

    // Exposure-margin percentages, the margin-detail popup and the margin-benefit pairs.
    r.windows["ExpoMgnPer"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<ExpoMarginWindow>(c); },
        true,
        {},
        "m_Expomgn"};
    r.windows["Add_Mar"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<MarginDetailPopupWindow>(c); }, true};
    r.windows["MarginBenMaster"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<MarginBenefitWindow>(c); },
        true,
        {},
        "m_marginbenmst"};
    // Several windows have a public showlist: it acts on the one in front (the modal one), else
    // on any open window that has one.
    r.procedures["showlist"] = [](AppContext&, const QStringList&) {
        QList<QWidget*> candidates;
        if (QWidget* front = QApplication::activeModalWidget()) candidates << front;
        candidates << QApplication::topLevelWidgets();
        for (QWidget* w : candidates)
            if (w->isVisible() && w->metaObject()->indexOfMethod("showlist()") >= 0) {
                QMetaObject::invokeMethod(w, "showlist", Qt::DirectConnection);
                return QString();
            }
        throw std::invalid_argument("no window with showlist is open");
    };
}

}  // namespace tv
