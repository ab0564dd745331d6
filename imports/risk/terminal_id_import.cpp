#include "terminal_id_import.h"

#include <QFileInfo>

#include "back_office_link.h"
#include "database.h"
#include "db_helpers.h"
#include "import_text_file.h"
#include "interaction.h"
#include "margin_file_support.h"
#include "record_layout.h"

namespace tv {

namespace {

const char* const kCopiedColumns[] = {"BRANCHCODE", "CLIENTID", "RECORDTYPE", "STATION",
                                      "PROCLIENT",  "EXCHANGE", "CTCLID"};

}  // namespace

const RecordLayout& TerminalIdLayout() {
    const QString table = QStringLiteral("COBRANCHFILE");
    // The exchange and the user id are what the map is searched by; the other four are texts,
    // stored as read (without the blanks around them, their width measured so). A seventh field
    // and those after it are not read.
    static const RecordLayout layout =
        RecordLayout::WithTail(QStringLiteral("terminal ids"), QLatin1Char(','),
                               {KeyField(0, QStringLiteral("EXCHANGE"), {table, "EXCHANGE"}),
                                KeyField(1, QStringLiteral("BRANCHCODE"), {table, "BRANCHCODE"}),
                                TextField(2, QStringLiteral("CLIENTID"), {table, "CLIENTID"}),
                                TextField(3, QStringLiteral("RECORDTYPE"), {table, "RECORDTYPE"}),
                                TextField(4, QStringLiteral("STATION"), {table, "STATION"}),
                                TextField(5, QStringLiteral("PROCLIENT"), {table, "PROCLIENT"})});
    return layout;
}

int ImportTerminalIdFile(Database& db, const QString& path,
                         const std::function<void(int rows)>& onRow) {
    ImportTextFile lines(path, ImportTextFile::Refusal::FileCannotBeRead);
    if (!lines.next()) throw ImportError(QStringLiteral("The file %1 is empty.").arg(path));
    const RecordLayout& layout = TerminalIdLayout();
    Transaction tx(db);
    db.exec(QStringLiteral("truncate table sysadm.cobranchfile"));
    int rows = 0;
    do {
        const Record line = ReadRecord(layout, path, lines.lineNumber(), lines.line());
        QVariantList values;
        for (const LayoutField& f : layout.fields()) values << line.value(f.name);
        db.exec(QStringLiteral("INSERT INTO SYSADM.COBRANCHFILE (EXCHANGE, BRANCHCODE, CLIENTID, "
                               "RECORDTYPE, STATION, PROCLIENT) VALUES (?, ?, ?, ?, ?, ?)"),
                values);
        if (onRow) onRow(++rows);
    } while (lines.next());
    tx.commit();
    return rows;
}

namespace {

// The back office's map as it is copied: each value read as a file's field is, within the
// column it fills; the exchange and the user id the map is searched by are trimmed as the
// file's are, the rest kept as the back office writes it; a blank gives NULL.
const RecordLayout& backOfficeTerminalIds() {
    static const RecordLayout layout = [] {
        const RecordLayout& file = TerminalIdLayout();
        QList<LayoutField> fields;
        int position = 0;
        for (const char* name : kCopiedColumns) {
            const LayoutColumn column{QStringLiteral("COBRANCHFILE"), QLatin1String(name)};
            fields << (file.has(column.column) && file.field(column.column).kind == LayoutKind::Key
                           ? BackOfficeKeyField(position, column.column, column)
                           : TextField(position, column.column, column, LayoutBlank::Null));
            ++position;
        }
        return RecordLayout::WithTail(QStringLiteral("COBRANCHFILE"), QChar(), fields);
    }();
    return layout;
}

}  // namespace

int CopyTerminalIdsFromBackOffice(Database& db, bool proBackOffice, const QString& currLink,
                                  const QString& proCurrLink) {
    const QString link = (proBackOffice ? proCurrLink : currLink).trimmed();
    if (link.isEmpty())
        throw ImportError(
            proBackOffice ? QStringLiteral("The database link to the Pro back office is not set.")
                          : QStringLiteral("The database link to the back office is not set."));
    // Attaching is not possible inside a transaction; an unreachable link fails here, before
    // the map is touched.
    const QString name = OpenBackOfficeLink(db, link);
    const QString table =
        QStringLiteral("SYSADM.%1")
            .arg(proBackOffice ? QStringLiteral("COBRANCHFILE") : QStringLiteral("CUBRANCHFILE"));
    QStringList columns;
    for (const char* column : kCopiedColumns) columns << QLatin1String(column);

    Transaction tx(db);
    db.exec(QStringLiteral(" TRUNCATE TABLE SYSADM.COBRANCHFILE "));
    const FarTable far(db, name, table, backOfficeTerminalIds());
    // The map is searched by exchange and user id: one given twice would be stored twice.
    far.requireUnique({QStringLiteral("EXCHANGE"), QStringLiteral("BRANCHCODE")});
    db.exec(QStringLiteral("INSERT INTO SYSADM.COBRANCHFILE (%1) SELECT %1 FROM %2 ORDER BY TV_ROW")
                .arg(columns.join(QStringLiteral(", ")), far.name()));
    tx.commit();
    return int(far.rows());
}

bool RunTerminalIdFileImport(Database& db, Interaction& ui, const QString& path,
                             const std::function<void(int rows)>& onRow) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ui.message(MissingFileText(QStringLiteral("Invalid File"), path),
                   QStringLiteral("Validate"), Icon::Exclamation);
        return false;
    }
    try {
        ImportTerminalIdFile(db, path, onRow);
    } catch (const std::exception& e) {
        ShowError(ui, e);
        return false;
    }
    ui.message(QStringLiteral("File Successfully Imported"), QStringLiteral("Message"),
               Icon::Information);
    return true;
}

bool RunTerminalIdCopy(Database& db, Interaction& ui, bool proBackOffice, const QString& currLink,
                       const QString& proCurrLink) {
    try {
        CopyTerminalIdsFromBackOffice(db, proBackOffice, currLink, proCurrLink);
    } catch (const std::exception& e) {
        // Ended by the program's Exit: no failure of its own to tell.
        db.rethrowWhatInterrupted();
        ShowError(ui, e);
        return false;
    }
    ui.message(QStringLiteral(" Userid Details Updated From Back Office "));
    return true;
}

}  // namespace tv
