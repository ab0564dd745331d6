#pragma once

// What a trade or rate import is handed by the running program.

#include <QString>
#include <functional>

namespace tv {

class Database;
class Interaction;
struct Session;

// The main window's status label: each text is shown (and painted) at once.
using StatusLine = std::function<void(const QString& text)>;

struct FeedContext {
    Database& db;
    Interaction& ui;
    const Session& session;  // working date, company, settings globals
    QString workFolder;      // where control files and loader logs are written
    StatusLine status;       // may be empty

    void show(const QString& text) const {
        if (status) status(text);
    }
};

}  // namespace tv
