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

// Thrown by a yield when the work is to end at once (the program is ending). It is no
// std::exception on purpose: handlers that trap the program's own errors let it pass, and scoped
// transactions roll back as it does.
struct WorkStopped {};

struct FeedContext {
    Database& db;
    Interaction& ui;
    const Session& session;  // working date, company, settings globals
    QString workFolder;      // where control files and loader logs are written
    StatusLine status;       // may be empty
    // Lets the event loop run between the batches of a long import, where no transaction is
    // open; throws WorkStopped when the work is to end. May be empty.
    std::function<void()> yield = {};

    void show(const QString& text) const {
        if (status) status(text);
    }
    void pause() const {
        if (yield) yield();
    }
};

}  // namespace tv
