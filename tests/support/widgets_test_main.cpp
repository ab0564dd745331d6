// Widget tests run with a QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "workbook_reader.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tv::SetXlsReaderProgram(QStringLiteral(TEST_XLS_READER));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
