// QvErrors.cpp: the message of every error code and its lookup.
//
// Sections: record helpers; the records, by group; the lookup.
//
// Texts are Windows-1252 bytes. Letters outside ASCII are hex escapes, and a
// literal is split right after an escape that a hex-digit letter follows
// ("avbr\xF6" "t"), since the escape would otherwise swallow that letter. The
// English texts are kept exactly as users and support know them, spelling
// slips ("occured", "durring", "to sent") included.
#include "QvLibC/Base/QvErrors.h"

#include <algorithm>

namespace {

// Record helpers: which slots a record fills is part of the data, so each row
// names its set by the helper it uses. Slots left out hold "" and show English.
// Slot order of CLanguageText: English, Dutch, German, French, Spanish,
// Italian, Danish, Swedish.

// Written before any translation existed: English only.
constexpr CLanguageText En(const char* en)
{
    // The outer braces build the CLanguageText, the inner ones its array of eight pointers. The
    // unused slots get "" and not a null pointer, so code that looks at the first character of a
    // slot to see whether it is filled can do so without a null test.
    return {{en, "", "", "", "", "", "", ""}};
}

// The suffixes in the name give the argument order, which is also the slot order. All arguments
// have the same type, so two exchanged translations compile without complaint and appear under the
// wrong language; compare each text with its position when adding a row. The record of
// ErrCancelled is built this way.
constexpr CLanguageText EnNlDeDkSe(const char* en, const char* nl, const char* de, const char* dk,
                                   const char* se)
{
    // The three empty strings hold the places of French, Spanish and Italian. They must stay: the
    // array is filled by position, so dropping one would move Danish from index 6 to 5, the
    // Italian slot, and Swedish from 7 to 6.
    return {{en, nl, de, "", "", "", dk, se}};
}

// The same set without German. kUnspecified is built with it, so a German user sees the English
// "Unspecified" for a code that has no record.
constexpr CLanguageText EnNlDkSe(const char* en, const char* nl, const char* dk, const char* se)
{
    // Four empty places here, indexes 2 to 5, because German is left out as well; Danish and
    // Swedish still land at 6 and 7.
    return {{en, nl, "", "", "", "", dk, se}};
}

constexpr CLanguageText EnNl(const char* en, const char* nl)
{
    return {{en, nl, "", "", "", "", "", ""}};
}

// The records, ascending by code (the lookup halves the table).
constexpr ErrorTextRecord kRecords[] = {
    // Group 0x0: general.
    {ErrNone, En("No error")},
    {ErrUnknown, En("Unknown error")},
    {ErrCancelled, EnNlDeDkSe("The operation was cancelled by the user",
                              "De bewerking is geannuleerd door de gebruiker",
                              "Die Bearbeitung is beended durch die Benutzer",
                              "Operationen blev afbruft af brugeren",
                              "Operationen avbr\xF6ts av anv\xE4ndaren")},
    {ErrTimeout, En("Operation timed out")},
    {ErrDuplicate, En("A duplicate was added to a list that supports no duplicates")},
    {ErrConversion, En("A conversion error occured")},
    {ErrOutOfMemory, En("Out of memory")},
    {ErrResourceNotFound, En("Resource not found")},
    {ErrResourceLoad, En("Error loading resource")},
    {ErrCompress, En("Error during compression of data")},
    {ErrUncompress, En("Error during uncompression of data")},
    {ErrPathInvalid, En("The path is invalid (it contains syntax errors)")},
    {ErrPathNotFound, En("The system cannot find the path specified")},
    {ErrLongPathName, En("Cannot get long name of path")},
    {ErrShortPathName, En("Cannot get short name of path")},
    {ErrDirNotEmpty, En("The directory is not empty")},
    {ErrDirCreate, En("The directory cannot be created")},
    {ErrDiskFull, En("The disk is full")},
    {ErrIoPending, En("IO-operation is pending")},
    {ErrServerNotFound, En("The system cannot find the server specified (\\\\<server>\\share\\path)")},
    {ErrShareNotFound, En("The system cannot find the share on the server specified (\\\\server\\<share>\\path)")},
    {ErrStdRead, En("Error reading a STD file")},
    {ErrStdWrite, En("Error writing to a STD file")},
    {ErrDdeFailed, En("The Dynamic Data Exchange (DDE) transaction failed.")},

    // Group 0x1: files and file formats.
    {ErrFileNotFound, En("The file could not be found")},
    {ErrFileCreate, En("The file could not be created")},
    {ErrTempFileCreate, En("Cannot create a temporary file")},
    {ErrAccessDenied, En("Access denied")},
    {ErrReadAccessDenied, En("Read access denied")},
    {ErrWriteAccessDenied, En("Write access denied")},
    {ErrWriteProtected, En("Media is write-protected")},
    {ErrSharingViolation, En("A sharing violation occurred")},
    {ErrFileRead, En("Cannot read from the specified file")},
    {ErrReadShort, En("Not all requested bytes could be read")},
    {ErrFileWrite, En("Cannot write to the specified file")},
    {ErrWriteShort, En("Not all requested bytes could be written")},
    {ErrFileSeek, En("Cannot move the file pointer of the specified file")},
    {ErrFileDelete, En("Cannot delete the specified file")},
    {ErrFileRename, En("Cannot rename the specified file")},
    {ErrFileGetTime, En("Cannot get the file time of the specified file")},
    {ErrFileSetTime, En("Cannot set the file time of the specified file")},
    {ErrFileGetSize, En("Cannot get the file size of the specified file")},
    {ErrFileSetSize, En("Cannot set the file size of the specified file")},
    {ErrFileGetAttributes, En("Cannot get the file attributes of the specified file")},
    {ErrFileSetAttributes, En("Cannot set the file attributes of the specified file")},
    {ErrFileFlush, En("Cannot flush file buffers")},
    {ErrFileClose, En("Cannot close file")},
    {ErrFileFind, En("Error durring finding of a file")},
    {ErrNoAssociation, En("There is no application associated with the given file name extension")},
    {ErrLibraryNotFound, En("One of the library files necessary to run the application can't be found.")},
    {ErrFileExists, En("File already exists.")},
    {ErrFileNameTooLong, En("Filename too long.")},
    {ErrFileTypeUnknown, En("The file type is unknown")},
    {ErrFileFormat, En("The format of the file is incorrect")},
    {ErrFileHeader, En("The file has an invalid header")},
    {ErrFileVersionUnknown, En("The file version is unknown")},
    {ErrFileVersionNewer, En("The file version is newer than supported by this application")},
    {ErrFileVersionUnsupported, En("The file version is not supported")},
    {ErrFileSizeMismatch, En("The actual file size differs from the file size stored in the file")},
    {ErrFileChecksum, En("The actual file checksum differs from the file checksum stored in the file")},
    {ErrFileSyntax, En("The file contains a syntax error")},
    {ErrFilesetIncomplete, En("The fileset is incomplete")},

    // Group 0x2: registry.
    {ErrRegistry, En("Registry error")},
    {ErrRegKeyInvalid, En("The registry key is invalid (invalid handle or syntax errors)")},
    {ErrRegKeyNotFound, En("The registry key or value could not be found")},
    {ErrRegRead, En("Error during reading from the registry")},
    {ErrRegWrite, En("Error during writing to the registry")},
    {ErrRegDataType, En("The datatype of the registry value is invalid")},

    // Group 0x3: serial devices (COM ports).
    {ErrDeviceNotFound, En("The device was not found")},
    {ErrDeviceInUse, En("The device is in use")},
    {ErrDeviceOpen, En("Cannot open the device")},
    {ErrDeviceRead, En("Cannot read from the device")},
    {ErrDeviceWrite, En("Cannot write to the device")},
    {ErrDeviceWritePending, En("Could not perform a synchronous write to the device because an asynchronous write operation is pending")},
    {ErrDeviceNotReady, En("The device is not ready")},
    {ErrDeviceNotFunctioning, En("The device is not functioning")},
    {ErrComGetProperties, En("Cannot get the properties of the COM port")},
    {ErrComGetState, En("Cannot get the state of the COM port")},
    {ErrComSetMask, En("Cannot set the mask of the COM port")},
    {ErrComSetState, En("Cannot set the state of the COM port")},
    {ErrComSetTimeouts, En("Cannot set the timeout values of the COM port")},
    {ErrComSetup, En("Cannot setup the COM port")},

    // Group 0x5: mail sending.
    {ErrMailAmbiguousRecipient, En("A recipient matched more than one of the recipient descriptor structures and MAPI_DIALOG was not set. No message was sent.")},
    {ErrMailAttachmentNotFound, En("The specified attachment was not found. No message was sent.")},
    {ErrMailAttachmentOpen, En("The specified attachment could not be opened. No message was sent.")},
    {ErrMailBadRecipientType, En("The type of a recipient was not MAPI_TO, MAPI_CC, or MAPI_BCC. No message was sent.")},
    {ErrMailFailure, En("One or more unspecified errors occurred. No message was sent.")},
    {ErrMailInvalidRecipients, En("One or more recipients were invalid or did not resolve to any address.")},
    {ErrMailLogonFailure, En("There was no default logon, and the user failed to log on successfully when the logon dialog box was displayed. No message was sent.")},
    {ErrMailTooManyFiles, En("There were too many file attachments. No message was sent.")},
    {ErrMailTooManyRecipients, En("There were too many recipients. No message was sent.")},
    {ErrMailUnknownRecipient, En("A recipient did not appear in the address list. No message was sent.")},
    {ErrMailTextTooLarge, En("The text in the message was too large to sent. The message was not sent.")},

    // Group 0x6: version resource.
    {ErrVersionResourceNotFound, En("Version resource not found")},
    {ErrVersionProductName, En("Value 'ProductName' not found in version resource")},
    {ErrVersionFileVersion, En("Value 'FileVersion' not found in version resource")},

    // Group 0x7: pixel formats and images.
    {ErrPixelFormatUnsupported, En("Unsupported pixel format")},
    {ErrPixelFormatUnknown, En("Unknown pixel format")},
    {ErrBitCountUnsupported, En("Unsupported bit count")},
    {ErrCompressionUnsupported, En("Compression method not supported")},
    {ErrCompressionUnknown, En("Compression method unknown")},
    {ErrPlaneCountUnsupported, En("The plane count is not supported")},
    {ErrRightToLeftUnsupported, En("Right to left pixel order is not supported")},
    {ErrImageSizeMismatch, En("Image size mismatch")},
    {ErrImageTooLarge, En("Image size too large")},

    // Group 0x8: coordinate systems, ellipsoids, datums, projections, calibration.
    {ErrCoordinateSystem, En("Invalid coordinate system")},
    {ErrLatitudeRange, En("Latitude out of range")},
    {ErrLongitudeRange, En("Longitude out of range")},
    {ErrEllipsoidUnknown, En("Unknown ellipsoid")},
    {ErrEllipsoidInvalid, En("Invalid ellipsoid")},
    {ErrDatumUnknown, En("Unknown chart datum")},
    {ErrDatumInvalid, En("Invalid chart datum")},
    {ErrProjectionUnknown, En("Unknown projection")},
    {ErrProjectionInvalid, En("Invalid projection")},
    {ErrCalibK0, En("Calibration parameter k0 is invalid")},
    {ErrCalibLat0, En("Calibration parameter Lat0 is invalid")},
    {ErrCalibLong0, En("Calibration parameter Long0 is invalid")},
    {ErrCalibLat1, En("Calibration parameter Lat1 is invalid")},
    {ErrCalibLat2, En("Calibration parameter Lat2 is invalid")},
    {ErrCalibNotInitialized, En("The calibration hasn't been initialized")},
    {ErrCalibWidth, En("The width of the calibration is invalid")},
    {ErrCalibHeight, En("The height of the calibration is invalid")},
    {ErrCalibPointCount, En("The number of calibration points is invalid")},
    {ErrCalibPointsTooClose, En("The calibration points are too close")},
    {ErrCalibSamePixel, En("Two calibration point's pixel coordinates have the same value")},
    {ErrCalibSameProjected, En("Two calibration point's projection coordinates have the same value")},
    {ErrCalibUpsideDown, En("The calibration is upside-down")},
    {ErrCalibMirrored, En("The calibration is mirrored from left to right")},

    // Group 0xA: chart files and tiles.
    {ErrChartVersionUnsupported, En("Operation not supported on this version of a MXJ2-file")},
    {ErrChartRename, En("Error during renaming of a MXJ2-file")},
    {ErrChartWidth, En("Width of the chart is invalid")},
    {ErrChartHeight, En("Height of the chart is invalid")},
    {ErrChartMipmapCount, En("Mipmap count of the chart is invalid")},
    {ErrChartBoundsCount, En("Number of bounds points is invalid")},
    {ErrChartDatumType, En("Chart datum type is unknown")},
    {ErrChartSourceFormat, En("Source format code is unknown")},
    {ErrChartLinkType, En("Link type code is unknown")},
    {ErrChartUpdateSize, En("The updated bitmap and the original chart have different sizes")},
    {ErrChartNoTileUpdate, En("No update available for this tile")},

    // Group 0xB: waypoint database.
    {ErrWptReadOnly, En("Cannot modify or delete a read-only item")},
    {ErrWptTemporaryInGroup, En("Cannot add a temporary waypoint to a group")},
    {ErrWptNotExportable, En("Item is not exportable")},
    {ErrWptNotImportable, En("Item is not importable")},
    {ErrWptMaxGroups, En("Maximum number of groups in this database is reached")},
    {ErrWptMaxLinks, En("Maximum number of links of the waypoint is reached")},
    {ErrWptMaxRoutes, En("Maximum number of routes in this database is reached")},
    {ErrWptMaxRoutePoints, En("Maximum number of route points of the route is reached")},
    {ErrWptMaxTypes, En("Maximum number of waypoint types in this database is reached")},
    {ErrWptMaxWaypoints, En("Maximum number of waypoints in this database is reached")},
    {ErrWptIconTooSmall, En("Icon image is too small")},
    {ErrWptIconTooLarge, En("Icon image is too large")},
    {ErrWptIconOrigin, En("Icon origin is outside icon")},
    {ErrWptFontTooSmall, En("Font size too small")},
    {ErrWptFontTooLarge, En("Font size too large")},
    {ErrWptLightTooLong, En("Light characteristic is too long.")},
    {ErrWptNameTooLong, En("Name of item is too long")},
    {ErrWptKeyTooLong, En("Primary key is too long.")},
    {ErrWptRoutePointAttached, En("Cannot set the position of a route point when a waypoint is attached to it")},
    {ErrWptNotFound, En("Waypoint not found")},
    {ErrWptDatabaseType, En("The database type differs from the expected type.")},
    {ErrWptDatabaseGuid, En("The database GUID differs from the expected GUID.")},

    // Group 0xC: navigation-message devices, ports and protocols.
    {ErrNavNotSupported, En("Operation not supported")},
    {ErrNavInvalidData, En("Invalid data")},
    {ErrNavRouteTooLong, En("Too many points in route")},
    {ErrNavDataRejected, En("Sent data was rejected by the device")},
    {ErrNavBrandUnknown, En("Unknown device brand")},
    {ErrNavDeviceClassUnknown, En("Device class unknown")},
    {ErrNavDeviceClassMismatch, En("Device classes do not match")},
    {ErrNavDeviceOpened, En("Cannot perform this operation on an opened device")},
    {ErrNavDeviceNotOpened, En("Cannot perform this operation on a device that is not opened")},
    {ErrNavDeviceNotAttached, En("The device is not attached to a port")},
    {ErrNavPortError, En("The device was closed due to a port error")},
    {ErrNavDevicePathInvalid, En("The device path is invalid")},
    {ErrNavDevicePathMismatch, En("The device paths do not match")},
    {ErrNavPortClassUnknown, En("Port class unknown")},
    {ErrNavPortClassMismatch, En("Port classes don't match")},
    {ErrNavPortAttached, En("The specified port is already attached to a device")},
    {ErrNavPortNotFound, En("The specified port could not be found")},
    {ErrNavPortOpened, En("The specified port is opened")},
    {ErrNavProtocolBusy, En("Protocol is busy")},
    {ErrNavProtocolUnsupported, En("The specified protocol is not supported")},
    {ErrNavProtocolMismatch, En("The specified protocol differs from the protocol already attached to the port")},
    {ErrNavProtocolUnknown, En("The specified protocol is unknown")},

    // Group 0x11: tracks.
    {ErrTrackTooFewPoints, En("The track contains less than 2 points")},
    {ErrTrackNotLogging, En("The track is not in logging mode")},

    // Group 0x1A: not supported.
    {ErrNotSupported, En("Not supported")},
};

// Shared by every code without a record of its own, negative codes included.
constexpr CLanguageText kUnspecified = EnNlDkSe("Unspecified",
                                                "Niet gespecificeerd",
                                                "Uspeciferet",
                                                "Ospecificerad");

// Evaluated by the compiler in the static_assert below, so the check costs nothing at run time.
// Comparing each record with its predecessor is enough: when every neighbouring pair ascends, the
// whole table does.
constexpr bool AscendsByCode(std::span<const ErrorTextRecord> records)
{
    // Starts at 1 so that records[i - 1] exists; with no record or a single one the loop does not
    // run. The comparison is >= and not >, which rejects equal codes too: with two records for one
    // code, the lookup would stop at the first and the second could not be reached.
    for (size_t i = 1; i < records.size(); ++i)
        if (records[i - 1].code >= records[i].code) return false;
    // Reached only when no pair failed, which includes a table too short to have a pair.
    return true;
}

// Looks at the English slot alone, since the other slots may be empty by design. A null pointer
// there would not pass either: reading through it is no constant expression, so the static_assert
// would not compile.
constexpr bool EnglishAlwaysFilled(std::span<const ErrorTextRecord> records)
{
    // Language numbers start at 1 and slots at 0, hence the - 1. The first character decides: ""
    // consists of its terminator only, so a zero there means that the text is empty. A text of
    // blanks would still count as filled.
    for (const ErrorTextRecord& record : records)
        if (record.texts.texts[LanguageEnglish - 1][0] == '\0') return false;
    // Covers the records in the table only. kUnspecified stands outside it, so its English text is
    // not checked here and has to be kept filled by hand.
    return true;
}

// ErrorTextOf depends on this order. A binary search skips the half in which the code cannot lie,
// so a misplaced record could be missed and its error shown as "Unspecified" although the text
// exists. A new record goes where the numeric value of its code belongs, also within its group;
// anywhere else the build stops here with this message.
static_assert(AscendsByCode(kRecords), "error records must ascend by code, each code once");
// English is what an empty slot falls back to. Most rows fill nothing else, so a missing English
// text would leave the user with an empty message in whatever language is set.
static_assert(EnglishAlwaysFilled(kRecords), "every error record needs its English text");

} // namespace

// Gives the whole table for walking through it, in ascending order of code. The span is a view and
// copies nothing; the array behind it is constant and lives as long as the program, so the span
// may be kept. The text for codes without a record is not among the entries.
std::span<const ErrorTextRecord> ErrorTextRecords()
{
    // The span takes its length from the array type, so an added record is counted without a
    // change here.
    return kRecords;
}

// Finds the texts of a code in all languages at once. Every value has a result, so callers need no
// test for an unknown code. The reference points either into the table or at kUnspecified, both
// constant and alive for the whole program: it may be kept and must not be freed. Only constants
// are read, so no lock is needed.
const CLanguageText& ErrorTextOf(int32_t code)
{
    // Halving the table takes about eight comparisons. The result is the first record whose code
    // is not below the wanted one, which need not be a match: a code lying between
    // ErrWptDatabaseGuid and ErrNavNotSupported stops at ErrNavNotSupported. The comparison gets
    // the record first and the wanted code second, the order in which lower_bound passes them.
    const ErrorTextRecord* found = std::lower_bound(
        std::begin(kRecords), std::end(kRecords), code,
        [](const ErrorTextRecord& record, int32_t wanted) { return record.code < wanted; });
    // The end test must come first. For a code above that of the last record, ErrNotSupported, the
    // search returns the end of the array, and there is no record there to read a code from. The
    // second test turns away the neighbour found for a code that falls into a gap. Both cases
    // share one text, so the message alone does not tell which code was asked for.
    if (found == std::end(kRecords) || found->code != code) return kUnspecified;
    // Refers to the member inside the table entry, so no text is copied.
    return found->texts;
}

// The message of a code as one string. The lookup by code comes first and the choice of language
// second, so an unknown code goes through the same choice and can show "Niet gespecificeerd" or
// "Ospecificerad". The bytes are Windows-1252: the \xF6 in the Swedish text of ErrCancelled is a
// single byte, so the string has to be converted before it is used as UTF-8.
const char* GetErrorText(int32_t code)
{
    // Code that needs another slot than the one picked here can call ErrorTextOf and read the
    // array itself.
    return GetLanguageText(ErrorTextOf(code));
}
