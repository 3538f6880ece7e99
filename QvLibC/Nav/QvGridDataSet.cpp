/*
 * Owns the loaded grid files and answers lookups by walking them in loading order, with
 * FirstOfKind picking the one series per file that the other searches then test.
 */
#include "QvLibC/Nav/QvGridDataSet.h"

CGridFile& CGridDataSet::AddFile(std::unique_ptr<CGridFile> file)
{
    // The file is held by pointer, so the returned reference stays valid when the vector grows.
    m_files.push_back(std::move(file));
    return *m_files.back();
}

CGridSeries* CGridDataSet::FirstOfKind(const CGridFile& file, int32_t kind) const
{
    for (const auto& series : file.series)
        if (series->Kind() == kind) return series.get();
    return nullptr;
}

CGridSeries* CGridDataSet::FindSeriesAt(int32_t kind, const CGeoPos& position) const
{
    for (const auto& file : m_files) {
        CGridSeries* series = FirstOfKind(*file, kind);
        if (series != nullptr && series->HasData() && series->Geometry().Contains(position)) return series;
    }
    return nullptr;
}

int32_t CGridDataSet::CountSeries(int32_t kind) const
{
    int32_t count = 0;
    for (const auto& file : m_files) {
        const CGridSeries* series = FirstOfKind(*file, kind);
        if (series != nullptr && series->HasData()) ++count;
    }
    return count;
}

CGridSeries* CGridDataSet::FindSeries(int32_t kind, int32_t n) const
{
    for (const auto& file : m_files) {
        CGridSeries* series = FirstOfKind(*file, kind);
        if (series == nullptr || !series->HasData()) continue;
        // Counts down over the files with data: n = 1 skips one match and returns the next, and a
        // negative n gives null.
        if (n-- == 0) return series;
    }
    return nullptr;
}
