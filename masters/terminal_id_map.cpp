#include "terminal_id_map.h"

#include <QSqlQuery>

#include "database.h"

namespace tv {

namespace {

// A full terminal record: no kind, or 'B' as loaded from outside. An empty text is the same as
// no kind (the database the system was made for keeps '' as NULL).
const QString kFullRecord =
    QStringLiteral("(RECORDTYPE IS NULL OR RECORDTYPE = '' OR RECORDTYPE = 'B')");

QList<QStringList> readRows(Rows& q, int columns) {
    QList<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < columns; ++i) row << q.value(i).toString();
        rows << row;
    }
    return rows;
}

// The value the duplicate check compares; NULL where a record has none, so it never matches.
QString duplicateValue(DuplicateCheck check) {
    switch (check) {
        case DuplicateCheck::NeatId:
            return QStringLiteral("NULLIF(LTRIM(BRANCHCODE, '0'), '')");
        case DuplicateCheck::CtclId:
            return QStringLiteral("NULLIF(CTCLID, '')");
        case DuplicateCheck::NeatCtcl:
            return QStringLiteral(
                "NULLIF(IFNULL(LTRIM(BRANCHCODE, '0'), '') || IFNULL(CTCLID, ''), '')");
        case DuplicateCheck::None:
            break;
    }
    return {};
}

QString searchedColumn(TerminalSearch column) {
    switch (column) {
        case TerminalSearch::NeatId:
            return QStringLiteral("BRANCHCODE");
        case TerminalSearch::CtclId:
            return QStringLiteral("CTCLID");
        case TerminalSearch::Client:
            return QStringLiteral("CLIENTID");
        case TerminalSearch::ProClient:
            return QStringLiteral("PROCLIENT");
    }
    return QStringLiteral("BRANCHCODE");
}

// Adds a row of a list kind when none matches; false when one already does.
bool addListRow(Database& db, const QString& existsSql, const QVariantList& existsBinds,
                const QString& insertSql, const QVariantList& insertBinds) {
    if (db.hasRow(existsSql, existsBinds)) return false;
    db.exec(insertSql, insertBinds);
    return true;
}

}  // namespace

QString RecordTypeOf(TerminalKind kind) {
    switch (kind) {
        case TerminalKind::ValidUserId:
            return QStringLiteral("A");
        case TerminalKind::ValidCode:
            return QStringLiteral("V");
        case TerminalKind::ValidPrefix:
            return QStringLiteral("P");
        case TerminalKind::Prefix:
            return QStringLiteral("T");
        case TerminalKind::UserId:
            break;
    }
    return {};
}

KindBoxes BoxesOf(TerminalKind kind) {
    switch (kind) {
        case TerminalKind::ValidUserId:
        case TerminalKind::ValidCode:
            return {true, false, false};
        case TerminalKind::ValidPrefix:
        case TerminalKind::Prefix:
            return {true, true, false};
        case TerminalKind::UserId:
            break;
    }
    return {true, true, true};
}

std::optional<TerminalCheck> CheckTerminalEntry(TerminalKind kind, const TerminalEntry& e) {
    if (e.id.isEmpty())
        return TerminalCheck{QStringLiteral("Userid Cannot be Blank!"), QStringLiteral("Message"),
                             QStringLiteral("Text1")};
    if (kind == TerminalKind::Prefix && e.clientCode.isEmpty())
        return TerminalCheck{QStringLiteral("Client Code is Missing!"), QStringLiteral("Validate"),
                             QStringLiteral("Text2")};
    if (e.ctclSwitch && e.ctclId.isEmpty())
        return TerminalCheck{QStringLiteral("Ctcl Id Id Missing!"), QStringLiteral("Message"),
                             QStringLiteral("Text6")};
    return std::nullopt;
}

bool SaveTerminalEntry(Database& db, const QString& station, TerminalKind kind,
                       const TerminalEntry& e) {
    const QString type = RecordTypeOf(kind);
    switch (kind) {
        case TerminalKind::ValidUserId:
            return addListRow(
                db,
                QStringLiteral("SELECT 1 FROM SYSADM.COBRANCHFILE WHERE STATION = ? AND "
                               "RECORDTYPE = ? AND USERID = ?"),
                {station, type, e.id},
                QStringLiteral("INSERT INTO SYSADM.COBRANCHFILE (USERID, RECORDTYPE, STATION, "
                               "BRANCHCODE, EXCHANGE) VALUES (?, ?, ?, ?, ?)"),
                {e.id, type, station, e.id, station});
        case TerminalKind::ValidCode:
            return addListRow(
                db,
                QStringLiteral("SELECT 1 FROM SYSADM.COBRANCHFILE WHERE STATION = ? AND "
                               "RECORDTYPE = ? AND USERID = ?"),
                {station, type, e.id},
                QStringLiteral("INSERT INTO SYSADM.COBRANCHFILE (USERID, RECORDTYPE, STATION, "
                               "BROKERCODE, BRANCHCODE, EXCHANGE) VALUES (?, ?, ?, ?, ?, ?)"),
                {e.id, type, station, e.reversal, e.id, station});
        case TerminalKind::ValidPrefix:
        case TerminalKind::Prefix:
            // A prefix saved without a client code is found again too, not added twice.
            return addListRow(
                db,
                QStringLiteral("SELECT 1 FROM SYSADM.COBRANCHFILE WHERE STATION = ? AND "
                               "RECORDTYPE = ? AND USERID = ? AND BRANCHCODE IS ?"),
                {station, type, e.id, e.clientCode},
                QStringLiteral("INSERT INTO SYSADM.COBRANCHFILE (USERID, RECORDTYPE, STATION, "
                               "BRANCHCODE) VALUES (?, ?, ?, ?)"),
                {e.id, type, station, e.clientCode});
        case TerminalKind::UserId:
            break;
    }

    QString match =
        QStringLiteral("STATION = ? AND ") + kFullRecord + QStringLiteral(" AND BRANCHCODE = ?");
    QVariantList binds = {station, e.id};
    if (e.ctclSwitch) {
        match += QStringLiteral(" AND CTCLID = ?");
        binds << e.ctclId;
    }
    if (db.hasRow(QStringLiteral("SELECT 1 FROM SYSADM.COBRANCHFILE WHERE ") + match, binds)) {
        db.exec(QStringLiteral("UPDATE SYSADM.COBRANCHFILE SET CLIENTID = ?, CTCLID = ?, "
                               "PROCLIENT = ?, LOGINID = ?, RECORDTYPE = NULL WHERE ") +
                    match,
                QVariantList{e.clientCode, e.ctclId, e.proClient, e.loginId} + binds);
        return true;
    }
    db.exec(QStringLiteral("INSERT INTO SYSADM.COBRANCHFILE (BRANCHCODE, RECORDTYPE, STATION, "
                           "PROCLIENT, CLIENTID, CTCLID, LOGINID, EXCHANGE) VALUES (?, NULL, ?, "
                           "?, ?, ?, ?, ?)"),
            {e.id, station, e.proClient, e.clientCode, e.ctclId, e.loginId, station});
    return true;
}

int DeleteTerminalEntry(Database& db, const QString& station, TerminalKind kind,
                        const TerminalEntry& e) {
    if (kind != TerminalKind::UserId)
        return db.exec(QStringLiteral("DELETE FROM SYSADM.COBRANCHFILE WHERE STATION = ? AND "
                                      "RECORDTYPE = ? AND USERID = ?"),
                       {station, RecordTypeOf(kind), e.id});
    QString sql = QStringLiteral("DELETE FROM SYSADM.COBRANCHFILE WHERE STATION = ? AND ") +
                  kFullRecord + QStringLiteral(" AND BRANCHCODE = ?");
    QVariantList binds = {station, e.id};
    if (e.ctclSwitch) {
        sql += QStringLiteral(" AND CTCLID = ?");
        binds << e.ctclId;
    }
    return db.exec(sql, binds);
}

QList<QStringList> TerminalList(Database& db, const QString& station, const QString& search,
                                TerminalSearch column, DuplicateCheck duplicates) {
    QString sql = QStringLiteral(
                      "SELECT CLIENTID, BRANCHCODE, PROCLIENT, CTCLID, LOGINID FROM "
                      "SYSADM.COBRANCHFILE WHERE EXCHANGE = ? AND ") +
                  kFullRecord;
    QVariantList binds = {station};
    if (!search.isEmpty()) {
        sql += QStringLiteral(" AND UPPER(%1) LIKE ?").arg(searchedColumn(column));
        binds << search.toUpper() + QLatin1Char('%');
    }
    if (duplicates != DuplicateCheck::None) {
        const QString value = duplicateValue(duplicates);
        sql += QStringLiteral(
                   " AND %1 IN (SELECT %1 FROM SYSADM.COBRANCHFILE GROUP BY %1, "
                   "EXCHANGE HAVING COUNT(*) > 1)")
                   .arg(value);
    }
    Rows q = db.query(sql, binds);
    return readRows(q, 5);
}

QList<QStringList> TerminalHelpList(Database& db, const QString& exchange, const QString& type,
                                    const QString& userId, const QString& proClient) {
    QString sql = QStringLiteral(
        "SELECT BRANCHCODE AS \"UserId\", CLIENTID AS \"A/c Code\", RECORDTYPE AS \"Type\", "
        "PROCLIENT AS \"ProClient\", IDNAME, CTCLID FROM SYSADM.COBRANCHFILE WHERE EXCHANGE = ?");
    QVariantList binds = {exchange};
    if (!type.isEmpty()) {
        sql += QStringLiteral(" AND RECORDTYPE = ?");
        binds << type;
    } else {
        sql += QStringLiteral(" AND (RECORDTYPE IS NULL OR RECORDTYPE = '')");
    }
    if (!userId.isEmpty()) {
        sql += QStringLiteral(" AND BRANCHCODE = ?");
        binds << userId.toUpper();
    }
    if (!proClient.isEmpty()) {
        sql += QStringLiteral(" AND PROCLIENT = ?");
        binds << proClient.toUpper();
    }
    Rows q = db.query(sql, binds);
    return readRows(q, 6);
}

}  // namespace tv
