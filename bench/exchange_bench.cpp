// Import, export, compare and transform of many files in one process, as
// qelcorvane-convert does them (its commands, run in this process, quiet):
// Touchstone files of 2001 points to memory-trace files, memory-trace files to
// Touchstone, each trace compared with the first, and each divided by it, written
// on the normal file system as one batch each, its final sync included. Times
// are reported, not judged: scripts/bench.sh times bench/import_export_skrf.py
// on the same files in the same run and writes both into docs/performance.md.
// Beside them, the floor of the file work alone: each memory-trace file read
// and saved as a new file (unnamed until written, then linked under its name)
// with plain system calls and no arithmetic, one file after the other, the
// batch's sync at the end.
//
// Names read "<job>/<files>x<points>.<place>".
//
// Environment: QELCORVANE_BENCH_DIR (default: a new folder in /tmp), whose
// folder "exchange" keeps the inputs for the script: traces/ (memory-trace
// files) and touchstone/ (their Touchstone exports); QELCORVANE_BENCH_PLACE,
// what the folder is on, for the names (default "disk"); QELCORVANE_BENCH_FILES,
// how many files (default 1000).

#include "bench/bench_case.h"

#include "core/text_encoding.h"
#include "tests/support/temp_dir.h"
#include "tools/convert/commands.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPoints = 2001;

/// The files of a folder with the extension, sorted, as wide paths.
std::vector<std::wstring> FilesIn(const fs::path& folder, const std::string& extension)
{
    std::vector<std::wstring> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == extension)
            files.push_back(PathBytesToWide(entry.path().string()));
    std::sort(files.begin(), files.end());
    return files;
}

/// An empty folder for a job's outputs, its old files gone from the disk.
void EmptyFolder(const fs::path& folder)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    ::sync();
}

/// Copies of the largest trace as traces/traceNNNN.mt1 and their Touchstone
/// exports as touchstone/traceNNNN.s1p.
void MakeInputs(const fs::path& folder, int count)
{
    const fs::path traces = folder / "traces", touchstone = folder / "touchstone";
    fs::remove_all(folder);
    fs::create_directories(traces);
    fs::create_directories(touchstone);
    const fs::path scratch = folder / "largest";
    fs::create_directories(scratch);
    const BenchCase largest = MakeBenchCase(kPoints, 1, scratch.string());
    for (int i = 1; i <= count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "trace%04d.mt1", i);
        fs::copy_file(largest.memTracePath, traces / name);
    }
    fs::remove_all(scratch);
    CConsole console(true);
    ExportSettings settings;
    settings.outputDir = PathBytesToWide(touchstone.string());
    if (RunExport(console, FilesIn(traces, ".mt1"), settings) != kExitSuccess)
        throw std::runtime_error("the Touchstone inputs could not be written");
}

void RegisterJob(const std::string& job, int count, const std::string& place, const fs::path& inputs,
                 const std::string& extension, const fs::path& outputs,
                 int (*run)(const std::vector<std::wstring>&, const std::wstring&))
{
    const std::string name = job + "/" + std::to_string(count) + "x" + std::to_string(kPoints) + "." + place;
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
        const std::vector<std::wstring> files = FilesIn(inputs, extension);
        const std::wstring outputDir = PathBytesToWide(outputs.string());
        for (auto _ : state) {
            state.PauseTiming();
            EmptyFolder(outputs);
            state.ResumeTiming();
            if (run(files, outputDir) != kExitSuccess)
                state.SkipWithError((job + " failed").c_str());
        }
        state.counters["files"] = static_cast<double>(files.size());
    })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

int ImportFiles(const std::vector<std::wstring>& files, const std::wstring& outputDir)
{
    CConsole console(true);
    ImportSettings settings;
    settings.outputDir = outputDir;
    return RunImport(console, files, settings);
}

int ExportFiles(const std::vector<std::wstring>& files, const std::wstring& outputDir)
{
    CConsole console(true);
    ExportSettings settings;
    settings.outputDir = outputDir;
    return RunExport(console, files, settings);
}

/// What a compare prints goes nowhere while it runs, as a script's would go to a file.
class StandardOutputDiscarded {
public:
    StandardOutputDiscarded()
    {
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    ~StandardOutputDiscarded()
    {
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
    }
    StandardOutputDiscarded(const StandardOutputDiscarded&) = delete;
    StandardOutputDiscarded& operator=(const StandardOutputDiscarded&) = delete;

private:
    int m_saved = -1;
};

/// Every trace against the first, as `compare FIRST FILE...`.
int CompareFiles(const std::vector<std::wstring>& files, const std::wstring&)
{
    CConsole console(true);
    CompareSettings settings;
    settings.reference = files.front();
    const StandardOutputDiscarded discarded;
    // 1 would mean a difference beyond a limit, and none is given.
    return RunCompare(console, files, settings);
}

/// Every trace divided by the first, as `transform --divide FIRST --output-dir DIR FILE...`.
int TransformFiles(const std::vector<std::wstring>& files, const std::wstring& outputDir)
{
    CConsole console(true);
    TransformSettings settings;
    TransformStep divide;
    divide.kind = TransformStep::Kind::Divide;
    divide.file = files.front();
    settings.steps.push_back(divide);
    settings.outputDir = outputDir;
    return RunTransform(console, files, settings);
}

/// The floor: every file read whole and saved under its name in the output
/// folder as a new file that has no name until it is written, with plain
/// system calls, then one sync of the file system.
int CopyFiles(const std::vector<std::wstring>& files, const std::wstring& outputDir)
{
    const std::string folder = WideToPathBytes(outputDir);
    std::vector<char> bytes(1 << 20);
    for (const std::wstring& file : files) {
        const std::string path = WideToPathBytes(file);
        const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t length = in < 0 ? -1 : ::read(in, bytes.data(), bytes.size());
        if (in >= 0)
            ::close(in);
        const int out = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
        if (length < 0 || out < 0 || ::write(out, bytes.data(), static_cast<std::size_t>(length)) != length)
            return kExitFailure;
        const std::string name = folder + "/" + path.substr(path.rfind('/') + 1);
        const bool linked = ::linkat(out, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
                            ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(out)).c_str(), AT_FDCWD,
                                     name.c_str(), AT_SYMLINK_FOLLOW) == 0;
        ::close(out);
        if (!linked)
            return kExitFailure;
    }
    const int any = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = any >= 0 && ::syncfs(any) == 0;
    if (any >= 0)
        ::close(any);
    return synced ? kExitSuccess : kExitFailure;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::optional<test::TempDir> ownFolder;
    fs::path folder;
    if (const char* chosen = std::getenv("QELCORVANE_BENCH_DIR"); chosen != nullptr && *chosen != '\0')
        folder = fs::absolute(chosen);
    else
        folder = ownFolder.emplace(test::TempDir::Place::Disk).path();
    folder /= "exchange";
    const char* chosenPlace = std::getenv("QELCORVANE_BENCH_PLACE");
    const std::string place = chosenPlace != nullptr && *chosenPlace != '\0' ? chosenPlace : "disk";
    const char* files = std::getenv("QELCORVANE_BENCH_FILES");
    const int count = files != nullptr && std::atoi(files) > 0 ? std::atoi(files) : 1000;
    benchmark::AddCustomContext("exchange_folder", folder.string());

    MakeInputs(folder, count);
    RegisterJob("ImportTouchstone", count, place, folder / "touchstone", ".s1p", folder / "imported", ImportFiles);
    RegisterJob("ExportTouchstone", count, place, folder / "traces", ".mt1", folder / "exported", ExportFiles);
    RegisterJob("CompareTraces", count, place, folder / "traces", ".mt1", folder / "compared", CompareFiles);
    RegisterJob("TransformDivide", count, place, folder / "traces", ".mt1", folder / "transformed", TransformFiles);
    RegisterJob("CopyFloor", count, place, folder / "traces", ".mt1", folder / "copied", CopyFiles);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The inputs stay for the script; the outputs go.
    fs::remove_all(folder / "imported");
    fs::remove_all(folder / "exported");
    fs::remove_all(folder / "compared");
    fs::remove_all(folder / "transformed");
    fs::remove_all(folder / "copied");
    return 0;
}
