#include "application.h"

#include "db_helpers.h"
#include "interaction.h"
#include "no_core_files.h"

namespace tv {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    NoCoreFiles();
    setApplicationName(QStringLiteral("teravolk"));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (ui_) ShowError(*ui_, e);
        return true;
    }
}

}  // namespace tv
