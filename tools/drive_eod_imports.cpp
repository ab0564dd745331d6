// The driver's table for imports/eod: its windows by designer name, its procedures by name.

#include <QApplication>

#include "app_context.h"
#include "closing_price_window.h"
#include "contract_import_window.h"
#include "contract_name.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "oracle_values.h"
#include "parameter_row.h"
#include "position_import_window.h"
#include "settings_row.h"
#include "startup_checks.h"

namespace tv {

namespace {

// Without the main window the driver's run is the program's start: the settings row is brought
// up to date and loaded into the settings globals once, as start-up does.
void loadSettingsAtStart(AppContext& c) {
    if (!c.session().DataSource.isEmpty()) return;
    Database& db = c.db();
    for (int group = 1; group <= 2; ++group) StartupSchemaChecks(db, group);
    AddParameterWindowColumns(db);
    ProLinkFillIn(db);
    StartupSchemaChecks(db, 3);
    LoadSettings(db, c.session());
    c.session().DataSource = kDataSourceName;
}

template <class Window>
Window& openWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(w); window && window->isVisible()) return *window;
    throw std::invalid_argument(std::string("the window ") + name + " is not open");
}

PositionImportWindow* openPositionWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<PositionImportWindow*>(w); window && window->isVisible())
            return window;
    return nullptr;
}

}  // namespace

void RegisterEodImports(DriveRegistry& r) {
    r.windows["contimp"] = {[](AppContext& c) -> QWidget* {
                                loadSettingsAtStart(c);
                                return new ContractImportWindow(c);
                            },
                            true,
                            {},
                            QStringLiteral("m_contimp")};

    auto& p = r.procedures;
    // The contract window's import procedures act on the open window.
    p["NSE_import"] = [](AppContext&, const QStringList&) {
        openWindow<ContractImportWindow>("contimp").NSE_import();
        return QString();
    };
    p["MCX_IMPORT"] = [](AppContext&, const QStringList&) {
        openWindow<ContractImportWindow>("contimp").MCX_IMPORT();
        return QString();
    };
    p["BSEImport"] = [](AppContext&, const QStringList&) {
        openWindow<ContractImportWindow>("contimp").BSEImport();
        return QString();
    };

    // --- Broadcast security masters -----------------------------------------------------
    // The contract window's broadcast loads, on the open window like its other imports.
    p["MCX_SECUMCURR_IMPORT"] = [](AppContext&, const QStringList&) {
        openWindow<ContractImportWindow>("contimp").MCX_SECUMCURR_IMPORT();
        return QString();
    };
    p["NSE_SECUCDS_IMPORT"] = [](AppContext&, const QStringList&) {
        openWindow<ContractImportWindow>("contimp").NSE_SECUCDS_IMPORT();
        return QString();
    };
    p["BSE_SECUBSX_Import"] = [](AppContext&, const QStringList&) {
        openWindow<ContractImportWindow>("contimp").BSE_SECUBSX_Import();
        return QString();
    };

    // Contract names: type, symbol, expiry dd-mm-yyyy.
    p["ContractName"] = [](AppContext&, const QStringList& a) {
        return ContractName(drive::arg(a, 0), drive::arg(a, 1), drive::date(a, 2));
    };
    // Lot and multiplier of a symbol.
    p["CurrencyLotRule"] = [](AppContext&, const QStringList& a) {
        const CurrencyLot lot = CurrencyLotRule(drive::arg(a, 0));
        return QString::number(lot.mktLot) + '\t' + numberText(lot.multiplier);
    };

    // --- Position file import ------------------------------------------------------------
    r.windows["PS03Imp"] = {[](AppContext& c) -> QWidget* {
                                loadSettingsAtStart(c);
                                return new PositionImportWindow(c);
                            },
                            true,
                            {},
                            QStringLiteral("m_posimp")};
    // The position window's import procedures act on the open window. NSE_import is also the
    // contract window's: it runs in whichever of the two is open.
    p["NSE_import"] = [](AppContext&, const QStringList&) {
        if (PositionImportWindow* positions = openPositionWindow())
            positions->NSE_import();
        else
            openWindow<ContractImportWindow>("contimp").NSE_import();
        return QString();
    };
    auto onPositionWindow = [](void (PositionImportWindow::*procedure)()) {
        return [procedure](AppContext&, const QStringList&) {
            (openWindow<PositionImportWindow>("PS03Imp").*procedure)();
            return QString();
        };
    };
    p["NSE_import_NEW"] = onPositionWindow(&PositionImportWindow::NSE_import_NEW);
    p["MCXImport_curr"] = onPositionWindow(&PositionImportWindow::MCXImport_curr);
    p["MCXImportNew_curr"] = onPositionWindow(&PositionImportWindow::MCXImportNew_curr);
    p["BSEImportNew_curr"] = onPositionWindow(&PositionImportWindow::BSEImportNew_curr);
    p["import_orbell"] = onPositionWindow(&PositionImportWindow::import_orbell);

    // --- Closing price import ------------------------------------------------------------
    r.windows["clos_imp"] = {[](AppContext& c) -> QWidget* {
                                 loadSettingsAtStart(c);
                                 return new ClosingPriceWindow(c);
                             },
                             true,
                             {},
                             QStringLiteral("cnimp")};
    auto onClosingWindow = [](void (ClosingPriceWindow::*procedure)()) {
        return [procedure](AppContext&, const QStringList&) {
            (openWindow<ClosingPriceWindow>("clos_imp").*procedure)();
            return QString();
        };
    };
    p["cnmktimport"] = onClosingWindow(&ClosingPriceWindow::cnmktimport);
    p["ps03import_NSE"] = onClosingWindow(&ClosingPriceWindow::ps03import_NSE);
    p["MCXImport"] = onClosingWindow(&ClosingPriceWindow::MCXImport);
    // BSEImport is also the contract window's: it runs in whichever of the two is open.
    p["BSEImport"] = [](AppContext&, const QStringList&) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<ClosingPriceWindow*>(w);
                window && window->isVisible()) {
                window->BSEImport();
                return QString();
            }
        openWindow<ContractImportWindow>("contimp").BSEImport();
        return QString();
    };
}

}  // namespace tv
