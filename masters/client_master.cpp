#include "client_master.h"

#include <QSqlQuery>
#include <cmath>

#include "back_office_link.h"
#include "database.h"
#include "db_helpers.h"
#include "figure_text.h"
#include "oracle_values.h"
#include "record_layout.h"

namespace tv {

namespace {

const QString kAccountGroup = QStringLiteral("Sundry Debtors/Creditors");

// A stored figure as the boxes show it: 0.25, not .25.
QString figureText(const QVariant& v) {
    if (v.isNull()) return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return v.toString();
    return plainFigureText(d);
}

// Oracle's number test of a typed box: a number and nothing else, blanks around allowed.
bool isNumericText(const QString& text) {
    return parseNumber(text).has_value();
}

// A NUMBER(14,2) value from a box: NULL when empty, else the leading number at two decimals.
QVariant figureValue(const QString& text, const QString& column) {
    if (text.isEmpty()) return QVariant(QMetaType::fromType<double>());
    const double v = OraRound(LeadingNumber(text), 2);
    if (std::fabs(v) >= 1e12)
        throw DbError(QStringLiteral("value larger than specified precision allowed for this "
                                     "column (%1): %2")
                          .arg(column, text));
    return v;
}

// Text longer than its declared column is refused, as the database it was designed for does.
void checkWidths(Database& db, const QList<std::pair<QString, QString>>& values) {
    const QList<ColumnInfo> columns =
        db.columns(QStringLiteral("SYSADM"), QStringLiteral("PARTYMST"));
    for (const auto& [column, value] : values) {
        for (const ColumnInfo& c : columns) {
            if (c.name.compare(column, Qt::CaseInsensitive) != 0 || c.length <= 0) continue;
            if (CharacterCount(value) > c.length)
                throw DbError(QStringLiteral("value too large for column "
                                             "\"SYSADM\".\"PARTYMST\".\"%1\" (actual: %2, "
                                             "maximum: %3)")
                                  .arg(c.name)
                                  .arg(CharacterCount(value))
                                  .arg(c.length));
        }
    }
}

// A back-office link as it may stand in a statement: a name of the installation's links, never
// one of the system's own schemas.
QString knownLink(const QMap<QString, QString>& links, const QString& link) {
    const QString name = checkedIdentifier(link.trimmed()).toUpper();
    if (!links.contains(name) || name == QLatin1String("SYSADM") || name == QLatin1String("SYSTEM"))
        throw DbError(
            QStringLiteral("The database link %1 is not set up in the installation settings.")
                .arg(name));
    return name;
}

}  // namespace


std::optional<ClientFields> LookupClient(Database& db, const QString& code) {
    Rows q = db.query(
        QStringLiteral("SELECT PAR_NAME, BRANCHIND, GROUPCLIENT, EMAILNO, MOBILENOS, LIMIT_PER, "
                       "EXPOMGN_PER, NSE_CHRG, MCX_CHRG, NSE_CHRG_OPT, USE_CHRG, BSE_CHRG, "
                       "SMS_ENABLE FROM SYSADM.PARTYMST WHERE PAR_CODE = ?"),
        {code});
    if (!q.next()) return std::nullopt;
    ClientFields f;
    f.code = code;
    f.name = q.value(0).toString();
    f.branch = q.value(1).toString();
    f.group = q.value(2).toString();
    f.email = q.value(3).toString();
    f.mobile = q.value(4).toString();
    f.limitPer = figureText(q.value(5));
    f.expoPer = figureText(q.value(6));
    f.nseChrg = figureText(q.value(7));
    f.mcxChrg = figureText(q.value(8));
    f.nseOptChrg = figureText(q.value(9));
    f.useChrg = figureText(q.value(10));
    f.bseChrg = figureText(q.value(11));
    f.smsEnable = q.value(12).isNull() ? QStringLiteral("N") : q.value(12).toString();
    return f;
}

std::optional<ClientCheck> CheckClient(const ClientFields& f) {
    if (f.code.isEmpty()) return ClientCheck{QStringLiteral("Code is Missing"), "Text1"};
    if (f.name.isEmpty()) return ClientCheck{QStringLiteral("Client Name is Missing"), "Text2"};
    if (f.branch.isEmpty()) return ClientCheck{QStringLiteral("Branch is Missing"), "Text3"};
    if (!f.limitPer.isEmpty() && !isNumericText(f.limitPer))
        return ClientCheck{QStringLiteral("Margin Exceed Limit must be Numeric"), "Text8"};
    if (!f.expoPer.isEmpty() && !isNumericText(f.expoPer))
        return ClientCheck{QStringLiteral("Exposure Margin % must be Numeric"), "Text9"};
    return std::nullopt;
}

void SaveClient(Database& db, const ClientFields& f) {
    const QString code = f.code.toUpper();
    checkWidths(db, {{"PAR_CODE", code},
                     {"PAR_NAME", f.name},
                     {"BRANCHIND", f.branch},
                     {"GROUPCLIENT", f.group},
                     {"EMAILNO", f.email},
                     {"MOBILENOS", f.mobile},
                     {"SMS_ENABLE", f.smsEnable}});
    const QVariantList values = {
        code,
        f.name,
        f.branch,
        f.group,
        f.email,
        f.mobile,
        kAccountGroup,
        kAccountGroup,
        figureValue(f.limitPer, "LIMIT_PER"),
        figureValue(f.expoPer, "EXPOMGN_PER"),
        figureValue(f.nseChrg, "NSE_CHRG"),
        figureValue(f.mcxChrg, "MCX_CHRG"),
        figureValue(f.nseOptChrg, "NSE_CHRG_OPT"),
        figureValue(f.useChrg, "USE_CHRG"),
        figureValue(f.bseChrg, "BSE_CHRG"),
        f.smsEnable,
    };
    // The first row of the code is the client's; a second one (a file import may add it) is
    // left alone.
    const QVariant row = db.scalar(
        QStringLiteral("SELECT MIN(ROWID) FROM SYSADM.PARTYMST WHERE PAR_CODE = ?"), {code});
    if (!row.isNull()) {
        QVariantList binds = values;
        binds << row;
        db.exec(QStringLiteral("UPDATE SYSADM.PARTYMST SET PAR_CODE = ?, PAR_NAME = ?, "
                               "BRANCHIND = ?, GROUPCLIENT = ?, EMAILNO = ?, MOBILENOS = ?, "
                               "GROUPLEVEL1 = ?, GROUPCODE = ?, LIMIT_PER = ?, EXPOMGN_PER = ?, "
                               "NSE_CHRG = ?, MCX_CHRG = ?, NSE_CHRG_OPT = ?, USE_CHRG = ?, "
                               "BSE_CHRG = ?, SMS_ENABLE = ? WHERE ROWID = ?"),
                binds);
        return;
    }
    db.exec(QStringLiteral("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME, BRANCHIND, "
                           "GROUPCLIENT, EMAILNO, MOBILENOS, GROUPLEVEL1, GROUPCODE, LIMIT_PER, "
                           "EXPOMGN_PER, NSE_CHRG, MCX_CHRG, NSE_CHRG_OPT, USE_CHRG, BSE_CHRG, "
                           "SMS_ENABLE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values);
}

QList<QStringList> ClientList(Database& db, const QString& search, ClientListFilter filter) {
    QString sql = QStringLiteral(
        "SELECT PAR_CODE, PAR_NAME, BRANCHIND, GROUPCLIENT, MOBILENOS, EMAILNO "
        "FROM SYSADM.PARTYMST WHERE PAR_CODE IS NOT NULL");
    QVariantList binds;
    if (!search.isEmpty()) {
        sql += QStringLiteral(" AND UPPER(PAR_NAME) LIKE ?");
        binds << search.toUpper() + '%';
    }
    if (filter == ClientListFilter::WithoutBranch) sql += QStringLiteral(" AND BRANCHIND IS NULL");
    if (filter == ClientListFilter::WithoutGroup) sql += QStringLiteral(" AND GROUPCLIENT IS NULL");
    Rows q = db.query(sql, binds);
    QList<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 6; ++i) row << q.value(i).toString();
        rows << row;
    }
    return rows;
}

namespace {

// A client's row of the back office's party master as it is written into ours: each value
// within the column of ours it fills; a blank gives NULL.
const RecordLayout& backOfficeBranches() {
    const auto column = [](int position, const char* name) {
        return TextField(position, QLatin1String(name),
                         {QStringLiteral("PARTYMST"), QLatin1String(name)}, LayoutBlank::Null);
    };
    static const RecordLayout layout =
        RecordLayout::WithTail(QStringLiteral("PARTYMST"), QChar(),
                               {column(0, "PAR_CODE"), column(1, "BRANCHIND"),
                                column(2, "GROUPCLIENT"), column(3, "MOBILENOS")});
    return layout;
}

// The back office's party master as it is read, every row of it, before any is matched with
// our clients: the code trimmed as a file's key is (a blank is none), the rest as written. The
// party master behind FXDATA gives no mobile numbers, and none are read from it.
const RecordLayout& backOfficeParties(bool withMobiles) {
    const auto read = [](bool mobiles) {
        QList<LayoutField> fields = {BackOfficeKeyField(0, QStringLiteral("PAR_CODE"))};
        for (const char* name : {"BRANCHIND", "GROUPCLIENT", "MOBILENOS"})
            if (mobiles || QLatin1String(name) != QLatin1String("MOBILENOS"))
                fields << TextField(int(fields.size()), QLatin1String(name), 0, LayoutBlank::Null);
        return RecordLayout::WithTail(QStringLiteral("PARTYMST"), QChar(), fields);
    };
    static const RecordLayout withMobile = read(true), withoutMobile = read(false);
    return withMobiles ? withMobile : withoutMobile;
}

}  // namespace

void UpdateBranchFromBackOffice(Database& db, const QMap<QString, QString>& links,
                                const QString& currLink) {
    const bool fromFxData = currLink.isEmpty();
    // Attached before the transaction: SQLite cannot attach inside one.
    const QString link =
        OpenBackOfficeLink(db, knownLink(links, fromFxData ? kFxDataLink : currLink));
    const QString table =
        fromFxData ? QStringLiteral("SYSADM.PARTYMST") : QStringLiteral("SYSADM.CUPARTYMST");
    Transaction tx(db);
    const FarTable parties(db, link, table, backOfficeParties(!fromFxData));
    const RecordLayout& layout = backOfficeBranches();
    // Only our clients' rows are taken, each once: a client with two rows would take its
    // branch from the order of the rows. Each is held to the columns it fills, refused naming
    // its far row.
    const QString ours = QStringLiteral("PAR_CODE IN (SELECT PAR_CODE FROM SYSADM.PARTYMST)");
    parties.requireUnique({QStringLiteral("PAR_CODE")}, ours);
    QMap<QString, QVariantList> found;
    try {
        Rows q =
            db.query(QStringLiteral("SELECT TV_ROW, PAR_CODE, BRANCHIND, GROUPCLIENT, %1 "
                                    "FROM %2 WHERE %3 ORDER BY TV_ROW")
                         .arg(fromFxData ? QStringLiteral("NULL") : QStringLiteral("MOBILENOS"),
                              parties.name(), ours));
        while (q.next()) {
            const Record r(layout,
                           FieldLine(parties.source(), q.value(0).toLongLong(),
                                     QVariantList{q.value(1), q.value(2), q.value(3), q.value(4)},
                                     QStringLiteral("row")));
            const QString code = r.text(QStringLiteral("PAR_CODE"));
            found.insert(
                code, {r.value(QStringLiteral("BRANCHIND")), r.value(QStringLiteral("GROUPCLIENT")),
                       r.value(QStringLiteral("MOBILENOS"))});
        }
    } catch (const FieldError& e) {
        throw DbError(e.message());
    } catch (const DbError& e) {
        parties.rethrow(e);
    }
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        const QVariantList& v = *it;
        if (fromFxData) {
            // Only what the client lacks is filled.
            db.exec(QStringLiteral("UPDATE SYSADM.PARTYMST SET BRANCHIND = ? WHERE PAR_CODE = ? "
                                   "AND BRANCHIND IS NULL"),
                    {v.at(0), it.key()});
            db.exec(QStringLiteral("UPDATE SYSADM.PARTYMST SET GROUPCLIENT = ? WHERE PAR_CODE = "
                                   "? AND GROUPCLIENT IS NULL"),
                    {v.at(1), it.key()});
        } else {
            db.exec(QStringLiteral("UPDATE SYSADM.PARTYMST SET BRANCHIND = ?, GROUPCLIENT = ?, "
                                   "MOBILENOS = ? WHERE PAR_CODE = ?"),
                    {v.at(0), v.at(1), v.at(2), it.key()});
        }
    }
    tx.commit();
}

}  // namespace tv
