/*
 * Maps a chart kind to its display name, value unit, axis title and whether its horizontal axis is
 * the frequency. The switches have no default, so a compiler that warns about unhandled
 * enumerators can point at a newly added kind; a value outside the enum yields an empty string.
 */
#include "plot/chart_kind.h"

std::wstring ChartKindName(ChartKind kind)
{
    switch (kind) {
    case ChartKind::LogMagnitude: return L"Log magnitude";
    case ChartKind::Phase: return L"Phase";
    case ChartKind::GroupDelay: return L"Group delay";
    case ChartKind::RealImaginary: return L"Real/Imaginary";
    case ChartKind::Vswr: return L"VSWR";
    case ChartKind::Smith: return L"Smith chart";
    }
    return {};
}

std::wstring ChartValueUnit(ChartKind kind)
{
    switch (kind) {
    case ChartKind::LogMagnitude: return L"dB";
    case ChartKind::Phase: return L"\u00B0";
    case ChartKind::GroupDelay: return L"ns";
    case ChartKind::RealImaginary:
    case ChartKind::Vswr:
    case ChartKind::Smith: return {};
    }
    return {};
}

std::wstring ChartValueTitle(ChartKind kind, bool unwrappedPhase)
{
    std::wstring title;
    switch (kind) {
    case ChartKind::LogMagnitude: title = L"Magnitude"; break;
    case ChartKind::Phase: title = unwrappedPhase ? L"Unwrapped phase" : L"Phase"; break;
    case ChartKind::GroupDelay: title = L"Group delay"; break;
    case ChartKind::RealImaginary: title = L"Real, imaginary"; break;
    case ChartKind::Vswr: title = L"VSWR"; break;
    case ChartKind::Smith: return {};
    }
    // The unit comes from ChartValueUnit, so the two cannot disagree; a kind without one, such as
    // VSWR, keeps its bare title.
    if (const std::wstring unit = ChartValueUnit(kind); !unit.empty())
        title += L" (" + unit + L")";
    return title;
}

bool ChartHasFrequencyAxis(ChartKind kind)
{
    return kind != ChartKind::Smith;
}
