// Peak resident memory and time of the download step per answer size: answers of
// growing size (up to each source's limit and beyond it) served over loopback to
// the download pipeline of each source (web client, work file, reader), each run
// in a process of its own so its peak is its own. With --binary (and the Firebird
// test server's variables) the built program runs silently against an answer sent
// in chunks without a length, for the central bank, the ECB history and the OTP.
//
//   bench_answer_memory [--binary]
//
// Not a Google Benchmark: peak memory needs one process per measurement.

#include "database/vrelsettingsCore.h"
#include "foundation/AesDcpCryptWrapper.h"
#include "foundation/qzFirebirdServerType.h"
#include "platform/ini/iniFile.h"
#include "platform/rtl/rtlExceptions.h"
#include "rates/EKB.h"
#include "rates/MagyarNemzetiBankAPI.h"
#include "rates/OrszagosTakarekPenztar.h"
#include "rates/RateSourceAddresses.h"
#include "tests/support/fbTestDatabase.h"
#include "tests/support/webFixtures.h"
#include "wizard/ZorvantDownload.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Environment() walks this process's own variable list through this declaration when it builds the
// list handed to each spawned process.
extern char **environ;

#ifndef ZV_ZORVANT_PROGRAM
// The build can define this path; the fallback is a bare relative name, which ProgramRuns copies
// from the current directory.
#define ZV_ZORVANT_PROGRAM "zorvant"
#endif

namespace {

// ---- answers made on the fly ----------------------------------------------------

// head, then unit(0) .. unit(units - 1) (all of one size), then tail.
struct TAnswer
{
    // Sent as the Content-Type header; the CSV table answers override it with text/csv.
    QByteArray ContentType = "text/xml";
    QByteArray Head;
    // Builds unit i on demand, so an answer of hundreds of megabytes is never held whole in the
    // server; every unit of one answer must have the size of unit 0, or Size() and Sized()
    // miscount.
    std::function<QByteArray(qint64)> Unit;
    qint64 Units = 0;
    QByteArray Tail;
    // When true the server announces Transfer-Encoding: chunked and sends no Content-Length, so
    // the client cannot know the total size in advance.
    bool Chunked = false;  // no length: chunked transfer coding

    // Measures only unit 0 and multiplies, and calls Unit only when there are units, so a default
    // answer with no Unit set still reports its size; e.g. a head of 100, 3 units of 50 and a tail
    // of 20 give 270.
    qint64 Size() const { return Head.size() + Units * (Units ? Unit(0).size() : 0) + Tail.size(); }
};

// Units enough for an answer of about `bytes`.
TAnswer Sized(TAnswer answer, qint64 bytes)
{
    // The unit size is the divisor, so Unit must be set on the answer passed in.
    const qint64 unit = answer.Unit(0).size();
    // Rounds down, so the result never exceeds `bytes` and falls short by less than one unit: head
    // 100, tail 20, unit 50 and 1000 bytes give 880 / 50 = 17 units, 970 bytes; a target smaller
    // than head plus tail gives 0 units.
    answer.Units = std::max<qint64>(0, (bytes - answer.Head.size() - answer.Tail.size()) / unit);
    return answer;
}

// Answers every request with the current answer, then closes the connection.
class TAnswerServer
{
public:
    // Listens on loopback with a zero port, so the kernel picks a free one; getsockname then reads
    // it back for BaseUrl.
    TAnswerServer()
    {
        fListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        ::setsockopt(fListen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fListen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fListen, 16) != 0)
            throw Exception(QStringLiteral("Cannot listen on loopback"));
        socklen_t length = sizeof address;
        ::getsockname(fListen, reinterpret_cast<sockaddr *>(&address), &length);
        fPort = ntohs(address.sin_port);
        // The serving thread starts only after the socket listens and fPort is known, so BaseUrl
        // is valid as soon as the constructor returns.
        fThread = std::thread([this] { Serve(); });
    }
    // Shutting down the listening socket makes the blocked accept fail, so Serve loops back, sees
    // fStop and ends before the join.
    ~TAnswerServer()
    {
        fStop = true;
        ::shutdown(fListen, SHUT_RDWR);
        ::close(fListen);
        fThread.join();
    }
    QString BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(fPort); }
    // Takes effect from the next accepted connection; a transfer already under way keeps the copy
    // Serve made when it accepted.
    void Set(const TAnswer &answer)
    {
        const std::lock_guard<std::mutex> lock(fMutex);
        fAnswer = answer;
    }

private:
    // Serves one connection at a time: read the whole request, send the answer, close; the close
    // marks the end of a length-less answer.
    void Serve()
    {
        while (!fStop) {
            const int connection = ::accept(fListen, nullptr, nullptr);
            if (connection < 0)
                continue;
            TAnswer answer;
            {
                const std::lock_guard<std::mutex> lock(fMutex);
                // Copied under the lock so that Set from the driver thread never changes an answer
                // while it is being sent.
                answer = fAnswer;
            }
            if (ReadRequest(connection))
                Send(connection, answer);
            ::close(connection);
        }
    }

    // Returns true once the headers and as many body bytes as Content-Length says have arrived; a
    // request without that header needs only its headers, and a connection closed early returns
    // false so nothing is sent.
    static bool ReadRequest(int connection)
    {
        QByteArray request;
        char buffer[16384];
        qint64 wanted = -1;
        for (;;) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            request.append(buffer, n);
            const qsizetype end = request.indexOf("\r\n\r\n");
            if (end < 0)
                continue;
            // The header block is parsed once; later reads only wait for more body bytes.
            if (wanted < 0) {
                wanted = 0;
                for (const QByteArray &line : request.left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        wanted = line.mid(15).trimmed().toLongLong();
            }
            // The body starts 4 bytes after the blank-line marker found at `end`.
            if (request.size() - end - 4 >= wanted)
                return true;
        }
    }

    static bool SendAll(int connection, const QByteArray &bytes)
    {
        for (qsizetype sent = 0; sent < bytes.size();) {
            // MSG_NOSIGNAL turns a write to a client that has closed into an error return instead
            // of a SIGPIPE that would end the benchmark.
            const ssize_t n = ::send(connection, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;  // the client gave up (a refused answer)
            sent += n;
        }
        return true;
    }

    // Streams the answer in blocks of at least 64 KiB, so the server's own memory stays small
    // whatever the answer size.
    static void Send(int connection, const TAnswer &answer)
    {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + answer.ContentType + "\r\nConnection: close\r\n";
        head += answer.Chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                               : "Content-Length: " + QByteArray::number(answer.Size()) + "\r\n";
        if (!SendAll(connection, head + "\r\n"))
            return;
        // With chunking, each block is framed as its size in hex, CRLF, the bytes, CRLF; a
        // 65536-byte block starts with "10000". Empty blocks are skipped because an empty chunk
        // would end the body early.
        auto piece = [&](const QByteArray &bytes) {
            if (bytes.isEmpty())
                return true;
            if (!answer.Chunked)
                return SendAll(connection, bytes);
            return SendAll(connection, QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
        };
        QByteArray block = answer.Head;
        for (qint64 i = 0; i < answer.Units; ++i) {
            block += answer.Unit(i);
            if (block.size() >= 64 * 1024) {
                if (!piece(block))
                    return;
                block.clear();
            }
        }
        // The tail rides with the last partial block, so an answer with no units still goes out as
        // one piece: head plus tail.
        if (!piece(block + answer.Tail))
            return;
        if (answer.Chunked)
            SendAll(connection, "0\r\n\r\n");
    }

    int fListen = -1;
    quint16 fPort = 0;
    std::atomic<bool> fStop{false};
    std::mutex fMutex;
    TAnswer fAnswer;
    std::thread fThread;
};

// ---- the documents of each source -------------------------------------------------

const char *const Codes[] = {"AUD", "BGN", "BRL", "CAD", "CHF", "CNY", "CZK", "DKK", "EUR", "GBP", "HKD",
                             "IDR", "ILS", "INR", "ISK", "JPY", "KRW", "MXN", "MYR", "NOK", "NZD", "PHP",
                             "PLN", "RON", "RSD", "RUB", "SEK", "SGD", "THB", "TRY", "UAH", "USD", "ZAR"};
// 33 codes; answers index them with i % CodeCount, so any unit index maps to a code.
constexpr int CodeCount = sizeof Codes / sizeof *Codes;

// Day index 0 is 1990-01-01 and 31 is 1990-02-01; consecutive units thus carry consecutive dates.
QByteArray IsoDay(qint64 index) { return QDate(1990, 1, 1).addDays(index).toString(Qt::ISODate).toLatin1(); }

// The central bank's history answer: days of 32 rates each, escaped in the SOAP result.
TAnswer MnbDays()
{
    TAnswer a;
    a.Head = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><GetExchangeRatesResponse "
             "xmlns=\"http://www.mnb.hu/webservices/\"><GetExchangeRatesResult>&lt;MNBExchangeRates&gt;";
    // One unit is one whole day of rates; the values use a decimal comma and cycle through
    // 100..899 as the day and code change.
    a.Unit = [](qint64 i) {
        QByteArray day = "&lt;Day date=\"" + IsoDay(i) + "\"&gt;";
        for (int c = 0; c < 32; ++c)
            day += QByteArray("&lt;Rate unit=\"1\" curr=\"") + Codes[c] + "\"&gt;" +
                   QByteArray::number(100 + (i + c) % 800) + ",25&lt;/Rate&gt;";
        return day + "&lt;/Day&gt;";
    };
    a.Tail = "&lt;/MNBExchangeRates&gt;</GetExchangeRatesResult></GetExchangeRatesResponse></s:Body></s:Envelope>";
    return a;
}

// The densest valid answer: one day of the shortest rates.
TAnswer MnbDense()
{
    TAnswer a = MnbDays();
    a.Head += "&lt;Day date=\"2025-03-28\"&gt;";
    a.Unit = [](qint64 i) { return QByteArray("&lt;Rate unit=\"1\" curr=\"") + Codes[i % CodeCount] + "\"&gt;1&lt;/Rate&gt;"; };
    a.Tail = "&lt;/Day&gt;" + a.Tail;
    return a;
}

// The ECB data service's answer in its own layout: the forint series, one observation a day.
TAnswer EcbHistory()
{
    TAnswer a;
    a.Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<message:GenericData "
             "xmlns:message=\"http://www.sdmx.org/resources/sdmxml/schemas/v2_1/message\" "
             "xmlns:generic=\"http://www.sdmx.org/resources/sdmxml/schemas/v2_1/data/generic\">\n"
             "    <message:DataSet action=\"Replace\" structureRef=\"ECB_EXR1\">\n        <generic:Series>\n"
             "            <generic:SeriesKey>\n                <generic:Value id=\"FREQ\" value=\"D\"/>\n"
             "                <generic:Value id=\"CURRENCY\" value=\"HUF\"/>\n"
             "                <generic:Value id=\"CURRENCY_DENOM\" value=\"EUR\"/>\n"
             "            </generic:SeriesKey>\n";
    // One unit is one observation; the value cycles through 300..899 with ".25".
    a.Unit = [](qint64 i) {
        return "            <generic:Obs>\n                <generic:ObsDimension value=\"" + IsoDay(i) +
               "\"/>\n                <generic:ObsValue value=\"" + QByteArray::number(300 + i % 600) +
               ".25\"/>\n                <generic:Attributes>\n"
               "                    <generic:Value id=\"OBS_STATUS\" value=\"A\"/>\n"
               "                    <generic:Value id=\"OBS_CONF\" value=\"F\"/>\n"
               "                </generic:Attributes>\n            </generic:Obs>\n";
    };
    a.Tail = "        </generic:Series>\n    </message:DataSet>\n</message:GenericData>\n";
    return a;
}

// The largest real history: one calendar year of every currency the bank quotes (42 series).
QByteArray EcbYearOfEveryCurrency()
{
    const TAnswer obs = EcbHistory();
    QByteArray body = obs.Head;
    QList<qint64> days;
    // Collects the first 261 weekdays from 1990-01-01 (dayOfWeek 1..5 are Monday to Friday), so
    // every series carries the same dates.
    for (qint64 i = 0; days.size() < 261; ++i)
        if (QDate(1990, 1, 1).addDays(i).dayOfWeek() <= 5)
            days << i;
    // Series 0 uses the key already in the head; each later one closes the previous series and
    // opens a new one.
    for (int s = 0; s < 42; ++s) {
        if (s > 0)
            body += "        </generic:Series>\n        <generic:Series>\n            <generic:SeriesKey>\n"
                    "                <generic:Value id=\"FREQ\" value=\"D\"/>\n"
                    "                <generic:Value id=\"CURRENCY\" value=\"" +
                    QByteArray(Codes[s % CodeCount]).replace(0, 1, QByteArray(1, char('A' + s % 26))) +
                    "\"/>\n                <generic:Value id=\"CURRENCY_DENOM\" value=\"EUR\"/>\n"
                    "            </generic:SeriesKey>\n";
        for (const qint64 d : days)
            body += obs.Unit(d);
    }
    return body + obs.Tail;
}

QByteArray OtpHeader()
{
    return QString::fromUtf8("\xEF\xBB\xBFOTP Bank Nyrt. - Deviza- és valutaárfolyamok\r\nNév;Érvényesség;Egység;Közép;"
                             "Valuta vételi;Valuta eladási;Csekk vételi;Csekk eladási;Deviza vételi;Deviza eladási;"
                             "Verzió\r\n")
        .toUtf8();
}

// Today's OTP table, rows cycling through the codes.
TAnswer OtpRows()
{
    TAnswer a;
    a.ContentType = "text/csv";
    a.Head = OtpHeader();
    // Each row carries today's date, read when the answer is built, in the form the table uses.
    const QByteArray today = QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")).toLatin1();
    a.Unit = [today](qint64 i) {
        return QByteArray(Codes[i % CodeCount]) + ";" + today +
               " 07:00;1;385,20;374,40;396,00;377,90;396,00;381,35;389,05;1\r\n";
    };
    // No tail: the body ends after the last row.
    return a;
}

// Good rows, then empty lines.
TAnswer OtpEmptyLines()
{
    // The first 21 good rows are fixed in the head, so Sized adds only blank CRLF lines after
    // them.
    TAnswer a = OtpRows();
    for (int i = 0; i < 21; ++i)
        a.Head += a.Unit(i);
    a.Unit = [](qint64) { return QByteArray("\r\n"); };
    return a;
}

// The ECB daily file: the forint, then many currencies.
TAnswer EcbDaily()
{
    TAnswer a;
    a.Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
             "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\">\n\t<gesmes:subject>Reference rates</gesmes:subject>\n"
             "\t<gesmes:Sender>\n\t\t<gesmes:name>European Central Bank</gesmes:name>\n\t</gesmes:Sender>\n"
             "\t<Cube>\n\t\t<Cube time='2026-01-05'>\n\t\t\t<Cube currency='HUF' rate='390.20'/>\n";
    // Every unit repeats the same rate for a cycling code after the forint line set in the head.
    a.Unit = [](qint64 i) { return "\t\t\t<Cube currency='" + QByteArray(Codes[i % CodeCount]) + "' rate='1.0856'/>\n"; };
    a.Tail = "\t\t</Cube>\n\t</Cube>\n</gesmes:Envelope>";
    return a;
}

// ---- one measurement in a process of its own --------------------------------------------

long PeakKb()
{
    // Reads VmHWM, this process's resident peak so far in kB, from a line such as "VmHWM:   12345
    // kB"; it yields 0 when the file or the line is missing.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The child: one download of the source from the server at `base`; prints
// "<ms>\t<rates>\t<baseline KB>\t<outcome>".
int ChildMain(int argc, char **argv)
{
    // Expects argv as "--child", a source key and the server's base URL, which main checks before
    // any application object is made.
    QCoreApplication app(argc, argv);
    const QByteArray source = argv[2];
    const QString base = QString::fromLatin1(argv[3]);
    // Without proxy variables the requests go straight to the loopback server.
    for (const char *name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    // Every source's address points at the local server, so whichever source is fetched gets the
    // current answer.
    SetMNBServiceBase(base);
    SetECBRatesBase(base);
    SetECBDataServiceBase(base);
    SetOTPDownloadBase(base);
    TZorvantDownloadOptions o;
    o.FromDateText = QStringLiteral("2025.01.01");
    o.ToDateText = QStringLiteral("2025.12.31");
    o.Currencies = {QStringLiteral("EUR"), QStringLiteral("USD")};
    // The peak before the download, so the parent can tell the download's share from start-up
    // memory.
    const long baseline = PeakKb();
    QElapsedTimer clock;
    clock.start();
    TZorvantDownloadResult r;
    size_t rates = 0;
    // Each source key picks a source number and the fetch that serves it; rates counts what that
    // result holds for the source, and an unknown key falls to the last branch.
    if (source == "mnb") {
        o.Source = 0;
        r = FetchHistoryRates(o);
        rates = r.Objects ? static_cast<size_t>(r.Objects->ListCount()) : 0;
    } else if (source == "ecb-history") {
        o.Source = 8;
        r = FetchHistoryRates(o);
        rates = r.ECBHistory.size();
    } else if (source == "otp") {
        o.Source = 1;
        r = FetchCurrentRates(o);
        rates = r.OTP.size();
    } else {
        o.Source = 8;
        r = FetchCurrentRates(o);
        rates = r.ECB.size();
    }
    const qint64 ms = clock.elapsed();
    QString outcome = QStringLiteral("stored");
    if (!r.Errors.isEmpty()) {
        // The download's own message, or the last line of the entry, says why.
        const QStringList lines = r.Errors.first().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QString why = lines.value(lines.size() - 1);
        for (const QString &line : lines)
            if (line.startsWith(QString::fromUtf8("Hibaüzenet: ")))
                why = line;
        outcome = QStringLiteral("refused: ") + why.left(90);
    }
    // The parent splits this line on tabs, in this order, into the columns it prints.
    std::printf("%lld\t%zu\t%ld\t%s\n", static_cast<long long>(ms), rates, baseline, outcome.toUtf8().constData());
    return 0;
}

struct TRun
{
    // Stays -1 when the spawn fails or the process ends without a normal exit.
    int ExitCode = -1;
    // Set from wait4's rusage, which on Linux reports the peak in kilobytes.
    long PeakKb = 0;
    qint64 Ms = 0;
    QByteArray Output;
};

// Runs a program to its end: its exit code, its own peak resident memory, its time and output.
TRun Spawn(const QByteArray &program, const QList<QByteArray> &arguments, const QList<QByteArray> &environment)
{
    // The child's standard output goes into this pipe; the parent keeps the read end.
    int out[2];
    if (::pipe(out) != 0)
        throw Exception(QStringLiteral("pipe"));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char *> argv{const_cast<char *>(program.constData())};
    for (const QByteArray &a : arguments)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const QByteArray &e : environment)
        envp.push_back(const_cast<char *>(e.constData()));
    envp.push_back(nullptr);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    TRun run;
    if (spawned != 0) {
        ::close(out[0]);
        return run;
    }
    char buffer[4096];
    // All output is drained before wait4; a child that filled the pipe would otherwise block and
    // never exit.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        run.Output.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.Ms = clock.elapsed();
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.PeakKb = usage.ru_maxrss;
    return run;
}

// Copies this process's environment, leaving out every variable whose name ends in "_proxy" in any
// case and, when asked, the display variables, so the spawned process starts without them.
QList<QByteArray> Environment(bool noDisplay)
{
    QList<QByteArray> env;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        const QByteArray name = entry.left(entry.indexOf('='));
        if (name.toLower().endsWith("_proxy"))
            continue;
        if (noDisplay && (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM"))
            continue;
        env << entry;
    }
    return env;
}

// Prints three decimals under 1 MiB and one above: 524288 bytes give "0.500", 2 MiB gives "2.0".
QString Megabytes(double bytes) { return QString::number(bytes / (1024 * 1024), 'f', bytes < 1024 * 1024 ? 3 : 1); }

struct TCase
{
    const char *Source;  // the child's source
    const char *What;
    TAnswer Answer;
    qint64 Limit;
    // Target answer sizes in bytes; 0 means the answer is sent exactly as built.
    QList<qint64> Sizes;
};

// `self` is this program's path; each measurement relaunches it with --child so every peak belongs
// to one download.
void ReaderRuns(TAnswerServer &server, const QByteArray &self)
{
    constexpr qint64 KB = 1024, MB = 1024 * 1024;
    TAnswer ecbYear;
    ecbYear.Head = EcbYearOfEveryCurrency();
    // The whole year is prebuilt in the head; with size 0 Units stays 0, so this unit is never
    // sent, and the head already ends with its closing tags.
    ecbYear.Unit = [](qint64) { return QByteArray(" "); };
    const TCase cases[] = {
        {"mnb", "central bank history, days of 32 rates", MnbDays(), MNBMaxAnswerSize,
         {64 * KB, 512 * KB, 2 * MB, MNBMaxAnswerSize - 64 * KB, 2 * MNBMaxAnswerSize, 64 * MB, 500 * MB}},
        {"mnb", "central bank history, shortest rates", MnbDense(), MNBMaxAnswerSize,
         {512 * KB, MNBMaxAnswerSize - 64 * KB, 50 * MB}},
        {"ecb-history", "ECB history, one observation a day", EcbHistory(), ECBHistoryMaxAnswerSize,
         {256 * KB, 4 * MB, ECBHistoryMaxAnswerSize - 64 * KB, 2 * ECBHistoryMaxAnswerSize, 50 * MB, 500 * MB}},
        {"ecb-history", "ECB history, a year of 42 series", ecbYear, ECBHistoryMaxAnswerSize, {0}},
        {"otp", "OTP table, rows", OtpRows(), OTPMaxAnswerSize,
         {4 * KB, 64 * KB, OTPMaxAnswerSize - 4 * KB, 1 * MB, 10 * MB, 50 * MB, 500 * MB}},
        {"otp", "OTP table, good rows then empty lines", OtpEmptyLines(), OTPMaxAnswerSize, {OTPMaxAnswerSize - 4 * KB, 50 * MB}},
        {"ecb-daily", "ECB daily file", EcbDaily(), ECBDailyMaxAnswerSize, {2 * KB, ECBDailyMaxAnswerSize - 4 * KB, 4 * MB}},
    };
    std::printf("%-40s %-7s %10s %8s %9s %9s %9s  %s\n", "answer", "length", "MB", "rates", "ms", "peak MB",
                "base MB", "outcome");
    for (const TCase &c : cases) {
        for (const qint64 size : c.Sizes) {
            // Each size runs twice, once with a stated length and once chunked, since a stated
            // length lets a client refuse an answer before reading it.
            for (const bool chunked : {false, true}) {
                // With a nonzero size the answer is regrown from the case's template each time, so
                // sizes do not accumulate.
                TAnswer answer = size ? Sized(c.Answer, size) : c.Answer;
                answer.Chunked = chunked;
                server.Set(answer);
                const TRun run = Spawn(self, {"--child", c.Source, server.BaseUrl().toLatin1()}, Environment(true));
                // A child that crashed prints nothing; value() then gives empty fields instead of
                // failing.
                const QList<QByteArray> fields = run.Output.trimmed().split('\t');
                std::printf("%-40s %-7s %10s %8s %9s %9s %9s  %s\n", c.What, chunked ? "chunked" : "given",
                            qPrintable(Megabytes(answer.Size())), fields.value(1).constData(),
                            fields.value(0).constData(), qPrintable(Megabytes(run.PeakKb * 1024.0)),
                            qPrintable(Megabytes(fields.value(2).toDouble() * 1024)), fields.value(3).constData());
                std::fflush(stdout);
            }
        }
    }
}

// ---- the built program, silently, against a chunked answer -------------------------------

void ProgramRuns(TAnswerServer &server)
{
    // These runs need the Firebird test server; without it they are skipped with its message and
    // the reader table stands alone.
    const TFbTestServer fb = TFbTestServer::FromEnvironment();
    if (!fb.Available()) {
        std::printf("\nProgram runs skipped: %s\n", qPrintable(TFbTestServer::SkipMessage()));
        return;
    }
    // The program is copied into a temporary directory that also receives the two ini files
    // written below; the directory is removed when this function returns.
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("zorvant"));
    if (!QFile::copy(QStringLiteral(ZV_ZORVANT_PROGRAM), program)) {
        std::printf("\nProgram runs skipped: the program %s is not built\n", ZV_ZORVANT_PROGRAM);
        return;
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TFbTestDatabase database(QStringLiteral("benchmem"), 2026);
    database.LoadBusinessTables(true);
    // Random password and user suffix give each run distinct users on the shared server.
    const QString stored = QStringLiteral("bm%1").arg(QRandomGenerator::global()->bounded(100000));
    const QString suffix = QString::number(QRandomGenerator::global()->bounded(100000000));
    const QString user25 = QStringLiteral("ZVM") + suffix, user40 = QStringLiteral("ZVN") + suffix;
    database.CreateUser(user25, stored);
    // The second user is created with DeriveFb40Password(stored) as its password, while the
    // settings below hold `stored` for both users.
    database.CreateUser(user40, DeriveFb40Password(stored));
    {
        const QString fileName = dir.filePath(QStringLiteral("vrel2026.ini"));
        TConnectionSettings local;
        local.Setlocal(true);
        local.Setuse(true);
        local.SetPath(database.FilePath());
        local.SetUserName(user25);
        local.Setpassword(stored);
        local.SetUserNamefb40(user40);
        local.Setpasswordfb40(stored);
        local.SetPortfb40(database.Server().Port);
        local.Setfbprior(nfb40);
        // The settings are written first; the encrypted name and password are then written into
        // the same file, encrypted with the settings key.
        local.WriteToIni(fileName);
        TIniFile ini(fileName);
        const QString key = GetSettingsCryptKey();
        ini.WriteString(QStringLiteral("Local InterBase"), QStringLiteral("UserName40"), EncryptWithSaltedKey(key, user40));
        ini.WriteString(QStringLiteral("Local InterBase"), QStringLiteral("PassWord40"), EncryptWithSaltedKey(key, stored));
    }
    QFile ini(dir.filePath(QStringLiteral("zorvant.ini")));
    ini.open(QIODevice::WriteOnly);
    const QByteArray base = server.BaseUrl().toLatin1();
    // All four web addresses of the program point at the local answer server.
    ini.write("[Web Addresses]\r\nMNBService=" + base + "\r\nECBRates=" + base + "\r\nECBDataService=" + base +
              "\r\nOTPDownload=" + base + "\r\n");
    ini.close();

    struct TProgramCase { const char *What; QByteArray Bank; bool History; TAnswer Answer; };
    const TProgramCase cases[] = {
        {"central bank history", "/bMNB", true, MnbDays()},
        {"ECB history", "/bMKB", true, EcbHistory()},
        {"OTP", "/bOTP", false, OtpRows()},
    };
    std::printf("\nThe program, silent, an answer of 500 MB sent in chunks without a length:\n");
    std::printf("%-24s %9s %9s %5s  %s\n", "source", "ms", "peak MB", "exit", "standard error (first line)");
    for (const TProgramCase &c : cases) {
        // Every case gets about 500 MiB, sent chunked, so no stated length is available to the
        // program.
        TAnswer answer = Sized(c.Answer, 500LL * 1024 * 1024);
        answer.Chunked = true;
        server.Set(answer);
        QList<QByteArray> arguments{"/d" + QFile::encodeName(database.FilePath()), "/silent", c.Bank};
        if (c.History)
            arguments << "/history";
        // Standard error to standard output, so the driver reads it.
        QList<QByteArray> env = Environment(true);
        // The shell receives the program as $0 and the arguments after it; exec replaces the shell
        // with the program, so the measured process is the program, with its standard error joined
        // to the captured output.
        const QList<QByteArray> shell{"-c", "exec \"$0\" \"$@\" 2>&1", QFile::encodeName(program)};
        const TRun run = Spawn("/bin/sh", shell + arguments, env);
        const QList<QByteArray> lines = run.Output.split('\n');
        std::printf("%-24s %9lld %9s %5d  %s\n", c.What, static_cast<long long>(run.Ms),
                    qPrintable(Megabytes(run.PeakKb * 1024.0)), run.ExitCode,
                    (lines.value(1).isEmpty() ? lines.value(0) : lines.value(0) + " " + lines.value(1)).left(110).constData());
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The child branch runs before any application object is made here, since ChildMain makes its
    // own.
    if (argc >= 4 && !std::strcmp(argv[1], "--child"))
        return ChildMain(argc, argv);
    QCoreApplication app(argc, argv);
    // Any other first argument, or none, runs only the reader table.
    const bool binary = argc >= 2 && !std::strcmp(argv[1], "--binary");
    try {
        TAnswerServer server;
        std::printf("Limits: central bank %s MB, ECB history %s MB, ECB daily %s MB, OTP %s MB\n",
                    qPrintable(Megabytes(MNBMaxAnswerSize)), qPrintable(Megabytes(ECBHistoryMaxAnswerSize)),
                    qPrintable(Megabytes(ECBDailyMaxAnswerSize)), qPrintable(Megabytes(OTPMaxAnswerSize)));
        // A year of 250 days of 32 rates, built whole only to print its size beside the limits.
        const QByteArray mnbYear = [] {
            TAnswer a = MnbDays();
            a.Units = 250;
            return a.Head + QByteArray().append([&] {
                QByteArray days;
                for (qint64 i = 0; i < a.Units; ++i)
                    days += a.Unit(i);
                return days;
            }()) + a.Tail;
        }();
        std::printf("Largest real answers (a calendar year of every currency): central bank %s MB (250 days of 32 "
                    "rates), ECB history %s MB (42 series of 261 days)\n\n",
                    qPrintable(Megabytes(mnbYear.size())), qPrintable(Megabytes(EcbYearOfEveryCurrency().size())));
        ReaderRuns(server, QFile::encodeName(QCoreApplication::applicationFilePath()));
        if (binary)
            ProgramRuns(server);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(ExceptionMessage(e)));
        return 1;
    }
    return 0;
}
