// The live checks on the longest text the parser takes (65535 data lines):
// a keystroke, which reads again only the line it touched, beside checking the
// whole text again, in the same run. A keystroke includes what the window asks
// afterwards: the status text and the problems of a screenful of lines.
// Times are reported, not judged: scripts/bench.sh turns them into
// docs/performance.md.
//
// Names read "TextCheck/<trace>/<way>", the trace as "<stimulus values>x<factor>".

#include "bench/bench_case.h"
#include "bench/heap_counter.h"

#include "core/text_check.h"
#include "core/text_to_mem_trace.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

/// The lines a window shows at once.
constexpr std::size_t kScreenLines = 50;

/// The edit control's lines of a trace: the text lines without their CR LF.
std::vector<std::wstring> EditLines(const BenchCase& trace)
{
    std::vector<std::wstring> lines;
    lines.reserve(trace.lines.size());
    for (const std::wstring& line : trace.lines)
        lines.push_back(line.substr(0, line.size() - 2));
    return lines;
}

void Register(const std::string& way, const BenchCase& trace, void (*body)(benchmark::State&, const BenchCase&))
{
    const std::string name = "TextCheck/" + trace.name + "/" + way;
    benchmark::RegisterBenchmark(name.c_str(), [body, &trace](benchmark::State& state) {
        body(state, trace);
        state.counters["lines"] = static_cast<double>(trace.lines.size());
    })->Unit(benchmark::kMicrosecond)->UseRealTime();
}

/// What the window asks after an edit: the status bar and the visible lines' problems.
void AskAsTheWindowDoes(const TextCheck& check, std::size_t line)
{
    benchmark::DoNotOptimize(check.StatusText());
    const std::size_t first = line > kScreenLines / 2 ? line - kScreenLines / 2 : 0;
    benchmark::DoNotOptimize(check.ProblemsOfLines({first, first + kScreenLines}));
}

/// Typing one character into a line in the middle, and taking it back: each
/// iteration is one keystroke.
void Keystroke(benchmark::State& state, const BenchCase& trace)
{
    std::vector<std::wstring> lines = EditLines(trace);
    const std::size_t line = lines.size() / 2;
    const std::vector<std::wstring> typed = {lines[line] + L"1"};
    const std::vector<std::wstring> original = {lines[line]};
    TextCheck check;
    check.SetText(lines);
    bool toggle = false;
    for (auto _ : state) {
        check.Replace(line, 1, (toggle = !toggle) ? typed : original);
        AskAsTheWindowDoes(check, line);
    }
}

/// Enter in the middle of a line, and Backspace joining it again: each
/// iteration is one keystroke, which moves every line after it.
void EnterAndBackspace(benchmark::State& state, const BenchCase& trace)
{
    std::vector<std::wstring> lines = EditLines(trace);
    const std::size_t line = lines.size() / 2;
    const std::wstring& text = lines[line];
    const std::vector<std::wstring> split = {text.substr(0, 10), text.substr(10)};
    const std::vector<std::wstring> joined = {text};
    TextCheck check;
    check.SetText(lines);
    bool toggle = false;
    for (auto _ : state) {
        toggle = !toggle;
        check.Replace(line, toggle ? 1 : 2, toggle ? split : joined);
        AskAsTheWindowDoes(check, line);
    }
}

/// Checking the whole text again, as a model without edits would on every keystroke.
void WholeText(benchmark::State& state, const BenchCase& trace)
{
    const std::vector<std::wstring> lines = EditLines(trace);
    TextCheck check;
    for (auto _ : state) {
        check.SetText(lines);
        AskAsTheWindowDoes(check, lines.size() / 2);
    }
}

/// The parser alone on the same text, for scale: what a Save spends on it.
void ParseOnly(benchmark::State& state, const BenchCase& trace)
{
    CTraceData data;
    CTextToMemTrace converter(&data);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            converter.ParseTextLines(trace.lines, data.m_traceHeader, data.m_aStimulus, data.m_aResponse));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const test::TempDir folder;
    const BenchCase longestText = MakeBenchCase(65535, 1, folder.path());
    Register("keystroke", longestText, Keystroke);
    Register("enter-backspace", longestText, EnterAndBackspace);
    Register("whole-text", longestText, WholeText);
    Register("parse-only", longestText, ParseOnly);

    HeapCounter heapCounter;
    benchmark::RegisterMemoryManager(&heapCounter);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::RegisterMemoryManager(nullptr);
    benchmark::Shutdown();
    return 0;
}
