#pragma once

// The market-watch workbook that the Excel-sheet rate imports read. No spreadsheet program is
// driven here: the workbook is the file the rate settings name (the NSE rate file, or the MCX
// one when the NSE one is not set), and it counts as attached when start-up could open it as a
// workbook with at least one sheet.
//
//   InitRateExcel     start-up, when "MCX Rate(New)" is on: attaches; a workbook that cannot
//                     be opened is shown in the error box once and start-up goes on, with
//                     nothing attached for the rest of the run.
//   SaveRateWorkbook  the refresh cycle, before each Excel-sheet import: nothing to do for an
//                     attached workbook (the import reads the file as it is); throws when none
//                     is attached, so that the cycle's error mode deals with it.
//   ReleaseRateExcel  "&Exit": forgets the attachment; the file is not touched.

#include <QString>

namespace tv {

class Interaction;
struct SettingsGlobals;

// The workbook attached at start-up; empty when none.
QString AttachedRateWorkbook();

// The workbook the rate settings name.
QString RateWorkbookPath(const SettingsGlobals& settings);

void InitRateExcel(Interaction& ui, const SettingsGlobals& settings);
void SaveRateWorkbook();
void ReleaseRateExcel();

}  // namespace tv
