#include "settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tv {

namespace {

QString dataHome() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("teravolk"));
}

}  // namespace

QString InstallationSettings::defaultFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("teravolk/teravolk.ini"));
}

InstallationSettings::InstallationSettings(const QString& file) : file_(file) {
    if (QFileInfo::exists(file_)) return;
    QDir().mkpath(QFileInfo(file_).absolutePath());
    QSettings s(file_, QSettings::IniFormat);
    s.setValue(QStringLiteral("datasources/") + kDataSourceName,
               QDir(dataHome()).filePath(kDataSourceName));
    s.setValue(QStringLiteral("paths/work"), QDir(dataHome()).filePath(QStringLiteral("work")));
    s.setValue(QStringLiteral("secrets/default_login_password"), QString());
    s.beginGroup(QStringLiteral("links"));
    s.endGroup();
    s.sync();
}

QString InstallationSettings::value(const QString& key) const {
    QSettings s(file_, QSettings::IniFormat);
    return s.value(key).toString();
}

void InstallationSettings::setValue(const QString& key, const QString& value) {
    QSettings s(file_, QSettings::IniFormat);
    s.setValue(key, value);
    s.sync();
}

QString InstallationSettings::dataSourceFolder(const QString& name) const {
    return value(QStringLiteral("datasources/") + name);
}

QString InstallationSettings::workFolder() const {
    const QString v = value(QStringLiteral("paths/work"));
    return v.isEmpty() ? QDir(dataHome()).filePath(QStringLiteral("work")) : v;
}

QString InstallationSettings::workFile(const QString& name) const {
    QString file = name;
    file.replace('\\', '/');
    file = file.section('/', -1).toLower();
    if (file.endsWith(QLatin1String(".xls"))) file += 'x';
    const QDir folder(workFolder());
    folder.mkpath(QStringLiteral("."));
    return folder.filePath(file);
}

QMap<QString, QString> InstallationSettings::links() const {
    QSettings s(file_, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("links"));
    QMap<QString, QString> out;
    for (const QString& key : s.childKeys()) out[key.toUpper()] = s.value(key).toString();
    return out;
}

QString InstallationSettings::defaultLoginPassword() const {
    return value(QStringLiteral("secrets/default_login_password"));
}

}  // namespace tv
