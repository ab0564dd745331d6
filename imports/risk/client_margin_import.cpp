#include "client_margin_import.h"

#include <QFileInfo>
#include <QSet>
#include <optional>

#include "database.h"
#include "db_helpers.h"
#include "import_text_file.h"
#include "interaction.h"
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
std::optional<QDate> fileDate(const QString& text) {
    for (const char* mask : {"DD-MM-YYYY", "DD-MON-YYYY"})
        if (const auto d = parseDateMask(text.trimmed(), QLatin1String(mask))) return d->date();
    return std::nullopt;
}

QDate lineDate(const QString& text, const QString& path, int line) {
    const auto d = fileDate(text);
    if (!d)
        throw ImportError(LineMessage(
            path, line, QStringLiteral("%1 is not a date (field 1).").arg(QuotedField(text))));
    return *d;
}

// The MCX date field is ddMONyyyy: read piece by piece it must give the date that the
// database's reading gives.
bool isMcxDateField(const QString& field) {
    const QString pieces = field.mid(0, 2) + '-' + field.mid(2, 3) + '-' + field.mid(5, 4);
    const auto byPieces = parseDateMask(pieces, QStringLiteral("DD-MON-YYYY"));
    const auto whole = fileDate(field);
    return byPieces && whole && byPieces->date() == *whole;
}

// A figure of the file: the whole field must be a number (blanks around it allowed); a blank
// field is 0.
double figure(const QString& field, const QString& what, const QString& path, int line) {
    if (field.trimmed().isEmpty()) return 0;
    if (const auto v = parseNumber(field)) return *v;
    // Tells a number too large for a double from text that begins with a number ("12ab").
    LeadingNumberField(field, what, path, line);
    throw ImportError(LineMessage(
        path, line, QStringLiteral("the %1 %2 is not a number.").arg(what, QuotedField(field))));
}

MarginRow nseRow(const QString& lineText, const QString& path, int line) {
    const QStringList f = SplitImportLine(lineText, ',', 6, path, line);
    MarginRow r;
    r.date = lineDate(f[0], path, line);
    r.client = f[1];
    r.initMargin = figure(f[2], QStringLiteral("initial margin (field 3)"), path, line);
    r.mtmValue = figure(f[3], QStringLiteral("MTM value (field 4)"), path, line);
    r.margin = figure(f[4], QStringLiteral("margin (field 5)"), path, line);
    // The special margin is converted strictly; an empty field is no figure at all.
    if (!f[5].trimmed().isEmpty()) {
        const auto v = parseNumber(f[5]);
        if (!v)
            throw ImportError(
                LineMessage(path, line,
                            QStringLiteral("the special margin %1 (field 6) is not a number.")
                                .arg(QuotedField(f[5]))));
        r.specialMargin = *v;
    } else {
        r.specialMargin = QVariant(QMetaType(QMetaType::Double));
    }
    r.mirror = lineText;
    return r;
}

MarginRow mcxRow(const QString& lineText, const QString& path, int line) {
    const QStringList f = SplitImportLine(lineText, ',', 11, path, line);
    MarginRow r;
    r.date = lineDate(f[0], path, line);
    r.client = f[4];
    r.specialMargin = figure(f[6], QStringLiteral("special margin (field 7)"), path, line);
    r.margin = figure(f[10], QStringLiteral("margin (field 11)"), path, line);
    const QVariant none(QMetaType(QMetaType::Double));
    r.initMargin = none;
    r.mtmValue = none;
    r.mirror = QVariant(QMetaType(QMetaType::QString));
    return r;
}

bool importMarginFile(Database& db, Interaction& ui, const QString& path, const CountBox& countBox,
                      const QString& exchange, const QString& missingMessage) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ui.message(missingMessage, QStringLiteral("Import"), Icon::Critical);
        return false;
    }
    const bool nse = exchange == QLatin1String("NSE");
    try {
        const QStringList lines = ReadImportLines(path);
        if (lines.isEmpty()) throw ImportError(QStringLiteral("The file %1 is empty.").arg(path));
        if (!nse && !isMcxDateField(lines.front().section(',', 0, 0))) {
            ui.message(QStringLiteral("File Does not Belong to Given Trade Date "),
                       QStringLiteral("Validate"), Icon::Information);
            return false;
        }
        const TextWidths widths(db, QStringLiteral("SYSADM"), QStringLiteral("FOMARGIN"));
        const ColumnLimits limits(db, QStringLiteral("SYSADM"), QStringLiteral("FOMARGIN"));
        QList<MarginRow> rows;
        QList<QDate> dates;
        for (int i = 0; i < lines.size(); ++i) {
            MarginRow r = nse ? nseRow(lines[i], path, i + 1) : mcxRow(lines[i], path, i + 1);
            widths.check(QStringLiteral("CLIENTCD"), r.client, path, i + 1);
            widths.check(QStringLiteral("ACTUALCODE"), r.client, path, i + 1);
            if (nse) widths.check(QStringLiteral("RECORDMIRROR"), lines[i], path, i + 1);
            try {
                const QVariantList kept =
                    limits.fit({"MARGIN", "INITMARGIN", "MTMVALUE", "SPLMGN"},
                               {r.margin, r.initMargin, r.mtmValue, r.specialMargin});
                r.margin = kept[0];
                r.initMargin = kept[1];
                r.mtmValue = kept[2];
                r.specialMargin = kept[3];
            } catch (const DbError& e) {
                throw ImportError(LineMessage(path, i + 1, e.message()));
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
