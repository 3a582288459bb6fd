// What a script context's heap holds, for benchmarks: the engine's own heap statistics (read
// after a full collection they are the live bytes) and the process's resident memory.
#pragma once

#include <QtGlobal>

class VetchScriptContext;

class ScriptHeap {
public:
    struct Statistics {
        double heapSize = 0;        // live cells plus the memory they hold outside the heap (string buffers, ...)
        double extraMemorySize = 0; // that outside memory alone
        double objectCount = 0;
    };

    // Collects garbage, then reads the statistics of the context's heap.
    static Statistics collectAndMeasure(VetchScriptContext& context);
    static qint64 residentBytes(); // the process's resident set, from /proc
};
