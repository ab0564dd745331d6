#include "terminal_id_import.h"

#include <QFileInfo>

#include "database.h"
#include "db_helpers.h"
#include "import_text_file.h"
#include "interaction.h"
#include "margin_file_support.h"

namespace tv {

namespace {

// File fields 1..6 in order.
const char* const kFileColumns[] = {"EXCHANGE",   "BRANCHCODE", "CLIENTID",
                                    "RECORDTYPE", "STATION",    "PROCLIENT"};

const char* const kCopiedColumns[] = {"BRANCHCODE", "CLIENTID", "RECORDTYPE", "STATION",
                                      "PROCLIENT",  "EXCHANGE", "CTCLID"};

}  // namespace

int ImportTerminalIdFile(Database& db, const QString& path,
                         const std::function<void(int rows)>& onRow) {
    const QStringList lines = ReadImportLines(path);
    if (lines.isEmpty()) throw ImportError(QStringLiteral("The file %1 is empty.").arg(path));
    const TextWidths widths(db, QStringLiteral("SYSADM"), QStringLiteral("COBRANCHFILE"));
    Transaction tx(db);
    db.exec(QStringLiteral("truncate table sysadm.cobranchfile"));
    int rows = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const FieldLine line = SplitImportLine(lines[i], ',', path, i + 1);
        line.requireFields(6);
        // The exchange and the user id are what the map is searched by: never empty.
        line.key(0, QLatin1String(kFileColumns[0]));
        line.key(1, QLatin1String(kFileColumns[1]));
        QVariantList values;
        for (int c = 0; c < 6; ++c) {
            const QString value = line.text(c, QLatin1String(kFileColumns[c]));
            widths.check(line, c, QLatin1String(kFileColumns[c]), value);
            values << value;
        }
        db.exec(QStringLiteral("INSERT INTO SYSADM.COBRANCHFILE (EXCHANGE, BRANCHCODE, CLIENTID, "
                               "RECORDTYPE, STATION, PROCLIENT) VALUES (?, ?, ?, ?, ?, ?)"),
                values);
        if (onRow) onRow(++rows);
    }
    tx.commit();
    return rows;
}

int CopyTerminalIdsFromBackOffice(Database& db, bool proBackOffice, const QString& currLink,
                                  const QString& proCurrLink) {
    const QString link = (proBackOffice ? proCurrLink : currLink).trimmed();
    if (link.isEmpty())
        throw ImportError(
            proBackOffice ? QStringLiteral("The database link to the Pro back office is not set.")
                          : QStringLiteral("The database link to the back office is not set."));
    const QString source =
        QStringLiteral("SYSADM.%1@%2")
            .arg(proBackOffice ? QStringLiteral("COBRANCHFILE") : QStringLiteral("CUBRANCHFILE"),
                 checkedIdentifier(link));
    // Attaching is not possible inside a transaction; an unreachable link fails here, before
    // the map is touched.
    db.attachLink(link);
    const QStringList columns = [] {
        QStringList c;
        for (const char* name : kCopiedColumns) c << QLatin1String(name);
        return c;
    }();
    const TextWidths widths(db, QStringLiteral("SYSADM"), QStringLiteral("COBRANCHFILE"));

    Transaction tx(db);
    db.exec(QStringLiteral(" TRUNCATE TABLE SYSADM.COBRANCHFILE "));
    const int rows =
        db.exec(QStringLiteral("INSERT INTO SYSADM.COBRANCHFILE (%1) SELECT %1 FROM %2")
                    .arg(columns.join(QStringLiteral(", ")), source));
    // A value wider than its column would be refused by the map's declared width.
    for (const QString& column : columns) {
        const int width = widths.width(column);
        if (width <= 0) continue;
        const QVariant wide = db.scalar(
            QStringLiteral("SELECT %1 FROM SYSADM.COBRANCHFILE WHERE LENGTH(%1) > ?").arg(column),
            {width});
        if (!wide.isNull())
            throw ImportError(QStringLiteral("%1: %2 is longer than the %3 characters of %4.")
                                  .arg(source, QuotedField(wide.toString()))
                                  .arg(width)
                                  .arg(column));
    }
    tx.commit();
    return rows;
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
        ShowError(ui, e);
        return false;
    }
    ui.message(QStringLiteral(" Userid Details Updated From Back Office "));
    return true;
}

}  // namespace tv
