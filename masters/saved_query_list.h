#pragma once

// The saved queries of SYSADM.QUERYTABLE as the picker queryhelp lists them.

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace tv {

class Database;

struct SavedQuery {
    QVariant name;  // NAME as stored (null for a row without a name)
    QString query;
};

// Every saved query, or, with a filter, those whose name begins with it (LIKE, case-sensitive;
// % and _ in the filter are wildcards). The text is bound, never put into the statement.
QList<SavedQuery> SavedQueries(Database& db, const std::optional<QString>& prefix = {});

}  // namespace tv
