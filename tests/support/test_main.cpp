// Tests run with a QCoreApplication, so Qt's SQL driver plug-ins and standard paths work.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "workbook_reader.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    tv::SetXlsReaderProgram(QStringLiteral(TEST_XLS_READER));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
