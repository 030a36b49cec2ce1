/*
 * Moves a data set aside and puts it back, error text excepted, unless Settle reports replaced
 * lines.
 */
#include "core/data_set_keeper.h"

#include <string>
#include <utility>

DataSetKeeper::DataSetKeeper(CTraceData& data) noexcept
    : m_data(data), m_kept(std::move(data))
{
}

DataSetKeeper::~DataSetKeeper()
{
    if (!m_settled)
        Restore();
}

void DataSetKeeper::Settle(bool linesReplaced) noexcept
{
    // Set before Restore runs, so that the destructor cannot move the emptied m_kept back over the
    // data.
    m_settled = true;
    if (!linesReplaced)
        Restore();
}

void DataSetKeeper::Restore() noexcept
{
    // Moves only: nothing here can throw, also while an exception passes.
    std::wstring error = std::move(m_data.m_strError);
    m_data = std::move(m_kept);
    m_data.m_strError = std::move(error);
}
