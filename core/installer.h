#pragma once

// The installer's part: a new data source with the base tables the system expects to find, the
// firm's company rows and one operator, brought to the whole schema by the upgrade run.

#include <QString>

namespace tv {

struct InstallRequest {
    QString company;   // the firm's name, in the 'MCX' and 'NSE' rows of PARA
    QString userId;    // the one operator of USERFILE
    QString password;  // stored as a hash
};

// Creates the data source in `folder`; throws DbError when a database exists there already
// (nothing is touched then) or when a step fails.
void CreateDataSource(const QString& folder, const InstallRequest& request);

}  // namespace tv
