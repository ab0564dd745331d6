#pragma once

// The positions a trading day starts with, from the end-of-day position files: each file's lines
// become brought-forward rows of COTRNMAST (TRADESTATUS '13', IMP_FLAG 'Y') dated with the
// position date. The exchange files (NSE PS03, MCX-SX and USE, BSE) are first stored line by line
// in POSITION under their file date and exchange and then netted per client and contract; the
// NSE new-format file and the back office's net-position file give one row per line.
//
// Every import follows one pipeline: PRO code, "already imported" question, file and date checks,
// then, in one transaction, the deletes of the old rows, the load, the netting, the contract's
// multiplier and lot, the firm's own account under the PRO code and the NSE option prices. A
// fault anywhere after the checks (a short line, a bad date or number, a missing contract, a
// database error) leaves POSITION and COTRNMAST as they were and names the file and line. Each
// format's line is read by its layout (PositionFileLayout): keys are stored without the blanks
// around them, quantities are whole, the long and short ones never negative, and a field that is
// not wholly its kind ("1O", "two", "2 lots") is refused naming the file, the line and the field;
// the layouts that gave an empty number 0 still do.

#include <QDate>
#include <QString>
#include <functional>

namespace tv {

class Database;
class RecordLayout;
class Interaction;

enum class PositionFileFormat {
    NsePs03,     // NSE PS03 file
    NseNew,      // NSE position file, new format
    McxOld,      // MCX-SX (or USE) position file, older layout
    McxNew,      // MCX-SX (or USE) position file, new layout
    Bse,         // BSE position file
    BackOffice,  // the back office's net-position file ("Orbell")
};

// What an import works on: the window's controls as plain values.
struct PositionImportJob {
    QString exchange;    // "NSE", "MCX", "USE", "BSE"
    QDate fileDate;      // the date of the file
    QDate positionDate;  // the trade date the brought-forward rows get
    QString file;        // path of the file
    QString proCode;     // client code for the firm's own positions
    bool deleteOnly = false;
    bool append = false;  // keep the brought-forward rows already there
    QString memberId;     // the firm's NSE member id (the MemberId setting), for TMID
    // Shows the running count of lines loaded.
    std::function<void(int)> showCount;
};

// Which import the window's Import runs: the back-office file when "Orbell" is chosen, else by
// the exchange and "New Format" (BSE has one format; MCX and USE share theirs).
PositionFileFormat ChoosePositionImport(const QString& exchange, bool orbell, bool newFormat);

// The layout of a position line of each format, declared once (the BSE file's is the PS03
// layout). Every field is named by the column it fills or by the file's own name for it.
const RecordLayout& PositionFileLayout(PositionFileFormat format);

// Runs one import and tells the operator the outcome. Returns the number of lines loaded (0 when
// the run stopped or only deleted).
int ImportPositionFile(Database& db, Interaction& ui, PositionFileFormat format,
                       const PositionImportJob& job);

}  // namespace tv
