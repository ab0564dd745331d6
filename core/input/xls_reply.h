#pragma once

// What teravolk-xls-reader (core/xls_reader_main.cpp) sends back to the workbook reader
// (core/workbook_reader.cpp). The .xls reading library is read in that process of its own: a
// damaged workbook that upsets the library ends the reader process, never the program.
//
// The reader is started with the workbook's path. On its standard output it writes records, each
// a tag byte and its fields, numbers little-endian:
//   kSheet      u32 size, UTF-8 bytes   a sheet name, in the workbook's tab order
//   kSheetsEnd                          after the last name; the reader then reads the index of
//                                       the sheet to send (decimal, one line) on its standard
//                                       input, and exits at the input's end
//   kCell       u32 row, u16 column (both from 0), u8 kind, then the value by kind:
//               kInteger i32 | kNumber f64 | the others u32 size, UTF-8 bytes
//   kSheetEnd                           after the sheet's last cell
//   kFailure    i32 error, u8 step, u32 row, u16 column: the library refused the file (the
//               reader then exits with kFailureExit)
// Empty cells are not sent.

#include <cstdint>

namespace tv::xls_reply {

inline constexpr char kProgram[] = "teravolk-xls-reader";

inline constexpr char kSheet = 'N';
inline constexpr char kSheetsEnd = 'L';
inline constexpr char kCell = 'C';
inline constexpr char kSheetEnd = 'Z';
inline constexpr char kFailure = 'E';

// Cell kinds. Dates come as the library writes them: "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS",
// "HH:MM:SS".
inline constexpr char kInteger = 'i';
inline constexpr char kNumber = 'd';
inline constexpr char kText = 't';
inline constexpr char kDate = 'D';
inline constexpr char kDateTime = 'T';
inline constexpr char kTime = 'h';

// Steps a failure names.
inline constexpr char kOpening = 'o';
inline constexpr char kSheetCount = 's';
inline constexpr char kSheetName = 'n';
inline constexpr char kSheetSelect = 'w';
inline constexpr char kCellValue = 'c';

inline constexpr int kFailureExit = 2;

// An .xls sheet (BIFF8) has at most this many rows and columns; dimensions past them are damage.
inline constexpr std::uint32_t kMaxRows = 65536;
inline constexpr std::uint32_t kMaxColumns = 256;

}  // namespace tv::xls_reply
