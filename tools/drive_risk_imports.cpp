// The driver's table for imports/risk: its windows by designer name, its procedures by name.

#include <QApplication>

#include "app_context.h"
#include "client_margin_import.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "opening_balance_window.h"
#include "terminal_id_window.h"

namespace tv {

using drive::arg;

void RegisterRiskImports(DriveRegistry& r) {
    // --- Opening ledger balances, terminal-id map, client-margin (MG13) files ---
    {
        r.windows["finImp"] = {
            [](AppContext& c) -> QWidget* { return new FinImpWindow(c); }, false, {}, "m_finimp"};
        r.windows["frmbrimp"] = {
            [](AppContext& c) -> QWidget* { return new FrmBrImpWindow(c); }, true, {}, "m_UserImp"};

        // The ledger window's procedures act on the one that is open.
        auto finImp = []() -> FinImpWindow& {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<FinImpWindow*>(w); window && window->isVisible())
                    return *window;
            throw std::invalid_argument("the window finImp is not open");
        };
        r.procedures["finimport"] = [finImp](AppContext&, const QStringList&) {
            finImp().finimport();
            return QString();
        };
        r.procedures["finimport1"] = [finImp](AppContext&, const QStringList&) {
            finImp().finimport1();
            return QString();
        };
        r.procedures["depositupd"] = [finImp](AppContext&, const QStringList&) {
            finImp().depositupd();
            return QString();
        };

        // Path, CountBox: the result, then the count box as the import left it.
        auto marginFile = [](auto import) {
            return [import](AppContext& c, const QStringList& a) {
                QString box = a.value(1);
                const bool ok =
                    import(c.db(), c.ui(), arg(a, 0), [&box](const QString& n) { box = n; });
                return boolText(ok) + '\t' + box;
            };
        };
        r.procedures["ImportMarginFile_NSE"] = marginFile(&ImportMarginFile_NSE);
        r.procedures["ImportMarginFile_MCX"] = marginFile(&ImportMarginFile_MCX);
    }
}

}  // namespace tv
