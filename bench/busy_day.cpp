#include "busy_day.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QList>
#include <stdexcept>

#include "database.h"
#include "demo_data.h"
#include "installer.h"
#include "settings.h"

namespace tv {

void MakeBusyDay(const QString& root, InstallationSettings& settings, int extra) {
    settings.setValue(QStringLiteral("datasources/TERAVOLK"), root + QStringLiteral("/TERAVOLK"));
    settings.setValue(QStringLiteral("paths/work"), root + QStringLiteral("/work"));
    QDir().mkpath(root + QStringLiteral("/work"));
    CreateDataSource(
        root + QStringLiteral("/TERAVOLK"),
        {QStringLiteral("DEMO BROKING"), QStringLiteral("DEMO"), QStringLiteral("DEMO")});
    {
        Database db(root + QStringLiteral("/TERAVOLK"));
        SeedDemo(db, settings, QDate::currentDate());
    }
    QFile f(settings.workFile(QStringLiteral("demo_nse_trades.txt")));
    if (!f.open(QIODevice::ReadWrite)) throw std::runtime_error("cannot open the demo trade file");
    QList<QByteArray> lines;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) lines << line.trimmed();
    f.seek(f.size());
    for (int i = 0; i < extra; ++i) {
        QList<QByteArray> field = lines.at(i % lines.size()).split(',');
        field[0] = QByteArray::number(900000000LL + i);
        field[23] = QByteArray::number(800000000LL + i);
        f.write(field.join(',') + "\r\n");
    }
}

}  // namespace tv
