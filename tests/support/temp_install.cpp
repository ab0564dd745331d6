#include "temp_install.h"

#include <QDir>

#include "installer.h"

namespace tv::testing {

TempInstall::TempInstall(bool create, const QString& company) {
    settings_ = std::make_unique<InstallationSettings>(configFile());
    settings_->setValue(QStringLiteral("datasources/TERAVOLK"), dataFolder());
    settings_->setValue(QStringLiteral("paths/work"),
                        QDir(root()).filePath(QStringLiteral("work")));
    if (create)
        CreateDataSource(dataFolder(),
                         {company, QStringLiteral("TESTER"), QStringLiteral("secret")});
}

QString TempInstall::configFile() const {
    return QDir(root()).filePath(QStringLiteral("teravolk.ini"));
}

QString TempInstall::dataFolder() const {
    return QDir(root()).filePath(QStringLiteral("TERAVOLK"));
}

Database& TempInstall::db() {
    if (!db_) db_ = std::make_unique<Database>(dataFolder(), settings_->links());
    return *db_;
}

}  // namespace tv::testing
