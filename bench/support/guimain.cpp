// The main of a benchmark that needs widgets, fonts or a clipboard: a QApplication offscreen.
#include "benchmain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    useOffscreenPlatform();
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
