#include "excel_attachment.h"

#include <stdexcept>

#include "db_helpers.h"
#include "interaction.h"
#include "session.h"
#include "workbook_reader.h"

namespace tv {

namespace {

// One program, one main window, one attachment, kept from start-up to "&Exit".
QString& attached() {
    static QString path;
    return path;
}

}  // namespace

QString AttachedRateWorkbook() {
    return attached();
}

QString RateWorkbookPath(const SettingsGlobals& settings) {
    return settings.RateFile.trimmed().isEmpty() ? settings.NRateFile.trimmed()
                                                 : settings.RateFile.trimmed();
}

void InitRateExcel(Interaction& ui, const SettingsGlobals& settings) {
    attached().clear();
    const QString path = RateWorkbookPath(settings);
    try {
        if (path.isEmpty())
            throw std::runtime_error(
                "No market-watch workbook is attached: the settings name no rate file.");
        // Opening it is the test: a workbook with a sheet the imports can read.
        if (WorkbookSheetNames(path).isEmpty())
            throw WorkbookError(QStringLiteral("Workbook %1 has no sheet.").arg(path));
        attached() = path;
    } catch (const WorkbookError& e) {
        ShowError(
            ui, QStringLiteral("The market-watch workbook could not be attached. ") + e.message());
    } catch (const std::exception& e) {
        ShowError(ui, e);
    }
}

void SaveRateWorkbook() {
    if (attached().isEmpty())
        throw std::runtime_error(
            "No market-watch workbook is attached: the rate sheet is read as last saved.");
}

void ReleaseRateExcel() {
    attached().clear();
}

}  // namespace tv
