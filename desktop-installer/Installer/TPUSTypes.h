// TPUSTypes.h: the update service's commands, its version record and the
// client's result codes.
#pragma once

#include "desktop-installer/Installer/QvUtils.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace setup {

enum class TPUSCommand : uint8_t {
    pcNone = 0,
    pcReqVersion = 1,           // "vi2"
    pcReqHistory = 2,           // "vh"
    pcReqUpdateFile = 3,        // "uf"
    pcPostUpdate = 4,           // "su"
    pcMaxUploadSize = 5,        // "us"
    pcReqVersionForKind = 6,    // "vp2"
};

// One version record of a reply, fields in reply order.
struct TPUSVersionInfo {
    TGUID guid;
    uint32_t version = 0;           // packed a<<24 | b<<16 | c<<8 | d
    double dateTime1 = 0;           // days since 1899-12-30
    double dateTime2 = 0;
    int32_t number1 = 0;
    QString text1;
    QString text2;
    int32_t number2 = 0;
    QString text3;
    QString text4;
};

using TGUIDsArray = std::vector<TGUID>;

// Results of a command (0 success; a non-zero status of the reply and HTTP
// statuses from 400 are passed on as they are).
constexpr int32_t kPusMalformedReply = -1;
constexpr int32_t kPusHttpBusy = -101;
constexpr int32_t kPusHttpNothingToPost = -102;
constexpr int32_t kPusHttpLineTooLong = -103;
constexpr int32_t kPusHttpFailed = -100;
constexpr int32_t kPusEmptyStatus = -1000;
constexpr int32_t kPusSendFailed = -1001;
constexpr int32_t kPusFileWriteFailed = -1002;
constexpr int32_t kPusHostNotFound = -2000;
constexpr int32_t kPusSocketError = -2001;

} // namespace setup
