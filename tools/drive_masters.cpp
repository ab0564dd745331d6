// The driver's table for masters: its windows by designer name, its procedures by name.

#include <QApplication>

#include "client_master_window.h"
#include "drive_args.h"
#include "drive_parts.h"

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
}

}  // namespace tv
