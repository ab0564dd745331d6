#include "column_model.h"

#include <QVariant>
#include <cstddef>

#include "firm_pattern.h"

namespace tv {

namespace {

struct SeedRow {
    int fieldIndex;
    const char* fieldName;
    const char* fieldNarr;
    const char* fieldReq;
    const char* fieldType;
};

// The usual layout: every segment's deposit, margin and MTM. FIELDINDEX 15 and 16 repeat on
// hidden rows; readers take only the 'Y' rows, whose positions run 0 to 17.
const SeedRow kSeedA[] = {
    {0, "CODE", "CODE", "Y", "CHAR"},
    {1, "MCX_DEPOSIT", "MCX_DEPOSIT", "Y", "DOUBLE"},
    {2, "MCX_MARGIN", "MCX_MARGIN", "Y", "DOUBLE"},
    {3, "MCX_MTM", "MCX_MTM", "Y", "DOUBLE"},
    {4, "NCDEX_DEPOSIT", "NCDEX_DEPOSIT", "Y", "DOUBLE"},
    {5, "NCDEX_MARGIN", "NCDEX_MARGIN", "Y", "DOUBLE"},
    {6, "NCDEX_MTM", "NCDEX_MTM", "Y", "DOUBLE"},
    {7, "MCX_NET", "MCX_NET", "Y", "DOUBLE"},
    {8, "NCDEX_NET", "NCDEX_NET", "Y", "DOUBLE"},
    {9, "TOTAL_DEPOSIT", "TOTAL_DEPOSIT", "Y", "DOUBLE"},
    {10, "TOTAL_MARGIN", "TOTAL_MARGIN", "Y", "DOUBLE"},
    {11, "TOTAL_MTM", "TOTAL_MTM", "Y", "DOUBLE"},
    {12, "DELTA", "DELTA", "Y", "DOUBLE"},
    {13, "PER_UTILIZATION", "%UTILIZATION", "Y", "DOUBLE"},
    {14, "USE_DEPOSIT", "USE_DEPOSIT", "Y", "DOUBLE"},
    {15, "USE_MARGIN", "USE_MARGIN", "Y", "DOUBLE"},
    {16, "USE_MTM", "USE_MTM", "Y", "DOUBLE"},
    {17, "USE_NET", "USE_NET", "Y", "DOUBLE"},
    {18, "MCX_SAMEDAY", "MCX_SAMEDAY", "N", "DOUBLE"},
    {19, "NCDEX_SAMEDAY", "NCDEX_SAMEDAY", "N", "DOUBLE"},
    {15, "OVER_AMT", "OVER_AMT", "N", "DOUBLE"},
    {16, "COMB_NET", "COMB_NET", "N", "DOUBLE"},
};

// Deposits, margins and MTMs grouped by kind, NSE headed as such, and the BSE segment.
const SeedRow kSeedB[] = {
    {0, "CODE", "CODE", "Y", "CHAR"},
    {1, "MCX_DEPOSIT", "MCX_DEPOSIT", "Y", "DOUBLE"},
    {4, "MCX_MARGIN", "MCX_MARGIN", "Y", "DOUBLE"},
    {7, "MCX_MTM", "MCX_MTM", "Y", "DOUBLE"},
    {2, "NCDEX_DEPOSIT", "NSE_DEPOSIT", "Y", "DOUBLE"},
    {5, "NCDEX_MARGIN", "NSE_MARGIN", "Y", "DOUBLE"},
    {8, "NCDEX_MTM", "NSE_MTM", "Y", "DOUBLE"},
    {3, "TOTAL_DEPOSIT", "TOTAL_DEPOSIT", "Y", "DOUBLE"},
    {6, "TOTAL_MARGIN", "TOTAL_MARGIN", "Y", "DOUBLE"},
    {9, "TOTAL_MTM", "TOTAL_MTM", "Y", "DOUBLE"},
    {10, "BSE_DEPOSIT", "BSE_DEPOSIT", "Y", "DOUBLE"},
    {11, "BSE_MARGIN", "BSE_MARGIN", "Y", "DOUBLE"},
    {12, "BSE_MTM", "BSE_MTM", "Y", "DOUBLE"},
    {13, "BSE_NET", "BSE_NET", "Y", "DOUBLE"},
};

// Totals and utilisation first, then the MCX and NSE margins and MTMs; the rest hidden.
const SeedRow kSeedC[] = {
    {0, "CODE", "CODE", "Y", "CHAR"},
    {9, "MCX_DEPOSIT", "MCX_DEPOSIT", "N", "DOUBLE"},
    {5, "MCX_MARGIN", "MCX_MARGIN", "Y", "DOUBLE"},
    {6, "MCX_MTM", "MCX_MTM", "Y", "DOUBLE"},
    {10, "NCDEX_DEPOSIT", "NSE_DEPOSIT", "N", "DOUBLE"},
    {7, "NCDEX_MARGIN", "NSE_MARGIN", "Y", "DOUBLE"},
    {8, "NCDEX_MTM", "NSE_MTM", "Y", "DOUBLE"},
    {13, "MCX_NET", "MCX_NET", "N", "DOUBLE"},
    {14, "NCDEX_NET", "NCDEX_NET", "N", "DOUBLE"},
    {1, "TOTAL_DEPOSIT", "TOTAL_DEPOSIT", "Y", "DOUBLE"},
    {2, "TOTAL_MARGIN", "TOTAL_MARGIN", "Y", "DOUBLE"},
    {3, "TOTAL_MTM", "TOTAL_MTM", "Y", "DOUBLE"},
    {4, "PER_UTILIZATION", "%UTILIZATION", "Y", "DOUBLE"},
    {13, "USE_DEPOSIT", "USE_DEPOSIT", "N", "DOUBLE"},
    {12, "USE_MARGIN", "USE_MARGIN", "N", "DOUBLE"},
    {11, "USE_MTM", "USE_MTM", "N", "DOUBLE"},
    {16, "USE_NET", "USE_NET", "N", "DOUBLE"},
};

template <std::size_t N>
QList<Statement> insertsFor(const SeedRow (&rows)[N]) {
    QList<Statement> statements;
    statements.reserve(N);
    for (const SeedRow& row : rows) {
        statements.append(
            {QStringLiteral("INSERT INTO SYSADM.CUSTOM_VIEW(FIELDINDEX,FIELDNAME,FIELDNARR,"
                            "FIELDREQ,FIELDTYPE) VALUES(?,?,?,?,?)"),
             {row.fieldIndex, QString::fromLatin1(row.fieldName),
              QString::fromLatin1(row.fieldNarr), QString::fromLatin1(row.fieldReq),
              QString::fromLatin1(row.fieldType)}});
    }
    return statements;
}

}  // namespace

QString CustomViewCreateStatement() {
    return QStringLiteral(
        "CREATE TABLE SYSADM.CUSTOM_VIEW(FIELDINDEX NUMBER(2),FIELDNAME VARCHAR2(20),"
        "FIELDNARR VARCHAR2(20),FIELDREQ VARCHAR2(1),FIELDWIDTH NUMBER(3),"
        "FIELDTYPE VARCHAR2(10))");
}

QList<Statement> CustomViewSeedStatements(const QString& companyName) {
    auto matches = [&](const char* pattern) {
        return CompanyMatches(companyName, QString::fromLatin1(pattern));
    };
    if (!matches("KESTON*") && !matches("PERIVAN*") && !matches("ORB*")) return insertsFor(kSeedA);
    if (matches("KESTON*") || matches("ORB*")) return insertsFor(kSeedB);
    // Only "PERIVAN*" names are left, and they all match "PERI*".
    return insertsFor(kSeedC);
}

QList<Statement> CustomViewWidthStatements(const QString& companyName) {
    if (!CompanyMatches(companyName, QStringLiteral("QVX*")) &&
        !CompanyMatches(companyName, QStringLiteral("TOLMERA*")))
        return {};
    // LIKE is case-sensitive on the connection, as these prefixes expect.
    const QString update =
        QStringLiteral("UPDATE SYSADM.CUSTOM_VIEW SET FIELDWIDTH=0 WHERE FIELDNAME LIKE ?");
    return {{update, {QStringLiteral("MCX%")}}, {update, {QStringLiteral("USE%")}}};
}

}  // namespace tv
