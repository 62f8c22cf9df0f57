// One spam engine: created once per configured engine and then shared by
// the caller's threads. The constructor tests the working directory (stat,
// type, listing, creating, reopening and deleting a test file, in that
// order; each failure is InvalidConfiguration with its own message), then
// builds the classification-database client, the holder of downloaded
// data and the antivirus pool. Its first update of the downloaded data may
// fail (the database is down): that is logged as LOG_UPDATE_FAILED and the
// engine works with what its cache file held.
//
// update and flushResources may run while scans do. flushResources drops
// only the database client's idle connections: the antivirus pool's flush
// needs every connection back, which running scans do not guarantee.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/MersenneTwister.h"
#include "libbase/SharedPtr.h"
#include "libbase/Timestamp.h"
#include "libbase/UniquePtr.h"
#include "libconverter/ConverterResult.h"
#include "libconverter/ConverterType.h"
#include "libengine/EngineConfig.h"
#include "libengine/ScanResult.h"
#include "libengine/Simcode.h"
#include "liblog/Log.h"
#include "libsdkbase/Types.h"
#include "libthread/Mutex.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tamrix {
namespace antivirus {
class SavapiClientPool;
} // namespace antivirus
namespace converter {
class ConverterFactory;
} // namespace converter
namespace io {
class File;
class Path;
} // namespace io
namespace links {
class LinkExtractorSet;
} // namespace links
namespace mime {
class Email;
class Entity;
} // namespace mime
namespace sdkbase {
class DynamicVariableContainer;
class MemoryManager;
} // namespace sdkbase
namespace sender {
class RuleSet;
} // namespace sender
namespace qrl {
class RuleSet;
} // namespace qrl
namespace svproto {
class ReportRequest;
class ReportResponse;
} // namespace svproto
namespace net {
class EmailAddress;
class Resolver;
class SocketFactory;
} // namespace net

namespace engine {

class DatabaseClient;
class DynamicData;
class ScanRequest;

class Engine {
public:
    // Over the network: a pool of the configuration's database servers.
    Engine(net::SocketFactory* socketFactory, net::Resolver* resolver, const EngineConfig& config,
           const log::Log& log);
    // Over the given client, which must outlive the engine.
    Engine(DatabaseClient& client, const EngineConfig& config, const log::Log& log);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& getConfig() const { return m_config; }
    // The downloaded data's update; its failures reach the caller.
    bool update(bool force);
    void flushResources();

    DynamicData& dynamicData() { return *m_dynamicData; }

    using Features = base::BitFlags<sdkbase::types::ScanFeature, 32>;
    using Results = std::vector<ScanResult>;
    using Simcodes = std::map<std::string, Simcode>;

    // The scan of one mail, on the caller's thread, against one snapshot of
    // the downloaded data: the unique id (id, or a new one when id is
    // empty), content analysis and the database's answer (with the spam
    // feature and a mail within DYNAMIC_MAX_MAIL_SIZE), the local checks,
    // the virus scan, the statistics (new ids only) and the filter by the
    // wanted features. Failures throw; the unique id is set before any can.
    void scanEmail(const mime::Email* email, ScanRequest* request, const std::string& id) const;
    // "[prefix/]<time>-<pid>-<random>", the digits in upper case.
    std::string generateUniqueId() const;

    // Local checks; each appends its findings to results.
    void runQrl(const qrl::RuleSet& ruleSet, const converter::ResultTree& tree, Results& results) const;
    void checkForCleanSubCategories(const converter::ResultTree& tree, const mime::Email& email,
                                    const sdkbase::DynamicVariableContainer& variables, Results& results) const;
    void checkForCleanBounce(const converter::ResultTree& tree, const net::EmailAddress& sender,
                             Results& results) const;
    // Attachment names and ZIP members; a malformed archive ends its own
    // listing only, device errors throw after the dumped file is removed.
    void checkForDangerousAttachments(const converter::ResultTree& tree, Results& results) const;
    void checkForDangerousIframe(const converter::ResultTree& tree, Results& results) const;
    // now: the moment against which a code's first sighting is aged.
    void checkForDangerousOutbreak(const converter::ResultTree& tree, const Simcodes& simcodes,
                                   const sdkbase::DynamicVariableContainer& variables, const base::Timestamp& now,
                                   Results& results) const;

    // The virus scan of the leaves below entity, numbered from counter on
    // as converter driving numbers them; the number of alerts. Failures of
    // the antivirus pool throw after the part's file is removed.
    bool virusScanRequired(const ScanRequest& request) const;
    std::uint32_t virusScan(Results& results, const mime::Entity& entity, std::uint32_t& counter,
                            const sdkbase::DynamicVariableContainer& variables) const;

    // Reports to the database (a scanned request is given); failures of the
    // database client throw. nocInsert refuses a reason it does not know
    // before anything is sent.
    void nocInsert(const ScanRequest& request, sdkbase::types::FreezingReason reason, const std::string& text) const;
    void nocRemove(const ScanRequest& request) const;
    void reportStatistics(const ScanRequest& request, const Simcodes& simcodes) const;
    // Keeps a copy of the leaf part mimeId names in "outbreaks" beside the
    // working directory; never fails.
    void dumpOutbreakSample(const converter::ResultTree& tree, const std::string& mimeId,
                            const std::string& codeText) const;

    // Converter driving, in this order for one mail. prepareConverterData
    // gives the entity's node (which holds a MIME result already) a node per
    // part, numbering leaf parts from counter on, and stops giving nodes
    // once DYNAMIC_MAX_SCAN_ATTACHMENTS leaves are numbered. runConverters
    // converts the node (a MIME leaf or a converter output) and its
    // descendants down to depth levels below it; a converter that throws
    // debug::Exception loses its own output alone. finalizeConverterData
    // sets the mail's QRL variables on the root and finds the display node,
    // never none. cleanupConverterData deletes the subtree's results.
    void prepareConverterData(const mime::Entity& entity, converter::ResultNode& node, std::uint32_t& counter,
                              sdkbase::MemoryManager& memoryManager,
                              const sdkbase::DynamicVariableContainer& variables) const;
    void runConverters(const converter::ConverterFactory& factory, converter::ResultNode& node,
                       const Features& features, unsigned int depth) const;
    void finalizeConverterData(converter::ResultTree& tree, const ScanRequest& request,
                               const converter::ResultNode*& displayNode) const;
    static void initializeQrlVariables(converter::ConverterResult& result);
    void cleanupConverterData(converter::ResultNode& node) const;
    // The entity's decoded body in a new file of the working directory,
    // positioned at its start; path gets the file's path and the caller
    // removes the file. Mode 0600, or 0644 while virus scanning is enabled
    // (the antivirus daemon runs as another user), whatever the umask. A
    // failed copy leaves no file.
    base::SharedPtr<io::File> dumpEntityToDisk(const mime::Entity& entity, io::Path& path) const;
    // The same with the mode chosen: 0644 for the antivirus daemon, else
    // 0600.
    base::SharedPtr<io::File> dumpEntityToDisk(const mime::Entity& entity, io::Path& path,
                                               bool forVirusScanner) const;

    // Searches of a subtree in pre-order; found (and structureId) are set
    // only when something is found.
    static bool findReportedSize(const converter::ResultNode& tree, const converter::ResultNode*& found);
    static bool findConverterNode(converter::ConverterType type, const converter::ResultNode& tree,
                                  const converter::ResultNode*& found);
    static bool findNthAttachment(const converter::ResultNode& tree, unsigned int n, std::uint32_t& structureId,
                                  const converter::ResultNode*& found);
    static const converter::ResultNode* findDisplayEntity(const converter::ResultNode& tree);
    static std::uint32_t getLinkCount(const converter::ResultNode& tree, const std::string& filter);
    static std::uint32_t getAttachmentCount(const converter::ResultNode& tree);

    // The report of a mail to the database: envelope and ids, the From
    // and Reply-To addresses, the links of the Subject and of the display
    // part, its media type and main similarity code, the structure
    // fingerprint (left out when the mail's structure is past the limits
    // of its scan), the sizes and the spam rate, and one nested record per
    // further code or reported attachment, whose partAnswerIds entries are
    // set to 0. The display node must be given. Texts are cut, never
    // refused: links and addresses at 255 bytes. Failures of the link
    // search and of the tree pass through; nothing is sent then.
    void constructReportRequest(svproto::ReportRequest& report, const mime::Email& email,
                                const converter::ResultTree& tree, const converter::ResultNode* displayNode,
                                const links::LinkExtractorSet& linkExtractorSet, ScanRequest& request,
                                bool idGenerated) const;
    // Four decimal digits: the display part's kind and whether there are
    // attachments (thousands, 9 without display node), the mail's size
    // (hundreds), the display part's size (tens) and its link count
    // (units), each a step of a log2 or count scale.
    std::uint32_t computeSpamrate(const converter::ResultTree& tree, const converter::ResultNode* displayNode) const;

    // Scan results. The best result is the greatest under operator<, the
    // earliest among equals; none when no result has its features within
    // the mask.
    static const ScanResult* bestResultWithFeatures(const Results& results, const Features& mask);
    static const ScanResult* bestResult(const Results& results);
    static bool hasResultWithFeatures(const Results& results, const Features& mask,
                                      const base::BitFlags<base::mailtypes::MajorType, 32>& majors,
                                      const base::BitFlags<base::mailtypes::MinorType, 32>& minors);
    // The database's answer as results, its codes and ids in the two maps,
    // the sender rules asked when no record gave a verdict other than
    // blocked, and ATTACH_1_SIMCODE_STATE on the root. A mail type that has
    // no meaning here throws; results added before stay.
    void constructScanResults(Results& results, Simcodes& simcodes,
                              std::map<std::string, std::uint64_t>& partAnswerIds,
                              converter::ResultTree& tree, const converter::ResultNode* displayNode,
                              const svproto::ReportResponse& response,
                              const sdkbase::DynamicVariableContainer& variables) const;
    void checkSenderConditions(const sender::RuleSet& ruleSet, const converter::ResultTree& tree,
                               std::uint32_t reference, bool certified, Results& results) const;
    // Keeps, in order, the results whose features lie within features.
    void fixAndFilterScanResults(const Features& features, Results& results) const;

private:
    void start();

    const EngineConfig m_config;
    net::SocketFactory* const m_socketFactory;
    net::Resolver* const m_resolver;
    const log::Log m_log;
    base::UniquePtr<DatabaseClient> m_ownClient;
    DatabaseClient* m_client;
    base::UniquePtr<DynamicData> m_dynamicData;
    base::UniquePtr<antivirus::SavapiClientPool> m_antivirusPool;
    mutable base::MersenneTwister m_random; // guarded by m_mutex
    mutable thread::Mutex m_mutex;
};

} // namespace engine
} // namespace tamrix
