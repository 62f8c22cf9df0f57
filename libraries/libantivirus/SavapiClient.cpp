/*
 * Drives one line-protocol conversation with the antivirus daemon over a socket. create() builds
 * the client, sets the socket deadline and checks the greeting. Each later command goes out
 * through sendRequest, and its reply line comes back through getResponse, which bounds the line
 * and hands it to SavapiReply::parse for code and text. Most option accessors reduce to getValue
 * or setValue: a "GET name" or "SET name value" command with one reply. scanFile is the one
 * command that reads several replies, until a code that ends the scan. Stream, converter and
 * time-out failures become AntivirusException or AntivirusEngineDead at these few points.
 */
#include "libantivirus/SavapiClient.h"

#include "libantivirus/AntivirusEngineDead.h"
#include "libantivirus/AntivirusException.h"
#include "libantivirus/ProxySettings.h"
#include "libantivirus/SavapiReply.h"
#include "libbase/Convert.h"
#include "libdebug/Assert.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/OutputStream.h"
#include "libio/Path.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libnet/SocketProbe.h"

#include <cmath>

namespace tamrix {
namespace antivirus {

namespace {

// The codes that end a scan: 200, 210 and 319 without an alert, 300 with
// one; 310 is an alert with more replies to come.
constexpr int CODE_SCAN_DONE = 200;
constexpr int CODE_SCAN_DONE_OTHER = 210;
constexpr int CODE_SCAN_LIMITED = 319;
constexpr int CODE_ALERT_LAST = 300;
constexpr int CODE_ALERT = 310;

// Passed as the keyword for the greeting reply in create().
const char* const GREETING_KEYWORD = "SAVAPI";
// The CONF value meaning no configuration file, which getConfigFile turns into the empty path.
const char* const NO_CONFIG_FILE = "<none>";

// A refused command in an exception text: its line breaks and NUL bytes
// spelled out, so that the text stays one line.
std::string printable(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\0')
            out += "\\0";
        else
            out += c;
    }
    return out;
}

// A value that is not an unsigned decimal number is a broken reply, so the converter's exception
// is rethrown as AntivirusException.
std::uint64_t toNumber(const std::string& text)
{
    try {
        return base::strtoi<std::uint64_t>(text, 10);
    } catch (const debug::Exception&) {
        debug::rethrow<AntivirusException>();
    }
}

// The value form the flag options take. getFlag reads it back by comparing with 1.
std::string flag(bool on)
{
    return on ? "1" : "0";
}

// Example: PHISH gives "DETECT_PHISH". A feature without a word fails the assertion in
// detectionWord.
std::string detectOption(DetectionFeature feature)
{
    return std::string("DETECT_") + detectionWord(feature);
}

} // namespace

// The client is built before the greeting is read because reading goes through its stream. The
// deadline is set first, so a silent daemon raises AntivirusEngineDead rather than blocking. On
// any throw, the new client is released with the shared pointer.
base::SharedPtr<SavapiClient> SavapiClient::create(const base::SharedPtr<net::Socket>& socket,
                                                   const base::Timeout& timeout)
{
    base::SharedPtr<SavapiClient> client(new SavapiClient(socket));
    socket->setConnectionTimeout(timeout);
    std::string text;
    if (client->getResponse(GREETING_KEYWORD, text) != CODE_GREETING)
        throw AntivirusException(text, __FILE__, __LINE__);
    return client;
}

// Both streams wrap the same socket as their device. m_socket is also kept for the deadline and
// the idle check.
SavapiClient::SavapiClient(const base::SharedPtr<net::Socket>& socket)
    : m_socket(socket), m_input(new io::InputStream(base::SharedPtr<io::Device>(socket))),
      m_output(new io::OutputStream(base::SharedPtr<io::Device>(socket)))
{
}

SavapiClient::~SavapiClient() = default;

// The count of bytes the input stream holds unread goes to the check along with the socket.
bool SavapiClient::isAlive()
{
    return net::isIdle(*m_socket, m_input->unread());
}

// The outputs are emptied first, so a throw leaves them empty or partly filled. The deadline is
// set before the command is sent. Each reply is read with an empty keyword. The result is the
// map's size, not the count of alert replies. Example: replies 310, 310, 300 read three alerts,
// end with OK in the set, and return the number of entries SavapiReply::alert left in the map.
std::size_t SavapiClient::scanFile(const io::Path& path, Alerts& alerts, ScanTermSet& termination,
                                   const base::Timeout& timeout)
{
    const std::string name = path.toString();
    const std::string command = "SCAN " + name;
    alerts.clear();
    termination = ScanTermSet();
    m_socket->setConnectionTimeout(timeout);
    sendRequest(command);
    std::size_t alertReplies = 0;
    std::string text;
    for (;;) {
        const int code = getResponse(std::string(), text);
        // The ending reasons are parsed from this ending reply's text.
        if (code == CODE_SCAN_DONE || code == CODE_SCAN_DONE_OTHER || code == CODE_SCAN_LIMITED) {
            SavapiReply::termination(text, termination);
            break;
        }
        if (code == CODE_ALERT_LAST || code == CODE_ALERT) {
            // Counted before the alert is parsed, so the 10001st alert reply throws without
            // touching the map.
            if (++alertReplies > MAX_ALERTS)
                throw AntivirusException("too many alerts", __FILE__, __LINE__);
            SavapiReply::alert(text, name, alerts);
            if (code == CODE_ALERT_LAST) {
                // A 300 reply carries the final alert rather than the ending reasons, so the set
                // gets OK instead.
                termination.set(OK);
                break;
            }
            continue;
        }
        // A real error line has raised in getResponse; this is a line too
        // short to carry a code.
        if (code == SavapiReply::CODE_ERROR)
            throw AntivirusException(text, __FILE__, __LINE__);
        // Any other code is of no meaning to a scan: read on.
    }
    // Reached only on a normal end. It clears the deadline so the option commands that follow wait
    // without limit. Thrown paths leave the scan deadline in place.
    m_socket->setConnectionTimeout(base::Timeout(0.0));
    return alerts.size();
}

// Only the command is sent. The daemon's reply is not read here. Time-outs and I/O failures are
// also turned into AntivirusException.
void SavapiClient::scanAbort()
{
    try {
        sendRequest("SCAN_ABORT");
    } catch (...) {
        debug::rethrow<AntivirusException>("scanAbort(): failed to send request");
    }
}

// Like scanAbort: sent without reading a reply, and any failure becomes AntivirusException.
void SavapiClient::restartRemoteEngine()
{
    try {
        sendRequest("RESTART");
    } catch (...) {
        debug::rethrow<AntivirusException>("Failed to send restart request");
    }
}

// The reply is parsed with the keyword "OK". Only its code is returned.
int SavapiClient::resetConfig()
{
    std::string text;
    return reqResp("RESET", "OK", text);
}

SavapiVersion SavapiClient::getVdfVersion()
{
    return getVersion("VDF");
}

SavapiVersion SavapiClient::getEngineVersion()
{
    return getVersion("AVE");
}

SavapiVersion SavapiClient::getProtocolVersion()
{
    return getVersion("SAVAPI");
}

// Example: PHISH sends "GET DESCR_DETECT_PHISH" and expects that keyword back. The text is
// returned as read, not unquoted, and the reply code is dropped.
std::string SavapiClient::getDetectFeatureDesc(DetectionFeature feature)
{
    TAMRIX_ASSERT(feature < (DetectionFeature)AV_FEATURE_MAX);
    const std::string keyword = std::string("DESCR_DETECT_") + detectionWord(feature);
    std::string text;
    reqResp("GET " + keyword, keyword, text);
    return text;
}

// The raw reply text is turned into a set by SavapiReply::selectable.
DetectionSet SavapiClient::getSelectableDetectionSet()
{
    std::string text;
    reqResp("GET SELECTABLE_DETECT", "SELECTABLE_DETECT", text);
    return SavapiReply::selectable(text);
}

// Quotes are stripped after parsing. The code is returned as read.
int SavapiClient::getValue(const std::string& name, std::string& value)
{
    const int code = reqResp("GET " + name, name, value);
    value = SavapiReply::unquote(value);
    return code;
}

// getResponse already raises on a real error reply, so CODE_ERROR here is a line too short to
// carry a code, and it reads as 0. Any other reply must hold a decimal number or toNumber throws.
std::uint64_t SavapiClient::getValue(const std::string& name)
{
    std::string text;
    if (reqResp("GET " + name, name, text) == SavapiReply::CODE_ERROR)
        return 0;
    return toNumber(text);
}

// Example: "SET HEUR_LEVEL 3". The reply is parsed with the option name as keyword, and its text
// is dropped.
int SavapiClient::setValue(const std::string& name, const std::string& value)
{
    std::string text;
    return reqResp("SET " + name + " " + value, name, text);
}

// Written in decimal without padding: 4000 gives "4000".
int SavapiClient::setValue(const std::string& name, std::uint64_t value)
{
    return setValue(name, base::itostr<std::uint64_t>(value, 10, 0));
}

// The flag options: each getter is true only for the value 1. Each setter sends "1" or "0".
bool SavapiClient::getUpdateViaProxy() { return getFlag("UPDATE_PROXY"); }
int SavapiClient::setUpdateViaProxy(bool on) { return setFlag("UPDATE_PROXY", on); }
bool SavapiClient::getNotifyURLAlert() { return getFlag("SAVAPI_NOTIFY_ALERTURL"); }
int SavapiClient::setNotifyURLAlert(bool on) { return setFlag("SAVAPI_NOTIFY_ALERTURL", on); }
bool SavapiClient::getNotifyOfficeMacroDetect() { return getFlag("SAVAPI_NOTIFY_OFFICE_MACRO"); }
int SavapiClient::setNotifyOfficeMacroDetect(bool on) { return setFlag("SAVAPI_NOTIFY_OFFICE_MACRO", on); }
bool SavapiClient::getNotifyOfficeDocDetect() { return getFlag("SAVAPI_NOTIFY_OFFICE"); }
int SavapiClient::setNotifyOfficeDocDetect(bool on) { return setFlag("SAVAPI_NOTIFY_OFFICE", on); }
bool SavapiClient::getRepairNotification() { return getFlag("SAVAPI_NOTIFY_REPAIR"); }
int SavapiClient::setRepairNotification(bool on) { return setFlag("SAVAPI_NOTIFY_REPAIR", on); }
bool SavapiClient::getAutoRepair() { return getFlag("REPAIR"); }
int SavapiClient::setAutoRepair(bool on) { return setFlag("REPAIR", on); }
bool SavapiClient::getHeurMacroDetect() { return getFlag("HEUR_MACRO"); }
int SavapiClient::setHeurMacroDetect(bool on) { return setFlag("HEUR_MACRO", on); }
bool SavapiClient::getMailboxScan() { return getFlag("MAILBOX_SCAN"); }
int SavapiClient::setMailboxScan(bool on) { return setFlag("MAILBOX_SCAN", on); }
bool SavapiClient::getArcScan() { return getFlag("ARCHIVE_SCAN"); }
int SavapiClient::setArcScan(bool on) { return setFlag("ARCHIVE_SCAN", on); }

// The daemon holds the limit as a whole number of seconds.
base::Timeout SavapiClient::getScanTimeout()
{
    return base::Timeout(static_cast<double>(getValue("SCAN_TIMEOUT")));
}

// Rounded down to whole seconds: 2.9 seconds sends "SET SCAN_TIMEOUT 2".
int SavapiClient::setScanTimeout(const base::Timeout& timeout)
{
    return setValue("SCAN_TIMEOUT", base::numeric_cast<std::uint64_t>(std::floor(timeout.seconds())));
}

// getNumber narrows the 64-bit value. A HEUR_LEVEL reply of 70000 does not fit 16 bits and raises
// AntivirusException.
std::uint16_t SavapiClient::getHeurDetectLevel() { return getNumber<std::uint16_t>("HEUR_LEVEL"); }
int SavapiClient::setHeurDetectLevel(std::uint16_t level) { return setValue("HEUR_LEVEL", std::uint64_t(level)); }
std::uint32_t SavapiClient::getArcMaxFileCount() { return getNumber<std::uint32_t>("ARCHIVE_MAX_COUNT"); }
int SavapiClient::setArcMaxFileCount(std::uint32_t count) { return setValue("ARCHIVE_MAX_COUNT", std::uint64_t(count)); }
std::uint16_t SavapiClient::getArcMaxRatio() { return getNumber<std::uint16_t>("ARCHIVE_MAX_RATIO"); }
int SavapiClient::setArcMaxRatio(std::uint16_t ratio) { return setValue("ARCHIVE_MAX_RATIO", std::uint64_t(ratio)); }
std::uint32_t SavapiClient::getArcMaxRecursion() { return getNumber<std::uint32_t>("ARCHIVE_MAX_REC"); }
int SavapiClient::setArcMaxRecursion(std::uint32_t depth) { return setValue("ARCHIVE_MAX_REC", std::uint64_t(depth)); }
std::uint32_t SavapiClient::getArcMaxSize() { return getNumber<std::uint32_t>("ARCHIVE_MAX_SIZE"); }
int SavapiClient::setArcMaxSize(std::uint32_t size) { return setValue("ARCHIVE_MAX_SIZE", std::uint64_t(size)); }
int SavapiClient::setProductID(std::uint32_t id) { return setValue("PRODUCT", std::uint64_t(id)); }
std::uint64_t SavapiClient::getVdfSignatureCount() { return getValue("VDF_SIGCOUNT"); }
std::uint64_t SavapiClient::getProcessID() { return getValue("PID"); }

// Only categories 0 to 9 have an option name.
bool SavapiClient::getDetection(DetectionFeature feature)
{
    TAMRIX_ASSERT((unsigned int)feature < AV_FEATURE_MAX);
    return getFlag(detectOption(feature));
}

int SavapiClient::setDetection(DetectionFeature feature, bool on)
{
    TAMRIX_ASSERT((unsigned int)feature < AV_FEATURE_MAX);
    return setFlag(detectOption(feature), on);
}

// The all-bits set goes as one "DETECT_ALLTYPES 1" command. Any other set sends ten "SET
// DETECT_<word> 1|0" commands, so flags 10 to 31 are ignored. The returned code is the one for
// SPR, the last sent.
int SavapiClient::setDetection(const DetectionSet& features)
{
    if (features == AV_FEATURE_SET_ALLTYPES)
        return setValue("DETECT_ALLTYPES", std::uint64_t(1));
    int code = 0;
    for (unsigned int n = 0; n < AV_FEATURE_MAX; ++n) {
        const DetectionFeature feature = static_cast<DetectionFeature>(n);
        code = setFlag(detectOption(feature), features.isSet(feature));
    }
    return code;
}

// The unquoted TEXT_MODE value is mapped back by findTextMode.
TextMode SavapiClient::getTextMode()
{
    return findTextMode(getText("TEXT_MODE"));
}

int SavapiClient::setTextMode(TextMode mode)
{
    return setValue("TEXT_MODE", std::string(textModeWord(mode)));
}

std::string SavapiClient::getScanTempDir() { return getText("SCAN_TEMP"); }
int SavapiClient::setScanTempDir(const std::string& directory) { return setValue("SCAN_TEMP", directory); }
std::string SavapiClient::getCurrWorkingDir() { return getText("CWD"); }
int SavapiClient::setCurrWorkingDir(const std::string& directory) { return setValue("CWD", directory); }

io::Path SavapiClient::getConfigFile()
{
    const std::string text = getText("CONF");
    if (text == NO_CONFIG_FILE)
        return io::Path();
    try {
        return io::Path(text);
    } catch (const debug::Exception&) {
        // A text that is no path (a NUL byte in it) is a broken reply.
        debug::rethrow<AntivirusException>();
    }
}

int SavapiClient::setConfigFile(const io::Path& file)
{
    return setValue("CONF", file.toString());
}

// The unquoted value is split by SavapiReply::list. The caller's list is not cleared.
int SavapiClient::getUpdateServers(std::vector<std::string>& servers)
{
    std::string text;
    const int code = getValue("UPDATE_SERVERS", text);
    SavapiReply::list(text, servers);
    return code;
}

// Every server is followed by a comma, the last one included: {"a", "b"} sends "a,b,".
int SavapiClient::setUpdateServers(const std::vector<std::string>& servers)
{
    if (servers.empty())
        return 0;
    std::string value;
    for (const std::string& server : servers) {
        value += server;
        value += ',';
    }
    return setValue("UPDATE_SERVERS", value);
}

// The outputs are cleared first, so they are empty if the exchange or parse throws. getValue
// strips quotes before parse. A port text that is not a 16-bit number raises AntivirusException.
int SavapiClient::getUpdateProxy(std::string& user, std::string& password, std::string& host,
                                 std::uint16_t& port)
{
    user.clear();
    password.clear();
    host.clear();
    port = 0;
    std::string text;
    const int code = getValue(ProxySettings::OPTION, text);
    ProxySettings settings;
    try {
        settings = ProxySettings::parse(text);
    } catch (const debug::Exception&) {
        debug::rethrow<AntivirusException>();
    }
    user = settings.user;
    password = settings.password;
    host = settings.host;
    port = settings.port;
    return code;
}

// format() needs a host to write host:port, so an empty one is refused before any command is sent.
int SavapiClient::setUpdateProxy(const std::string& user, const std::string& password, const std::string& host,
                                 std::uint16_t port)
{
    if (host.empty())
        throw AntivirusException("setUpdateProxy(): host name is missing.", __FILE__, __LINE__);
    ProxySettings settings;
    settings.user = user;
    settings.password = password;
    settings.host = host;
    settings.port = port;
    return setValue(ProxySettings::OPTION, settings.format());
}

// The check runs before anything is written, so a refused command leaves the connection untouched.
// The three-character search set needs its explicit length, or the NUL would end it. Exception
// texts pass through mask(), so a proxy password does not appear in them. A time-out becomes
// AntivirusEngineDead, an io::IoException is rethrown unchanged, and anything else becomes
// AntivirusException.
void SavapiClient::sendRequest(const std::string& command)
{
    if (command.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw AntivirusException("sendRequest() error: " + printable(ProxySettings::mask(command)) +
                                     ": line break in the command",
                                 __FILE__, __LINE__);
    try {
        *m_output << command << '\n';
        m_output->flush();
    } catch (const net::OperationTimedOut&) {
        debug::rethrow<AntivirusEngineDead>();
    } catch (const io::IoException&) {
        throw;
    } catch (...) {
        debug::rethrow<AntivirusException>("sendRequest() error: " + ProxySettings::mask(command));
    }
}

// Reads at most MAX_REPLY_LINE characters. An over-long line raises "reply line too long". A
// time-out becomes AntivirusEngineDead. Any other stream failure, such as a closed connection,
// becomes AntivirusException. Code and text then come from SavapiReply::parse with the given
// keyword.
int SavapiClient::getResponse(const std::string& keyword, std::string& text)
{
    text.clear();
    std::string line;
    try {
        *m_input >> io::input_shims::line(line, MAX_REPLY_LINE);
    } catch (const io::SizeExceeded&) {
        throw AntivirusException("reply line too long", __FILE__, __LINE__);
    } catch (const net::OperationTimedOut&) {
        debug::rethrow<AntivirusEngineDead>();
    } catch (const debug::Exception&) {
        debug::rethrow<AntivirusException>();
    }
    return SavapiReply::parse(line, keyword, text);
}

// The protocol pairs each command with one reply line, so every single-reply command goes through
// here.
int SavapiClient::reqResp(const std::string& command, const std::string& keyword, std::string& text)
{
    sendRequest(command);
    return getResponse(keyword, text);
}

// A reply too short for a code gives the default version. Version text that SavapiVersion::parse
// rejects raises AntivirusException.
SavapiVersion SavapiClient::getVersion(const std::string& name)
{
    std::string text;
    if (reqResp("GET " + name, name, text) == SavapiReply::CODE_ERROR)
        return SavapiVersion();
    try {
        return SavapiVersion::parse(text);
    } catch (const debug::Exception&) {
        debug::rethrow<AntivirusException>();
    }
}

// Any value other than 1 is false, including the 0 given for a reply too short to carry a code.
bool SavapiClient::getFlag(const std::string& name)
{
    return getValue(name) == 1;
}

int SavapiClient::setFlag(const std::string& name, bool on)
{
    return setValue(name, flag(on));
}

// Example: ARCHIVE_MAX_RATIO 300 fits 16 bits and is returned. A value past the type's range
// raises AntivirusException instead of being cut down.
template <class T>
T SavapiClient::getNumber(const std::string& name)
{
    const std::uint64_t value = getValue(name);
    try {
        return base::numeric_cast<T>(value);
    } catch (const debug::Exception&) {
        debug::rethrow<AntivirusException>();
    }
}

// Returns the unquoted value. The reply code is dropped.
std::string SavapiClient::getText(const std::string& name)
{
    std::string text;
    getValue(name, text);
    return text;
}

} // namespace antivirus
} // namespace tamrix
