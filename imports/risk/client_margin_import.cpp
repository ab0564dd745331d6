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
#include "record_layout.h"
#include "schema_columns.h"

namespace tv {

namespace {

struct MarginRow {
    QDate date;
    QString client;
    QVariant margin, initMargin, mtmValue, specialMargin, mirror;
};

const QString kMargins = QStringLiteral("FOMARGIN");

// The NSE file's date as the database reads it under 'DD-MM-YYYY', which also takes a month
// abbreviation and a two-digit year; each form is a mask of its own, matched whole.
const QStringList kDateMasks = {QStringLiteral("DD-MM-YYYY"), QStringLiteral("DD-MON-YYYY"),
                                QStringLiteral("DD-MM-YY"), QStringLiteral("DD-MON-YY")};

// The MCX file's date: two-digit day, three-letter month, a four- or two-digit year, without
// separators.
LayoutField mcxDateField() {
    return Into(DateField(0, QStringLiteral("WDATE"),
                          {QStringLiteral("DDMONYYYY"), QStringLiteral("DDMONYY")}),
                {kMargins, "WDATE"});
}

// The first line's date, checked before the file's records are read: a file whose date is not
// of that form is not a file of a trading date.
const RecordLayout& mcxFirstDateLayout() {
    static const RecordLayout layout =
        RecordLayout::WithTail(QStringLiteral("MCX MG13"), QLatin1Char(','), {mcxDateField()});
    return layout;
}

}  // namespace

// The NSE file: fields after the sixth are not read. The margins keep their sign; blank ones are
// 0, a blank special margin is no figure at all.
const RecordLayout& NseMarginLayout() {
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("NSE MG13"), QLatin1Char(','),
        {Into(DateField(0, QStringLiteral("WDATE"), kDateMasks), {kMargins, "WDATE"}),
         KeyField(1, QStringLiteral("CLIENTCD"), {kMargins, "CLIENTCD"}),
         NumberField(2, QStringLiteral("INITMARGIN"), {kMargins, "INITMARGIN"}, LayoutSign::Any,
                     LayoutBlank::Zero),
         NumberField(3, QStringLiteral("MTMVALUE"), {kMargins, "MTMVALUE"}, LayoutSign::Any,
                     LayoutBlank::Zero),
         NumberField(4, QStringLiteral("MARGIN"), {kMargins, "MARGIN"}, LayoutSign::Any,
                     LayoutBlank::Zero),
         NumberField(5, QStringLiteral("SPLMGN"), {kMargins, "SPLMGN"}, LayoutSign::Any,
                     LayoutBlank::Null)});
    return layout;
}

// The MCX file: fields 1, 5, 7 and 11 are read, so a line holds at least eleven; the others and
// those after the eleventh are not read.
const RecordLayout& McxMarginLayout() {
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("MCX MG13"), QLatin1Char(','),
        {mcxDateField(), KeyField(4, QStringLiteral("CLIENTCD"), {kMargins, "CLIENTCD"}),
         NumberField(6, QStringLiteral("SPLMGN"), {kMargins, "SPLMGN"}, LayoutSign::Any,
                     LayoutBlank::Zero),
         NumberField(10, QStringLiteral("MARGIN"), {kMargins, "MARGIN"}, LayoutSign::Any,
                     LayoutBlank::Zero)});
    return layout;
}

namespace {

// A figure as its FOMARGIN column keeps it; NULL stays a NULL number.
QVariant figure(const Record& line, const char* name) {
    const QVariant& v = line.value(QLatin1String(name));
    return v.isNull() ? QVariant(QMetaType(QMetaType::Double)) : v;
}

MarginRow nseRow(const Record& line, const QString& lineText) {
    MarginRow r;
    r.date = line.date(QStringLiteral("WDATE"));
    r.client = line.text(QStringLiteral("CLIENTCD"));
    r.initMargin = figure(line, "INITMARGIN");
    r.mtmValue = figure(line, "MTMVALUE");
    r.margin = figure(line, "MARGIN");
    r.specialMargin = figure(line, "SPLMGN");
    r.mirror = lineText;
    return r;
}

MarginRow mcxRow(const Record& line) {
    MarginRow r;
    r.date = line.date(QStringLiteral("WDATE"));
    r.client = line.text(QStringLiteral("CLIENTCD"));
    r.specialMargin = figure(line, "SPLMGN");
    r.margin = figure(line, "MARGIN");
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
    // A refused file stores nothing (its lines stand or fall together): its count box is left
    // empty, never at the lines read before the refusal.
    const auto refused = [&countBox] {
        if (countBox) countBox(QString());
        return false;
    };
    try {
        ImportTextFile lines(path, ImportTextFile::Refusal::FileCannotBeRead);
        if (!lines.next()) throw ImportError(QStringLiteral("The file %1 is empty.").arg(path));
        if (!nse) {
            try {
                ReadRecord(mcxFirstDateLayout(), path, lines.lineNumber(), lines.line());
            } catch (const FieldError& e) {
                ui.message(QStringLiteral("File Does not Belong to Given Trade Date ") + '\n' +
                               e.message(),
                           QStringLiteral("Validate"), Icon::Information);
                return refused();
            }
        }
        const int mirrorWidth = DeclaredColumn(kMargins, QStringLiteral("RECORDMIRROR")).length;
        const RecordLayout& layout = nse ? NseMarginLayout() : McxMarginLayout();

        // A line is stored as soon as it is read; a line refused later undoes the whole file.
        Transaction tx(db);
        // Each row takes the sequence's next value. The transaction holds the write lock, so the
        // values are counted here and the sequence stepped past them once, at the end.
        const QString sequence = QStringLiteral("SYSDBSEQUENCE");
        const SequenceBlock serials = ReserveSequence(db, sequence, 0);
        QSet<QDate> dates;
        int count = 0;
        do {
            const Record line = ReadRecord(layout, path, lines.lineNumber(), lines.line());
            const MarginRow r = nse ? nseRow(line, lines.line()) : mcxRow(line);
            if (nse && mirrorWidth > 0 && CharacterCount(lines.line()) > mirrorWidth)
                line.line().refuseLine(
                    QStringLiteral("the line is longer than the %1 characters of RECORDMIRROR")
                        .arg(mirrorWidth));
            // A re-import replaces what an earlier import of the same dates wrote: a date's
            // earlier rows go before its first row of this file is stored.
            if (!dates.contains(r.date)) {
                dates.insert(r.date);
                db.exec(QStringLiteral("DELETE FROM SYSADM.FOMARGIN WHERE WDATE = ? AND "
                                       "EXCHANGE = ? AND FILETYPE = 'MG13'"),
                        {isoDateText(r.date), exchange});
            }
            db.exec(
                QStringLiteral("INSERT INTO SYSADM.FOMARGIN (WDATE, ACTUALCODE, MARGIN, "
                               "INITMARGIN, MTMVALUE, SLNO, RECORDMIRROR, FILETYPE, EXCHANGE, "
                               "SPLMGN, CLIENTCD) VALUES (?, ?, ?, ?, ?, ?, ?, 'MG13', ?, ?, ?)"),
                {isoDateText(r.date), r.client, r.margin, r.initMargin, r.mtmValue,
                 serials.first + serials.step * count, r.mirror, exchange, r.specialMargin,
                 r.client});
            if (countBox) countBox(QString::number(++count));
        } while (lines.next());
        if (ReserveSequence(db, sequence, count).first != serials.first)
            throw DbError(QStringLiteral("The sequence %1 was stepped by other work during the "
                                         "import; nothing was imported.")
                              .arg(sequence));
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(ui, e);
        return refused();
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
