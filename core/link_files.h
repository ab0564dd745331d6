#pragma once

#include <QMap>
#include <QSet>
#include <QString>

namespace tv {

// The back-office database links of an installation: link name (upper case) -> its database
// file. A file named by its full path may be another user's (a shared back office). A file the
// settings name by a relative path is found beside the settings file, in a folder that may be
// shared: as every other relative path of the settings, it names only what is the operator's own,
// and its link is among `ownFilesOnly`.
class LinkFiles : public QMap<QString, QString> {
  public:
    using QMap::QMap;
    LinkFiles() = default;
    LinkFiles(const QMap<QString, QString>& files) : QMap(files) {}

    QSet<QString> ownFilesOnly;  // link names, upper case
};

}  // namespace tv
