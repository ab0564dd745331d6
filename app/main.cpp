// teravolk: the risk desk's program. The main window is the start-up object.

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
    const int rc = app.exec();
    return ui.endReason() ? 0 : rc;
}
