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
#include "about_box.h"
#include "about_box_window.h"
#include "app_context.h"
#include "brokerage_slab_window.h"
#include "dialog_values.h"
#include "file_transfer_window.h"
#include "lookup_help_dialog.h"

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

    // The look-up dialogs that no window opens, and their public variables: set an input before
    // a dialog is shown (no VALUE: empty), read a result after it has closed.
    r.windows["inshelp"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<InstrumentHelpDialog>(c); }, true};
    r.windows["BRHELP"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<BranchHelpDialog>(c); }, true};
    r.windows["clienthelp"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<ClientHelpDialog>(c); }, true};
    r.windows["conthelp"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<ContractHelpDialog>(c); }, true};
    r.windows["symbolhelp"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<SymbolHelpDialog>(c); }, true};
    r.procedures["SetDialogValue"] = [](AppContext&, const QStringList& a) {
        SetDialogValue(drive::arg(a, 0), drive::arg(a, 1), a.value(2));
        return QString();
    };
    r.procedures["DialogValue"] = [](AppContext&, const QStringList& a) {
        return DialogValue(drive::arg(a, 0), drive::arg(a, 1)).toString();
    };

    // The about box, the brokerage slabs and the file transfers: no menu item opens them.
    r.windows["frmAbout"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<AboutBoxWindow>(c); }, true};
    r.procedures["StartSysInfo"] = [](AppContext& c, const QStringList&) {
        StartSysInfo(c.settings(), c.ui());
        return QString();
    };
    r.windows["brokslab"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<BrokerageSlabWindow>(c); }, true};
    r.procedures["SAVEDATA"] = [](AppContext&, const QStringList&) {
        openWindow<BrokerageSlabWindow>("brokslab").SAVEDATA();
        return QString();
    };
    r.windows["bf_export"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<BfExportWindow>(c); }, true};
    r.windows["bf_import"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<BfImportWindow>(c); }, true};
    r.windows["clnt_export"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<ClntExportWindow>(c); }, true};
    r.windows["clnt_import"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<ClntImportWindow>(c); }, true};
}

}  // namespace tv
