// One connection to the local antivirus daemon, which scans files on the
// local disk by path over a line protocol. Given a connected socket and a
// time-out for the greeting; produces scan verdicts (the alerts by object
// name and the reasons the scan ended), the daemon's versions and option
// values, and sets its options.
//
// Every command is one line; every reply line is read through the bounded
// line reader (MAX_REPLY_LINE) and SavapiReply. Failures: AntivirusEngineDead
// when the socket's deadline passed, AntivirusException for an error reply,
// a broken dialogue, a closed connection, an over-long line or too many
// alerts (an io::IoException of a failed send stays one). After any failure
// the connection's state is unknown and the client is not used again.
//
// The deadline: create() sets it for the greeting and the commands that
// follow; every scan replaces it and removes it when the scan ends normally,
// so option commands after a scan have none. One thread at a time.
#pragma once

#include "libantivirus/DetectionFeature.h"
#include "libantivirus/SavapiVersion.h"
#include "libantivirus/ScanTermCode.h"
#include "libantivirus/TextMode.h"
#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libbase/UniquePtr.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tamrix {
namespace io {
class InputStream;
class OutputStream;
class Path;
} // namespace io

namespace net {
class Socket;
}

namespace antivirus {

class SavapiClient {
public:
    typedef std::map<std::string, std::string> Alerts;

    // The longest reply line read; a longer one fails "reply line too long".
    static constexpr std::size_t MAX_REPLY_LINE = 64 * 1024;
    // The most alert replies one scan may bring; more fail "too many alerts".
    static constexpr std::size_t MAX_ALERTS = 10000;
    // The greeting's code.
    static constexpr int CODE_GREETING = 100;

    // Sets the socket's deadline to the time-out from now and reads the
    // greeting: code 100 and the word "SAVAPI", else AntivirusException
    // (with the greeting's text for another code).
    static base::SharedPtr<SavapiClient> create(const base::SharedPtr<net::Socket>& socket,
                                                const base::Timeout& timeout);

    ~SavapiClient();
    SavapiClient(const SavapiClient&) = delete;
    SavapiClient& operator=(const SavapiClient&) = delete;

    // True when nothing can be read: the daemon neither said anything unasked
    // nor closed the connection. Any failure of the check gives false.
    bool isAlive();

    // Scans one file within the time-out (0: without deadline); fills the
    // emptied alert map and termination set; returns the number of alerts.
    std::size_t scanFile(const io::Path& path, Alerts& alerts, ScanTermSet& termination,
                         const base::Timeout& timeout);
    // Send only; any failure is AntivirusException.
    void scanAbort();
    void restartRemoteEngine();
    int resetConfig();

    SavapiVersion getVdfVersion();
    SavapiVersion getEngineVersion();
    SavapiVersion getProtocolVersion();
    std::string getDetectFeatureDesc(DetectionFeature feature);
    DetectionSet getSelectableDetectionSet();

    // Generic option access. The text form returns the reply code and the
    // value without surrounding double quotes; the number form reads the
    // value as an unsigned decimal number (0 for a reply too short to carry
    // a code). The setters return the reply code.
    int getValue(const std::string& name, std::string& value);
    std::uint64_t getValue(const std::string& name);
    int setValue(const std::string& name, const std::string& value);
    int setValue(const std::string& name, std::uint64_t value);

    bool getUpdateViaProxy();
    int setUpdateViaProxy(bool on);
    bool getNotifyURLAlert();
    int setNotifyURLAlert(bool on);
    bool getNotifyOfficeMacroDetect();
    int setNotifyOfficeMacroDetect(bool on);
    bool getNotifyOfficeDocDetect();
    int setNotifyOfficeDocDetect(bool on);
    bool getRepairNotification();
    int setRepairNotification(bool on);
    bool getAutoRepair();
    int setAutoRepair(bool on);
    bool getHeurMacroDetect();
    int setHeurMacroDetect(bool on);
    bool getMailboxScan();
    int setMailboxScan(bool on);
    bool getArcScan();
    int setArcScan(bool on);
    // Whole seconds.
    base::Timeout getScanTimeout();
    int setScanTimeout(const base::Timeout& timeout);
    std::uint16_t getHeurDetectLevel();
    int setHeurDetectLevel(std::uint16_t level);
    std::uint32_t getArcMaxFileCount();
    int setArcMaxFileCount(std::uint32_t count);
    std::uint16_t getArcMaxRatio();
    int setArcMaxRatio(std::uint16_t ratio);
    std::uint32_t getArcMaxRecursion();
    int setArcMaxRecursion(std::uint32_t depth);
    std::uint32_t getArcMaxSize();
    int setArcMaxSize(std::uint32_t size);
    int setProductID(std::uint32_t id);
    std::uint64_t getVdfSignatureCount();
    std::uint64_t getProcessID();
    bool getDetection(DetectionFeature feature);
    int setDetection(DetectionFeature feature, bool on);
    // All 32 bits: one "DETECT_ALLTYPES" command; any other set: one command
    // per feature, 0 to 9. Returns the last reply code.
    int setDetection(const DetectionSet& features);
    TextMode getTextMode();
    int setTextMode(TextMode mode);
    std::string getScanTempDir();
    int setScanTempDir(const std::string& directory);
    std::string getCurrWorkingDir();
    int setCurrWorkingDir(const std::string& directory);
    // "<none>" gives the empty path.
    io::Path getConfigFile();
    int setConfigFile(const io::Path& file);
    // Appends to the caller's list.
    int getUpdateServers(std::vector<std::string>& servers);
    // Sends nothing for an empty list and returns 0.
    int setUpdateServers(const std::vector<std::string>& servers);
    int getUpdateProxy(std::string& user, std::string& password, std::string& host, std::uint16_t& port);
    // An empty host is refused before anything is sent.
    int setUpdateProxy(const std::string& user, const std::string& password, const std::string& host,
                       std::uint16_t port);

    // The command and a line end, flushed. A command holding a line break
    // or NUL is refused unsent: it would be read as more than one command.
    void sendRequest(const std::string& command);
    // One reply line: its code, and its text into the cleared text.
    int getResponse(const std::string& keyword, std::string& text);
    int reqResp(const std::string& command, const std::string& keyword, std::string& text);

private:
    explicit SavapiClient(const base::SharedPtr<net::Socket>& socket);

    SavapiVersion getVersion(const std::string& name);
    bool getFlag(const std::string& name);
    int setFlag(const std::string& name, bool on);
    template <class T>
    T getNumber(const std::string& name);
    std::string getText(const std::string& name);

    base::SharedPtr<net::Socket> m_socket;
    base::UniquePtr<io::InputStream> m_input;
    base::UniquePtr<io::OutputStream> m_output;
};

} // namespace antivirus
} // namespace tamrix
