// QvGridDataSet.h: the loaded grid files, and the lookup of the series of a
// quantity kind that covers a position. Of each file only the first series
// of a kind is considered.
#pragma once

#include "QvLibC/Nav/QvGridSeries.h"

#include <memory>
#include <vector>

struct CGridFile {
    std::vector<std::unique_ptr<CGridGeometry>> geometries;   // shared by its series
    std::vector<std::unique_ptr<CGridSeries>> series;
};

class CGridDataSet {
public:
    CGridFile& AddFile(std::unique_ptr<CGridFile> file);
    int32_t FileCount() const { return static_cast<int32_t>(m_files.size()); }

    // The first file (in loading order) whose first series of the kind has
    // data and covers the position; null when none.
    CGridSeries* FindSeriesAt(int32_t kind, const CGeoPos& position) const;
    // Files whose first series of the kind has data, and the n-th of them.
    int32_t CountSeries(int32_t kind) const;
    CGridSeries* FindSeries(int32_t kind, int32_t n) const;

private:
    CGridSeries* FirstOfKind(const CGridFile& file, int32_t kind) const;

    std::vector<std::unique_ptr<CGridFile>> m_files;
};
