#pragma once

#include "core/deferred_sync_batch.h"
#include "core/failure_text.h"
#include "core/file_error.h"
#include "core/same_file.h"
#include "tools/convert/commands.h"
#include "tools/convert/console.h"

#include <atomic>
#include <csignal>
#include <exception>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// How every command of qelcorvane-convert works through its files: one file
// at a time, each one's failure its own line, a signal heeded between files,
// the files a batch writes synced together at the end and claimed so that no
// batch writes one file twice.

namespace batch {

/// The signal that RequestStop was called for (from its handler); 0 while none.
/// Lock-free, so that a handler may set it and any thread read it.
extern std::atomic<int> g_stopSignal;
static_assert(std::atomic<int>::is_always_lock_free);

std::wstring SignalName(int signalNumber);

} // namespace batch

/// How the work on one file ended.
enum class FileOutcome { Done, Failed };

/// Runs the work on one file. The work reports its own failures and returns
/// its outcome; the core's exceptions (a file system failure in the middle
/// of a read or write, exhausted memory) become the file's error line here, so
/// that the other files of a batch are still done.
template <class Work>
[[nodiscard]] FileOutcome RunOnFile(CConsole& console, const std::wstring& path, Work&& work)
{
    try {
        return work();
    } catch (const std::exception& error) {
        console.Error(path, FailureText(error));
    }
    return FileOutcome::Failed;
}

/// Runs the work on each file in turn; the command's exit status.
template <class Work>
int RunOnFiles(CConsole& console, const std::vector<std::wstring>& files, Work&& work)
{
    bool anyFailed = false;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (const int signalNumber = batch::g_stopSignal) {
            console.EndProgress();
            for (std::size_t j = i; j < files.size(); ++j)
                console.Error(files[j], L"not done: stopped by " + batch::SignalName(signalNumber));
            return 128 + signalNumber;
        }
        console.Progress(i + 1, files.size(), files[i]);
        anyFailed |= RunOnFile(console, files[i], [&] { return work(files[i]); }) == FileOutcome::Failed;
    }
    console.EndProgress();
    return anyFailed ? kExitFailure : kExitSuccess;
}

/// Runs a conversion over files as one deferred-sync batch: a file that is new
/// is synced with the others at the end, once per file system, and the command
/// succeeds only when that sync does (a file it replaces is synced at once).
template <class Work>
int RunConversion(CConsole& console, const std::vector<std::wstring>& files, Work&& work)
{
    qel::DeferredSyncBatch syncs;
    int status = RunOnFiles(console, files, std::forward<Work>(work));
    for (const qel::FileError& failure : syncs.Finish()) {
        console.Error(failure.path(), L"sync failed, the files written here may not be on disk: " + failure.reason());
        if (status == kExitSuccess)
            status = kExitFailure;
    }
    return status;
}

/// Claims a batch's outputs for an input: true when they are its alone;
/// false, after reporting it, when another input of the batch writes one of them.
[[nodiscard]] bool ClaimOutputs(CConsole& console, BatchOutputs& claims, const std::wstring& input,
                                std::initializer_list<const std::wstring*> outputs);

/// Claims the files a conversion saves whole (a memory-trace file, a text
/// and its side file) for an input: true when they are its alone, none is a
/// pipe or a device and none is one of inputs (the files it reads); false
/// after reporting why not, in that order. Each output is looked at once:
/// one that does not exist is neither an input nor a device.
[[nodiscard]] bool ClaimSavedFiles(CConsole& console, BatchOutputs& claims, const std::wstring& input,
                                   std::initializer_list<const std::wstring*> outputs,
                                   const std::vector<const std::wstring*>& inputs = {});

/// The work on one file of a batch, its claims given up when it fails, so
/// that a file that wrote nothing keeps no other input from its outputs.
template <class Work>
auto ReleasingOnFailure(BatchOutputs& claims, Work&& work)
{
    return [&claims, work = std::forward<Work>(work)](const std::wstring& path, auto&&... more) {
        const FileOutcome outcome = work(path, std::forward<decltype(more)>(more)...);
        if (outcome == FileOutcome::Failed)
            claims.Release(path);
        return outcome;
    };
}

/// A reader's error: one that names the file and line itself ("a.s2p:17:
/// ...", by the file's name) gets the path as given in the name's place, so
/// that an editor finds the file; any other gets the path in front.
void ReportReadError(CConsole& console, const std::wstring& path, const std::wstring& error);
