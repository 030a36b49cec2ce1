/*
 * Heeds a stop signal and keeps the inputs of one batch off each other's outputs. RequestStop
 * stores the signal's number, which RunOnFiles looks at before it starts a file. ClaimOutputs and
 * ClaimSavedFiles look up an input's outputs and enter them in the BatchOutputs shared by the
 * batch. A refusal goes to the console as the input's error line and comes back as false, so the
 * caller must not write then.
 */
#include "tools/convert/batch.h"

#include "core/atomic_file_writer.h"
#include "core/messages.h"
#include "core/path_parts.h"

#include <algorithm>
#include <vector>

namespace batch {

std::atomic<int> g_stopSignal = 0;

std::wstring SignalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM: return L"SIGTERM";
    case SIGHUP: return L"SIGHUP";
    default: return L"signal " + std::to_wstring(signalNumber);
    }
}

} // namespace batch

// Does nothing but store to a lock-free atomic, since it runs inside a signal handler.
void RequestStop(int signalNumber) noexcept { batch::g_stopSignal = signalNumber; }

namespace {

/// Whether no output before it is spelled alike: a memory-trace file is the
/// first and the last file it saves, looked at once.
bool FirstSpelling(std::initializer_list<const std::wstring*> outputs, const std::wstring* const* at)
{
    // For outputs a, b, a the third is compared with a and b and counts as a repeat; the first has
    // an empty range before it, so it passes.
    return std::none_of(outputs.begin(), at, [at](const std::wstring* earlier) { return *earlier == **at; });
}

/// Claims an output, looked at already, for input: false, after reporting
/// it and giving up input's claims, when another input has claimed it.
bool ClaimLooked(CConsole& console, BatchOutputs& claims, const std::wstring& input, const std::wstring& output,
                 const FileIdentity& identity)
{
    const std::wstring* claimant = claims.Claim(input, identity);
    if (claimant == nullptr)
        return true;
    console.Error(input, OutputClaimedMessage(output, *claimant));
    claims.Release(input);
    return false;
}

} // namespace

bool ClaimOutputs(CConsole& console, BatchOutputs& claims, const std::wstring& input,
                  std::initializer_list<const std::wstring*> outputs)
{
    for (auto it = outputs.begin(); it != outputs.end(); ++it)
        if (FirstSpelling(outputs, it) && !ClaimLooked(console, claims, input, **it, claims.Look(**it)))
            return false;
    return true;
}

bool ClaimSavedFiles(CConsole& console, BatchOutputs& claims, const std::wstring& input,
                     std::initializer_list<const std::wstring*> outputs,
                     const std::vector<const std::wstring*>& inputs)
{
    // Runs parallel to named: looked[i] is the identity of *named[i].
    std::vector<FileIdentity> looked;
    std::vector<const std::wstring*> named;  // the outputs spelled differently, in order
    for (auto it = outputs.begin(); it != outputs.end(); ++it)
        if (FirstSpelling(outputs, it)) {
            looked.push_back(claims.Look(**it));
            named.push_back(*it);
        }
    const auto exists = [&looked](std::size_t i) { return !looked[i].inode.empty(); };
    // The two refusals that need no claim come before the claiming loop, so returning from them
    // leaves claims untouched.
    for (std::size_t i = 0; i < named.size(); ++i)
        if (exists(i) && std::any_of(inputs.begin(), inputs.end(),
                                     [&](const std::wstring* read) { return IsSameFile(*named[i], *read); })) {
            console.Error(input, OutputIsInputMessage(*named[i]));
            return false;
        }
    for (std::size_t i = 0; i < named.size(); ++i)
        if (exists(i) && qel::IsStreamTarget(*named[i])) {
            console.Error(input, qel::StreamTargetMessage(*named[i]));
            return false;
        }
    for (std::size_t i = 0; i < named.size(); ++i)
        if (!ClaimLooked(console, claims, input, *named[i], looked[i]))
            return false;
    return true;
}

void ReportReadError(CConsole& console, const std::wstring& path, const std::wstring& error)
{
    const std::wstring_view name = FileNamePart(path);
    // starts_with has shown that error is at least as long as name, so compare cannot throw. With
    // path "in/a.s2p", "a.s2p:17: bad" becomes "in/a.s2p:17: bad".
    if (error.starts_with(name) && error.compare(name.size(), 1, L":") == 0)
        console.ErrorLine(path + error.substr(name.size()));
    else
        console.Error(path, error);
}
