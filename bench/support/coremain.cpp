// The main of a benchmark that needs no GUI: a QCoreApplication.
#include "benchmain.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
