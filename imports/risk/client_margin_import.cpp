#include "client_margin_import.h"

#include <QFileInfo>
#include <QSet>
#include <optional>

#include "database.h"
#include "db_helpers.h"
#include "import_text_file.h"
#include "interaction.h"
#include "margin_file_support.h"
#include "oracle_values.h"

namespace tv {

namespace {

struct MarginRow {
    QDate date;
    QString client;
    QVariant margin, initMargin, mtmValue, specialMargin, mirror;
};

// The file's date as the database reads it under 'DD-MM-YYYY', which also takes a month
// abbreviation and does without separators.
const QStringList kDateMasks = {QStringLiteral("DD-MM-YYYY"), QStringLiteral("DD-MON-YYYY")};

// The MCX date field is ddMONyyyy: read piece by piece it must give the date that the
// database's reading gives.
bool isMcxDateField(const QString& field) {
    const QString pieces = field.mid(0, 2) + '-' + field.mid(2, 3) + '-' + field.mid(5, 4);
    const FieldReading<QDate> byPieces =
        ReadDateText(pieces, DateMask(QStringLiteral("DD-MON-YYYY")));
    if (!byPieces) return false;
    for (const QString& mask : kDateMasks)
        if (const FieldReading<QDate> whole = ReadDateText(field, DateMask(mask)))
            return *whole.value == *byPieces.value;
    return false;
}

// A line of the file: the date, the client (kept as written, never empty) and the figures read
// by the field reader; the fields past those read are passed over, a number among them refused.
class MarginLine {
  public:
    MarginLine(const QString& text, const QString& path, int n, qsizetype read,
               const QMap<QString, ColumnInfo>& columns)
        : line_(SplitImportLine(text, ',', path, n)), columns_(columns) {
        line_.requireFields(read);
        RefuseNumbersPast(line_, read);
    }
    QDate date(int i) const {
        const std::optional<QDate> d =
            DateFieldOrBlank(line_, i, QStringLiteral("WDATE"), kDateMasks);
        if (!d) line_.refuseField(i, QStringLiteral("WDATE"), QStringLiteral("is empty"));
        return *d;
    }
    QString client(int i) const {
        line_.key(i, QStringLiteral("CLIENTCD"));
        return line_.text(i, QStringLiteral("CLIENTCD"));
    }
    // `blank` is what an empty field stores.
    QVariant figure(int i, const char* column, const QVariant& blank) const {
        return ColumnNumberField(line_, i, columns_.value(QLatin1String(column)), blank);
    }

  private:
    FieldLine line_;
    const QMap<QString, ColumnInfo>& columns_;
};

MarginRow nseRow(const QString& lineText, const QString& path, int n,
                 const QMap<QString, ColumnInfo>& columns) {
    const MarginLine line(lineText, path, n, 6, columns);
    MarginRow r;
    r.date = line.date(0);
    r.client = line.client(1);
    r.initMargin = line.figure(2, "INITMARGIN", 0.0);
    r.mtmValue = line.figure(3, "MTMVALUE", 0.0);
    r.margin = line.figure(4, "MARGIN", 0.0);
    // An empty special margin is no figure at all.
    r.specialMargin = line.figure(5, "SPLMGN", QVariant(QMetaType(QMetaType::Double)));
    r.mirror = lineText;
    return r;
}

MarginRow mcxRow(const QString& lineText, const QString& path, int n,
                 const QMap<QString, ColumnInfo>& columns) {
    const MarginLine line(lineText, path, n, 11, columns);
    MarginRow r;
    r.date = line.date(0);
    r.client = line.client(4);
    r.specialMargin = line.figure(6, "SPLMGN", 0.0);
    r.margin = line.figure(10, "MARGIN", 0.0);
    const QVariant none(QMetaType(QMetaType::Double));
    r.initMargin = none;
    r.mtmValue = none;
    r.mirror = QVariant(QMetaType(QMetaType::QString));
    return r;
}

bool importMarginFile(Database& db, Interaction& ui, const QString& path, const CountBox& countBox,
                      const QString& exchange, const QString& missingMessage) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ui.message(MissingFileText(missingMessage, path), QStringLiteral("Import"), Icon::Critical);
        return false;
    }
    const bool nse = exchange == QLatin1String("NSE");
    try {
        const QStringList lines = ReadImportLines(path);
        if (lines.isEmpty()) throw ImportError(QStringLiteral("The file %1 is empty.").arg(path));
        if (!nse && !isMcxDateField(lines.front().section(',', 0, 0))) {
            const FieldLine first = SplitImportLine(lines.front(), ',', path, 1);
            ui.message(QStringLiteral("File Does not Belong to Given Trade Date ") + '\n' +
                           first.where(QStringLiteral("WDATE")) + QStringLiteral(": ") +
                           RefusedFieldText(first.text(0, QStringLiteral("WDATE")),
                                            QStringLiteral("is not a date of the form ddMONyyyy")),
                       QStringLiteral("Validate"), Icon::Information);
            return false;
        }
        const TextWidths widths(db, QStringLiteral("SYSADM"), QStringLiteral("FOMARGIN"));
        const ColumnLimits limits(db, QStringLiteral("SYSADM"), QStringLiteral("FOMARGIN"));
        const QMap<QString, ColumnInfo> columns = TableColumns(db, QStringLiteral("FOMARGIN"));
        QList<MarginRow> rows;
        QList<QDate> dates;
        for (int i = 0; i < lines.size(); ++i) {
            MarginRow r = nse ? nseRow(lines[i], path, i + 1, columns)
                              : mcxRow(lines[i], path, i + 1, columns);
            const FieldLine line = SplitImportLine(lines[i], ',', path, i + 1);
            const int clientField = nse ? 1 : 4;
            widths.check(line, clientField, QStringLiteral("CLIENTCD"), r.client);
            widths.check(line, clientField, QStringLiteral("ACTUALCODE"), r.client);
            if (nse && widths.width(QStringLiteral("RECORDMIRROR")) > 0 &&
                lines[i].size() > widths.width(QStringLiteral("RECORDMIRROR")))
                line.refuseLine(QStringLiteral("the line is longer than the %1 characters of "
                                               "RECORDMIRROR")
                                    .arg(widths.width(QStringLiteral("RECORDMIRROR"))));
            try {
                const QVariantList kept =
                    limits.fit({"MARGIN", "INITMARGIN", "MTMVALUE", "SPLMGN"},
                               {r.margin, r.initMargin, r.mtmValue, r.specialMargin});
                r.margin = kept[0];
                r.initMargin = kept[1];
                r.mtmValue = kept[2];
                r.specialMargin = kept[3];
            } catch (const DbError& e) {
                line.refuseLine(e.message());
            }
            if (!dates.contains(r.date)) dates << r.date;
            rows << r;
        }

        Transaction tx(db);
        // A re-import replaces what an earlier import of the same dates wrote.
        for (const QDate& d : dates)
            db.exec(QStringLiteral("DELETE FROM SYSADM.FOMARGIN WHERE WDATE = ? AND EXCHANGE = ? "
                                   "AND FILETYPE = 'MG13'"),
                    {isoDateText(d), exchange});
        int count = 0;
        for (const MarginRow& r : rows) {
            db.exec(QStringLiteral("INSERT INTO SYSADM.FOMARGIN (WDATE, ACTUALCODE, MARGIN, "
                                   "INITMARGIN, MTMVALUE, SLNO, RECORDMIRROR, FILETYPE, EXCHANGE, "
                                   "SPLMGN, CLIENTCD) SELECT ?, ?, ?, ?, ?, "
                                   "sysadm.sysdbsequence.nextval, ?, 'MG13', ?, ?, ? FROM dual"),
                    {isoDateText(r.date), r.client, r.margin, r.initMargin, r.mtmValue, r.mirror,
                     exchange, r.specialMargin, r.client});
            if (countBox) countBox(QString::number(++count));
        }
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(ui, e);
        return false;
    }
    return true;
}

}  // namespace

bool ImportMarginFile_NSE(Database& db, Interaction& ui, const QString& Path,
                          const CountBox& countBox) {
    return importMarginFile(db, ui, Path, countBox, QStringLiteral("NSE"),
                            QStringLiteral("Margin File is Missing or Invalid"));
}

bool ImportMarginFile_MCX(Database& db, Interaction& ui, const QString& Path,
                          const CountBox& countBox) {
    return importMarginFile(db, ui, Path, countBox, QStringLiteral("MCX"),
                            QStringLiteral("Missing or Invalid Margin File"));
}

}  // namespace tv
