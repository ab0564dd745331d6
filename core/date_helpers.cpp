#include "date_helpers.h"

#include "database.h"
#include "oracle_values.h"

namespace tv {

QString NormaliseDateText(const QString& text) {
    if (text.isEmpty() || (text.size() >= 3 && text[2] == '-')) return text;
    return text.mid(0, 2) + '-' + text.mid(2, 2) + '-' +
           (text.size() == 6 ? QStringLiteral("20") : QString()) + text.mid(4);
}

bool IsDateText(const QString& text) {
    return parseDdMmYyyy(text).has_value();
}

bool CheckDateText(QString& dateText) {
    dateText = NormaliseDateText(dateText);
    return dateText.isEmpty() || IsDateText(dateText);
}

QString SecondsToDateText(qint32 secs) {
    const QDate epoch(1980, 1, 1);
    // A fraction of a day counts toward no further day: the time of day is dropped.
    const qint64 days = secs >= 0 ? secs / 86400 : -((-static_cast<qint64>(secs) + 86399) / 86400);
    const QDate d = epoch.addDays(days);
    return QStringLiteral("%1%2%3")
        .arg(d.day(), 2, 10, QChar('0'))
        .arg(monthAbbrev(d.month()))
        .arg(d.year(), 4, 10, QChar('0'));
}

QDate NextWorkingDay(Database& db, const QDate& baseDate, int offset) {
    // Ten years of closed days would be a broken holiday table, not a calendar.
    for (int i = offset; i < offset + 3660; ++i) {
        const QDate candidate = baseDate.addDays(i);
        if (candidate.dayOfWeek() == Qt::Sunday) continue;
        if (!db.hasRow(QStringLiteral("select hdate from sysadm.holiday where hdate = ?"),
                       {candidate}))
            return candidate;
    }
    throw DbError(
        QStringLiteral("No working day found within ten years of %1.").arg(ddMmYyyy(baseDate)));
}

}  // namespace tv
