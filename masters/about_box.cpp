#include "about_box.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include "database.h"
#include "db_helpers.h"
#include "interaction.h"
#include "settings.h"

namespace tv {

QString AboutCompanyName(Database& db) {
    const QVariant company = db.scalar(QStringLiteral("select company from sysadm.para"));
    return company.isNull() ? QString() : company.toString();
}

std::optional<SysInfoProgram> SysInfoProgramOf(const InstallationSettings& settings) {
    if (!settings.refusal().isEmpty()) return std::nullopt;
    const QSettings ini(settings.file(), QSettings::IniFormat);
    const QVariant value = ini.value(QStringLiteral("programs/system_info"));
    QStringList parts;
    // A value holding commas is read back as a list: program, then arguments.
    if (value.typeId() == QMetaType::QStringList) {
        for (const QString& part : value.toStringList()) parts << part.trimmed();
    } else {
        parts = QProcess::splitCommand(value.toString());
    }
    if (parts.isEmpty() || parts.first().isEmpty()) return std::nullopt;
    const QFileInfo file(parts.first());
    if (!file.isAbsolute() || !file.isFile() || !file.isExecutable()) return std::nullopt;
    SysInfoProgram program{parts.takeFirst(), parts};
    return program;
}

bool StartSysInfo(const InstallationSettings& settings, Interaction& ui) {
    // The file may have been replaced since the program read it.
    if (const QString why = settings.refusal(); !why.isEmpty()) {
        ShowError(ui, why);
        return false;
    }
    if (const std::optional<SysInfoProgram> p = SysInfoProgramOf(settings))
        if (QProcess::startDetached(p->program, p->arguments)) return true;
    ui.message(QStringLiteral("System Information Is Unavailable At This Time"));
    return false;
}

}  // namespace tv
