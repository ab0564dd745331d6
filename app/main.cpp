// teravolk: the risk desk's program.

#include <QMainWindow>

#include "app_context.h"
#include "application.h"
#include "db_helpers.h"
#include "qt_interaction.h"
#include "settings.h"

int main(int argc, char** argv) {
    tv::Application app(argc, argv);
    tv::QtInteraction ui;
    app.setInteraction(&ui);
    tv::InstallationSettings settings;
    tv::AppContext ctx(settings, ui);

    try {
        ctx.db();
    } catch (const std::exception& e) {
        // The program cannot work without its database: say why and end.
        tv::ShowError(ui, e);
        return 1;
    }

    QMainWindow main;
    main.setObjectName(QStringLiteral("Main"));
    main.setWindowTitle(tv::kDataSourceName);
    main.resize(1024, 700);
    main.show();
    return app.exec();
}
