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

bool ChartHasFrequencyAxis(ChartKind kind)
{
    return kind != ChartKind::Smith;
}
