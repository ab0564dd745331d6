/*
 * Loads and saves the column model in CUSTOM_VIEW, which names the CLIENT_SUMM columns the client
 * grid shows, together with the stored widths of those columns and of grid1. LoadColumnModelRows
 * gives the editor its rows as text. SaveColumnModel replaces the whole table with the edited rows
 * in one transaction, checking each row and carrying each field's width and type across. The width
 * functions read and write single values by field name, or in PARAMETER.
 */
#include "column_model_edit.h"

#include <QHash>
#include <QPair>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

#include "database.h"
#include "oracle_values.h"

namespace tv {

namespace {

// NULL becomes empty and strings pass unchanged; any other value is read as a double and written
// by numberText.
QString cellText(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QString) return v.toString();
    return numberText(v.toDouble());
}

}  // namespace

QList<QStringList> LoadColumnModelRows(Database& db) {
    // rowid puts rows that share an index in one order from load to load.
    Rows q = db.query(
        QStringLiteral("SELECT FIELDINDEX, FIELDNAME, FIELDNARR, FIELDREQ FROM SYSADM.CUSTOM_VIEW "
                       "order by fieldindex, rowid"));
    QList<QStringList> rows;
    while (q.next())
        rows << QStringList{cellText(q.value(0)), cellText(q.value(1)), cellText(q.value(2)),
                            cellText(q.value(3))};
    return rows;
}

void SaveColumnModel(Database& db, const QList<QStringList>& rows) {
    // The columns a model row may name: those the client summary has.
    QStringList summaryColumns;
    // Names are upper-cased so that the check on each row ignores the case the operator typed.
    for (const ColumnInfo& c : db.columns(QStringLiteral("SYSADM"), QStringLiteral("CLIENT_SUMM")))
        summaryColumns << c.name.toUpper();

    Transaction transaction(db);
    // Width and cell type stay with their field across a save.
    QHash<QString, QPair<QVariant, QVariant>> kept;
    {
        Rows q = db.query(
            QStringLiteral("SELECT FIELDNAME, FIELDWIDTH, FIELDTYPE FROM SYSADM.CUSTOM_VIEW"));
        // When a field name appears in more than one row, the first row read keeps its width and
        // type.
        while (q.next())
            if (!kept.contains(q.value(0).toString().toUpper()))
                kept.insert(q.value(0).toString().toUpper(), {q.value(1), q.value(2)});
    }
    // The delete comes before any row is checked, so a DbError thrown below leaves the commit
    // unreached.
    db.exec(QStringLiteral("DELETE FROM SYSADM.CUSTOM_VIEW"));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        // Missing cells read as empty, and every cell is trimmed before it is checked or stored.
        auto cell = [&row](int i) { return i < row.size() ? row[i].trimmed() : QString(); };
        const QString where = QStringLiteral("Row %1 of the column model: ").arg(r + 1);
        const QString indexText = cell(0);
        if (indexText.isEmpty()) throw DbError(where + QStringLiteral("the index is missing."));
        const auto index = parseNumber(indexText);
        // "3.0" passes as 3, while "2.5" and "100" fail; negative whole numbers down to -99 pass.
        if (!index || *index != std::floor(*index) || std::abs(*index) > 99)
            throw DbError(where + QStringLiteral("the index \"%1\" is not a whole number of at "
                                                 "most two digits.")
                                      .arg(indexText));
        const QString name = cell(1).toUpper();
        if (!summaryColumns.contains(name))
            throw DbError(
                where +
                QStringLiteral("\"%1\" is not a column of the client summary.").arg(cell(1)));
        if (cell(2).size() > 20)
            throw DbError(where + QStringLiteral("the narration is longer than 20 characters."));
        if (cell(3).size() > 1)
            throw DbError(where + QStringLiteral("the required flag is longer than 1 character."));
        // A field absent before the save gets a pair of null QVariants, so it is stored with no
        // width and no type.
        const auto [width, type] = kept.value(name);
        db.exec(QStringLiteral(" INSERT INTO SYSADM.CUSTOM_VIEW(FIELDINDEX,FIELDNAME,FIELDNARR,"
                               "FIELDREQ,FIELDWIDTH,FIELDTYPE) values(?,?,?,?,?,?)"),
                {static_cast<int>(*index), name, cell(2), cell(3), width, type});
    }
    transaction.commit();
}

std::optional<double> StoredColumnWidth(Database& db, const QString& fieldName) {
    const QVariant v = db.scalar(
        QStringLiteral("SELECT FIELDWIDTH FROM SYSADM.CUSTOM_VIEW WHERE FIELDNAME=?"), {fieldName});
    // A null result, whether from no matching row or a NULL FIELDWIDTH, reads as no stored width.
    if (v.isNull()) return std::nullopt;
    return v.toDouble();
}

// Changes every row of that field name, and none when the name is absent. The name is matched
// exactly, while SaveColumnModel stores names upper-cased.
void StoreColumnWidth(Database& db, const QString& fieldName, double width) {
    db.exec(QStringLiteral("UPDATE SYSADM.CUSTOM_VIEW SET FIELDWIDTH=? WHERE FIELDNAME=?"),
            {OraRound(width), fieldName});
}

std::optional<int> StoredGridWidth(Database& db) {
    const QVariant v = db.scalar(QStringLiteral("SELECT GRID1_WIDTH FROM SYSADM.PARAMETER"));
    if (v.isNull()) return std::nullopt;
    return v.toInt();
}

// Sets GRID1_WIDTH on every PARAMETER row; nothing is inserted when the table is empty.
void StoreGridWidth(Database& db, int twips) {
    db.exec(QStringLiteral("UPDATE SYSADM.PARAMETER SET GRID1_WIDTH=?"), {twips});
}

}  // namespace tv
