#include "schema_columns.h"

#include <QHash>
#include <QRegularExpression>
#include <stdexcept>

#include "base_schema.h"
#include "schema_tables.h"
#include "schema_upgrade.h"

namespace tv {

namespace {

using Columns = QHash<QString, ColumnInfo>;  // by upper-case column name

QString tableKey(QString table) {
    table = table.trimmed().toUpper();
    const qsizetype dot = table.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? table.mid(dot + 1) : table;
}

// A column's definition: its name, then its type ("NUMBER(14,2)", "VARCHAR2(10)", "DATE");
// what follows (DEFAULT, NOT NULL) is not the type's.
std::optional<ColumnInfo> columnDefinition(QString text) {
    static const QRegularExpression comment(QStringLiteral("--[^\n]*"));
    text.remove(comment);
    static const QRegularExpression def(QStringLiteral(
        R"re(^\s*\(?\s*"?([A-Za-z0-9_$#]+)"?\s+([A-Za-z0-9_]+(?:\s*\(\s*\d+\s*(?:,\s*-?\d+\s*)?\))?))re"));
    const auto m = def.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return parseDeclaredType(m.captured(1), m.captured(2));
}

// The parts of a list between parentheses, at its top-level commas.
QStringList topLevelParts(const QString& list) {
    QStringList parts;
    int depth = 0;
    QString part;
    for (const QChar c : list) {
        if (c == u'(') ++depth;
        if (c == u')') --depth;
        if (c == u',' && depth == 0) {
            parts << part;
            part.clear();
            continue;
        }
        part += c;
    }
    parts << part;
    return parts;
}

void apply(QHash<QString, Columns>& tables, const QString& statement) {
    static const QRegularExpression create(
        QStringLiteral(R"(^\s*CREATE\s+TABLE\s+([A-Za-z0-9_.$#]+)\s*\((.*)\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression alter(
        QStringLiteral(R"(^\s*ALTER\s+TABLE\s+([A-Za-z0-9_.$#]+)\s+(ADD|MODIFY)\s+(.*)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (const auto m = create.match(statement); m.hasMatch()) {
        const QString key = tableKey(m.captured(1));
        // The first statement that makes a table is the one that stands: the run makes a table
        // only where it is missing.
        if (tables.contains(key)) return;
        Columns& columns = tables[key];
        for (const QString& part : topLevelParts(m.captured(2)))
            if (const auto c = columnDefinition(part)) columns.insert(c->name, *c);
        return;
    }
    if (const auto m = alter.match(statement); m.hasMatch()) {
        Columns& columns = tables[tableKey(m.captured(1))];
        QString list = m.captured(3).trimmed();
        if (list.startsWith(QLatin1Char('(')) && list.endsWith(QLatin1Char(')')))
            list = list.mid(1, list.size() - 2);
        const bool add = m.captured(2).compare(QLatin1String("ADD"), Qt::CaseInsensitive) == 0;
        for (const QString& part : topLevelParts(list))
            if (const auto c = columnDefinition(part))
                // A column the table has is not added again: the run probes for it first.
                if (!add || !columns.contains(c->name)) columns.insert(c->name, *c);
    }
}

const QHash<QString, Columns>& declaredTables() {
    static const QHash<QString, Columns> tables = [] {
        QHash<QString, Columns> t;
        for (const QString& s : baseSchemaStatements()) apply(t, s);
        for (const QString& name : SchemaTableNames()) apply(t, CreateTableStatement(name));
        for (const QString& s : UpgradeColumnStatements()) apply(t, s);
        return t;
    }();
    return tables;
}

}  // namespace

const ColumnInfo& DeclaredColumn(const QString& table, const QString& column) {
    const auto& tables = declaredTables();
    const auto t = tables.constFind(tableKey(table));
    if (t != tables.constEnd()) {
        const auto c = t->constFind(column.trimmed().toUpper());
        if (c != t->constEnd()) return *c;
    }
    throw std::logic_error(
        QStringLiteral("no statement declares %1.%2").arg(table, column).toStdString());
}

}  // namespace tv
