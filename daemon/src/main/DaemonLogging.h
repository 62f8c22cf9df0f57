// The log messages of the generations, their manager and the daemon
// object, all in section general: the errors the generations' health check
// and shutdown find, the manager's recoveries, the daemon's refused
// reconfigurations, the changed settings a reconfiguration cannot apply,
// fatal failures, and the spool files of an earlier run removed at start.
// The failure's text goes into log::VAR_ERROR. Built
// at static initialisation.
#pragma once

#include "liblog/MessageInfo.h"

#include <string>

namespace tamrix {
namespace sorvane {

inline const std::string VAR_GENERAL_NERRORS = "nerrors";
inline const std::string VAR_GENERAL_MODULE = "module";
inline const std::string VAR_GENERAL_SETTING = "setting";
inline const std::string VAR_GENERAL_NFILES = "nfiles";
inline const std::string VAR_GENERAL_FILE = "file";

extern const log::MessageName ERROR_GENERAL_NERRORS;
extern const log::MessageName ERROR_GENERAL_MODULE_ABORTED;
extern const log::MessageName CRITICAL_RECONFIGURE_ERROR;
extern const log::MessageName CRITICAL_BROKEN_MODULE;
extern const log::MessageName CRITICAL_DEAD_MODULE;
extern const log::MessageName ERROR_GENERAL_INVALID_CONFIG;
extern const log::MessageName WARNING_GENERAL_RESTART_NEEDED;
extern const log::MessageName ERROR_GENERAL_FATAL;
extern const log::MessageName NOTICE_GENERAL_SPOOL_LEFTOVERS;
extern const log::MessageName WARNING_GENERAL_SPOOL_LEFTOVERS;
extern const log::MessageName WARNING_GENERAL_SPOOL_LEFTOVER_KEPT;

} // namespace sorvane
} // namespace tamrix
