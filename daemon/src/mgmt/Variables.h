// The catalogue of the daemon's management variables: what it publishes
// through the Monitor, by name, with descriptions and defaults. The objects
// live from program start to exit; the Monitor keys values and locks by
// their addresses. The product name, version and start time are never
// written and always show their defaults; the version-control ids are
// filled by the management module; the tables by the records.
#pragma once

#include "libbase/DateTime.h"
#include "libmgmt/Map.h"
#include "libmgmt/Variable.h"
#include "libnet/SocketAddress.h"
#include "mgmt/Fridge.h"
#include "mgmt/MailTypeInfo.h"
#include "mgmt/MailTypeKey.h"
#include "mgmt/ServiceInfo.h"
#include "mgmt/SmtpConnectionInfo.h"
#include "mgmt/SmtpErrorInfo.h"
#include "mgmt/SmtpErrorKey.h"
#include "mgmt/SmtpServiceInfo.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace mgmt {

using ServiceMapValue = tamrix::mgmt::Map<net::SocketAddress, ServiceInfo>;
using SmtpServiceMapValue = tamrix::mgmt::Map<net::SocketAddress, SmtpServiceInfo>;
using SmtpConnectionMapValue = tamrix::mgmt::Map<std::string, SmtpConnectionInfo>;
using SmtpErrorMapValue = tamrix::mgmt::Map<SmtpErrorKey, SmtpErrorInfo>;
using MailTypeMapValue = tamrix::mgmt::Map<MailTypeKey, MailTypeInfo>;
using VcsIdMapValue = tamrix::mgmt::Map<std::string, std::string>;

extern const tamrix::mgmt::Variable<std::string> VAR_PRODUCT_NAME;
extern const tamrix::mgmt::Variable<std::string> VAR_PRODUCT_VERSION;
extern const tamrix::mgmt::Variable<VcsIdMapValue> VAR_PRODUCT_VCSID;
extern const tamrix::mgmt::Variable<base::DateTime> VAR_LAST_START;
extern const tamrix::mgmt::Variable<ServiceMapValue> VAR_SERVICE_IN;
extern const tamrix::mgmt::Variable<ServiceMapValue> VAR_SERVICE_OUT;
extern const tamrix::mgmt::Variable<SmtpServiceMapValue> VAR_SMTP_SERVICE_IN;
extern const tamrix::mgmt::Variable<SmtpServiceMapValue> VAR_SMTP_SERVICE_OUT;
extern const tamrix::mgmt::Variable<SmtpConnectionMapValue> VAR_SMTP_CONNECTION_IN;
extern const tamrix::mgmt::Variable<SmtpConnectionMapValue> VAR_SMTP_CONNECTION_OUT;
extern const tamrix::mgmt::Variable<SmtpErrorMapValue> VAR_SMTP_ERROR_IN;
extern const tamrix::mgmt::Variable<MailTypeMapValue> VAR_MAILTYPE_IN;
extern const tamrix::mgmt::Variable<Fridge> VAR_FRIDGE;

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
