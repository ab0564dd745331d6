#pragma once

// The about box frmAbout: the licensed company, and the system-information program that its
// "&System Info..." button starts.

#include <QString>
#include <QStringList>
#include <optional>

namespace tv {

class Database;
class Interaction;
class InstallationSettings;

// The company of the first SYSADM.PARA row the database returns; "" when there is none.
QString AboutCompanyName(Database& db);

// The system-information program: the installation setting system_info of [programs], either a
// list (program, arguments...) or one text split like a command line (quotes group, no shell).
struct SysInfoProgram {
    QString program;  // an absolute path
    QStringList arguments;
};
// The configured program when its file exists and is executable; nullopt otherwise, and while the
// settings file is refused (another user's, or writable by others).
std::optional<SysInfoProgram> SysInfoProgramOf(const InstallationSettings& settings);

// StartSysInfo: starts the program detached, or says "System Information Is Unavailable At This
// Time"; a settings file refused now, or a program that another user owns or may change, or
// reached through a link (CheckedProgram), is named in an error box, and nothing is started.
// The file checked is the file run. Returns true when the program was started.
bool StartSysInfo(const InstallationSettings& settings, Interaction& ui);

}  // namespace tv
