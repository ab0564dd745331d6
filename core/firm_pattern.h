#pragma once

#include <QString>

namespace tv {

// Firm-specific behaviour keys on the company name: a pattern such as "TOLM*" matches the whole
// name, case-sensitively, with * standing for any text (also none) and ? for one character.
bool CompanyMatches(const QString& companyName, const QString& pattern);

}  // namespace tv
