#include "online_import_settings.h"

#include <QDate>

#include "database.h"
#include "oracle_values.h"

namespace tv {

void EnsureImpFiles(Database& db) {
    if (db.hasRow(QStringLiteral("select table_name from dba_tables where "
                                 "table_name='IMPFILES' and owner='SYSADM'")))
        return;
    db.exec(
        QStringLiteral("create table sysadm.impfiles ( filetype varchar2(10),path "
                       "varchar2(100),time number(1))"));
}

std::optional<ImpFilesRow> LoadImpFilesRow(Database& db, const QString& fileType) {
    Rows q = db.query(QStringLiteral("select path,time from sysadm.impfiles where filetype=?"),
                           {fileType});
    if (!q.next()) return std::nullopt;
    ImpFilesRow row;
    row.path = q.value(0).toString();
    if (!q.value(1).isNull()) {
        row.minutes = q.value(1).toDouble();
        row.time = numberText(*row.minutes);
    }
    return row;
}

OnlineImportSetup LoadOnlineImportSetup(Database& db) {
    OnlineImportSetup setup;
    setup.tradeDate = ddMmYyyy(QDate::currentDate());
    const QVariant focmid = db.scalar(QStringLiteral("select focmid from sysadm.para "));
    if (!focmid.isNull()) setup.exchangeCode = focmid.toString();
    EnsureImpFiles(db);
    if (const auto row = LoadImpFilesRow(db, QStringLiteral("TRADE"))) {
        setup.tradeFile = row->path;
        setup.interval = static_cast<int>(OraRound(row->minutes.value_or(0) * 60, 0));
    }
    return setup;
}

QString TradeFileFolder(Database& db) {
    return db.scalar(QStringLiteral("SELECT FOLDERS FROM sysadm.PARA ")).toString();
}

namespace {

// TIME holds one digit: a number of minutes from 0 to 9, stored as it rounds.
std::optional<double> minutesOf(const QString& text) {
    const auto v = parseNumber(text);
    if (!v) return std::nullopt;
    const double rounded = OraRound(*v, 0);
    if (rounded < 0 || rounded > 9) return std::nullopt;
    return rounded;
}

const QString kMinutesRefused = QStringLiteral("%1 must be a number of minutes from 0 to 9!");

}  // namespace

SettingsSave SaveImportSetting(Database& db, const QString& fileType, const QString& path,
                               const QString& minutes) {
    SettingsSave out;
    if (path.isEmpty() || minutes.isEmpty()) return out;
    const auto m = minutesOf(minutes);
    if (!m) {
        out.message = kMinutesRefused.arg(QStringLiteral("Import Time"));
        return out;
    }
    if (path.size() > 100) {
        out.message = QStringLiteral("File Path is longer than 100 characters!");
        return out;
    }
    EnsureImpFiles(db);
    if (LoadImpFilesRow(db, fileType))
        db.exec(QStringLiteral("update sysadm.impfiles set path=?,time=? where filetype=?"),
                {path, *m, fileType});
    else
        db.exec(QStringLiteral("insert into sysadm.impfiles(filetype,path,time) values(?,?,?)"),
                {fileType, path, *m});
    out.saved = true;
    return out;
}

SettingsSave SaveTimeSetting(Database& db, const QString& fileType, const QString& minutes) {
    SettingsSave out;
    if (minutes.isEmpty()) return out;
    const auto m = minutesOf(minutes);
    if (!m) {
        out.message = kMinutesRefused.arg(QStringLiteral("Show Time"));
        return out;
    }
    EnsureImpFiles(db);
    if (LoadImpFilesRow(db, fileType))
        db.exec(QStringLiteral("update sysadm.impfiles set time=? where filetype=?"),
                {*m, fileType});
    else
        db.exec(QStringLiteral("insert into sysadm.impfiles(filetype,time) values(?,?)"),
                {fileType, *m});
    out.saved = true;
    return out;
}

}  // namespace tv
