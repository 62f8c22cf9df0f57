/*
 * Maps a response in SNMPv2 terms onto SNMPv1. An error status becomes the nearest SNMPv1 status,
 * and a response without error that carries an exception value or a Counter64 becomes a noSuchName
 * error.
 */
#include "libsnmp/requests/Version1Response.h"

#include "libsnmp/data/Error.h"

namespace tamrix {
namespace snmp {
namespace requests {

namespace {

// Statuses SNMPv1 has pass unchanged. Any status not listed, including numbers outside the known
// codes, becomes genErr.
int32_t version1Status(int32_t status)
{
    switch (status) {
    case data::ERROR_NO_ERROR:
    case data::ERROR_TOO_BIG:
    case data::ERROR_NO_SUCH_NAME:
    case data::ERROR_BAD_VALUE:
    case data::ERROR_GEN_ERR:
        return status;
    case data::ERROR_READ_ONLY:
    case data::ERROR_NO_ACCESS:
    case data::ERROR_NO_CREATION:
    case data::ERROR_INCONSISTENT_NAME:
    case data::ERROR_AUTHORIZATION_ERROR:
    case data::ERROR_NOT_WRITABLE:
        return data::ERROR_NO_SUCH_NAME;
    case data::ERROR_WRONG_TYPE:
    case data::ERROR_WRONG_LENGTH:
    case data::ERROR_WRONG_ENCODING:
    case data::ERROR_WRONG_VALUE:
    case data::ERROR_INCONSISTENT_VALUE:
        return data::ERROR_BAD_VALUE;
    default:
        return data::ERROR_GEN_ERR;
    }
}

// A Counter64 has no SNMPv1 form: for a get it counts as missing.
bool isException(const data::Value& value)
{
    return value.type() == data::VALUE_NO_SUCH_OBJECT || value.type() == data::VALUE_NO_SUCH_INSTANCE ||
           value.type() == data::VALUE_END_OF_MIB_VIEW || value.type() == data::VALUE_COUNTER64;
}

} // namespace

void toVersion1Response(data::Pdu& response, const data::VariableList& requested)
{
    // An existing error keeps its index and variables, and only the status is translated:
    // notWritable on variable 2 becomes noSuchName with index 2.
    if (response.errorStatus != data::ERROR_NO_ERROR) {
        response.errorStatus = version1Status(response.errorStatus);
        return;
    }
    // The first offending binding decides. If the third of four is noSuchInstance, the result is
    // noSuchName with index 3, and the bindings are replaced by the requested ones.
    for (std::size_t i = 0; i < response.variables.size(); ++i) {
        if (isException(response.variables[i].second)) {
            response.errorStatus = data::ERROR_NO_SUCH_NAME;
            response.errorIndex = static_cast<int32_t>(i + 1);
            response.variables = requested;
            return;
        }
    }
}

} // namespace requests
} // namespace snmp
} // namespace tamrix
