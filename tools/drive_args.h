#pragma once

// Reading a procedure's arguments as typed on the driver's command line.

#include <QDate>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "date_helpers.h"
#include "oracle_values.h"

namespace tv::drive {

inline QString arg(const QStringList& args, int i) {
    if (i >= args.size())
        throw std::invalid_argument(QStringLiteral("missing argument %1").arg(i + 1).toStdString());
    return args.at(i);
}

inline double number(const QStringList& args, int i) {
    const auto v = parseNumber(arg(args, i));
    if (!v) throw std::invalid_argument("not a number: " + arg(args, i).toStdString());
    return *v;
}

// Dates arrive as dd-mm-yyyy.
inline QDate date(const QStringList& args, int i) {
    const auto d = parseDdMmYyyy(arg(args, i));
    if (!d) throw std::invalid_argument("not a date dd-mm-yyyy: " + arg(args, i).toStdString());
    return *d;
}

}  // namespace tv::drive
