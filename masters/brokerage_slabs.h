#pragma once

// The brokerage slabs of SYSADM.COBROKSLAB, as the window brokslab reads, checks and saves them.
// A slab is one grid row of texts: dates "dd-mm-yyyy", numbers as typed.

#include <QList>
#include <QString>
#include <optional>

namespace tv {

class Database;

struct SlabRow {
    QString from, to;      // SLBFROM, SLBTO
    QString symbol;        // SLB_SYMBOL: shown, never written
    QString brokType;      // BROKTYPE
    QString fixedBrok;     // FIXEDBROK
    QString fixMin;        // FIXMIN
    QString optionExpiry;  // OPTIONEXPIRY
    QString rowId;         // empty for a slab not saved yet
};

// The code of a brokerage-type choice: "Normal" NN, "Delivery" DL, "Same Day" SD; any other
// choice ("C/F") keeps `previous`.
QString BrokTypeCode(const QString& choice, const QString& previous);

// PAR_NAME of the client `code`; nullopt when PARTYMST has no such client.
std::optional<QString> SlabClientName(Database& db, const QString& code);

struct SlabList {
    QList<SlabRow> rows;  // in the database's order
    QString sideFlag;     // SLB_SIDEFLAG of the first row; "" when there is none
};
SlabList ReadSlabs(Database& db, const QString& code, const QString& brokTypeCode,
                   const QString& exchange);

// The first row that cannot be saved, as a message naming its row (rows count from 1); nullopt
// when every row can: both dates real "dd-mm-yyyy" days, the three figures numbers.
std::optional<QString> CheckSlabRows(const QList<SlabRow>& rows);

struct SlabSave {
    QString code;          // Text1: new rows only
    QString brokTypeCode;  // new rows only
    QString sideFlag;      // "S", "B" or ""
    QString exchange;      // Combo4: new rows only
    QString instrument;    // Combo3
    QString slabIdFlag;    // "S" or ""
    QList<SlabRow> rows;
};
struct SlabSaveCount {
    int inserted = 0;
    int updated = 0;
};
// Inserts the rows without a row id and updates the others, in order, in one transaction that
// is committed at the end; figures are rounded to their columns' scales. DbError (nothing saved)
// when a statement fails or a figure is too large for its column. Check the rows first.
SlabSaveCount SaveSlabs(Database& db, const SlabSave& save);

}  // namespace tv
