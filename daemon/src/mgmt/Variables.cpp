/*
 * Defines the daemon's management variables, each with a name, a description and a default value.
 * The map variables all start as empty maps and are filled on demand by the records. The product
 * name, version and start time are set only as defaults. The version-control ids start empty.
 */
#include "mgmt/Variables.h"

#include "libbase/Timestamp.h"
#include "libbase/Timezone.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

namespace {

// The product's name and version as the statistics show them.
const char* const PRODUCT_NAME = "Sorvane";
const char* const PRODUCT_VERSION = "4.0.0";

} // namespace

// The name and version come from the constants above, not from any build input.
const tamrix::mgmt::Variable<std::string> VAR_PRODUCT_NAME(
    "productName", "the product name of this application", PRODUCT_NAME);
const tamrix::mgmt::Variable<std::string> VAR_PRODUCT_VERSION(
    "productVersion", "the version of this application", PRODUCT_VERSION);
// MgmtModule's constructor overwrites this empty default with the parsed ids.
const tamrix::mgmt::Variable<VcsIdMapValue> VAR_PRODUCT_VCSID(
    "productVcsId", "the version control system identifiers of this application", VcsIdMapValue());
// Taken once, when the program starts.
const tamrix::mgmt::Variable<base::DateTime> VAR_LAST_START(
    "lastStart", "the date and time when this application was started",
    base::Timestamp::now().toDateTime(base::Timezone(base::Timezone::UTC)));
// Keyed by socket address; every inbound service record of one address updates the same entry,
// which outlives the records.
const tamrix::mgmt::Variable<ServiceMapValue> VAR_SERVICE_IN(
    "serviceIn", "network services provided by this application", ServiceMapValue());
const tamrix::mgmt::Variable<ServiceMapValue> VAR_SERVICE_OUT(
    "serviceOut", "network services used by this application", ServiceMapValue());
const tamrix::mgmt::Variable<SmtpServiceMapValue> VAR_SMTP_SERVICE_IN(
    "smtpServiceIn", "SMTP services provided by this application", SmtpServiceMapValue());
const tamrix::mgmt::Variable<SmtpServiceMapValue> VAR_SMTP_SERVICE_OUT(
    "smtpServiceOut", "SMTP services used by this application", SmtpServiceMapValue());
// Rows here are erased when their connection record is destroyed, unlike the service maps, whose
// entries persist.
const tamrix::mgmt::Variable<SmtpConnectionMapValue> VAR_SMTP_CONNECTION_IN(
    "smtpConnectionIn", "inbound SMTP connections", SmtpConnectionMapValue());
const tamrix::mgmt::Variable<SmtpConnectionMapValue> VAR_SMTP_CONNECTION_OUT(
    "smtpConnectionOut", "outbound SMTP connections", SmtpConnectionMapValue());
// Keyed by SmtpErrorKey, whose text is already reduced to a known verb or the empty string.
const tamrix::mgmt::Variable<SmtpErrorMapValue> VAR_SMTP_ERROR_IN(
    "smtpErrorIn", "errors on inbound SMTP connections", SmtpErrorMapValue());
// Each inbound service record fills in the initial classifications for its address when it is
// constructed.
const tamrix::mgmt::Variable<MailTypeMapValue> VAR_MAILTYPE_IN(
    "mailtypeIn", "classifications of inbound messages", MailTypeMapValue());
const tamrix::mgmt::Variable<Fridge> VAR_FRIDGE("fridge", "fridge", Fridge());

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
