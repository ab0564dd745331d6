#include "about_box.h"

#include <QFileInfo>
#include <QProcess>

#include "checked_program.h"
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
    const QStringList items = settings.values(QStringLiteral("programs/system_info"));
    QStringList parts;
    // A value holding commas is read back as a list: program, then arguments.
    if (items.size() > 1) {
        for (const QString& part : items) parts << part.trimmed();
    } else {
        parts = QProcess::splitCommand(items.value(0));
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
    if (const std::optional<SysInfoProgram> p = SysInfoProgramOf(settings)) {
        // The program runs as the operator: opened and checked right before the run, as it may
        // have been replaced since the settings named it, and the file checked is the one run.
        QString why;
        const std::optional<CheckedProgram> checked = CheckedProgram::open(p->program, &why);
        if (!checked) {
            ShowError(ui, why);
            return false;
        }
        if (checked->startDetached(p->arguments)) return true;
    }
    ui.message(QStringLiteral("System Information Is Unavailable At This Time"));
    return false;
}

}  // namespace tv
