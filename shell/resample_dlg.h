#pragma once

#include "core/exchange_trace.h"
#include "shell/operation_dlg.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class CResampleDlg;
}

/// Trace > Resample...: the trace interpolated, keeping phase, onto a number
/// of equally spaced points from its first to its last frequency, onto the
/// frequencies of another trace, or onto equally spaced points from a start
/// to a stop frequency; the result previewed in the plot.
class CResampleDlg : public COperationDlg {
    Q_OBJECT

public:
    /// A trace whose frequencies to take: its file name and frequencies, or
    /// why it cannot serve (the reader's message, naming the file).
    struct ChosenGrid {
        QString fileName;
        std::vector<double> frequencies;
        std::wstring error;
    };
    /// Asks for a trace and reads it; nothing when the user cancelled.
    using GridChooser = std::function<std::optional<ChosenGrid>()>;

    /// trace: the shown trace, whose points and frequencies the fields offer first.
    CResampleDlg(const ExchangeTrace& trace, GridChooser chooser, OperationPreview preview, QWidget* parent = nullptr);
    ~CResampleDlg() override;

    Outcome<TraceOperation> Operation() const override;
    /// Asks for the trace whose frequencies to take (Browse...).
    void ChooseGrid();

private:
    /// Greys the fields of the ways not chosen, then the state.
    void ShowFields();

    GridChooser m_chooser;
    std::optional<ChosenGrid> m_grid;
    std::unique_ptr<Ui::CResampleDlg> ui;
};
