// teravolk: the risk desk's program. The main window is the start-up object.

#include <QTimer>

#include "app_context.h"
#include "application.h"
#include "main_window.h"
#include "qt_interaction.h"
#include "settings.h"

int main(int argc, char** argv) {
    tv::Application app(argc, argv);
    tv::QtInteraction ui;
    app.setInteraction(&ui);
    tv::InstallationSettings settings;
    tv::AppContext ctx(settings, ui);

    tv::MainWindow main(ctx);
    if (!main.load()) return 1;
    main.showMaximized();
    // The login follows the window's first activation; without a window manager to activate
    // it, the first turn of the event loop stands in for it.
    QTimer::singleShot(0, &main, [&main] { main.activateFirstTime(); });
    const int rc = app.exec();
    return ui.endReason() ? 0 : rc;
}
