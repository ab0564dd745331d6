// The driver's table for risk: its windows by designer name, its procedures by name.

#include "app_context.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "trade_fixup.h"

namespace tv {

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
}

}  // namespace tv
