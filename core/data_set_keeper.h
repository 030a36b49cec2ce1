#pragma once

#include "core/trace_data.h"

// Keeps the data set of the shown trace across an Open. When the Open failed
// before it replaced the lines, or threw, the window goes on showing the
// previous lines, so the whole previous data set comes back with them (all but
// the error text, which tells of the Open): the lines shown and the header
// bytes they are saved with always belong together.
//
// The data set is moved aside, not copied: an Open of the largest trace would
// otherwise copy all its lines for nothing. The Open then finds empty arrays
// and lines, and the header record and point counts in place (a text open
// reads no header record and shows the one it finds), as it would without the
// keeper.
class DataSetKeeper {
public:
    explicit DataSetKeeper(CTraceData& data) noexcept;
    /// Brings the previous data set back unless Settle was called: an
    /// exception from the Open is passing.
    ~DataSetKeeper();
    DataSetKeeper(const DataSetKeeper&) = delete;
    DataSetKeeper& operator=(const DataSetKeeper&) = delete;

    /// After the Open returned: the new data set stays when it replaced the
    /// lines; otherwise the previous one comes back.
    void Settle(bool linesReplaced) noexcept;

private:
    void Restore() noexcept;

    CTraceData& m_data;
    CTraceData m_kept;
    bool m_settled = false;
};
