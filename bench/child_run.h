#pragma once

// A benchmark that measures an import's peak memory runs it in a child of its own: this program
// again, with the arguments given, whose standard output is the seconds it took.

#include <QByteArrayList>

struct ChildRun {
    double seconds = 0;
    long maxRssKb = 0;
    bool ok = false;  // the child ended with status 0
};

ChildRun RunSelf(const QByteArrayList& args);
