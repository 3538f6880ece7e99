// TPUSClient.h: the client of the maker's update service ("Program Update
// Server").
//
// A command is an HTTP POST of "application/x-www-form-urlencoded" to
// URL(): the single field "d" holding the scrambled form body (each byte of
// "c=<code>&gc=<n>&g0={GUID}..." XOR the scrambling constant, written as
// upper-case hexadecimal without leading zeros). The reply is parsed as it
// streams in (DocumentData), byte by byte, LF ending each field:
//
//   version request ("vi2"):   status LF, then per record GUID LF, version
//       LF, date-time LF, date-time LF, text 2 LF, number 1 LF, text 1 LF,
//       text 3 LF, text 4 LF, number 2 LF; 0xFF after the last record.
//   update-file request ("uf"): status LF, then per product file name LF,
//       size LF and exactly that many raw bytes; nothing after the last.
//
// Every command ends with exactly one OnCommandDone (result 0 = success).
//
// Safety, beyond the service's own rules:
// - The default URL is HTTPS with Qt's certificate checks; plain HTTP only
//   when a setting (or a test) names it.
// - A file name of a reply is reduced to its base name; an empty name, "."
//   and "..", control characters or more than 255 bytes are refused, and
//   the file is created exclusively (never over an existing file, never
//   through a link) inside the download folder; else -1002.
// - An announced size above MaxFileSize(), or above the free space of the
//   download folder, is refused (-1 and -1002); bytes beyond the announced
//   sizes fail the command (-1).
// - A command that fails removes the files it created; nothing else is
//   ever deleted.
// - A reply that stalls for StallTimeoutMs() is aborted: -2001 with the
//   socket error 10060 (timed out).
// - Fields are at most kMaxFieldBytes; a longer one fails the command.
#pragma once

#include "desktop-installer/Installer/TPUSTypes.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace setup {

class TBufferedFileStream;

class TPUSClient : public QObject {
public:
    using TCmdDoneEvent = std::function<void(TPUSClient&, TPUSCommand, int32_t)>;
    using TReqVersionEvent = std::function<void(TPUSClient&, int32_t index, int32_t count, const TPUSVersionInfo&)>;
    using TReqVersionForKindEvent = std::function<void(TPUSClient&, const TPUSVersionInfo&)>;
    using TReqHistoryEvent = std::function<void(TPUSClient&, const QString&)>;
    using TReqUpdateFileEvent = std::function<void(TPUSClient&, int32_t progress, int32_t size, int32_t index,
                                                   int32_t count, const TGUID&, const QString& fileName)>;

    static constexpr char kDefaultURL[] = "https://pus.quorvane.com/pus/pus.php";
    static constexpr uint8_t kDefaultScrambleKey = 0xA5;
    static constexpr int kDefaultStallTimeoutMs = 30000;
    static constexpr int32_t kDefaultMaxFileSize = 512 * 1024 * 1024;
    static constexpr std::size_t kMaxFieldBytes = 64 * 1024;
    static constexpr int32_t kDownloadBufferSize = 8192;

    // URL and scrambling constant from the program's settings file
    // ([UpdateService] "URL", "ScrambleKey"), else the defaults.
    explicit TPUSClient(QObject* parent = nullptr);
    ~TPUSClient() override;

    QString URL() const;
    void SetURL(const QString& url);
    const QString& DownloadFolder() const { return m_downloadFolder; }
    // A trailing '/' is added.
    void SetDownloadFolder(const QString& folder);
    uint8_t ScrambleKey() const { return m_scrambleKey; }
    void SetScrambleKey(uint8_t key) { m_scrambleKey = key; }
    int StallTimeoutMs() const { return m_stallTimeoutMs; }
    void SetStallTimeoutMs(int ms) { m_stallTimeoutMs = ms; }
    int32_t MaxFileSize() const { return m_maxFileSize; }
    void SetMaxFileSize(int32_t bytes) { m_maxFileSize = bytes; }

    TCmdDoneEvent OnCommandDone;
    TReqHistoryEvent OnRequestHistory;
    TReqVersionEvent OnRequestVersion;
    TReqVersionForKindEvent OnRequestVersionForKind;
    TReqUpdateFileEvent OnRequestUpdateFile;
    std::function<void(TPUSClient&, int32_t progress, int32_t total)> OnUploadProgress;

    void RequestVersion(const TGUID& guid);
    void RequestVersion(const TGUIDsArray& guids);
    void RequestUpdateFile(const TGUID& guid);
    void RequestUpdateFile(const TGUIDsArray& guids);
    void Abort();

    TPUSCommand CurrentCommand() const { return m_command; }
    // The text of a result in the current language; null for a code
    // without one.
    QString ResultText(int32_t code) const;

    // The scrambled body ("d=...") of a plain body.
    QByteArray ScrambleBody(const QByteArray& plainBody) const;
    const QByteArray& PlainBody() const { return m_plainBody; }

    // The transport's events; public so that a test can feed a reply cut
    // at any point. httpStatus 0: not known yet.
    void DocumentData(const char* data, std::size_t size, int httpStatus);
    void RequestDone(uint16_t socketError, int httpStatus);

    // A file name of a reply as it will be created below the download
    // folder; empty when it is refused.
    static std::string SafeFileName(const std::string& name);

private:
    void BeginCommand(TPUSCommand command);
    void AddField(const QByteArray& name, const QByteArray& value);
    void SendCommand(TPUSCommand command, const TGUIDsArray& guids);
    int32_t SendRequest();
    void FinishCommand(TPUSCommand command, int32_t result);
    void FireCommandDone(TPUSCommand command, int32_t result);

    // Each returns the bytes it consumed before the command finished (all
    // of them while it goes on).
    void ParseVersions(const char* data, std::size_t size);
    void ParseHistory(const char* data, std::size_t size);
    void ParseUpdateFiles(const char* data, std::size_t size);
    // Appends to the field buffer up to LF; true when a field is complete
    // (in m_field, LF not included). False and the command failed when the
    // field grew too long.
    bool TakeFieldByte(char byte, bool& complete);
    bool ParseStatusField(TPUSCommand command, int32_t& status);
    bool ReadVersionField(int state);
    void ReportUpdateFile();
    bool OpenDownloadFile();
    void CloseDownloadFile();
    void RemoveCreatedFiles();
    std::string CurrentFilePath() const;

    void OnReplyData();
    void OnReplyFinished();
    void OnStall();
    void DropReply();

    TPUSCommand m_command = TPUSCommand::pcNone;
    QByteArray m_field;
    QString m_downloadFolder;
    std::unique_ptr<QNetworkAccessManager> m_http;
    QNetworkReply* m_reply = nullptr;           // owned by m_http until DropReply
    std::unique_ptr<QTimer> m_stallTimer;
    QUrl m_url;
    QByteArray m_userAgent;
    QByteArray m_plainBody;
    QByteArray m_sendStream;
    int32_t m_uploadSize = 0;
    bool m_finishing = false;
    bool m_timedOut = false;
    int m_parserState = 0;
    TGUIDsArray m_guids;
    int32_t m_commandResult = 0;
    uint16_t m_socketError = 0;
    int32_t m_counter = 0;
    std::string m_fileName;                     // safe base name
    int32_t m_fileSize = 0;
    int32_t m_fileReceived = 0;
    std::unique_ptr<TBufferedFileStream> m_downloadStream;
    std::vector<std::string> m_createdFiles;    // of the current command
    TPUSVersionInfo m_versionInfo;
    QString m_history;
    uint8_t m_scrambleKey = kDefaultScrambleKey;
    int m_stallTimeoutMs = kDefaultStallTimeoutMs;
    int32_t m_maxFileSize = kDefaultMaxFileSize;
};

} // namespace setup
