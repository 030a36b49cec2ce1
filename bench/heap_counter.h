#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

// Counts what operator new hands out while a benchmark's memory run is on, so
// that the report can show the peak heap of each operation. Only operator new
// is counted: memory that the C library takes with malloc (stdio buffers) is
// not. The counting adds one branch per allocation while it is off.

/// Google Benchmark's hook for the memory run: peak bytes, allocation count.
class HeapCounter : public benchmark::MemoryManager {
public:
    void Start() override;
    void Stop(Result* result) override;
    void Stop(Result& result) override;
};
