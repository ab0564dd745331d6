// The driver's table for risk: its windows by designer name, its procedures by name.

#include "app_context.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "mtm_value_margin.h"
#include "oracle_values.h"
#include "span_margin_data.h"
#include "trade_fixup.h"

namespace tv {

namespace {

// A margin routine traps no error: the caller's error box shows it.
// The driver's command line drops an empty "" argument; an empty near expiry is the one that
// can be missing, so four arguments of a five-argument routine leave it out.
template <class Fn>
DriveRegistry::Procedure shownErrors(Fn fn, int nearExpAt = -1) {
    return [fn, nearExpAt](AppContext& c, const QStringList& args) -> QString {
        QStringList a = args;
        if (nearExpAt >= 0 && a.size() == 4) a.insert(nearExpAt, QString());
        try {
            return fn(c, a);
        } catch (const std::invalid_argument&) {
            throw;
        } catch (const std::exception& e) {
            ShowError(c.ui(), e);
            return QString();
        }
    };
}

}  // namespace

void RegisterRisk(DriveRegistry& r) {
    auto& p = r.procedures;
    // DoValidate EXCHANGE strtb [Trans]: Trans is not read.
    p["DoValidate"] = [](AppContext& c, const QStringList& a) {
        DoValidate(c.db(), DriveSession(c), drive::arg(a, 0), drive::arg(a, 1), MainStatusLine());
        return QString();
    };
    p["DoValidate_BSE"] = [](AppContext& c, const QStringList& a) {
        DoValidate_BSE(c.db(), DriveSession(c), drive::arg(a, 0), drive::arg(a, 1),
                       MainStatusLine());
        return QString();
    };
    // OpenCont EXCHANGE strtb [TradeDate]
    p["OpenCont"] = [](AppContext& c, const QStringList& a) {
        OpenCont(c.db(), drive::arg(a, 0), drive::arg(a, 1), a.value(2));
        return QString();
    };
    // Currency SPAN margin over the stored net positions and risk parameters.
    {
        using drive::arg;
        r.procedures["scan_CURR"] = shownErrors(
            [](AppContext& c, const QStringList& a) {
                return numberText(
                    scan_CURR(c.db(), arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4)).risk);
            },
            3);
        r.procedures["NOV_CURR"] = shownErrors([](AppContext& c, const QStringList& a) {
            return numberText(NOV_CURR(c.db(), arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3)));
        });
        r.procedures["INTRA_CURR"] = shownErrors(
            [](AppContext& c, const QStringList& a) {
                return numberText(
                    INTRA_CURR(c.db(), arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4)));
            },
            3);
        // As the symbol margin stores it: at two decimals.
        r.procedures["SpanMargin_CURR"] = shownErrors(
            [](AppContext& c, const QStringList& a) {
                return numberText(OraRound(
                    SpanMargin_CURR(c.db(), arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4)),
                    2));
            },
            3);
    }
    // MTM-value margin over the stored net positions, exposure percentages and prices.
    {
        using drive::arg;
        r.procedures["MTMValue_CURR"] = shownErrors(
            [](AppContext& c, const QStringList& a) {
                return numberText(
                    MTMValue_CURR(c.db(), arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4)));
            },
            3);
    }
}

}  // namespace tv
