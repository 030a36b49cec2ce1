#include "plot/polyline_builder.h"

#include <algorithm>
#include <cmath>

namespace {

/// How far outside the area a point may lie: rasterisers misbehave on huge
/// coordinates, and a line leaving the area that far is straight enough.
constexpr double kOutside = 1e6;

/// Runs of the series' samples as pixel points, a column of more than four
/// points reduced to its first, lowest, highest and last.
class RunBuilder {
public:
    RunBuilder(const PlotMapping& mapping, bool decimate, std::vector<std::vector<PixelPoint>>& out)
        : m_mapping(mapping), m_decimate(decimate), m_out(out)
    {
        const PlotRect& area = mapping.Area();
        m_top = area.top;
        m_bottom = area.top + area.height;
        m_left = area.left;
        m_right = area.left + area.width;
    }

    void Add(const ChartSample& sample)
    {
        if (sample.gap) {
            EndRun();
            return;
        }
        double y;
        if (sample.clipped)
            y = sample.y < 0 ? m_bottom : m_top;
        else
            y = std::clamp(m_mapping.Y(sample.y), m_top - kOutside, m_bottom + kOutside);
        const double x = std::clamp(m_mapping.X(sample.x), m_left - kOutside, m_right + kOutside);
        if (std::isnan(x) || std::isnan(y)) {
            EndRun();
            return;
        }
        if (m_run == nullptr)
            StartRun();
        if (!m_decimate) {
            m_run->push_back({x, y});
            return;
        }
        const double column = std::floor(x);
        if (m_count == 0 || column != m_column) {
            EndColumn();
            m_column = column;
            m_columnStart = m_run->size();
        }
        Take({x, y});
    }

    /// Closes the last run; the polylines past it are dropped.
    void Finish()
    {
        EndRun();
        m_out.resize(m_used);
    }

private:
    void StartRun()
    {
        if (m_used == m_out.size())
            m_out.emplace_back();
        m_run = &m_out[m_used++];
        m_run->clear();
        m_count = 0;
    }

    void EndRun()
    {
        EndColumn();
        m_run = nullptr;
    }

    /// A point of the current column: kept as it is up to four, then only
    /// the column's extremes are followed.
    void Take(PixelPoint point)
    {
        ++m_count;
        if (m_count == 1) {
            m_first = m_lowest = m_highest = point;
            m_lowestIndex = m_highestIndex = 1;
        } else {
            if (point.y > m_lowest.y) {  // pixels grow downward: the lowest value is the largest y
                m_lowest = point;
                m_lowestIndex = m_count;
            }
            if (point.y < m_highest.y) {
                m_highest = point;
                m_highestIndex = m_count;
            }
        }
        m_last = point;
        if (m_count <= 4)
            m_run->push_back(point);
        else if (m_count == 5)
            m_run->resize(m_columnStart);
    }

    /// Writes the reduced column: first, the extremes in their order, last.
    void EndColumn()
    {
        if (m_run != nullptr && m_count > 4) {
            m_run->push_back(m_first);
            const bool lowestFirst = m_lowestIndex < m_highestIndex;
            const std::size_t firstIndex = lowestFirst ? m_lowestIndex : m_highestIndex;
            const std::size_t secondIndex = lowestFirst ? m_highestIndex : m_lowestIndex;
            const PixelPoint& firstExtreme = lowestFirst ? m_lowest : m_highest;
            const PixelPoint& secondExtreme = lowestFirst ? m_highest : m_lowest;
            if (firstIndex != 1 && firstIndex != m_count)
                m_run->push_back(firstExtreme);
            if (secondIndex != 1 && secondIndex != m_count && secondIndex != firstIndex)
                m_run->push_back(secondExtreme);
            m_run->push_back(m_last);
        }
        m_count = 0;
    }

    const PlotMapping& m_mapping;
    const bool m_decimate;
    std::vector<std::vector<PixelPoint>>& m_out;
    double m_top = 0, m_bottom = 0, m_left = 0, m_right = 0;
    std::size_t m_used = 0;                  // polylines of out filled so far
    std::vector<PixelPoint>* m_run = nullptr;  // the run being filled
    // The current pixel column of the run.
    double m_column = 0.0;
    std::size_t m_columnStart = 0;           // its first point's index in the run
    std::size_t m_count = 0;                 // its points so far
    PixelPoint m_first, m_lowest, m_highest, m_last;
    std::size_t m_lowestIndex = 0, m_highestIndex = 0;  // 1-based within the column
};

} // namespace

void BuildPolylines(const ChartSeries& series, const PlotMapping& mapping, bool decimateByColumn,
                    std::vector<std::vector<PixelPoint>>& out)
{
    RunBuilder builder(mapping, decimateByColumn, out);
    for (const ChartSample& sample : series.samples)
        builder.Add(sample);
    builder.Finish();
}
