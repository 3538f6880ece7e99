/*
 * Holds finished tracks whose files the storage refused and keeps trying to write them until the
 * program ends, when what is left is saved whole in another folder. A track enters through Add,
 * which enforces the point bound, and goes once FileMissesChanges turns false or KeepIn has saved
 * a copy. The destructor logs what remains, so KeepAtEnd has to run before it. The free functions
 * at the end do the reverse at the next start, moving the kept files into the tracks folder.
 */
#include "QvLibC/Nav/QvUnwrittenTracks.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFiles.h"
#include "QvLibC/Base/QvPathNames.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/QuietHostFailures.h"
#include "platform/Log.h"

#include <algorithm>
#include <string>

namespace {

void LogGivenUp(const CNavTrack& track, const char* why)
{
    platform::Log(platform::LogLevel::Warning, "storage: track \"" + platform::Cp1252ToUtf8(track.Path().View()) +
                                                   "\" given up unwritten (" + std::to_string(track.Count()) +
                                                   " points): " + why);
}

} // namespace

CUnwrittenTracks::~CUnwrittenTracks()
{
    for (const auto& track : m_tracks) LogGivenUp(*track, "the program ended before the storage took it");
}

void CUnwrittenTracks::Add(std::unique_ptr<CNavTrack> track)
{
    // A null track or one already up to date is dropped here: the list takes only tracks that
    // still have something to write.
    if (track == nullptr || !track->FileMissesChanges()) return;
    m_tracks.push_back(std::move(track));
    KeepWithinBound();
}

void CUnwrittenTracks::RetryWrites()
{
    for (const auto& track : m_tracks) track->WriteMissedChanges(CNavTrack::RetryWhen::Due);
    std::erase_if(m_tracks, [](const auto& track) { return !track->FileMissesChanges(); });
}

int32_t CUnwrittenTracks::KeepAtEnd(const CStr& keepFolder)
{
    // The normal file is tried first, without waiting for the retry interval, so a copy is made
    // only for a track that still misses changes.
    for (const auto& track : m_tracks) track->WriteMissedChanges(CNavTrack::RetryWhen::Now);
    // The predicate also does the saving: KeepIn runs only when the first test fails, and a track
    // whose copy fails stays in the list and counts in the result.
    std::erase_if(m_tracks, [&](const auto& track) {
        return !track->FileMissesChanges() || KeepIn(*track, keepFolder);
    });
    return PointCount();
}

bool CUnwrittenTracks::KeepIn(const CNavTrack& track, const CStr& keepFolder)
{
    const platform::QuietHostFailures quiet;
    int32_t error = ErrNone;
    ForceDirectories(keepFolder, error);
    const CStr kept = keepFolder.Concat(CStr(ExtractFileNamePtr(track.Path().Text())));
    // Writes all points, not just the missing ones, because the copy must stand alone as a track
    // file. It is skipped when the folder could not be made, and that error then makes the result
    // false.
    if (error == ErrNone)
        CNavTrack::SavePoints(kept, track.Name(), track.Timed(), track.Colour, track.Points().begin(), track.Count(),
                              nullptr, error);
    if (error != ErrNone) return false;
    platform::Log(platform::LogLevel::Warning, "storage: track \"" + platform::Cp1252ToUtf8(track.Path().View()) +
                                                   "\" kept in \"" + platform::Cp1252ToUtf8(kept.View()) + "\" (" +
                                                   std::to_string(track.Count()) +
                                                   " points) until a start puts it in its folder");
    return true;
}

void CUnwrittenTracks::LeavePath(const CStr& path)
{
    for (const auto& track : m_tracks)
        if (track->Path() == path) track->LeaveRecordingPath();
}

int32_t CUnwrittenTracks::PointCount() const
{
    int32_t count = 0;
    for (const auto& track : m_tracks) count += track->Count();
    return count;
}

void CUnwrittenTracks::KeepWithinBound()
{
    // Each pass either thins one track, the first in the list that still can be, or removes the
    // oldest, so the total falls until it fits. An empty list counts 0 points, so with a bound of
    // 0 or more front() always has a track.
    while (PointCount() > m_mostPoints) {
        const bool thinned = std::any_of(m_tracks.begin(), m_tracks.end(),
                                         [](const auto& track) { return track->ThinUnwrittenPoints(); });
        if (thinned) continue;
        // Too short to thin: kept in the device's memory when it takes it.
        if (!KeepIn(*m_tracks.front(), KeptTracksFolder()))
            LogGivenUp(*m_tracks.front(), "too many points wait for the storage");
        m_tracks.erase(m_tracks.begin());
    }
}

CStr KeptTracksFolder()
{
    return GetTempFolder().ConcatText("Unwritten tracks\\");
}

namespace {

// Whether the file at `path` holds the beginning of `kept`: the same first
// point and no more points.
bool HoldsBeginningOf(const CStr& path, const CNavTrack& kept)
{
    CNavTrack there(CNavTrack::WriteFile::No);
    int32_t error = ErrNone;
    there.LoadFile(path, error);
    // The load error is not looked at; a file that yields no points fails here instead. With 450
    // kept points, a file of 300 can be their beginning, one of 500 cannot and is left alone.
    if (there.Count() == 0 || there.Count() > kept.Count()) return false;
    const CTrackPoint& a = there.Point(0);
    const CTrackPoint& b = kept.Point(0);
    return a.time == b.time && a.latitude == b.latitude && a.longitude == b.longitude;
}

bool PutKeptTrackInPlace(const CStr& keptPath, const CStr& tracksFolder)
{
    CNavTrack kept(CNavTrack::WriteFile::No);
    int32_t error = ErrNone;
    kept.LoadFile(keptPath, error);
    // A file that fails to load or has fewer than two points stays where it is; past this test
    // Point(0) exists.
    if (error != ErrNone || kept.Count() < 2) return false;
    const CStr fileName(ExtractFileNamePtr(keptPath.Text()));
    CStr target = tracksFolder.Concat(fileName);
    // The old file must go before the move. If the move then fails, the kept file is still there,
    // and the next start finds the name free.
    if (FileExists(target)) {
        if (HoldsBeginningOf(target, kept)) {
            // The kept file holds all of it; until the move the kept file stays.
            FileDelete(target, error);
            if (error != ErrNone) return false;
        } else {
            target = MakeDatedTrackPath(tracksFolder, kept.Point(0).time);
        }
    }
    if (platform::MoveFile(keptPath.View(), target.View()) != platform::kErrorNone) return false;
    platform::Log(platform::LogLevel::Warning, "storage: track kept at the end of an earlier run put in \"" +
                                                   platform::Cp1252ToUtf8(target.View()) + "\"");
    return true;
}

} // namespace

int32_t PutKeptTracksInPlace(const CStr& keepFolder, const CStr& tracksFolder)
{
    if (!DirectoryExists(keepFolder)) return 0;
    CStringList kept;
    // The names are collected before the first move, so the moves do not change the folder while
    // it is being searched.
    FindFiles(keepFolder, CStr("*.trk"), false, kept);
    int32_t placed = 0;
    for (int32_t i = 0; i < kept.Count(); ++i)
        if (PutKeptTrackInPlace(kept.String(i), tracksFolder)) ++placed;
    return placed;
}
