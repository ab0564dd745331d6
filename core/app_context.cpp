#include "app_context.h"

namespace tv {

Database& AppContext::db() {
    if (!db_) {
        const QString folder = settings_.dataSourceFolder();
        if (folder.isEmpty())
            throw DbError(QStringLiteral("The data source %1 is not named in the settings %2.")
                              .arg(kDataSourceName, settings_.file()));
        db_ = std::make_unique<Database>(folder, settings_.links());
    }
    return *db_;
}

void AppContext::OpenWindow(const QString& window) {
    if (!openWindow) throw std::runtime_error("no windows are known to this program");
    openWindow(window);
}

}  // namespace tv
