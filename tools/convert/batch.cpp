#include "tools/convert/batch.h"

#include "core/atomic_file_writer.h"
#include "core/path_parts.h"

namespace batch {

volatile std::sig_atomic_t g_stopSignal = 0;

std::wstring SignalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM: return L"SIGTERM";
    case SIGHUP: return L"SIGHUP";
    default: return L"signal " + std::to_wstring(signalNumber);
    }
}

} // namespace batch

void RequestStop(int signalNumber) noexcept { batch::g_stopSignal = signalNumber; }

bool ClaimOutputs(CConsole& console, BatchOutputs& claims, const std::wstring& input,
                  std::initializer_list<const std::wstring*> outputs)
{
    for (const std::wstring* output : outputs) {
        if (const std::wstring* claimant = claims.Claim(input, *output)) {
            console.Error(input, OutputClaimedMessage(*output, *claimant));
            claims.Release(input);
            return false;
        }
    }
    return true;
}

bool ClaimSavedFiles(CConsole& console, BatchOutputs& claims, const std::wstring& input,
                     std::initializer_list<const std::wstring*> outputs)
{
    for (const std::wstring* output : outputs)
        if (qel::IsStreamTarget(*output)) {
            console.Error(input, qel::StreamTargetMessage(*output));
            return false;
        }
    return ClaimOutputs(console, claims, input, outputs);
}

void ReportReadError(CConsole& console, const std::wstring& path, const std::wstring& error)
{
    const std::wstring_view name = FileNamePart(path);
    if (error.starts_with(name) && error.compare(name.size(), 1, L":") == 0)
        console.ErrorLine(path + error.substr(name.size()));
    else
        console.Error(path, error);
}
