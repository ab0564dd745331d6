#include "firm_pattern.h"

#include <QRegularExpression>

namespace tv {

bool CompanyMatches(const QString& companyName, const QString& pattern) {
    QString re;
    for (QChar c : pattern) {
        if (c == '*')
            re += QStringLiteral(".*");
        else if (c == '?')
            re += '.';
        else
            re += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(companyName)
        .hasMatch();
}

}  // namespace tv
