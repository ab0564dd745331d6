#include "settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

InstallationSettings::InstallationSettings(const QString& file, Missing missing) : file_(file) {
    struct stat st {};
    // Anything standing at the name, even a dangling link, is checked rather than written over.
    if (::lstat(QFile::encodeName(file_).constData(), &st) != 0) {
        if (missing == Missing::Refuse)
            throw SettingsError(
                QStringLiteral("The settings file %1 does not exist; nothing was made or changed.")
                    .arg(file_));
        writeDefaults();
    }
    if (const QString why = refusal(); !why.isEmpty()) throw SettingsError(why);
    keepPrivate(file_);
}

InstallationSettings InstallationSettings::forRun(const std::optional<QString>& configFile) {
    return configFile ? InstallationSettings(*configFile, Missing::Refuse) : InstallationSettings();
}

QString InstallationSettings::refusalOf(const QString& file) {
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) {
        const int error = errno;
        return error == ENOENT ? QStringLiteral("The settings file %1 does not exist.").arg(file)
                               : QStringLiteral("The settings file %1 cannot be read: %2")
                                     .arg(file, QString::fromLocal8Bit(std::strerror(error)));
    }
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is a folder, not a settings file.").arg(file);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("%1 is not a plain file; it is not used as the settings.").arg(file);
    // The file names the programs that are run and the databases that are opened: only the
    // operator may have written it.
    if (st.st_uid != ::geteuid())
        return QStringLiteral("The settings file %1 belongs to another user; it is not used.")
            .arg(file);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral(
                   "The settings file %1 can be changed by other users; it is not "
                   "used. Make it writable by its owner only (chmod go-w).")
            .arg(file);
    return {};
}

void InstallationSettings::writeDefaults() {
    const QString folder = QFileInfo(file_).absolutePath();
    if (!MakeOwnerOnlyFolder(folder))
        throw SettingsError(QStringLiteral("The settings folder %1 cannot be made.").arg(folder));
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
    if (s.status() != QSettings::NoError)
        throw SettingsError(QStringLiteral("The settings file %1 cannot be written.").arg(file_));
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
