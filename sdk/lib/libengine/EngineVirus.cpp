// The engine's virus scan: the leaf parts of a mail, numbered as converter
// driving numbers them and at most DYNAMIC_MAX_SCAN_ATTACHMENTS of them,
// each chosen by its file name (or all with scanAlways), written decoded to
// a file of the working directory, named to the antivirus daemon and
// removed again; an infection becomes a dangerous.virus result whose
// detail names the viruses. Failures of the antivirus pool reach the
// caller after the part's file is removed.
#include "libengine/Engine.h"

#include "libantivirus/SavapiClientPool.h"
#include "libbase/StringTools.h"
#include "libbase/Timeout.h"
#include "libengine/ScanRequest.h"
#include "libio/File.h"
#include "libio/IoException.h"
#include "libio/Path.h"
#include "libio/posix/DiskFilesystem.h"
#include "libmime/Entity.h"
#include "libsdkbase/DynamicVariables.h"
#include "libthread/Thread.h"

namespace tamrix {
namespace engine {

namespace {

// The time-out of one daemon query.
const base::Timeout VIRUS_SCAN_TIMEOUT(60.0);
// Removal attempts of a scanned part's file, a second apart: the daemon
// may still hold it.
const int UNLINK_ATTEMPTS = 10;
const base::Timeout UNLINK_PAUSE(1.0);

// Removes the scanned part's file however the scan of the part ends. A
// file that is gone already counts as removed: daemons delete infected
// files themselves.
class UnlinkFileGuard {
public:
    explicit UnlinkFileGuard(const io::Path& path) : m_path(path) {}
    ~UnlinkFileGuard()
    {
        for (int attempt = 1; attempt <= UNLINK_ATTEMPTS; ++attempt) {
            try {
                io::DiskFilesystem::instance().unlink(m_path);
                return;
            } catch (const io::IoException& error) {
                if (error.errorcode() == io::IO_ERROR_NOT_FOUND)
                    return;
            } catch (...) {
            }
            if (attempt < UNLINK_ATTEMPTS)
                thread::Thread::sleep(UNLINK_PAUSE);
        }
    }
    UnlinkFileGuard(const UnlinkFileGuard&) = delete;
    UnlinkFileGuard& operator=(const UnlinkFileGuard&) = delete;

private:
    const io::Path m_path;
};

// The alerts' virus names in key order, each up to its first ";".
std::string virusNames(const antivirus::SavapiClient::Alerts& alerts)
{
    std::string names;
    for (const auto& alert : alerts) {
        std::string name = alert.second.substr(0, alert.second.find(';'));
        base::trimInPlace(name, base::WHITESPACE);
        if (!names.empty())
            names += ";";
        names += name;
    }
    return names;
}

bool endsWithOneOf(const std::string& name, const std::set<std::string>& suffixes)
{
    for (const std::string& suffix : suffixes)
        if (base::endsWithNoCase(name, suffix))
            return true;
    return false;
}

} // namespace

bool Engine::virusScanRequired(const ScanRequest& request) const
{
    const AntivirConfig& antivir = m_config.antivir;
    return !hasResultWithFeatures(request.results, Features(sdkbase::types::SCAN_FEATURE_VIRUS),
                                  base::BitFlags<base::mailtypes::MajorType, 32>(base::mailtypes::MAJOR_DANGEROUS),
                                  base::BitFlags<base::mailtypes::MinorType, 32>(base::mailtypes::MINOR_VIRUS)) &&
           antivir.enabled && request.features.isSet(sdkbase::types::SCAN_FEATURE_VIRUS) &&
           request.scanners.isSet(SCANNER_VIRUS) && (antivir.scanAlways || !antivir.extensions.empty());
}

std::uint32_t Engine::virusScan(Results& results, const mime::Entity& entity, std::uint32_t& counter,
                                const sdkbase::DynamicVariableContainer& variables) const
{
    if (static_cast<std::int64_t>(counter) >= variables.get(sdkbase::DYNAMIC_MAX_SCAN_ATTACHMENTS))
        return 0;
    if (entity.numParts() != 0) {
        std::uint32_t alerts = 0;
        for (unsigned int i = 0; i < entity.numParts(); ++i)
            alerts += virusScan(results, entity.part(i), counter, variables);
        return alerts;
    }
    ++counter;
    const std::string mimeId = std::to_string(counter);
    if (!m_config.antivir.scanAlways) {
        const std::string name = entity.filename();
        if (name.empty() || !endsWithOneOf(name, m_config.antivir.extensions))
            return 0;
    }
    io::Path path;
    dumpEntityToDisk(entity, path, true);
    const UnlinkFileGuard guard(path);
    antivirus::SavapiClient::Alerts alerts;
    antivirus::ScanTermSet termination;
    const std::size_t found = m_antivirusPool->scanFile(path, alerts, termination, VIRUS_SCAN_TIMEOUT);
    if (found != 0) {
        ScanResult result;
        result.features.set(sdkbase::types::SCAN_FEATURE_VIRUS);
        result.mimeId = mimeId;
        result.type = base::MailType(base::mailtypes::MAJOR_DANGEROUS, base::mailtypes::MINOR_VIRUS);
        result.reasonId = REASON_VIRUS;
        result.certified = true;
        result.detail = virusNames(alerts);
        results.push_back(result);
    }
    return static_cast<std::uint32_t>(found);
}

} // namespace engine
} // namespace tamrix
