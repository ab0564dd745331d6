#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>

#include "owner_only.h"

namespace tv {

namespace {

QString dataHome() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("teravolk"));
}

constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

// The settings hold the installation's secrets: only their owner may read them. Wider rights
// found on the file are narrowed, and the operator is told once per file.
void keepPrivate(const QString& file) {
    QFile f(file);
    if (!f.exists() || !(f.permissions() & kOthers)) return;
    const bool narrowed = f.setPermissions(kOwnerOnlyFile);
    static QSet<QString> told;
    if (told.contains(file)) return;
    told.insert(file);
    if (narrowed)
        std::fprintf(stderr,
                     "teravolk: the settings file %s could be read by other users; it is now "
                     "readable and writable by its owner only.\n",
                     qPrintable(file));
    else
        std::fprintf(stderr,
                     "teravolk: the settings file %s can be read by other users, and its rights "
                     "could not be narrowed: %s\n",
                     qPrintable(file), qPrintable(f.errorString()));
}

}  // namespace

QString InstallationSettings::defaultFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("teravolk/teravolk.ini"));
}

InstallationSettings::InstallationSettings(const QString& file) : file_(file) {
    if (QFileInfo::exists(file_)) {
        keepPrivate(file_);
        return;
    }
    QDir().mkpath(QFileInfo(file_).absolutePath());
    // Made empty with the owner's rights first: written back, the file keeps its rights.
    QFile(file_).open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile);
    QSettings s(file_, QSettings::IniFormat);
    s.setValue(QStringLiteral("datasources/") + kDataSourceName,
               QDir(dataHome()).filePath(kDataSourceName));
    s.setValue(QStringLiteral("paths/work"), QDir(dataHome()).filePath(QStringLiteral("work")));
    s.setValue(QStringLiteral("secrets/default_login_password"), QString());
    s.setValue(QStringLiteral("query/time_limit_seconds"), kDefaultQueryTimeLimitSeconds);
    s.beginGroup(QStringLiteral("links"));
    s.endGroup();
    s.sync();
    keepPrivate(file_);
}

QString InstallationSettings::value(const QString& key) const {
    QSettings s(file_, QSettings::IniFormat);
    return s.value(key).toString();
}

void InstallationSettings::setValue(const QString& key, const QString& value) {
    QSettings s(file_, QSettings::IniFormat);
    s.setValue(key, value);
    s.sync();
    keepPrivate(file_);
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
    const QString folder = workFolder();
    MakeOwnerOnlyFolder(folder);
    return QDir(folder).filePath(file);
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

double InstallationSettings::queryTimeLimitSeconds() const {
    bool ok = false;
    const double seconds = value(QStringLiteral("query/time_limit_seconds")).toDouble(&ok);
    return ok && seconds > 0 ? seconds : kDefaultQueryTimeLimitSeconds;
}

}  // namespace tv
