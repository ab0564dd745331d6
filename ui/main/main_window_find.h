#pragma once

// The open main window, for windows that act on it (its refresh, its client grid); nullptr when
// none is open.

#include <QApplication>

#include "main_window.h"

namespace tv {

inline MainWindow* OpenMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<MainWindow*>(w)) return main;
    return nullptr;
}

}  // namespace tv
