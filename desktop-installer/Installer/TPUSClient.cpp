// TPUSClient.cpp, in this order: result texts and transport tables, the
// request builders and sending, the three reply parsers, the end of a
// command, the download file, the Qt Network transport.
#include "desktop-installer/Installer/TPUSClient.h"

#include "desktop-installer/Installer/QvErrors.h"
#include "desktop-installer/Installer/QvLanguage.h"
#include "desktop-installer/Installer/TBufferedFileStream.h"
#include "desktop-installer/QvLib/QvLibApplication.h"
#include "desktop-installer/QvLib/QvLibIniFile.h"
#include "platform/Log.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <array>
#include <charconv>
#include <cstdio>
#include <sys/statvfs.h>
#include <unistd.h>

namespace setup {
namespace {

// ---- Result texts --------------------------------------------------------

const TLanguageText kTextServerError = {
    "The Program Update Server could not process the request. Please try again later. " "If the problem persists, please contact Quorvane support.",
    "De Program Update Server kon de aanvraag niet verwerken. Probeer het a.u.b. nog eens op een later tijdstip. " "Neem contact op met Quorvane support als het probleem blijft bestaan.",
    "Das Program Update Server konnte die Anfrage nicht bearbeiten. Versuchen Sie es bitte wiederum auf einem "
    "sp\xC3\xA4teren Zeitpunkt. " "Wenn das Problem bestehen bleibt, wenden Sie sich bitte an den Quorvane Support."};
const TLanguageText kTextProxy = {
    "Proxy authentication required.\r\n\r\nPlease contact your network administrator. " "If the problem persists, please contact Quorvane support.",
    "Proxy authenticatie vereist.\r\n\r\nNeem contact op met uw netwerkbeheerder. " "Neem contact op met Quorvane support als het probleem blijft bestaan.",
    "Proxy Authentisierung ben\xC3\xB6tigt.\r\n\r\nKontakteren Sie Ihre Netzwerkverwalter. " "Wenn das Problem bestehen bleibt, wenden Sie sich bitte an den Quorvane Support."};
// The German text is split after \xC3\xBC because a hex escape swallows the hex digits that follow
// it, and the "b" of "berbeladen" is one. The write-failure text splits before "chsten" for the
// same reason, so keep these breaks when editing.
const TLanguageText kTextOverloaded = {
    "The Program Update Server could not fulfill the request because the server was overloaded by other request.",
    "De Program Update Server kon de opdracht niet uitvoeren omdat de server was overladen door andere aanvragen.",
    "Das Program Update Server konnte den Auftrag nicht ausf\xC3\xBChren weil das System \xC3\xBC" "berbeladen war "
    "durch andere Anfrage."};
// ResultText puts m_socketError in place of %1, so each language has to keep the placeholder.
const TLanguageText kTextSocket = {"A Windows Socket API Error occured: %1",
                                   "Er is een Windows Socket API Error opgetreden: %1",
                                   "Windows Socket API Fehler: %1"};
const TLanguageText kTextNoConnection = {
    "Could not connect to the Program Update Server.\r\n\r\nMake sure you have a working internet connection or "
    "try again at a later time.",
    "Kan geen verbinding maken met de Program Update Server.\r\n\r\nControleer of u een werkende internet "
    "verbinding heeft of probeer het op een later tijdstip opnieuw.",
    "Konnte nicht verbinden mit dem Program Update Server.\r\n\r\nKontrollieren Sie ob Sie eine aktive Verbindung "
    "mit dem Internet haben, oder versuchen Sie es sp\xC3\xA4ter wiederum."};
const TLanguageText kTextWriteFailed = {
    "Could not write to the file \"%1\". Please check the following points:\r\n\r\n"
    "  - You may not have sufficient access rights to this folder\r\n"
    "  - The file may be in use by another program\r\n"
    "  - The disk may be full",
    "Kan de file \"%1\" niet schrijven. Controleer a.u.b. de volgende punten:\r\n\r\n"
    "  - De toegangsrechten tot de map kunnen onvoldoende zijn\r\n"
    "  - Het bestand kan in gebruik zijn door een ander programma\r\n"
    "  - De schijf kan vol zijn",
    "Die Datei \"%1\" kann nicht gespeichert werden. Bitte kontrollieren Sie die n\xC3\xA4" "chsten Sachen:\r\n\r\n"
    "  - Sie haben keine Zutrittsrechte zu dieses Verzeichnis\r\n"
    "  - Es kann sein dass ein anderer Programm die Datei am Moment benutzt\r\n"
    "  - Die Raum auf Ihrer Festplatte ist unzureichend"};
const TLanguageText kTextInternal = {
    "The Program Update Server encountered an internal error.\r\n\r\nPlease try again later. " "If the problem persists, please contact Quorvane support.",
    "Er is een interne fout opgetreden in de Program Update Server.\r\n\r\nProbeer het later nog eens. " "Neem contact op met Quorvane support als het probleem blijft bestaan.",
    "Ein interner Fehler trat auf im Program Update Server.\r\n\r\nVersuchen Sie es sp\xC3\xA4ter wiederum. " "Wenn das Problem bestehen bleibt, wenden Sie sich bitte an den Quorvane Support."};


// ---- Transport -------------------------------------------------------------

constexpr char kCommandCodes[][4] = {"", "vi2", "vh", "uf", "su", "us", "vp2"};
// 0xFF does not occur in valid UTF-8, so the marker cannot be confused with the text of a
// well-formed field.
constexpr uint8_t kEndOfList = 0xFF;
// 1,048,576 bytes. A raw reply that would grow past this ends its command as malformed, while
// ParseHistory merely stops storing characters and reads on to the markers.
constexpr std::size_t kMaxRawReplyBytes = 1024 * 1024;
constexpr std::size_t kMaxFileNameBytes = 255;

// Socket errors of the desktop's socket layer that the results speak of.
constexpr uint16_t kSocketHostNotFound = 11001;
constexpr uint16_t kSocketHostUnreachable = 10065;
constexpr uint16_t kSocketTimedOut = 10060;
constexpr uint16_t kSocketAccessDenied = 10013;     // the certificate was refused
constexpr uint16_t kSocketNetworkDown = 10050;
constexpr uint16_t kSocketConnectionReset = 10054;

struct NetworkErrorRow {
    QNetworkReply::NetworkError error;
    uint16_t socketError;       // 0: the reply ended; its bytes decide
};
constexpr NetworkErrorRow kNetworkErrors[] = {
    {QNetworkReply::NoError, 0},
    {QNetworkReply::RemoteHostClosedError, 0},      // a close after the body: the parsers judge it
    {QNetworkReply::HostNotFoundError, kSocketHostNotFound},
    {QNetworkReply::ConnectionRefusedError, kSocketHostUnreachable},
    {QNetworkReply::TimeoutError, kSocketTimedOut},
    {QNetworkReply::OperationCanceledError, kSocketTimedOut},
    {QNetworkReply::SslHandshakeFailedError, kSocketAccessDenied},
    {QNetworkReply::TemporaryNetworkFailureError, kSocketNetworkDown},
    {QNetworkReply::NetworkSessionFailedError, kSocketNetworkDown},
    {QNetworkReply::ProxyConnectionRefusedError, kSocketHostUnreachable},
    {QNetworkReply::ProxyNotFoundError, kSocketHostNotFound},
    {QNetworkReply::ProxyTimeoutError, kSocketTimedOut},
};

// The table decides first. What is left splits at ProxyAuthenticationRequiredError: that error
// gives 0, so status 407 can become the result, while a lower one without a row, such as
// ProxyConnectionClosedError, counts as a reset connection (10054).
uint16_t SocketErrorOf(QNetworkReply::NetworkError error)
{
    for (const NetworkErrorRow& row : kNetworkErrors) {
        if (row.error == error) return row.socketError;
    }
    // Errors of the HTTP exchange itself (from 200 on) carry their status.
    return error >= QNetworkReply::ProxyAuthenticationRequiredError ? 0 : kSocketConnectionReset;
}

// The whole field has to be one number. std::from_chars takes "-" but not "+", so a leading plus
// is skipped first: "+12" gives 12. An empty field, a number beyond int32_t or a trailing
// character gives false. The caller must not use value then, since "12x" has already stored 12.
bool ParseDecimal(const QByteArray& field, int32_t& value)
{
    const char* begin = field.constData();
    const char* end = begin + field.size();
    if (begin != end && *begin == '+') ++begin;
    const auto [stop, ec] = std::from_chars(begin, end, value, 10);
    return ec == std::errc() && stop == end && begin != end;
}

// "YYYY-MM-DD hh:mm:ss"
bool ParseReplyDateTime(const QByteArray& field, double& days)
{
    if (field.size() != 19 || field[4] != '-' || field[7] != '-' || field[10] != ' ' || field[13] != ':' ||
        field[16] != ':')
        return false;
    int parts[6] = {};
    const int offsets[6] = {0, 5, 8, 11, 14, 17};
    const int lengths[6] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i) {
        const char* begin = field.constData() + offsets[i];
        // Digits are checked one by one because std::from_chars accepts a minus sign, and a year
        // of "-123" would get through.
        for (int k = 0; k < lengths[i]; ++k) {
            if (begin[k] < '0' || begin[k] > '9') return false;
        }
        std::from_chars(begin, begin + lengths[i], parts[i]);
    }
    // The loop settles the shape but not the calendar: "2010-99-99 99:99:99" gets this far, and
    // EncodeDateTime's answer becomes the result.
    return qvlib::EncodeDateTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], days);
}

} // namespace

// ---- Construction ------------------------------------------------------------

TPUSClient::TPUSClient(QObject* parent)
    : QObject(parent), m_http(std::make_unique<QNetworkAccessManager>()), m_stallTimer(std::make_unique<QTimer>())
{
    // Single shot, but restarted whenever bytes move in either direction, so it measures silence
    // on the connection and not the length of a transfer.
    m_stallTimer->setSingleShot(true);
    connect(m_stallTimer.get(), &QTimer::timeout, this, [this] { OnStall(); });
    QString url = QString::fromLatin1(kDefaultURL);
    if (const qvlib::ProgInfo* info = qvlib::GetProgInfo()) {
        // Just the top byte of the packed version is sent: 0x04020000 gives 4.
        m_userAgent = QByteArray::fromStdString(info->name) + " " + QByteArray::number(info->version >> 24);
        uint32_t error = 0;
        const auto settings = qvlib::QvIniFile::Open(qvlib::ProgramSettingsPath(info->name), error);
        if (settings != nullptr) {
            url = QString::fromStdString(settings->ReadString("UpdateService", "URL", kDefaultURL));
            int32_t key = 0;
            const QByteArray keyText = QByteArray::fromStdString(settings->ReadString("UpdateService", "ScrambleKey", ""));
            // ScrambleBody applies the key to one byte at a time, so it has to fit in one. A
            // setting such as "256" or "-1", or one that is no number, is ignored and
            // m_scrambleKey keeps its initial value.
            if (ParseDecimal(keyText, key) && key >= 0 && key <= 255) m_scrambleKey = static_cast<uint8_t>(key);
        }
    }
    SetURL(url);
}

// DropReply runs while the network manager still exists and cuts the reply's signals, so the reply
// cannot call back into an object being destroyed. OnCommandDone is not fired for a command still
// running.
TPUSClient::~TPUSClient()
{
    DropReply();
    m_downloadStream.reset();
}

QString TPUSClient::URL() const { return m_url.toString(); }

void TPUSClient::SetURL(const QString& url) { m_url = QUrl(url); }

void TPUSClient::SetDownloadFolder(const QString& folder)
{
    m_downloadFolder = folder;
    // CurrentFilePath joins folder and name by plain concatenation, so a non-empty folder has to
    // end in "/". An empty one stays empty and means the working directory, which the disk check
    // in ParseUpdateFiles writes as ".".
    if (!m_downloadFolder.isEmpty() && !m_downloadFolder.endsWith('/')) m_downloadFolder += '/';
}

// Turns a command's result into a message. 407 and 503 are kept out of the general HTTP range
// because they have their own texts: 404 gives the server error, 407 the proxy text. The socket
// and file messages read m_socketError, m_downloadFolder and m_fileName, so fetch them before
// another command changes these. A code that matches no test gives an empty string.
QString TPUSClient::ResultText(int32_t code) const
{
    if (code >= 400 && code <= 505 && code != 407 && code != 503)
        return GetLanguageText(kTextServerError);
    if (code == 407) return GetLanguageText(kTextProxy);
    if (code == 503) return GetLanguageText(kTextOverloaded);
    if (code == kPusSocketError) return GetLanguageText(kTextSocket).arg(m_socketError);
    if (code == kPusHostNotFound || (code >= kPusHttpLineTooLong && code <= kPusHttpFailed))
        return GetLanguageText(kTextNoConnection);
    if (code == kPusFileWriteFailed)
        return GetLanguageText(kTextWriteFailed).arg(m_downloadFolder + QString::fromStdString(m_fileName));
    if (code == kPusEmptyStatus || (code >= -4 && code <= -1)) return GetLanguageText(kTextInternal);
    return QString();
}

// ---- Requests ------------------------------------------------------------------

void TPUSClient::RequestVersion(const TGUID& guid) { RequestVersion(TGUIDsArray{guid}); }

void TPUSClient::RequestVersion(const TGUIDsArray& guids) { SendCommand(TPUSCommand::pcReqVersion, guids); }

void TPUSClient::RequestUpdateFile(const TGUID& guid) { RequestUpdateFile(TGUIDsArray{guid}); }

void TPUSClient::RequestUpdateFile(const TGUIDsArray& guids)
{
    m_fileName.clear();
    m_fileSize = 0;
    m_fileReceived = 0;
    m_counter = 0;
    SendCommand(TPUSCommand::pcReqUpdateFile, guids);
}

// Builds the plain body as name=value pairs and sends it; two GUIDs give
// "c=...&gc=2&g0=...&g1=...". The outcome comes through OnCommandDone, which fires before this
// returns if the client is busy or the request cannot be sent.
void TPUSClient::SendCommand(TPUSCommand command, const TGUIDsArray& guids)
{
    if (m_command != TPUSCommand::pcNone) {     // one command at a time: the busy HTTP client
        // The callback names the refused command, while m_command goes on naming the running one.
        FireCommandDone(command, kPusHttpBusy);
        return;
    }
    m_guids = guids;
    m_counter = 0;
    BeginCommand(command);
    AddField("gc", QByteArray::number(static_cast<qulonglong>(guids.size())));
    for (std::size_t i = 0; i < guids.size(); ++i)
        AddField("g" + QByteArray::number(static_cast<qulonglong>(i)), QByteArray::fromStdString(GUIDToStr(guids[i])));
    const int32_t result = SendRequest();
    if (result != 0) {
        // Cleared before the callback, so that a handler can start the next command at once
        // instead of getting kPusHttpBusy.
        m_command = TPUSCommand::pcNone;
        m_commandResult = result;
        FireCommandDone(command, result);
    }
}

void TPUSClient::BeginCommand(TPUSCommand command)
{
    m_command = command;
    // FinishCommand leaves this flag set. If it stayed so, RequestDone would swallow the end of
    // the new command.
    m_finishing = false;
    m_timedOut = false;
    m_commandResult = 0;
    m_socketError = 0;
    // Just the list is emptied; files completed by an earlier command stay on the disk.
    m_createdFiles.clear();
    m_field.clear();
    m_plainBody.clear();
    // The index is the enum's numeric value, so the rows of kCommandCodes have to keep the order
    // of TPUSCommand.
    AddField("c", kCommandCodes[static_cast<int>(command)]);
}

void TPUSClient::AddField(const QByteArray& name, const QByteArray& value)
{
    if (!m_plainBody.isEmpty()) m_plainBody += '&';
    m_plainBody += name + "=" + value;
}

QByteArray TPUSClient::ScrambleBody(const QByteArray& plainBody) const
{
    // Hexadecimal digits need no URL encoding, so the text goes as it is.
    QByteArray body = "d=";
    char digits[3];
    for (char byte : plainBody) {
        std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(static_cast<uint8_t>(byte) ^ m_scrambleKey));
        body += digits;
    }
    return body;
}

int32_t TPUSClient::SendRequest()
{
    m_parserState = 0;
    m_field.clear();
    if (m_plainBody.isEmpty()) return kPusHttpNothingToPost;
    const QString scheme = m_url.scheme().toLower();
    // A URL without an http or https scheme fails here, before there is a reply or a running
    // timer; SendCommand then reports the code.
    if (!m_url.isValid() || (scheme != "https" && scheme != "http")) return kPusHttpFailed;
    m_sendStream = ScrambleBody(m_plainBody);
    QNetworkRequest request(m_url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    if (!m_userAgent.isEmpty()) request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    m_reply = m_http->post(request, m_sendStream);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] { OnReplyData(); });
    connect(m_reply, &QNetworkReply::finished, this, [this] { OnReplyFinished(); });
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        m_stallTimer->start(m_stallTimeoutMs);
        if (OnUploadProgress) OnUploadProgress(*this, static_cast<int32_t>(sent), m_uploadSize);
    });
    // Started right after the post, so a server that accepts the connection and then stays silent
    // runs into OnStall as well.
    m_stallTimer->start(m_stallTimeoutMs);
    return 0;
}

// Ends the command from the caller's side without firing OnCommandDone. The parsers compare
// m_command with their own copy after a callback and stop when it differs, which is what lets a
// handler call this in mid-parse. The files the command created are unlinked, complete ones
// included.
void TPUSClient::Abort()
{
    DropReply();
    CloseDownloadFile();
    RemoveCreatedFiles();
    m_command = TPUSCommand::pcNone;
}

// ---- Reply parsers -------------------------------------------------------------

void TPUSClient::DocumentData(const char* data, std::size_t size, int httpStatus)
{
    switch (m_command) {
    case TPUSCommand::pcNone:
        return;
    case TPUSCommand::pcReqVersion:
    case TPUSCommand::pcReqVersionForKind:
    case TPUSCommand::pcReqHistory:
    case TPUSCommand::pcReqUpdateFile:
        if (httpStatus >= 400) {
            // Kept until RequestDone, which returns it as the result unless a socket error
            // replaces it.
            m_commandResult = httpStatus;       // the body is the server's error page
            return;
        }
        if (m_command == TPUSCommand::pcReqUpdateFile) ParseUpdateFiles(data, size);
        else if (m_command == TPUSCommand::pcReqHistory) ParseHistory(data, size);
        else ParseVersions(data, size);
        return;
    default:
        // Commands without a parser have their bytes gathered in m_field, whatever the HTTP
        // status; RequestDone judges them when the reply ends.
        if (static_cast<std::size_t>(m_field.size()) + size > kMaxRawReplyBytes) {
            FinishCommand(m_command, kPusMalformedReply);
            return;
        }
        m_field.append(data, static_cast<qsizetype>(size));
        return;
    }
}

// Adds one byte to the field being read; complete turns true at the line feed, which is not
// stored. False means the field outgrew kMaxFieldBytes and FinishCommand has already run. The
// caller must then return at once, since the OnCommandDone handler may have started another
// command.
bool TPUSClient::TakeFieldByte(char byte, bool& complete)
{
    complete = byte == '\n';
    if (complete) return true;
    if (static_cast<std::size_t>(m_field.size()) >= kMaxFieldBytes) {
        FinishCommand(m_command, kPusMalformedReply);
        return false;
    }
    m_field += byte;
    return true;
}

// State 0 of every parser. False: the command has finished.
bool TPUSClient::ParseStatusField(TPUSCommand command, int32_t& status)
{
    if (m_field.isEmpty()) {
        FinishCommand(command, kPusEmptyStatus);
        return false;
    }
    if (!ParseDecimal(m_field, status)) {
        FinishCommand(command, kPusMalformedReply);
        return false;
    }
    // A non-zero status from the server becomes the result as it is: "-2\n" ends the command with
    // -2. On zero the parser goes on, and clearing m_field is left to the caller.
    if (status != 0) {
        FinishCommand(command, status);
        return false;
    }
    return true;
}

// A complete field of a version record in state 4..13; false when it is
// malformed.
bool TPUSClient::ReadVersionField(int state)
{
    // The state number gives the field's place in the record, so the order of the cases is the
    // order on the wire. The texts may be empty and cannot fail; the GUID, the version, the times
    // and the numbers have to parse.
    switch (state) {
    case 4:
        return !m_field.isEmpty() && TryStrToGUID(m_field.toStdString(), m_versionInfo.guid);
    case 5:
        try {
            // Bad version text is reported by an exception. It is turned into false here, so that
            // the command ends as malformed and the EConvertError does not travel up into Qt's
            // signal delivery.
            m_versionInfo.version = SetVersionStr(m_field.toStdString());
            return true;
        } catch (const EConvertError&) {
            return false;
        }
    case 6: return ParseReplyDateTime(m_field, m_versionInfo.dateTime1);
    case 7: return ParseReplyDateTime(m_field, m_versionInfo.dateTime2);
    case 8: m_versionInfo.text2 = QString::fromUtf8(m_field); return true;
    case 9: return ParseDecimal(m_field, m_versionInfo.number1);
    case 10: m_versionInfo.text1 = QString::fromUtf8(m_field); return true;
    case 11: m_versionInfo.text3 = QString::fromUtf8(m_field); return true;
    case 12: m_versionInfo.text4 = QString::fromUtf8(m_field); return true;
    case 13: return ParseDecimal(m_field, m_versionInfo.number2);
    default: return false;
    }
}

// Reads "status\n", then records of ten fields that each end in a line feed, then 0xFF. The state
// runs 0, 4 to 13, 15, then back to 4 or on to 16. It lives in the object, like m_field, because a
// network chunk may stop in the middle of a field. A record is handed out when the byte after it
// arrives, so a reply cut off right behind a record does not deliver that one.
void TPUSClient::ParseVersions(const char* data, std::size_t size)
{
    const TPUSCommand command = m_command;
    for (std::size_t i = 0; i < size;) {
        const char byte = data[i];
        if (m_parserState == 16) {
            FinishCommand(command, kPusMalformedReply);
            return;
        }
        if (m_parserState == 15) {
            // The byte after a record: the end of the list, or the first byte
            // of the next record's GUID field (taken again in state 4).
            m_parserState = static_cast<uint8_t>(byte) == kEndOfList ? 16 : 4;
            if (m_parserState == 16) ++i;
            const TPUSVersionInfo record = m_versionInfo;
            if (command == TPUSCommand::pcReqVersionForKind) {
                if (OnRequestVersionForKind) OnRequestVersionForKind(*this, record);
            } else if (OnRequestVersion) {
                OnRequestVersion(*this, m_counter, static_cast<int32_t>(m_guids.size()), record);
            }
            if (m_command != command) return;       // a handler aborted the command
            continue;
        }
        ++i;
        bool complete = false;
        if (!TakeFieldByte(byte, complete)) return;
        if (!complete) continue;
        if (m_parserState == 0) {
            int32_t status = 0;
            if (!ParseStatusField(command, status)) return;
            m_counter = 0;
            m_parserState = 4;
        } else {
            if (m_parserState == 4) {
                // Counted once the GUID field is complete; RequestDone compares the total with the
                // number of GUIDs asked for. Replies to pcReqVersionForKind are not counted, and
                // their length is not checked there.
                if (command == TPUSCommand::pcReqVersion) ++m_counter;
                m_versionInfo = TPUSVersionInfo{};
            }
            if (!ReadVersionField(m_parserState)) {
                FinishCommand(command, kPusMalformedReply);
                return;
            }
            // 14 is left out because it belongs to ParseHistory. After field 13 the parser waits
            // in 15 for the byte that tells whether another record follows.
            m_parserState = m_parserState == 13 ? 15 : m_parserState + 1;
        }
        m_field.clear();
    }
}

// Reads "status\n", then text up to a 0xFF, then a second 0xFF. The text is delivered on the
// second marker, so a reply cut off after the first one gives no OnRequestHistory and ends as
// malformed in RequestDone. Bytes become characters one to one: 0xE4 is stored as U+00E4.
void TPUSClient::ParseHistory(const char* data, std::size_t size)
{
    const TPUSCommand command = m_command;
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<uint8_t>(data[i]);
        switch (m_parserState) {
        case 0: {
            bool complete = false;
            if (!TakeFieldByte(static_cast<char>(byte), complete)) return;
            if (!complete) break;
            int32_t status = 0;
            if (!ParseStatusField(command, status)) return;
            m_field.clear();
            m_history.clear();
            m_parserState = 14;
            break;
        }
        case 14:
            if (byte == kEndOfList) m_parserState = 15;
            else if (m_history.size() < static_cast<qsizetype>(kMaxRawReplyBytes)) m_history += QChar(byte);
            break;
        case 15:
            if (byte != kEndOfList) {
                FinishCommand(command, kPusMalformedReply);
                return;
            }
            m_parserState = 16;
            if (OnRequestHistory) OnRequestHistory(*this, m_history);
            if (m_command != command) return;
            break;
        default:
            FinishCommand(command, kPusMalformedReply);
            return;
        }
    }
}

// Reads "status\n" and then, per file, "name\n", "size\n" and that many raw bytes. The state runs
// 0, 1, 2, 3, then back to 1, or on to 16 after the last file. There is no end marker: the number
// of GUIDs asked for decides where the reply has to end.
void TPUSClient::ParseUpdateFiles(const char* data, std::size_t size)
{
    const TPUSCommand command = m_command;
    const auto fileCount = static_cast<int32_t>(m_guids.size());
    for (std::size_t i = 0; i < size;) {
        if (m_parserState == 16) {          // bytes beyond the announced files
            FinishCommand(command, kPusMalformedReply);
            return;
        }
        if (m_parserState == 3) {
            // Opened when the first content byte is there, so a reply that stops right after the
            // size line creates no file for it.
            if (!m_downloadStream && !OpenDownloadFile()) {
                FinishCommand(command, kPusFileWriteFailed);
                return;
            }
            // A chunk may hold the end of one file and the header of the next. With 1000 bytes
            // left in the chunk and 300 missing from the file, 300 are written and the other 700
            // are read on from state 1.
            const auto part = static_cast<int32_t>(std::min<std::size_t>(size - i, static_cast<std::size_t>(m_fileSize - m_fileReceived)));
            try {
                m_downloadStream->Write(data + i, part);
            } catch (const EStreamError& error) {
                platform::Log(platform::LogLevel::Error, error.what());
                FinishCommand(command, kPusFileWriteFailed);
                return;
            }
            i += static_cast<std::size_t>(part);
            m_fileReceived += part;
            ReportUpdateFile();
            // A handler that aborts has also reset m_downloadStream; without this return the Flush
            // below could run on a null pointer.
            if (m_command != command) return;
            if (m_fileReceived == m_fileSize) {
                try {
                    // Flushed before the stream is dropped, so that a failure to write the last
                    // buffered bytes ends the command instead of passing for a complete file.
                    m_downloadStream->Flush();
                } catch (const EStreamError& error) {
                    platform::Log(platform::LogLevel::Error, error.what());
                    FinishCommand(command, kPusFileWriteFailed);
                    return;
                }
                m_downloadStream.reset();
                m_fileReceived = 0;
                m_parserState = m_counter < fileCount ? 1 : 16;
            }
            continue;
        }
        bool complete = false;
        if (!TakeFieldByte(data[i++], complete)) return;
        if (!complete) continue;
        if (m_parserState == 0) {
            int32_t status = 0;
            if (!ParseStatusField(command, status)) return;
            m_counter = 0;
            m_parserState = 1;
        } else if (m_parserState == 1) {
            ++m_counter;
            // Folders in the announced name are cut off, so the file lands directly in
            // m_downloadFolder.
            m_fileName = SafeFileName(m_field.toStdString());
            if (m_fileName.empty()) {               // a path, "..", control characters
                // The refused name is put back because ResultText shows m_fileName in the
                // write-failure message.
                m_fileName = m_field.toStdString();
                FinishCommand(command, kPusFileWriteFailed);
                return;
            }
            m_parserState = 2;
        } else {
            int32_t announced = 0;
            if (!ParseDecimal(m_field, announced) || announced > m_maxFileSize) {
                FinishCommand(command, kPusMalformedReply);
                return;
            }
            // Cleared here because the continue below skips the clear at the end of the loop, and
            // RequestDone takes a non-empty m_field for a reply that was cut off.
            m_field.clear();
            m_fileSize = announced;
            m_fileReceived = 0;
            // State 3 needs a further byte to run, so an empty last file would never reach state
            // 16 through it. A size of 0 or less is therefore reported at once, and no file is
            // created on the disk.
            if (announced < 1) {
                ReportUpdateFile();
                if (m_command != command) return;
                m_parserState = m_counter < fileCount ? 1 : 16;
                continue;
            }
            struct statvfs disk {};
            const std::string folder = m_downloadFolder.toStdString();
            // Refuses a file larger than the space open to ordinary users: 1000 free blocks of
            // 4096 bytes are 4,096,000 bytes, too few for 5,000,000. The product is formed in
            // unsigned long long so that large disks do not overflow it. If statvfs itself fails
            // the check is skipped, and a full disk shows up as a write error.
            if (statvfs(folder.empty() ? "." : folder.c_str(), &disk) == 0 &&
                static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < static_cast<unsigned long long>(announced)) {
                FinishCommand(command, kPusFileWriteFailed);
                return;
            }
            m_parserState = 3;
        }
        m_field.clear();
    }
}

void TPUSClient::ReportUpdateFile()
{
    if (!OnRequestUpdateFile) return;
    // The reply carries no GUIDs, so files are matched to the request by position, counted from 1:
    // file 2 belongs to m_guids[1]. A request without GUIDs can still get here with m_counter at
    // 1, and the handler then receives a default TGUID.
    const bool known = m_counter > 0 && static_cast<std::size_t>(m_counter) <= m_guids.size();
    const TGUID guid = known ? m_guids[static_cast<std::size_t>(m_counter - 1)] : TGUID{};
    OnRequestUpdateFile(*this, m_fileReceived, m_fileSize, m_counter, static_cast<int32_t>(m_guids.size()), guid,
                        m_downloadFolder + QString::fromStdString(m_fileName));
}

// ---- The end of a command --------------------------------------------------------

void TPUSClient::FinishCommand(TPUSCommand command, int32_t result)
{
    // Ends the command from within a parser. The file is closed before it is unlinked, and
    // m_command is cleared before the callback so that a handler may send the next command. The
    // parsers return right after this call, since their state may by then belong to that new
    // command.
    m_finishing = true;
    DropReply();
    m_commandResult = result;
    CloseDownloadFile();
    if (result != 0) RemoveCreatedFiles();
    m_command = TPUSCommand::pcNone;
    FireCommandDone(command, result);
}

void TPUSClient::RequestDone(uint16_t socketError, int httpStatus)
{
    // A parser has already reported this command, so the transport's end is swallowed and
    // OnCommandDone does not fire a second time.
    if (m_finishing) {
        m_finishing = false;
        return;
    }
    if (m_command == TPUSCommand::pcNone) return;
    DropReply();
    const TPUSCommand command = m_command;
    m_command = TPUSCommand::pcNone;
    // Either 0 or the HTTP error status that DocumentData stored; a socket error below replaces
    // both.
    int32_t result = m_commandResult;
    // State 16 means that the parser saw the end of the list; a lower state or a half-read field
    // means that the reply was cut off.
    const bool endOfList = m_field.isEmpty() && m_parserState == 16;
    const bool allRead = m_counter == static_cast<int32_t>(m_guids.size());
    // Reported as kPusHostNotFound, without the number. A refused connection ends up here too,
    // because kNetworkErrors gives it 10065.
    if (socketError == kSocketHostNotFound || socketError == 11002 || socketError == 11004 ||
        socketError == kSocketHostUnreachable) {
        result = kPusHostNotFound;
    } else if (socketError >= 10000) {
        // A stalled transfer arrives as 10060, so the result is kPusSocketError and the message
        // ends in "10060".
        result = kPusSocketError;
        m_socketError = socketError;
    } else if (result == 0 && httpStatus >= 400) {
        // Needed for an error reply without a body, for which DocumentData was not called.
        result = httpStatus;
    } else if (result == 0) {
        switch (command) {
        case TPUSCommand::pcReqVersion:
        case TPUSCommand::pcReqUpdateFile:
            // With three GUIDs asked for, two records and a proper end marker are still malformed,
            // although OnRequestVersion has already delivered both.
            if (!endOfList || !allRead) result = kPusMalformedReply;
            break;
        case TPUSCommand::pcReqHistory:
        case TPUSCommand::pcReqVersionForKind:
            if (!endOfList) result = kPusMalformedReply;
            break;
        // The body is collected but not looked at: without a socket or HTTP error the command has
        // succeeded.
        case TPUSCommand::pcPostUpdate:
            break;
        default: {
            // The status line of a raw reply, before any 0xFF.
            const qsizetype end = m_field.indexOf(static_cast<char>(kEndOfList));
            const QByteArray text = end < 0 ? QByteArray() : m_field.left(end);
            const qsizetype lineEnd = text.indexOf('\n');
            int32_t status = 0;
            // "0\nabc" followed by 0xFF gives 0. Without the marker, or with an empty first line,
            // the reply counts as malformed.
            result = (lineEnd > 0 && ParseDecimal(text.left(lineEnd), status)) ? status : kPusMalformedReply;
            break;
        }
        }
    }
    m_commandResult = result;
    // For downloads that end in the transport; failures found by the parser are cleaned up in
    // FinishCommand.
    if (command == TPUSCommand::pcReqUpdateFile && result != 0) {
        CloseDownloadFile();
        RemoveCreatedFiles();
    }
    FireCommandDone(command, result);
}

void TPUSClient::FireCommandDone(TPUSCommand command, int32_t result)
{
    if (OnCommandDone) OnCommandDone(*this, command, result);
}

// ---- The download file --------------------------------------------------------------

std::string TPUSClient::SafeFileName(const std::string& name)
{
    // Cuts at both kinds of separator: "dir\setup.cab" gives "setup.cab" and "../x" gives "x". A
    // name that ends in a separator leaves nothing and is refused below.
    const std::size_t slash = name.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.empty() || base == "." || base == ".." || base.size() > kMaxFileNameBytes) return std::string();
    for (char c : base) {
        // Where char is signed, the bytes of a UTF-8 letter such as \xC3\xA4 are negative and
        // would count as control characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return std::string();
    }
    return base;
}

std::string TPUSClient::CurrentFilePath() const { return m_downloadFolder.toStdString() + m_fileName; }

bool TPUSClient::OpenDownloadFile()
{
    const std::string path = CurrentFilePath();
    try {
        m_downloadStream = std::make_unique<TBufferedFileStream>(path, TBufferedFileStream::kModeCreateExclusive,
                                                                 kDownloadBufferSize);
    } catch (const EStreamError& error) {
        platform::Log(platform::LogLevel::Error, error.what());
        return false;
    }
    // Recorded after the open has succeeded, so a path that could not be opened is not unlinked
    // later.
    m_createdFiles.push_back(path);
    return true;
}

void TPUSClient::CloseDownloadFile()
{
    if (!m_downloadStream) return;
    try {
        // A file that arrived in full was flushed and released by ParseUpdateFiles, so what is
        // still open here is unfinished. A write error is therefore logged and does not change the
        // command's result.
        m_downloadStream->Flush();
    } catch (const EStreamError& error) {
        platform::Log(platform::LogLevel::Error, error.what());
    }
    m_downloadStream.reset();
}

void TPUSClient::RemoveCreatedFiles()
{
    // The list covers the whole command: if the third file fails, the first two go as well. A
    // failing unlink is ignored.
    for (const std::string& path : m_createdFiles) unlink(path.c_str());
    m_createdFiles.clear();
}

// ---- Qt Network transport --------------------------------------------------------------

void TPUSClient::OnReplyData()
{
    if (m_reply == nullptr) return;
    m_stallTimer->start(m_stallTimeoutMs);
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray bytes = m_reply->readAll();
    DocumentData(bytes.constData(), static_cast<std::size_t>(bytes.size()), status);
}

void TPUSClient::OnReplyFinished()
{
    if (m_reply == nullptr) return;
    QNetworkReply* reply = m_reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // After the abort in OnStall the reply is closed, and a closed device must not be read.
    const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
    if (!rest.isEmpty()) DocumentData(rest.constData(), static_cast<std::size_t>(rest.size()), status);
    if (m_reply != reply) return;           // a parser finished the command
    const uint16_t socketError = m_timedOut ? kSocketTimedOut : SocketErrorOf(reply->error());
    // Dropped before RequestDone fires the callback, so that a handler can post a new request
    // while m_reply is free.
    DropReply();
    RequestDone(socketError, status);
}

void TPUSClient::OnStall()
{
    if (m_reply == nullptr) return;
    m_timedOut = true;
    m_reply->abort();       // emits finished: OnReplyFinished ends the command
}

void TPUSClient::DropReply()
{
    m_stallTimer->stop();
    if (m_reply == nullptr) return;
    QNetworkReply* reply = m_reply;
    // Cleared and disconnected before the abort, because abort emits finished at once and would
    // otherwise re-enter OnReplyFinished.
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    // Not deleted directly, since this may run inside one of the reply's own signals, for example
    // when a parser fails during readyRead.
    reply->deleteLater();
}

} // namespace setup
