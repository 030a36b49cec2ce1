// The conversion core near its limit: each operation on the largest trace and
// on a text of 65535 data lines, beside the naive way (bench/naive_text.h) and
// the bare limit (bench/bare_text.h), in the same run. Times are reported, not
// judged: scripts/bench.sh turns them into docs/performance.md.
//
// Names read "<operation>/<trace>/<way>", the trace as "<stimulus values>x<factor>".
// Where the core builds a list of lines, "ours" starts each call from an empty
// list, as Open in the window does, and "ours-reused" builds into the list of
// the previous call.
// Saves sync and rename their files as the core does; they run twice, in a
// folder on the normal file system (".disk") and on tmpfs (".tmpfs").
//
// Environment: QELCORVANE_BENCH_DIR (default: a new folder in /tmp) and
// QELCORVANE_BENCH_TMPFS_DIR (default: a new folder in /dev/shm).

#include "bench/bare_text.h"
#include "bench/bench_case.h"
#include "bench/heap_counter.h"
#include "bench/naive_text.h"

#include "core/derived_names.h"
#include "core/mem_trace_to_text.h"
#include "core/text_encoding.h"
#include "core/text_to_mem_trace.h"
#include "core/trace_text.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Body = std::function<void(benchmark::State&)>;

// Each benchmark here goes through this wrapper, so each gets the same name scheme, unit and
// counters: "ParseTextLines", the 2001x1 trace and "ours" give "ParseTextLines/2001x1/ours". The
// body is copied into the registered function, but the trace is held by reference, so it must stay
// alive and in place until the benchmarks have run. Wall-clock time is used because a save that
// waits for the disk costs almost no CPU time.
void Register(const std::string& operation, const BenchCase& trace, const char* way, Body body)
{
    const std::string name = operation + "/" + trace.name + "/" + way;
    benchmark::RegisterBenchmark(name.c_str(), [body, &trace](benchmark::State& state) {
        body(state);
        // The counters follow the body because the iteration count is complete only once its loop
        // has ended. The rate uses the text's bytes even where an operation reads or writes a
        // binary file, so that all ways of one operation divide by the same amount.
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * trace.TextBytes()));
        state.counters["lines"] = static_cast<double>(trace.DataLines());
        state.counters["text_bytes"] = static_cast<double>(trace.TextBytes());
    })->Unit(benchmark::kMicrosecond)->UseRealTime();
}

// Registers the way from arrays to text in two separate steps: numbers to lines, then lines to
// file bytes. The second step starts from the lines already stored in the trace, so its times hold
// no number formatting.
void RegisterFormatting(const BenchCase& trace)
{
    // As Open in the window meets it: the list starts empty, the previous
    // trace's lines are released on the clock.
    Register("BuildTextLines", trace, "ours", [&trace](benchmark::State& state) {
        // What is set up before the loop is not timed. The library may call a body several times
        // while it looks for a suitable iteration count, so each call builds its own converter and
        // starts from fresh state.
        CTraceData data;
        CMemTraceToText converter(&data);
        std::vector<std::wstring> lines;
        for (auto _ : state) {
            // Swapping with a temporary gives up the list's storage as well as its strings;
            // clear() would keep the capacity and turn this into the reused case. The temporary
            // dies inside the loop, so releasing the old lines is part of the measured time.
            std::vector<std::wstring>().swap(lines);
            benchmark::DoNotOptimize(converter.BuildTextLines(trace.stimulus, trace.response, lines));
        }
    });
    // Building again into the same list, whose strings keep their storage.
    Register("BuildTextLines", trace, "ours-reused", [&trace](benchmark::State& state) {
        CTraceData data;
        CMemTraceToText converter(&data);
        std::vector<std::wstring> lines;
        for (auto _ : state)
            benchmark::DoNotOptimize(converter.BuildTextLines(trace.stimulus, trace.response, lines));
    });
    // The list is emptied here just as in "ours", so that both ways pay for allocating and
    // releasing their lines and differ only in how they build them.
    Register("BuildTextLines", trace, "naive", [&trace](benchmark::State& state) {
        std::vector<std::wstring> lines;
        for (auto _ : state) {
            std::vector<std::wstring>().swap(lines);
            naive::BuildTextLines(trace.stimulus, trace.response, lines);
            benchmark::DoNotOptimize(lines.data());
        }
    });
    Register("BuildTextLines", trace, "limit", [&trace](benchmark::State& state) {
        // Room for the whole text is reserved once, from the number of data lines, so the loop
        // formats into memory it already owns and no allocation enters the limit.
        std::vector<char> buffer(bare::TextCapacity(trace.DataLines()));
        for (auto _ : state) {
            // The result is only a return value; the text itself goes into the buffer, which
            // nothing reads afterwards. ClobberMemory makes the compiler treat those writes as
            // observed, otherwise it could drop them.
            benchmark::DoNotOptimize(bare::FormatText(trace.stimulus.data(), trace.response.data(),
                                                      trace.response.size(), trace.factor, buffer.data(),
                                                      buffer.size()));
            benchmark::ClobberMemory();
        }
    });

    // The image is declared outside the loop and not emptied between calls, here and in the naive
    // way, so both may go on using storage from the call before.
    Register("BuildTextFileImage", trace, "ours", [&trace](benchmark::State& state) {
        std::vector<std::uint8_t> image;
        for (auto _ : state) {
            BuildTextFileImage(trace.lines, image);
            benchmark::DoNotOptimize(image.data());
        }
    });
    Register("BuildTextFileImage", trace, "naive", [&trace](benchmark::State& state) {
        std::vector<std::uint8_t> image;
        for (auto _ : state) {
            naive::BuildTextFileImage(trace.lines, image);
            benchmark::DoNotOptimize(image.data());
        }
    });
    Register("BuildTextFileImage", trace, "limit", [&trace](benchmark::State& state) {
        // The bound for this step is a plain copy of the finished bytes: any way of producing the
        // image has to write at least that many.
        std::vector<std::uint8_t> buffer(trace.image.size());
        for (auto _ : state) {
            std::memcpy(buffer.data(), trace.image.data(), trace.image.size());
            benchmark::ClobberMemory();
        }
    });
}

// Registers the way back from text to arrays, first from what is already in memory, then from the
// file on disk. In memory, "ours" and "naive" read the wide lines, while "limit" reads the bytes
// of the text image directly.
void RegisterParsing(const BenchCase& trace)
{
    Register("ParseTextLines", trace, "ours", [&trace](benchmark::State& state) {
        CTraceData data;
        CTextToMemTrace converter(&data);
        memTraceHeader traceHeader;
        std::vector<double> stimulus;
        std::vector<complexFloat> response;
        for (auto _ : state)
            benchmark::DoNotOptimize(converter.ParseTextLines(trace.lines, traceHeader, stimulus, response));
    });
    Register("ParseTextLines", trace, "naive", [&trace](benchmark::State& state) {
        std::vector<double> stimulus;
        std::vector<complexFloat> response;
        for (auto _ : state)
            benchmark::DoNotOptimize(naive::ParseTextLines(trace.lines, stimulus, response));
    });
    Register("ParseTextLines", trace, "limit", [&trace](benchmark::State& state) {
        // The bare parser gets plain pointers and no capacity, so it cannot grow its output. Both
        // arrays must have their full size beforehand, and the text must belong to the same trace
        // as the sizes.
        std::vector<double> stimulus(trace.stimulus.size());
        std::vector<complexFloat> response(trace.response.size());
        for (auto _ : state) {
            benchmark::DoNotOptimize(bare::ParseText(reinterpret_cast<const char*>(trace.image.data()),
                                                     trace.image.size(), trace.factor, stimulus.data(),
                                                     response.data()));
            benchmark::ClobberMemory();
        }
    });

    // The core takes wide paths, so the conversion is done once, off the clock. The lambda
    // captures the string by value because this local is gone by the time the benchmarks run.
    const std::wstring widePath = PathBytesToWide(trace.textPath);
    Register("ReadTextFile", trace, "ours", [&trace, widePath](benchmark::State& state) {
        CTraceData data;
        CTextToMemTrace converter(&data);
        std::vector<std::wstring> lines;
        memTraceHeader traceHeader;
        std::vector<double> stimulus;
        std::vector<complexFloat> response;
        for (auto _ : state)
            benchmark::DoNotOptimize(converter.ReadTextFile(widePath, lines, traceHeader, stimulus, response));
    });
    Register("ReadTextFile", trace, "naive", [&trace](benchmark::State& state) {
        std::vector<std::wstring> lines;
        std::vector<double> stimulus;
        std::vector<complexFloat> response;
        for (auto _ : state)
            benchmark::DoNotOptimize(naive::ReadTextFile(trace.textPath, lines, stimulus, response));
    });
    Register("ReadTextFile", trace, "limit", [&trace](benchmark::State& state) {
        // The buffer is larger than the text, so the parser must be given the length that ReadFile
        // returns and not the size of the buffer, whose tail holds no text of this file.
        std::vector<char> buffer(trace.image.size() + 4096);
        std::vector<double> stimulus(trace.stimulus.size());
        std::vector<complexFloat> response(trace.response.size());
        for (auto _ : state) {
            const std::size_t length = bare::ReadFile(trace.textPath, buffer.data(), buffer.size());
            benchmark::DoNotOptimize(
                bare::ParseText(buffer.data(), length, trace.factor, stimulus.data(), response.data()));
            benchmark::ClobberMemory();
        }
    });
}

// Registers reading a memory-trace file and turning it into text lines. The trace passed in must
// have such a file: its memTracePath is empty when the reader would refuse the counts, so the
// caller picks traces of at most 2001 response values.
void RegisterOpening(const BenchCase& trace)
{
    const std::wstring widePath = PathBytesToWide(trace.memTracePath);
    Register("OpenMemTrace", trace, "ours", [widePath](benchmark::State& state) {
        CTraceData data;
        CMemTraceToText converter(&data);
        for (auto _ : state) {
            // Here the lines belong to the CTraceData that the converter works on, not to a list
            // of the benchmark's own, so it is this member that must be emptied to make each call
            // start afresh.
            std::vector<std::wstring>().swap(data.m_astrLines);
            benchmark::DoNotOptimize(converter.OpenMemTrace(widePath, false));
        }
    });
    Register("OpenMemTrace", trace, "ours-reused", [widePath](benchmark::State& state) {
        CTraceData data;
        CMemTraceToText converter(&data);
        for (auto _ : state)
            benchmark::DoNotOptimize(converter.OpenMemTrace(widePath, false));
    });
    Register("OpenMemTrace", trace, "naive", [&trace](benchmark::State& state) {
        std::vector<std::uint8_t> headerBytes;
        std::vector<double> stimulus;
        std::vector<complexFloat> response;
        std::vector<std::wstring> lines;
        for (auto _ : state) {
            std::vector<std::wstring>().swap(lines);
            benchmark::DoNotOptimize(naive::OpenMemTrace(trace.memTracePath, headerBytes, stimulus, response, lines));
        }
    });
    Register("OpenMemTrace", trace, "limit", [&trace](benchmark::State& state) {
        // 64 KiB is enough for the traces registered here. The larger one, 2001x1, has 2001 * 8
        // bytes of responses and as many of stimulus values, 32016 in all, which leaves 33520
        // bytes for the headers. A longer trace would need a larger buffer.
        std::vector<char> file(64 * 1024);
        std::vector<double> stimulus(trace.stimulus.size());
        std::vector<complexFloat> response(trace.response.size());
        std::vector<char> text(bare::TextCapacity(trace.DataLines()));
        for (auto _ : state) {
            bare::ReadFile(trace.memTracePath, file.data(), file.size());
            // The size stored at offset 891 decides where the trace header starts: at that size
            // plus 891. The values are copied out with memcpy because an odd offset is not aligned
            // for a 32-bit integer, and reading through a cast pointer would be undefined.
            std::uint32_t hdrSize;
            std::memcpy(&hdrSize, file.data() + 891, sizeof hdrSize);
            memTraceHeader traceHeader;
            const char* in = file.data() + hdrSize + 891;
            std::memcpy(&traceHeader, in, sizeof traceHeader);
            in += sizeof traceHeader;
            // The responses come before the stimulus values, and the position of the second block
            // follows from the count of the first. The counts are read from the file while the
            // arrays are sized from the trace, so the file must be the one written for this same
            // trace.
            std::memcpy(response.data(), in, traceHeader.m_uNofRespPoints * sizeof(complexFloat));
            in += traceHeader.m_uNofRespPoints * sizeof(complexFloat);
            std::memcpy(stimulus.data(), in, traceHeader.m_uNofStimPoints * sizeof(double));
            benchmark::DoNotOptimize(bare::FormatText(stimulus.data(), response.data(), response.size(),
                                                      trace.factor, text.data(), text.size()));
            benchmark::ClobberMemory();
        }
    });
}

// Registers both kinds of save for one folder; `where` ends up in the name, as in
// "SaveAsText.disk/2001x1/ours". The three ways write to the same paths, and each iteration
// replaces the file of the one before. The paths are locals, so the lambdas copy them.
void RegisterSaving(const BenchCase& trace, const std::string& folder, const std::string& where)
{
    const std::string textPath = folder + "/saved" + trace.name + ".txt";
    // The side file's name is derived by the core's own rule, which works on wide strings, hence
    // the conversion there and back. Only the naive and bare ways need it; the core's converter is
    // given just the text path.
    const std::string sidePath = WideToPathBytes(SideFileName(PathBytesToWide(textPath)));
    const std::string memTracePath = folder + "/saved" + trace.name + ".mt1";
    const std::string saveAsText = "SaveAsText." + where;
    const std::string saveAsMemTrace = "SaveAsMemTrace." + where;

    Register(saveAsText, trace, "ours", [&trace, textPath](benchmark::State& state) {
        CTraceData data;
        CMemTraceToText converter(&data);
        const std::wstring path = PathBytesToWide(textPath);
        for (auto _ : state)
            benchmark::DoNotOptimize(converter.SaveAsText(path, trace.headerBytes, trace.lines));
    });
    Register(saveAsText, trace, "naive", [&trace, textPath, sidePath](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(naive::SaveAsText(textPath, sidePath, trace.headerBytes, trace.lines));
    });
    Register(saveAsText, trace, "limit", [&trace, textPath, sidePath](benchmark::State& state) {
        std::vector<std::uint8_t> image(trace.image.size());
        for (auto _ : state) {
            // The limit does the same file work as a text save, replacing the header side file and
            // then the text file. The copy of the image in between stands for building it, as in
            // the limit of BuildTextFileImage.
            const bare::Piece side{trace.headerBytes.data(), trace.headerBytes.size()};
            bare::ReplaceFile(sidePath, &side, 1);
            std::memcpy(image.data(), trace.image.data(), image.size());
            const bare::Piece text{image.data(), image.size()};
            bare::ReplaceFile(textPath, &text, 1);
        }
    });

    // This save starts from text lines, so its time includes parsing them as well as writing the
    // file. The limit below therefore parses the text image in each iteration too.
    Register(saveAsMemTrace, trace, "ours", [&trace, memTracePath](benchmark::State& state) {
        CTraceData data;
        CTextToMemTrace converter(&data);
        const std::wstring path = PathBytesToWide(memTracePath);
        for (auto _ : state)
            benchmark::DoNotOptimize(converter.SaveAsMemTrace(path, trace.headerBytes, trace.lines));
    });
    Register(saveAsMemTrace, trace, "naive", [&trace, memTracePath](benchmark::State& state) {
        std::vector<double> stimulus;
        std::vector<complexFloat> response;
        for (auto _ : state)
            benchmark::DoNotOptimize(
                naive::SaveAsMemTrace(memTracePath, trace.headerBytes, trace.lines, stimulus, response));
    });
    Register(saveAsMemTrace, trace, "limit", [&trace, memTracePath](benchmark::State& state) {
        std::vector<double> stimulus(trace.stimulus.size());
        std::vector<complexFloat> response(trace.response.size());
        for (auto _ : state) {
            bare::ParseText(reinterpret_cast<const char*>(trace.image.data()), trace.image.size(), trace.factor,
                            stimulus.data(), response.data());
            // The braces zero the fields that are not set below, so no indeterminate bytes reach
            // the file.
            memTraceHeader traceHeader{};
            // The counts are 16 bits wide. The longest trace, with 65535 values, just fits; 65536
            // would be stored as 0.
            traceHeader.m_uNofStimPoints = static_cast<std::uint16_t>(stimulus.size());
            traceHeader.m_uNofRespPoints = static_cast<std::uint16_t>(response.size());
            traceHeader.m_uStimElemSize = 8;
            traceHeader.m_uRespElemSize = 8;
            // The order of the pieces is the file's layout: instrument header, trace header,
            // responses, stimulus values. OpenMemTrace/limit reads them back in this order, so the
            // two must change together, and the count passed to ReplaceFile must match the array.
            const bare::Piece pieces[] = {{trace.headerBytes.data(), trace.headerBytes.size()},
                                          {&traceHeader, sizeof traceHeader},
                                          {response.data(), response.size() * sizeof(complexFloat)},
                                          {stimulus.data(), stimulus.size() * sizeof(double)}};
            bare::ReplaceFile(memTracePath, pieces, 4);
        }
    });
}

/// The naive and bare ways must read what the core reads and the naive way
/// must write what the core writes; otherwise the comparison means nothing.
void CheckReferences(const BenchCase& trace)
{
    // The exception is not caught in main, so a mismatch ends the program before any benchmark is
    // registered or timed. The message names the step and the trace.
    auto fail = [&](const char* what) {
        throw std::runtime_error(std::string("reference differs from the core: ") + what + " on " + trace.name);
    };
    std::vector<std::wstring> lines;
    naive::BuildTextLines(trace.stimulus, trace.response, lines);
    if (lines != trace.lines)
        fail("naive BuildTextLines");
    std::vector<std::uint8_t> image;
    naive::BuildTextFileImage(trace.lines, image);
    if (image != trace.image)
        fail("naive BuildTextFileImage");

    CTraceData data;
    CTextToMemTrace converter(&data);
    memTraceHeader traceHeader;
    std::vector<double> stimulus;
    std::vector<complexFloat> response;
    // A result that converts to true means failure for the core's parser and the naive one. The
    // core's arrays then serve as the reference for both other parsers.
    if (converter.ParseTextLines(trace.lines, traceHeader, stimulus, response))
        fail("core ParseTextLines");
    std::vector<double> naiveStimulus;
    std::vector<complexFloat> naiveResponse;
    // The order of the tests matters: memcmp takes its length from the core's result, so the sizes
    // must be known to be equal first. Comparing bytes is stricter than comparing values, since it
    // tells 0.0 from -0.0.
    if (naive::ParseTextLines(trace.lines, naiveStimulus, naiveResponse) || naiveStimulus != stimulus ||
        naiveResponse.size() != response.size() ||
        std::memcmp(naiveResponse.data(), response.data(), response.size() * sizeof(complexFloat)) != 0)
        fail("naive ParseTextLines");
    std::vector<double> bareStimulus(stimulus.size());
    std::vector<complexFloat> bareResponse(response.size());
    // Unlike the other two, the bare parser returns how many response values it read, so success
    // is a count equal to the core's and not a zero result.
    if (bare::ParseText(reinterpret_cast<const char*>(trace.image.data()), trace.image.size(), trace.factor,
                        bareStimulus.data(), bareResponse.data()) != response.size() ||
        bareStimulus != stimulus ||
        std::memcmp(bareResponse.data(), response.data(), response.size() * sizeof(complexFloat)) != 0)
        fail("bare ParseText");
}

/// The folder that variable names (made when missing, kept afterwards), else
/// a temporary one of this run in place.
std::string Folder(const char* variable, std::optional<test::TempDir>& own, test::TempDir::Place place)
{
    // A variable that is set but empty counts as not set. An existing folder is accepted as it is,
    // and the path is made absolute so that it does not depend on the working directory.
    if (const char* chosen = std::getenv(variable); chosen != nullptr && *chosen != '\0') {
        fs::create_directories(chosen);
        return fs::absolute(chosen).string();
    }
    // The temporary folder is created inside the caller's optional, so it lasts as long as that
    // variable and not just for this call.
    return own.emplace(place).path();
}

} // namespace

// Prepares everything before the first measurement: folders, traces, the check of the references,
// then the registrations. Only RunSpecifiedBenchmarks runs the registered bodies, so the traces
// and folders, which are locals here, have to live until it returns.
int main(int argc, char** argv)
{
    // Initialize removes the flags it knows from argv; whatever is left is reported as
    // unrecognized and stops the run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // The folders that this run makes for itself go when it ends.
    std::optional<test::TempDir> ownDiskFolder, ownTmpfsFolder;
    const std::string diskFolder = Folder("QELCORVANE_BENCH_DIR", ownDiskFolder, test::TempDir::Place::Disk);
    // Without the variable and without a writable /dev/shm, the ".tmpfs" saves are simply not
    // registered, and the rest of the run goes on.
    const bool haveTmpfs = std::getenv("QELCORVANE_BENCH_TMPFS_DIR") != nullptr || ::access("/dev/shm", W_OK) == 0;
    const std::string tmpfsFolder =
        haveTmpfs ? Folder("QELCORVANE_BENCH_TMPFS_DIR", ownTmpfsFolder, test::TempDir::Place::Tmpfs) : "";
    benchmark::AddCustomContext("disk_folder", diskFolder);
    benchmark::AddCustomContext("tmpfs_folder", tmpfsFolder);

    // Built before any benchmark runs, so that no benchmark's peak heap holds them.
    // A deque keeps them in place while the benchmarks hold references.
    std::deque<BenchCase> traces;
    // The traces have 2001, 4002, 2000 and 65535 response values. Only the first and third stay
    // within the reader's 2001, which is why 1000x2 exists beside 2001x2; it is used for opening
    // alone.
    const BenchCase& largest = traces.emplace_back(MakeBenchCase(2001, 1, diskFolder));
    const BenchCase& largestPairs = traces.emplace_back(MakeBenchCase(2001, 2, diskFolder));
    const BenchCase& largestOpenablePairs = traces.emplace_back(MakeBenchCase(1000, 2, diskFolder));
    const BenchCase& longestText = traces.emplace_back(MakeBenchCase(65535, 1, diskFolder));
    for (const BenchCase& trace : traces)
        CheckReferences(trace);

    for (const BenchCase* trace : {&largest, &largestPairs, &longestText})
        RegisterFormatting(*trace);
    for (const BenchCase* trace : {&largest, &largestPairs, &longestText})
        RegisterParsing(*trace);
    // The reader takes at most 2001 response values: 1000 x 2 is the largest
    // memory-trace file with pairs that it opens.
    for (const BenchCase* trace : {&largest, &largestOpenablePairs})
        RegisterOpening(*trace);
    // Saving works from the header bytes and the lines, not from a memory-trace file, so it can
    // also cover the two traces that the reader would refuse.
    for (const BenchCase* trace : {&largest, &largestPairs, &longestText}) {
        RegisterSaving(*trace, diskFolder, "disk");
        if (haveTmpfs)
            RegisterSaving(*trace, tmpfsFolder, "tmpfs");
    }

    // The library keeps only a pointer to the counter, so it is registered just before the run and
    // taken out again before this local goes away.
    HeapCounter heapCounter;
    benchmark::RegisterMemoryManager(&heapCounter);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::RegisterMemoryManager(nullptr);
    benchmark::Shutdown();
    return 0;
}
