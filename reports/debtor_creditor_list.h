#pragma once

// The debtor and creditor list: every client of the client summary with deposit plus profit or
// loss (MCX and NSE segments) as a final debit or credit, in one section per branch with a
// header row and a subtotal row.

#include <QList>
#include <QString>
#include <QStringList>

namespace tv {

class Database;

struct DebtorCreditorSheet {
    enum class Style { Plain, Blue, Bold };
    struct Line {
        int row;            // grid row, from 1
        QStringList cells;  // columns 1..6
        Style style = Style::Plain;
    };
    int rowCount = 0;  // the grid's rows once written, empty rows included
    QList<Line> lines;
};

// Branch ("HO" without a master row or branch), code, name (35 characters), deposit, P/L,
// final debit, final credit per client, ordered by branch then client code. An empty deposit or
// MTM column counts 0.
QList<QStringList> DebtorCreditorRows(Database& db);

// The grid as the list lays it out on a grid of `initialRows` rows: the first branch header
// blue, later ones bold, a blue subtotal row closing each section (also after no client).
DebtorCreditorSheet LayOutDebtorCreditor(const QList<QStringList>& rows, int initialRows);

}  // namespace tv
