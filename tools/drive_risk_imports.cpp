// The driver's table for imports/risk: its windows by designer name, its procedures by name.

#include <QApplication>

#include "app_context.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "risk_param_file_window.h"

namespace tv {

void RegisterRiskImports(DriveRegistry& r) {
    // Files Import window and its SPAN risk-parameter imports.
    {
        r.windows["FrmRiskParamFile"] = {
            [](AppContext& c) -> QWidget* { return new RiskParamFileWindow(c); },
            true,
            {},
            "m_riskparam"};
        // The window's public procedures act on the open window; without one they run on a
        // window of their own that is never shown, whose path boxes are empty.
        using Import = bool (RiskParamFileWindow::*)();
        auto onWindow = [](Import import) {
            return [import](AppContext& c, const QStringList&) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* window = qobject_cast<RiskParamFileWindow*>(w);
                        window && window->isVisible()) {
                        (window->*import)();
                        return QString();
                    }
                RiskParamFileWindow hidden(c);
                (hidden.*import)();
                return QString();
            };
        };
        r.procedures["RISKPARAM"] = onWindow(&RiskParamFileWindow::RISKPARAM);
        r.procedures["RISKPARAM_MCX"] = onWindow(&RiskParamFileWindow::RISKPARAM_MCX);
        r.procedures["RISKPARAM_USE"] = onWindow(&RiskParamFileWindow::RISKPARAM_USE);
        r.procedures["RISKPARAM_BSE"] = onWindow(&RiskParamFileWindow::RISKPARAM_BSE);
    }
}

}  // namespace tv
