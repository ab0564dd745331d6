#pragma once

// The column model of the main window's client-summary grids, SYSADM.CUSTOM_VIEW: which
// CLIENT_SUMM columns the grids show, at which position, under which header, with which cell type
// and width. The schema upgrade run drops it, creates it and seeds it afresh on every run; the
// seed set and the width updates depend on the firm's company name.

#include <QList>
#include <QString>

#include "database.h"

namespace tv {

// The CREATE TABLE statement of SYSADM.CUSTOM_VIEW.
QString CustomViewCreateStatement();

// The inserts of the seed set that the company name selects, one per row in the seed's order,
// values bound. FIELDWIDTH stays NULL in every seed row.
QList<Statement> CustomViewSeedStatements(const QString& companyName);

// The width updates that follow the seeding: for a firm matching "QVX*" or "TOLMERA*" the columns
// whose names begin with MCX or USE keep their places but get no width. Empty for other firms.
QList<Statement> CustomViewWidthStatements(const QString& companyName);

}  // namespace tv
