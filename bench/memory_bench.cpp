// The peak memory of qelcorvane-convert's commands on the largest hostile
// inputs: files of up to 16 MiB (the readers' budget) made to hold as much as
// they can — a CITIfile whose one SEG line names 4.19 million points,
// Touchstone and CSV files of millions of tiny records, a text whose every
// line warns, a text of the longest lines a text may keep. Each command runs
// as its own process; its peak resident set (ru_maxrss) is what the kernel
// reports when it ends. One line per run:
//
//   command="import --points 2001 seg.cti" status=0 peak_kib=20736
//
// Usage: qelcorvane_bench_memory [FOLDER]   (default: a new folder in /tmp,
// removed after; a folder given keeps the inputs, and errors.txt the commands'
// messages)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBudget = std::size_t{16} << 20;  // the readers' file budget

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

/// Records "prefix N suffix" with N counting up, until the next would pass the budget.
std::string Records(std::string head, const char* format, std::size_t budget = kBudget)
{
    std::string text = std::move(head);
    char line[64];
    for (std::size_t i = 1;; ++i) {
        const int length = std::snprintf(line, sizeof line, format, i);
        if (text.size() + static_cast<std::size_t>(length) + 8 > budget)
            break;
        text.append(line, static_cast<std::size_t>(length));
    }
    return text;
}

/// A 907-byte instrument header whose uHdrSize names its length.
std::string Header()
{
    std::string header(907, '\0');
    header[891] = 16;  // uHdrSize: 907 - 891
    return header;
}

void MakeInputs(const fs::path& folder)
{
    // One SEG line for as many points as 16 MiB of "0,0" lines can give them.
    const std::size_t points = (kBudget - 200) / 4;
    std::string citi = "CITIFILE A.01.00\nNAME MEMORY\nVAR FREQ MAG " + std::to_string(points) +
                       "\nDATA S RI\nSEG_LIST_BEGIN\nSEG 1000000 6000000000 " + std::to_string(points) +
                       "\nSEG_LIST_END\nBEGIN\n";
    citi.reserve(kBudget);
    for (std::size_t i = 0; i < points; ++i)
        citi += "0,0\n";
    citi += "END\n";
    Write(folder / "seg.cti", citi);
    Write(folder / "tiny.s1p", Records("# Hz S RI R 50\n", "%zu 0 0\n"));
    Write(folder / "tiny.csv", Records("f,re,im\n", "%zu,0,0\n"));
    // Every data line warns three times: digits a float does not keep, twice, and no increase.
    std::string warnings = "# DataVersStimFactor = 1\r\n";
    for (int i = 0; i < 65535; ++i)
        warnings += "1e9; 1.23456789; 0.123456789\r\n";
    Write(folder / "warnings.txt", warnings);
    Write(folder / "warnings.mtrhdr", Header());
    // The longest lines a text may keep: 8 Mi characters in all.
    std::string longLines = "# DataVersStimFactor = 1\r\n";
    for (int i = 1; longLines.size() < (std::size_t{8} << 20) - 300; ++i)
        longLines += std::to_string(i) + "; 1.5; 2 " + std::string(240, 'x') + "\r\n";
    Write(folder / "long.txt", longLines);
    Write(folder / "long.mtrhdr", Header());
}

/// Runs the program with the arguments in folder; its exit status and peak resident set in KiB.
std::pair<int, long> Run(const fs::path& folder, const std::vector<std::string>& arguments)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0)
            std::_Exit(127);
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("errors.txt", "a", stderr))
            std::_Exit(127);
        std::vector<char*> argv{const_cast<char*>(QELCORVANE_CONVERT_PATH), const_cast<char*>("--quiet")};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(QELCORVANE_CONVERT_PATH, argv.data());
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), usage.ru_maxrss};
}

} // namespace

int main(int argc, char** argv)
{
    const bool ownFolder = argc <= 1;
    const fs::path folder =
        !ownFolder ? fs::path(argv[1]) : fs::temp_directory_path() / ("qelcorvane-memory-" + std::to_string(::getpid()));
    if (argc <= 2) {
        fs::create_directories(folder);
        MakeInputs(folder);
        // A child's peak counts the pages it had before its exec: the runs
        // start from a fresh, small process, not from the one that made 16
        // MiB inputs.
        std::fflush(stdout);
        const std::string self = fs::read_symlink("/proc/self/exe");
        const std::string keep = ownFolder ? "--remove" : "--keep";
        ::execl(self.c_str(), self.c_str(), folder.c_str(), keep.c_str(), static_cast<char*>(nullptr));
        return 1;
    }
    const std::vector<std::vector<std::string>> commands{
        {"import", "seg.cti"},
        {"import", "--points", "2001", "seg.cti"},
        {"import", "tiny.s1p"},
        {"import", "--points", "2001", "tiny.s1p"},
        {"import", "tiny.csv"},
        {"import", "--points", "2001", "-o", "tiny.txt", "tiny.csv"},
        {"check", "warnings.txt"},
        {"check", "--json", "warnings.txt"},
        {"check", "--json", "long.txt"},
        {"show", "long.txt"},
        {"info", "--json", "long.txt"},
        {"to-trace", "long.txt"},
        {"export", "-f", "csv", "long.txt"},
        {"to-text", "tiny.mt1"},  // the 2001 points import --points wrote
        {"export", "-f", "citi", "-o", "tiny.cti", "tiny.mt1"},
    };
    for (const std::vector<std::string>& command : commands) {
        const auto [status, peak] = Run(folder, command);
        std::ostringstream line;
        for (const std::string& word : command)
            line << (line.tellp() > 0 ? " " : "") << word;
        std::printf("command=\"%s\" status=%d peak_kib=%ld\n", line.str().c_str(), status, peak);
        std::fflush(stdout);
    }
    if (std::string(argv[2]) == "--remove")
        fs::remove_all(folder);
    return 0;
}
