#pragma once

// Margin-benefit pairs: SYSADM.MARGINBENMST holds per exchange pairs of symbols with a lot ratio
// for each. The window MarginBenMaster adds, deletes and lists them; nothing else reads them.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tv {

class Database;

struct MarginBenefitPair {
    QString exchange;
    QString symbol1;    // Text1
    QString lotRatio1;  // Text2
    QString symbol2;    // Text3
    QString lotRatio2;  // Text4
};

// The first save check that fails, with the box that gets the focus; nullopt when all pass.
// First each box must hold something (blanks count), then symbols must fit ten characters and
// lot ratios must be whole numbers of at most five digits.
struct PairCheck {
    QString message;
    QString box;
};
std::optional<PairCheck> CheckMarginBenefitPair(const MarginBenefitPair& pair);

// Adds the pair as typed (a pair saved twice is stored twice). Check it first.
void SaveMarginBenefitPair(Database& db, const MarginBenefitPair& pair);

// Removes every stored row equal to the pair; returns how many went.
int DeleteMarginBenefitPair(Database& db, const MarginBenefitPair& pair);

// The pairs of one exchange, in table order: exchange, symbol1, lot ratio 1, symbol2, ratio 2.
QList<QStringList> MarginBenefitList(Database& db, const QString& exchange);

}  // namespace tv
