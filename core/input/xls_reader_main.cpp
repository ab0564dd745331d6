// teravolk-xls-reader FILE: reads an .xls workbook for the program's workbook reader and writes
// its sheet names and one sheet's cells on the standard output (see xls_reply.h). The reading
// library can be made to read or free memory that is not its own by a damaged file; here that
// ends only this process, which the program takes as a damaged workbook.

#include <freexl.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "no_core_files.h"
#include "xls_reply.h"

namespace {

using namespace tv::xls_reply;

// Far above what the library holds for the largest sheet an .xls can have (about 400 MB); a
// damaged file that makes it ask for more ends the reader instead of the machine's memory.
// Not under AddressSanitizer, whose shadow memory takes address space of its own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLimitAddressSpace = false;
#else
constexpr bool kLimitAddressSpace = true;
#endif
#else
constexpr bool kLimitAddressSpace = true;
#endif
constexpr rlim_t kAddressSpace = rlim_t(1536) * 1024 * 1024;

void limitResources() {
    // A crash on a damaged file is expected here, and the workbook is a client's: no core file.
    tv::NoCoreFiles();
    if (kLimitAddressSpace) {
        const rlimit space{kAddressSpace, kAddressSpace};
        setrlimit(RLIMIT_AS, &space);
    }
}

void putBytes(const void* data, std::size_t size) {
    if (std::fwrite(data, 1, size, stdout) != size) std::exit(EXIT_FAILURE);
}

void putByte(char c) {
    putBytes(&c, 1);
}

template <class T>
void putNumber(T value) {
    unsigned char bytes[sizeof(T)];
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    putBytes(bytes, sizeof bytes);
}

void putText(const char* text) {
    const std::size_t size = text ? std::strlen(text) : 0;
    putNumber(static_cast<std::uint32_t>(size));
    putBytes(text, size);
}

[[noreturn]] void failed(int error, char step, std::uint32_t row = 0, std::uint16_t column = 0) {
    putByte(kFailure);
    putNumber(static_cast<std::int32_t>(error));
    putByte(step);
    putNumber(row);
    putNumber(column);
    std::fflush(stdout);
    std::exit(kFailureExit);
}

void putCell(std::uint32_t row, std::uint16_t column, const FreeXL_CellValue& cell) {
    char kind = 0;
    switch (cell.type) {
        case FREEXL_CELL_INT:
            kind = kInteger;
            break;
        case FREEXL_CELL_DOUBLE:
            kind = kNumber;
            break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            kind = kText;
            break;
        case FREEXL_CELL_DATE:
            kind = kDate;
            break;
        case FREEXL_CELL_DATETIME:
            kind = kDateTime;
            break;
        case FREEXL_CELL_TIME:
            kind = kTime;
            break;
        default:
            return;  // empty
    }
    putByte(kCell);
    putNumber(row);
    putNumber(column);
    putByte(kind);
    if (kind == kInteger)
        putNumber(static_cast<std::int32_t>(cell.value.int_value));
    else if (kind == kNumber)
        putNumber(cell.value.double_value);
    else
        putText(cell.value.text_value);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", kProgram);
        return 64;
    }
    limitResources();
    static char output[1 << 16];
    std::setvbuf(stdout, output, _IOFBF, sizeof output);

    const void* book = nullptr;
    int rc = freexl_open(argv[1], &book);
    if (rc != FREEXL_OK) failed(rc, kOpening);
    unsigned int sheets = 0;
    rc = freexl_get_info(book, FREEXL_BIFF_SHEET_COUNT, &sheets);
    if (rc != FREEXL_OK) failed(rc, kSheetCount);
    for (unsigned int i = 0; i < sheets; ++i) {
        const char* name = nullptr;
        rc = freexl_get_worksheet_name(book, static_cast<unsigned short>(i), &name);
        if (rc != FREEXL_OK) failed(rc, kSheetName);
        putByte(kSheet);
        putText(name);
    }
    putByte(kSheetsEnd);
    std::fflush(stdout);

    char line[32];
    if (!std::fgets(line, sizeof line, stdin)) {
        freexl_close(book);
        return 0;
    }
    char* end = nullptr;
    const unsigned long index = std::strtoul(line, &end, 10);
    if (end == line || index >= sheets) return 64;
    rc = freexl_select_active_worksheet(book, static_cast<unsigned short>(index));
    if (rc != FREEXL_OK) failed(rc, kSheetSelect);
    unsigned int rows = 0;
    unsigned short columns = 0;
    rc = freexl_worksheet_dimensions(book, &rows, &columns);
    if (rc != FREEXL_OK) failed(rc, kSheetSelect);
    if (rows > kMaxRows || columns > kMaxColumns) failed(FREEXL_CRAFTED_FILE, kSheetSelect);
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint16_t c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            rc = freexl_get_cell_value(book, r, c, &cell);
            if (rc != FREEXL_OK) failed(rc, kCellValue, r, c);
            putCell(r, c, cell);
        }
    }
    putByte(kSheetEnd);
    freexl_close(book);
    return std::fflush(stdout) == 0 ? 0 : EXIT_FAILURE;
}
