/*
 * Checks how an update client builds its requests and turns replies into events, files and result
 * codes. One group of tests hands reply bytes straight to the client through FedClient, so that a
 * reply can be cut at a chosen byte; the network group sends HTTP requests to a LoopbackServer on
 * the local machine. Where events matter, a Recorder is attached before the request starts and
 * turns the client's callbacks into lines of text that can be compared. In the expected results 0
 * is success, positive values come from the service or from HTTP, and negative ones are failures
 * found by the client.
 */
#include "desktop-installer/Installer/TPUSClient.h"

#include "tests/support/TempDeviceRoot.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace setup;

namespace {

// The tests compare GUIDToStr output and the request body with these texts as they stand, so both
// keep the braces and upper-case digits of that form.
const char kGuidA[] = "{3189E3E9-EA61-49E7-8E44-0B6E00520F1A}";
const char kGuidB[] = "{00000000-0000-0000-C000-000000000046}";


// One version record: GUID, version, two date-times, text 2, number 1,
// text 1, text 3, text 4, number 2, each ending in LF.
const std::string kRecordA = std::string(kGuidA) + "\n4.0.7.0\n2009-03-17 10:00:00\n2009-03-18 11:30:00\nt2\n42\nt1\nt3\nt4\n-7\n";
// The sparse case: a version of two parts and four empty texts. An empty text still takes its LF,
// so that the fields after it keep their place in the order.
const std::string kRecordB = std::string(kGuidB) + "\n4.1\n2010-01-01 00:00:00\n2010-01-01 00:00:01\n\n0\n\n\n\n0\n";

// Records what the client reports, one line per event.
struct Recorder {
    std::vector<std::string> events;
    // RunUntilDone polls this flag to leave its event loop. Nothing resets it, so a recorder
    // serves one request.
    bool done = false;

    // The callbacks hold a pointer to this recorder, so it must stay at the same address for as
    // long as the client may report.
    void Attach(TPUSClient& client)
    {
        client.OnCommandDone = [this](TPUSClient&, TPUSCommand command, int32_t result) {
            events.push_back("done " + std::to_string(static_cast<int>(command)) + " " + std::to_string(result));
            done = true;
        };
        client.OnRequestVersion = [this](TPUSClient&, int32_t index, int32_t count, const TPUSVersionInfo& info) {
            // Four parts are asked for, so "4.1" is recorded as 4.1.0.0. An empty text1 leaves two
            // spaces in a row, as in the "0  0" expected for the second record.
            events.push_back("version " + std::to_string(index) + "/" + std::to_string(count) + " " +
                             VersionToStr(info.version, 4) + " " + GUIDToStr(info.guid) + " " +
                             std::to_string(info.number1) + " " + info.text1.toStdString() + " " +
                             std::to_string(info.number2));
        };
        client.OnRequestUpdateFile = [this](TPUSClient& c, int32_t progress, int32_t size, int32_t index,
                                            int32_t count, const TGUID&, const QString& name) {
            // The name arrives with the download folder in front, which differs from run to run;
            // cutting off as many characters as DownloadFolder() has leaves a text that can be
            // compared. The expected names have no leading slash, so that folder text has to
            // include its final separator.
            events.push_back("file " + std::to_string(progress) + "/" + std::to_string(size) + " " +
                             std::to_string(index) + "/" + std::to_string(count) + " " +
                             name.mid(c.DownloadFolder().size()).toStdString());
        };
    }
};

// A client whose reply is fed by the test; the request itself is never sent
// (RequestDone drops it before the event loop runs).
struct FedClient {
    TPUSClient client;
    Recorder recorder;
    explicit FedClient(const std::string& folder)
    {
        client.SetURL("http://127.0.0.1:9/pus/pus.php");
        client.SetDownloadFolder(QString::fromStdString(folder));
        recorder.Attach(client);
    }
    // Plays the part of the network: one or two blocks of data, then the end of the request with
    // error 0. A split of 0 or of the full length gives a single block, so DocumentData is never
    // called with no bytes. A request must have been started first, since the reply is read
    // according to the current command.
    void Feed(const std::string& reply, std::size_t split, int status)
    {
        if (split > 0) client.DocumentData(reply.data(), split, status);
        if (split < reply.size()) client.DocumentData(reply.data() + split, reply.size() - split, status);
        client.RequestDone(0, status);
    }
};

TGUIDsArray Guids(std::initializer_list<const char*> texts)
{
    TGUIDsArray guids;
    for (const char* text : texts) guids.push_back(StrToGUID(text));
    return guids;
}

struct ReplyRow {
    const char* name;
    TPUSCommand command;
    // The split test takes 2 as both GUIDs and other values as the first one alone. Where events
    // are expected, it is also the total in them, as in "1/2".
    int guidCount;
    std::string reply;
    int httpStatus;
    std::vector<std::string> events;
    std::vector<std::string> files;     // left in the download folder
};

// Result -1 marks a reply that breaks the format, -1000 an empty status line and -1002 a file name
// the client will not use. A name is first cut to the part behind its last slash or backslash:
// "sub\dir/name.cab" becomes name.cab, while "/etc/.." becomes ".." and is refused.
std::vector<ReplyRow> ReplyRows()
{
    const std::string a = kGuidA, b = kGuidB;
    // A version reply is a status line, the records and a closing 0xFF byte. Without that byte no
    // record is reported at all (cut_short); with a byte after it the record is reported but the
    // result is -1. A file reply is a status line, then name, size and bytes per file. An empty
    // file is reported as 0/0 and leaves nothing in the folder, and a file with surplus bytes does
    // not stay there although 3/3 was reported.
    return {
        {"one_record", TPUSCommand::pcReqVersion, 1, "0\n" + kRecordA + "\xFF", 200,
         {"version 1/1 4.0.7.0 " + a + " 42 t1 -7", "done 1 0"}, {}},
        {"two_records", TPUSCommand::pcReqVersion, 2, "0\n" + kRecordA + kRecordB + "\xFF", 200,
         {"version 1/2 4.0.7.0 " + a + " 42 t1 -7", "version 2/2 4.1.0.0 " + b + " 0  0", "done 1 0"}, {}},
        {"no_record_where_one_was_asked", TPUSCommand::pcReqVersion, 1, std::string("0\n\xFF", 3), 200, {"done 1 -1"}, {}},
        {"status_12", TPUSCommand::pcReqVersion, 1, "12\n", 200, {"done 1 12"}, {}},
        {"status_with_cr", TPUSCommand::pcReqVersion, 1, "0\r\n" + kRecordA + "\xFF", 200, {"done 1 -1"}, {}},
        {"empty_status", TPUSCommand::pcReqVersion, 1, "\n", 200, {"done 1 -1000"}, {}},
        {"bad_version", TPUSCommand::pcReqVersion, 1, "0\n" + a + "\n4.x\n", 200, {"done 1 -1"}, {}},
        {"byte_after_end", TPUSCommand::pcReqVersion, 1, "0\n" + kRecordA + "\xFF" "x", 200,
         {"version 1/1 4.0.7.0 " + a + " 42 t1 -7", "done 1 -1"}, {}},
        {"cut_short", TPUSCommand::pcReqVersion, 1, "0\n" + kRecordA, 200, {"done 1 -1"}, {}},
        {"http_404", TPUSCommand::pcReqVersion, 1, "<html>Not Found</html>", 404, {"done 1 404"}, {}},
        {"one_file", TPUSCommand::pcReqUpdateFile, 1, "0\nupdate.cab\n5\nABCDE", 200,
         {"file 5/5 1/1 update.cab", "done 3 0"}, {"update.cab"}},
        {"two_files_one_empty", TPUSCommand::pcReqUpdateFile, 2, "0\nempty.cab\n0\nb.cab\n3\nxyz", 200,
         {"file 0/0 1/2 empty.cab", "file 3/3 2/2 b.cab", "done 3 0"}, {"b.cab"}},
        {"path_reduced_to_its_name", TPUSCommand::pcReqUpdateFile, 1, "0\nsub\\dir/name.cab\n2\nok", 200,
         {"file 2/2 1/1 name.cab", "done 3 0"}, {"name.cab"}},
        {"more_bytes_than_announced", TPUSCommand::pcReqUpdateFile, 1, "0\nupdate.cab\n3\nABCDEF", 200,
         {"file 3/3 1/1 update.cab", "done 3 -1"}, {}},
        {"closed_early", TPUSCommand::pcReqUpdateFile, 1, "0\nupdate.cab\n10\nABC", 200,
         {"file 3/10 1/1 update.cab", "done 3 -1"}, {}},
        {"dot_dot_refused", TPUSCommand::pcReqUpdateFile, 1, "0\n..\n3\nABC", 200, {"done 3 -1002"}, {}},
        {"path_to_dot_dot_refused", TPUSCommand::pcReqUpdateFile, 1, "0\n/etc/..\n3\nABC", 200, {"done 3 -1002"}, {}},
        {"control_character_refused", TPUSCommand::pcReqUpdateFile, 1, "0\nup\x01" "date.cab\n3\nABC", 200,
         {"done 3 -1002"}, {}},
        {"size_not_a_number", TPUSCommand::pcReqUpdateFile, 1, "0\nupdate.cab\n3x\nABC", 200, {"done 3 -1"}, {}},
        {"size_above_the_cap", TPUSCommand::pcReqUpdateFile, 1, "0\nupdate.cab\n4294967295\n", 200, {"done 3 -1"}, {}},
    };
}

// The expected names must be given in sorted order. The match is exact, so partial or temporary
// files left behind fail the check too.
void ExpectFolderHolds(const std::string& folder, const std::vector<std::string>& names)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) found.push_back(entry.path().filename().string());
    // directory_iterator gives the entries in no fixed order.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, names);
}

} // namespace

TEST(TPUSClient, RequestBytesForAKnownGuidList)
{
    TPUSClient client;
    client.SetURL("http://127.0.0.1:9/pus/pus.php");
    client.SetScrambleKey(0xA5);
    // The body is built during this call, so it can be read below without an event loop.
    client.RequestVersion(Guids({kGuidA, kGuidB}));
    EXPECT_EQ(client.PlainBody().toStdString(), std::string("c=vi2&gc=2&g0=") + kGuidA + "&g1=" + kGuidB);
    // 'c' 0x63 ^ 0xA5 = 0xC6, '=' 0x3D ^ 0xA5 = 0x98, 'v' 0x76 ^ 0xA5 = 0xD3.
    EXPECT_EQ(client.ScrambleBody("c=v"), "d=C698D3");
    client.SetScrambleKey(0x63);            // 'c' ^ 0x63 = 0: a single digit
    // '=' 0x3D ^ 0x63 = 0x5E and 'v' 0x76 ^ 0x63 = 0x15, so three bytes give five digits; the zero
    // is not padded to "00".
    EXPECT_EQ(client.ScrambleBody("c=v"), "d=05E15");
    // Ends the pending request before an event loop has run; the client must then be free for a
    // new command.
    client.Abort();
    EXPECT_EQ(client.CurrentCommand(), TPUSCommand::pcNone);
}

TEST(TPUSClient, RepliesCutAtEverySplitPoint)
{
    for (const ReplyRow& row : ReplyRows()) {
        // The upper bound is included: splits 0 and size() deliver the reply whole, and those
        // between put the cut at each byte boundary once, also inside a number, a line end or the
        // file's data.
        for (std::size_t split = 0; split <= row.reply.size(); ++split) {
            SCOPED_TRACE(std::string(row.name) + " split " + std::to_string(split));
            // A fresh folder per split: a file left by the round before would make the client
            // refuse to write the same name again.
            TempDeviceRoot folder;
            FedClient fed(folder.Path());
            const TGUIDsArray guids = row.guidCount == 2 ? Guids({kGuidA, kGuidB}) : Guids({kGuidA});
            if (row.command == TPUSCommand::pcReqVersion) fed.client.RequestVersion(guids);
            else fed.client.RequestUpdateFile(guids);
            fed.Feed(row.reply, split, row.httpStatus);
            // Progress events come once per block: compare the last of them.
            std::vector<std::string> events;
            for (const std::string& event : fed.recorder.events) {
                // "file " has 5 characters, so find(' ', 5) gives the space behind progress/size,
                // and what follows is index, count and name. With the blocks "ABC" and "DE", "file
                // 3/5 1/1 update.cab" is replaced by "file 5/5 1/1 update.cab"; another file has
                // another rest and gets its own line.
                if (!events.empty() && event.rfind("file ", 0) == 0 && events.back().rfind("file ", 0) == 0 &&
                    event.substr(event.find(' ', 5)) == events.back().substr(events.back().find(' ', 5)))
                    events.back() = event;
                else
                    events.push_back(event);
            }
            EXPECT_EQ(events, row.events);
            ExpectFolderHolds(folder.Path(), row.files);
            // row.name is a plain char pointer; the std::string on the right makes this a
            // comparison of text instead of addresses.
            if (row.name == std::string("one_file")) {
                EXPECT_EQ(folder.ReadFile("update.cab"), "ABCDE");
            }
        }
    }
}

TEST(TPUSClient, NeverWritesOverAnExistingFileOrThroughALink)
{
    TempDeviceRoot folder;
    folder.MakeFile("outside.txt", "keep");
    // The link takes the name the server is going to send. Opening that name for writing in the
    // usual way would follow the link and overwrite outside.txt, so the client must refuse it, and
    // does so before it reports progress.
    std::filesystem::create_symlink(folder.Host("outside.txt"), folder.Host("update.cab"));
    FedClient fed(folder.Path());
    fed.client.RequestUpdateFile(StrToGUID(kGuidA));
    fed.Feed("0\nupdate.cab\n3\nABC", 0, 200);
    EXPECT_EQ(fed.recorder.events, (std::vector<std::string>{"done 3 -1002"}));
    EXPECT_EQ(folder.ReadFile("outside.txt"), "keep");
    // The text names the path that was refused, so the client has to remember it beyond the end of
    // the request.
    EXPECT_TRUE(fed.client.ResultText(-1002).contains(QString::fromStdString(folder.Path() + "/update.cab")));
}

TEST(TPUSClient, ResultTexts)
{
    TPUSClient client;
    EXPECT_TRUE(client.ResultText(404).startsWith("The Program Update Server could not process the request."));
    EXPECT_TRUE(client.ResultText(407).startsWith("Proxy authentication required.\r\n\r\n"));
    EXPECT_TRUE(client.ResultText(-2000).startsWith("Could not connect to the Program Update Server."));
    EXPECT_TRUE(client.ResultText(-1).startsWith("The Program Update Server encountered an internal error."));
    // A service status without a text of its own gives a null string, which a caller can tell from
    // an empty one.
    EXPECT_TRUE(client.ResultText(12).isNull());
    EXPECT_EQ(client.URL(), TPUSClient::kDefaultURL);
    EXPECT_TRUE(client.URL().startsWith("https://"));
}

// ---- Over the network: a loopback HTTP server -------------------------------

namespace {

// Answers each connection with one canned response (or with nothing, to
// stall), after reading the whole request; keeps the request's body.
class LoopbackServer {
public:
    // Listens on a port the system picks, so Url() has its port once construction is over. The
    // handlers hold a pointer to this object, which must therefore stay in place. m_answered is
    // not reset, so one server answers one request and a further request needs a new server.
    explicit LoopbackServer(QByteArray response, bool closeAfter = true)
        : m_response(std::move(response)), m_closeAfter(closeAfter)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                // readyRead can come several times for one request, so the bytes are gathered
                // until the blank line and the announced length of the body are there. Answering
                // sooner could close the connection while the client is still sending.
                m_request += socket->readAll();
                const qsizetype headerEnd = m_request.indexOf("\r\n\r\n");
                if (headerEnd < 0 || m_answered) return;
                // The search runs on a lower-case copy because header names may come in either
                // case; positions are the same in the original. The 15 below is the length of
                // "content-length:".
                const qsizetype lengthAt = m_request.toLower().indexOf("content-length:");
                const int length = m_request.mid(lengthAt + 15, m_request.indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toInt();
                if (m_request.size() < headerEnd + 4 + length) return;
                m_body = m_request.mid(headerEnd + 4, length);
                m_answered = true;
                if (m_response.isEmpty()) return;       // stall
                socket->write(m_response);
                socket->flush();
                // disconnectFromHost lets pending data out before it closes, so the response
                // itself is not cut.
                if (m_closeAfter) socket->disconnectFromHost();
            });
        });
    }
    QString Url() const { return QString("http://127.0.0.1:%1/pus/pus.php").arg(m_server.serverPort()); }
    const QByteArray& Body() const { return m_body; }
    const QByteArray& Request() const { return m_request; }

private:
    QTcpServer m_server;
    QByteArray m_response;
    bool m_closeAfter;
    QByteArray m_request;
    QByteArray m_body;
    bool m_answered = false;
};

// A negative length announces the true size of the body. A larger one makes the connection end
// early from the client's view: closes_early sends 19 bytes and announces 40.
QByteArray HttpResponse(int status, const QByteArray& body, int announcedLength = -1)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/octet-stream\r\n"
           "Connection: close\r\nContent-Length: " + QByteArray::number(announcedLength < 0 ? body.size() : announcedLength) +
           "\r\n\r\n" + body;
}

// Returns when the request is done or after ten seconds, without saying which; the caller's checks
// on the recorded events tell the two apart.
void RunUntilDone(const Recorder& recorder)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (recorder.done) loop.quit();
    });
    QTimer guard;                           // a hung client fails the test instead of the suite
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    guard.start(10000);
    loop.exec();
}

QByteArray Unscramble(const QByteArray& body, uint8_t key)
{
    // Hex digits without leading zeros are ambiguous in general; with the
    // default key every byte of a request gives two digits.
    QByteArray plain;
    // Skips "d=". With key 0xA5 the digits C6 98 turn back into 'c' and '='.
    const QByteArray hex = body.mid(2);
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) plain += static_cast<char>(hex.mid(i, 2).toInt(nullptr, 16) ^ key);
    return plain;
}

} // namespace

TEST(TPUSClientNetwork, VersionRequestOverLoopbackHttp)
{
    LoopbackServer server(HttpResponse(200, QByteArray::fromStdString("0\n" + kRecordA + "\xFF")));
    TPUSClient client;
    client.SetURL(server.Url());
    Recorder recorder;
    recorder.Attach(client);
    client.RequestVersion(StrToGUID(kGuidA));
    RunUntilDone(recorder);
    EXPECT_EQ(recorder.events.back(), "done 1 0");
    ASSERT_EQ(recorder.events.size(), 2u);
    // The client keeps its default key here. The server saw the scrambled body, and undoing it
    // must give the plain request.
    EXPECT_EQ(Unscramble(server.Body(), client.ScrambleKey()).toStdString(), std::string("c=vi2&gc=1&g0=") + kGuidA);
    EXPECT_TRUE(server.Request().startsWith("POST /pus/pus.php "));
    EXPECT_TRUE(server.Request().toLower().contains("content-type: application/x-www-form-urlencoded"));
}

TEST(TPUSClientNetwork, StatusAndFailuresOverLoopbackHttp)
{
    // The rows share this folder, so the row that succeeds removes its file again; otherwise the
    // client would refuse the name in a row placed after it.
    TempDeviceRoot folder;
    const struct {
        const char* name;
        QByteArray response;
        // Just the last event is compared, since the number of progress events before it depends
        // on how the network cuts the reply.
        std::string last;
    } rows[] = {
        {"http_404", HttpResponse(404, "Not Found"), "done 3 404"},
        {"more_than_announced", HttpResponse(200, "0\nupdate.cab\n3\nABCDEFG"), "done 3 -1"},
        {"closes_early", HttpResponse(200, "0\nupdate.cab\n10\nABC", 40), "done 3 -1"},
        {"file_arrives", HttpResponse(200, "0\nupdate.cab\n4\nWXYZ"), "done 3 0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer server(row.response);
        TPUSClient client;
        client.SetURL(server.Url());
        client.SetDownloadFolder(QString::fromStdString(folder.Path()));
        Recorder recorder;
        recorder.Attach(client);
        client.RequestUpdateFile(StrToGUID(kGuidA));
        RunUntilDone(recorder);
        ASSERT_FALSE(recorder.events.empty());
        EXPECT_EQ(recorder.events.back(), row.last);
        if (row.last == "done 3 0") {
            EXPECT_EQ(folder.ReadFile("update.cab"), "WXYZ");
            std::filesystem::remove(folder.Host("update.cab"));
        } else {
            EXPECT_FALSE(folder.Exists("update.cab"));
        }
    }
}

TEST(TPUSClientNetwork, AStalledReplyTimesOut)
{
    LoopbackServer server(QByteArray(), false);
    TPUSClient client;
    client.SetURL(server.Url());
    // Far below the ten seconds of RunUntilDone, so it is the client's own timeout that ends the
    // wait.
    client.SetStallTimeoutMs(200);
    Recorder recorder;
    recorder.Attach(client);
    client.RequestVersion(StrToGUID(kGuidA));
    RunUntilDone(recorder);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"done 1 -2001"}));
    EXPECT_EQ(client.ResultText(-2001), "A Windows Socket API Error occured: 10060");
}

TEST(TPUSClientNetwork, NobodyListening)
{
    // Listening once and closing again yields a port number that was free a moment ago, so the
    // connection is refused instead of running into a timeout.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    TPUSClient client;
    client.SetURL(QString("http://127.0.0.1:%1/pus/pus.php").arg(port));
    Recorder recorder;
    recorder.Attach(client);
    client.RequestVersion(StrToGUID(kGuidA));
    RunUntilDone(recorder);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"done 1 -2000"}));
}
