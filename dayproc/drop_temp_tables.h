#pragma once

// Drop temporary tables (window droptemptable): lists and drops the per-day trade tables of one
// exchange and year on a connection of the tool's own. The connection and the exchange last
// chosen outlive a closing of the window; the list does not.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tv {

class Database;
class InstallationSettings;
class Interaction;

// The menu's access check: asks "Enter Password" and compares the answer exactly with the
// installation setting drop_tables_code of [secrets]. With no code set nothing is accepted.
bool DropTablesCodeAccepted(const InstallationSettings& settings, Interaction& ui);

// The per-day table prefix of an exchange option's caption ("NSE" -> "NC"); empty for others.
QString DropTablePrefix(const QString& exchange);

class DropTempTables {
  public:
    DropTempTables();
    ~DropTempTables();
    DropTempTables(const DropTempTables&) = delete;
    DropTempTables& operator=(const DropTempTables&) = delete;

    // Connect: a new connection to the installation's database replaces the last one.
    // "Successfully Connected", or the error; true when connected.
    bool Connect(const InstallationSettings& settings, Interaction& ui);
    bool connected() const { return connected_; }
    // Exit: the tool counts as not connected; the connection stays until the next Connect.
    void Exit() { connected_ = false; }

    void setTablePrefix(const QString& prefix) { tablePrefix_ = prefix; }
    QString tablePrefix() const { return tablePrefix_; }

    enum class ShowRefusal { NotConnected, NoExchange, YearMissing, YearInvalid };
    struct Listing {
        std::optional<ShowRefusal> refused;
        QStringList tables;  // SYSADM table names, in the order listed
    };
    // Show: the SYSADM per-day tables of the prefix whose date's year ends with `year` (two to
    // four digits). Refusals are told to the operator; a failing listing throws DbError.
    Listing Show(Interaction& ui, bool exchangeChosen, const QString& year);

    // Proceed: drops the listed tables in order, stopping at the first failure with its error.
    // Returns how many were dropped.
    int Proceed(Interaction& ui, const QStringList& tables);

    // The statement shown for a listed table.
    static QString DropStatement(const QString& table);

  private:
    std::unique_ptr<Database> adminCon_;
    bool connected_ = false;
    QString tablePrefix_;
};

}  // namespace tv
