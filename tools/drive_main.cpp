/*
 * Passes the command line to tv::RunDriver and returns its result as the exit code.
 */
#include "driver.h"

int main(int argc, char** argv) {
    return tv::RunDriver(argc, argv);
}
