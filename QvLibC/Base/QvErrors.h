// QvErrors.h: the program's error codes and their texts.
//
// An error code is a signed 32-bit value (group << 16) | number; 0 is success.
// Operations report one through their last parameter, set on every path: 0 on
// success, the code on failure. Numbers missing inside a group are unused.
//
// GetErrorText turns a code into its message in the current language
// (Windows-1252 bytes), falling back to English for an untranslated language.
// Every code without a text of its own, negative values included, shares the
// text "Unspecified".
#pragma once

#include "QvLibC/Base/QvLanguageText.h"

#include <cstdint>
#include <span>

// Group 0x0: general.
constexpr int32_t ErrNone = 0x0;
constexpr int32_t ErrUnknown = 0x1;
constexpr int32_t ErrCancelled = 0x2;                   // by the user
constexpr int32_t ErrTimeout = 0x3;
constexpr int32_t ErrDuplicate = 0x4;                   // added to a list without duplicates
constexpr int32_t ErrConversion = 0x5;
constexpr int32_t ErrOutOfMemory = 0x6;
constexpr int32_t ErrResourceNotFound = 0x7;
constexpr int32_t ErrResourceLoad = 0x8;
constexpr int32_t ErrCompress = 0xA;
constexpr int32_t ErrUncompress = 0xB;
constexpr int32_t ErrPathInvalid = 0x14;                // syntax errors in the path
constexpr int32_t ErrPathNotFound = 0x15;
constexpr int32_t ErrLongPathName = 0x16;
constexpr int32_t ErrShortPathName = 0x17;
constexpr int32_t ErrDirNotEmpty = 0x1E;
constexpr int32_t ErrDirCreate = 0x1F;
constexpr int32_t ErrDiskFull = 0x20;
constexpr int32_t ErrIoPending = 0x28;
constexpr int32_t ErrServerNotFound = 0x32;             // the server of a UNC path
constexpr int32_t ErrShareNotFound = 0x33;              // the share of a UNC path
constexpr int32_t ErrStdRead = 0x3C;                    // standard input/output files
constexpr int32_t ErrStdWrite = 0x3D;
constexpr int32_t ErrDdeFailed = 0x46;

// Group 0x1: files and file formats.
constexpr int32_t ErrFileNotFound = 0x10000;
constexpr int32_t ErrFileCreate = 0x10001;
constexpr int32_t ErrTempFileCreate = 0x10002;
constexpr int32_t ErrAccessDenied = 0x10003;
constexpr int32_t ErrReadAccessDenied = 0x10004;
constexpr int32_t ErrWriteAccessDenied = 0x10005;
constexpr int32_t ErrWriteProtected = 0x10006;          // the medium
constexpr int32_t ErrSharingViolation = 0x10007;
constexpr int32_t ErrFileRead = 0x10008;
constexpr int32_t ErrReadShort = 0x10009;               // fewer bytes read than requested
constexpr int32_t ErrFileWrite = 0x1000A;
constexpr int32_t ErrWriteShort = 0x1000B;              // fewer bytes written than requested
constexpr int32_t ErrFileSeek = 0x1000C;
constexpr int32_t ErrFileDelete = 0x1000D;
constexpr int32_t ErrFileRename = 0x1000E;
constexpr int32_t ErrFileGetTime = 0x1000F;
constexpr int32_t ErrFileSetTime = 0x10010;
constexpr int32_t ErrFileGetSize = 0x10011;
constexpr int32_t ErrFileSetSize = 0x10012;
constexpr int32_t ErrFileGetAttributes = 0x10013;
constexpr int32_t ErrFileSetAttributes = 0x10014;
constexpr int32_t ErrFileFlush = 0x10015;
constexpr int32_t ErrFileClose = 0x10016;
constexpr int32_t ErrFileFind = 0x10017;
constexpr int32_t ErrNoAssociation = 0x10018;           // no application for the extension
constexpr int32_t ErrLibraryNotFound = 0x10019;         // a library the application needs
constexpr int32_t ErrFileExists = 0x1001A;
constexpr int32_t ErrFileNameTooLong = 0x1001B;
constexpr int32_t ErrFileTypeUnknown = 0x1001E;
constexpr int32_t ErrFileFormat = 0x1001F;
constexpr int32_t ErrFileHeader = 0x10020;
constexpr int32_t ErrFileVersionUnknown = 0x10021;
constexpr int32_t ErrFileVersionNewer = 0x10022;        // newer than this program reads
constexpr int32_t ErrFileVersionUnsupported = 0x10023;
constexpr int32_t ErrFileSizeMismatch = 0x10024;        // actual size differs from the stored size
constexpr int32_t ErrFileChecksum = 0x10025;            // actual checksum differs from the stored one
constexpr int32_t ErrFileSyntax = 0x10026;
constexpr int32_t ErrFilesetIncomplete = 0x10027;

// Group 0x2: registry.
constexpr int32_t ErrRegistry = 0x20000;
constexpr int32_t ErrRegKeyInvalid = 0x20001;           // invalid handle or syntax errors
constexpr int32_t ErrRegKeyNotFound = 0x20002;          // key or value
constexpr int32_t ErrRegRead = 0x20003;
constexpr int32_t ErrRegWrite = 0x20004;
constexpr int32_t ErrRegDataType = 0x20005;

// Group 0x3: serial devices (COM ports).
constexpr int32_t ErrDeviceNotFound = 0x30000;
constexpr int32_t ErrDeviceInUse = 0x30001;
constexpr int32_t ErrDeviceOpen = 0x30002;
constexpr int32_t ErrDeviceRead = 0x30003;
constexpr int32_t ErrDeviceWrite = 0x30004;
constexpr int32_t ErrDeviceWritePending = 0x30005;      // synchronous write while an asynchronous one is pending
constexpr int32_t ErrDeviceNotReady = 0x30006;
constexpr int32_t ErrDeviceNotFunctioning = 0x30007;
constexpr int32_t ErrComGetProperties = 0x3000A;
constexpr int32_t ErrComGetState = 0x3000B;
constexpr int32_t ErrComSetMask = 0x3000C;
constexpr int32_t ErrComSetState = 0x3000D;
constexpr int32_t ErrComSetTimeouts = 0x3000E;
constexpr int32_t ErrComSetup = 0x3000F;

// Group 0x5: mail sending.
constexpr int32_t ErrMailAmbiguousRecipient = 0x50000;
constexpr int32_t ErrMailAttachmentNotFound = 0x50001;
constexpr int32_t ErrMailAttachmentOpen = 0x50002;
constexpr int32_t ErrMailBadRecipientType = 0x50003;
constexpr int32_t ErrMailFailure = 0x50004;
constexpr int32_t ErrMailInvalidRecipients = 0x50006;
constexpr int32_t ErrMailLogonFailure = 0x50007;
constexpr int32_t ErrMailTooManyFiles = 0x50008;
constexpr int32_t ErrMailTooManyRecipients = 0x50009;
constexpr int32_t ErrMailUnknownRecipient = 0x5000A;
constexpr int32_t ErrMailTextTooLarge = 0x5000B;

// Group 0x6: version resource.
constexpr int32_t ErrVersionResourceNotFound = 0x60000;
constexpr int32_t ErrVersionProductName = 0x60001;      // value "ProductName" missing
constexpr int32_t ErrVersionFileVersion = 0x60002;      // value "FileVersion" missing

// Group 0x7: pixel formats and images.
constexpr int32_t ErrPixelFormatUnsupported = 0x70001;
constexpr int32_t ErrPixelFormatUnknown = 0x70002;
constexpr int32_t ErrBitCountUnsupported = 0x70003;
constexpr int32_t ErrCompressionUnsupported = 0x70004;
constexpr int32_t ErrCompressionUnknown = 0x70005;
constexpr int32_t ErrPlaneCountUnsupported = 0x70006;
constexpr int32_t ErrRightToLeftUnsupported = 0x70007;  // right-to-left pixel order
constexpr int32_t ErrImageSizeMismatch = 0x7000A;
constexpr int32_t ErrImageTooLarge = 0x7000B;

// Group 0x8: coordinate systems, ellipsoids, datums, projections, calibration.
constexpr int32_t ErrCoordinateSystem = 0x80000;        // invalid coordinate system
constexpr int32_t ErrLatitudeRange = 0x80001;
constexpr int32_t ErrLongitudeRange = 0x80002;
constexpr int32_t ErrEllipsoidUnknown = 0x8000A;
constexpr int32_t ErrEllipsoidInvalid = 0x8000B;
constexpr int32_t ErrDatumUnknown = 0x80014;
constexpr int32_t ErrDatumInvalid = 0x80015;
constexpr int32_t ErrProjectionUnknown = 0x8001E;
constexpr int32_t ErrProjectionInvalid = 0x8001F;
constexpr int32_t ErrCalibK0 = 0x80020;                 // invalid calibration parameter k0
constexpr int32_t ErrCalibLat0 = 0x80021;
constexpr int32_t ErrCalibLong0 = 0x80022;
constexpr int32_t ErrCalibLat1 = 0x80023;
constexpr int32_t ErrCalibLat2 = 0x80024;
constexpr int32_t ErrCalibNotInitialized = 0x80028;
constexpr int32_t ErrCalibWidth = 0x80029;
constexpr int32_t ErrCalibHeight = 0x8002A;
constexpr int32_t ErrCalibPointCount = 0x8002B;
constexpr int32_t ErrCalibPointsTooClose = 0x8002C;
constexpr int32_t ErrCalibSamePixel = 0x8002D;          // two points with the same pixel coordinates
constexpr int32_t ErrCalibSameProjected = 0x8002E;      // two points with the same projection coordinates
constexpr int32_t ErrCalibUpsideDown = 0x8002F;
constexpr int32_t ErrCalibMirrored = 0x80030;           // mirrored from left to right

// Group 0xA: chart files and tiles.
constexpr int32_t ErrChartVersionUnsupported = 0xA0000; // operation not supported on this file version
constexpr int32_t ErrChartRename = 0xA0001;
constexpr int32_t ErrChartWidth = 0xA0002;
constexpr int32_t ErrChartHeight = 0xA0003;
constexpr int32_t ErrChartMipmapCount = 0xA0004;
constexpr int32_t ErrChartBoundsCount = 0xA0005;        // number of bounds points
constexpr int32_t ErrChartDatumType = 0xA0006;
constexpr int32_t ErrChartSourceFormat = 0xA0007;
constexpr int32_t ErrChartLinkType = 0xA0008;
constexpr int32_t ErrChartUpdateSize = 0xA0009;         // updated bitmap and chart differ in size
constexpr int32_t ErrChartNoTileUpdate = 0xA000A;

// Group 0xB: waypoint database.
constexpr int32_t ErrWptReadOnly = 0xB0000;
constexpr int32_t ErrWptTemporaryInGroup = 0xB0001;
constexpr int32_t ErrWptNotExportable = 0xB0002;
constexpr int32_t ErrWptNotImportable = 0xB0003;
constexpr int32_t ErrWptMaxGroups = 0xB000A;
constexpr int32_t ErrWptMaxLinks = 0xB000C;
constexpr int32_t ErrWptMaxRoutes = 0xB000D;
constexpr int32_t ErrWptMaxRoutePoints = 0xB000E;
constexpr int32_t ErrWptMaxTypes = 0xB000F;
constexpr int32_t ErrWptMaxWaypoints = 0xB0010;
constexpr int32_t ErrWptIconTooSmall = 0xB0014;
constexpr int32_t ErrWptIconTooLarge = 0xB0015;
constexpr int32_t ErrWptIconOrigin = 0xB0016;           // origin outside the icon
constexpr int32_t ErrWptFontTooSmall = 0xB001E;
constexpr int32_t ErrWptFontTooLarge = 0xB001F;
constexpr int32_t ErrWptLightTooLong = 0xB0028;         // light characteristic
constexpr int32_t ErrWptNameTooLong = 0xB0029;
constexpr int32_t ErrWptKeyTooLong = 0xB002A;           // primary key
constexpr int32_t ErrWptRoutePointAttached = 0xB0032;   // route point position fixed by its waypoint
constexpr int32_t ErrWptNotFound = 0xB0033;
constexpr int32_t ErrWptDatabaseType = 0xB003C;
constexpr int32_t ErrWptDatabaseGuid = 0xB003D;

// Group 0xC: navigation-message devices, ports and protocols.
constexpr int32_t ErrNavNotSupported = 0xC0000;
constexpr int32_t ErrNavInvalidData = 0xC0001;
constexpr int32_t ErrNavRouteTooLong = 0xC0002;         // too many points in a route
constexpr int32_t ErrNavDataRejected = 0xC0003;         // by the device
constexpr int32_t ErrNavBrandUnknown = 0xC000A;
constexpr int32_t ErrNavDeviceClassUnknown = 0xC000B;
constexpr int32_t ErrNavDeviceClassMismatch = 0xC000C;
constexpr int32_t ErrNavDeviceOpened = 0xC000D;
constexpr int32_t ErrNavDeviceNotOpened = 0xC000E;
constexpr int32_t ErrNavDeviceNotAttached = 0xC000F;    // not attached to a port
constexpr int32_t ErrNavPortError = 0xC0010;            // device closed after a port error
constexpr int32_t ErrNavDevicePathInvalid = 0xC0011;
constexpr int32_t ErrNavDevicePathMismatch = 0xC0012;
constexpr int32_t ErrNavPortClassUnknown = 0xC0014;
constexpr int32_t ErrNavPortClassMismatch = 0xC0015;
constexpr int32_t ErrNavPortAttached = 0xC0016;         // already attached to a device
constexpr int32_t ErrNavPortNotFound = 0xC0017;
constexpr int32_t ErrNavPortOpened = 0xC0018;
constexpr int32_t ErrNavProtocolBusy = 0xC001E;
constexpr int32_t ErrNavProtocolUnsupported = 0xC001F;
constexpr int32_t ErrNavProtocolMismatch = 0xC0020;     // differs from the port's protocol
constexpr int32_t ErrNavProtocolUnknown = 0xC0021;

// Group 0x11: tracks.
constexpr int32_t ErrTrackTooFewPoints = 0x110001;      // fewer than 2 points
constexpr int32_t ErrTrackNotLogging = 0x110002;

// Group 0x1A: not supported.
constexpr int32_t ErrNotSupported = 0x1A0000;

// The message of `code` in the current language, or in English when that
// language has no translation; "Unspecified" for a code without a text of its
// own. Windows-1252 bytes, zero-terminated, constant data: never freed.
// Reads only constant data and CurrentLanguage(): safe on any thread.
const char* GetErrorText(int32_t code);

// One known code with its texts in every language ("" = untranslated).
struct ErrorTextRecord {
    int32_t code;
    CLanguageText texts;
};

// Every known code's record, ascending by code, each code once.
std::span<const ErrorTextRecord> ErrorTextRecords();

// The record GetErrorText reads for `code`: its own, or the shared
// "Unspecified" record.
const CLanguageText& ErrorTextOf(int32_t code);
