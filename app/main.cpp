// teravolk: the risk desk's program. The main window is the start-up object.

#include <QCommandLineParser>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <optional>

#include "app_context.h"
#include "application.h"
#include "driver.h"
#include "installation_lock.h"
#include "main_window.h"
#include "qt_interaction.h"
#include "settings.h"

int main(int argc, char** argv) {
    tv::Application app(argc, argv);
    tv::QtInteraction ui;
    app.setInteraction(&ui);
    // --config FILE: the settings of another installation; it must be an existing settings file.
    QCommandLineParser parser;
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("The installation settings file."),
                                    QStringLiteral("FILE"));
    parser.addOption(config);
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "teravolk: %s\n", qPrintable(parser.errorText()));
        return 1;
    }
    std::optional<tv::InstallationSettings> named;
    try {
        named = tv::InstallationSettings::forRun(
            parser.isSet(config) ? std::optional(parser.value(config)) : std::nullopt);
    } catch (const tv::SettingsError& e) {
        std::fprintf(stderr, "teravolk: %s\n", qPrintable(e.message()));
        ui.message(e.message(), {}, tv::Icon::Exclamation, tv::Buttons::Ok);
        return 1;
    }
    tv::InstallationSettings& settings = *named;
    for (const QString& note : settings.notes())
        ui.message(note, {}, tv::Icon::Exclamation, tv::Buttons::Ok);
    // One program per installation, from before its database is opened to after it is closed.
    const auto lock = tv::LockForRun(settings, ui);
    if (!lock) return 1;
    tv::AppContext ctx(settings, ui);

    // Every window of the system, reachable from the menus by its designer name.
    tv::DriveRegistry registry;
    tv::RegisterSystem(registry);
    tv::ConnectWindows(ctx, registry, [&ctx, &registry](const QString& name) {
        const auto& entry = registry.windows[name];
        QWidget* w = entry.create(ctx);
        if (!w) return;
        if (w->objectName().isEmpty()) w->setObjectName(name);
        if (!entry.modal) {
            w->setAttribute(Qt::WA_DeleteOnClose);
            // A window already open is reused: it comes to the front.
            w->show();
            w->raise();
            w->activateWindow();
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            // A window that unloads itself on close is gone when exec() returns.
            QPointer<QDialog> guard = dialog;
            dialog->exec();
            delete guard.data();
        } else {
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
        }
    });

    tv::MainWindow main(ctx);
    if (!main.load()) return 1;
    main.showMaximized();
    // The login follows the window's first activation; without a window manager to activate
    // it, the first turn of the event loop stands in for it.
    QTimer::singleShot(0, &main, [&main] { main.activateFirstTime(); });
    const int rc = app.exec();
    return ui.endReason() ? 0 : rc;
}
