// The failures of SNMP operations. Every class carries one RFC 3416
// error-status (status()) and the id of the variable whose processing
// failed (id(), empty when the failure concerns no one variable); the
// request layer turns them into the error-status and error-index of the
// response. The exception values noSuchObject, noSuchInstance and
// endOfMibView are members too: a Value of those kinds carries one as its
// payload, and the store and the tables throw them to steer GetNext.
#pragma once

#include "libdebug/Exception.h"
#include "libsnmp/data/ObjectId.h"

#include <string>

namespace tamrix {
namespace snmp {
namespace data {

// The error-status values of RFC 3416.
enum ErrorStatus {
    ERROR_NO_ERROR = 0,
    ERROR_TOO_BIG = 1,
    ERROR_NO_SUCH_NAME = 2,
    ERROR_BAD_VALUE = 3,
    ERROR_READ_ONLY = 4,
    ERROR_GEN_ERR = 5,
    ERROR_NO_ACCESS = 6,
    ERROR_WRONG_TYPE = 7,
    ERROR_WRONG_LENGTH = 8,
    ERROR_WRONG_ENCODING = 9,
    ERROR_WRONG_VALUE = 10,
    ERROR_NO_CREATION = 11,
    ERROR_INCONSISTENT_VALUE = 12,
    ERROR_RESOURCE_UNAVAILABLE = 13,
    ERROR_COMMIT_FAILED = 14,
    ERROR_UNDO_FAILED = 15,
    ERROR_AUTHORIZATION_ERROR = 16,
    ERROR_NOT_WRITABLE = 17,
    ERROR_INCONSISTENT_NAME = 18
};

class Error : public debug::Exception {
public:
    Error(const std::string& message, const char* file, unsigned int line);
    Error(const std::string& message, const ObjectId& id, const char* file, unsigned int line);
    ~Error() override;

    const ObjectId& id() const { return m_id; }
    void setId(const ObjectId& id) { m_id = id; }
    virtual int status() const = 0;

private:
    ObjectId m_id;
};

// One subclass per fixed message and status.
#define TAMRIX_SNMP_ERROR(Name, text, code)                                                 \
    class Name : public Error {                                                              \
    public:                                                                                  \
        Name(const char* file, unsigned int line) : Error(text, file, line) {}               \
        Name(const ObjectId& id, const char* file, unsigned int line) : Error(text, id, file, line) {} \
        ~Name() override;                                                                    \
        int status() const override { return code; }                                        \
    }

TAMRIX_SNMP_ERROR(GenericError, "generic error", ERROR_GEN_ERR);
TAMRIX_SNMP_ERROR(NoSuchObject, "no such object", ERROR_GEN_ERR);
TAMRIX_SNMP_ERROR(NoSuchInstance, "no such instance", ERROR_GEN_ERR);
TAMRIX_SNMP_ERROR(EndOfMibView, "end of MIB view", ERROR_GEN_ERR);
TAMRIX_SNMP_ERROR(WrongType, "wrong type", ERROR_WRONG_TYPE);
TAMRIX_SNMP_ERROR(NoCreation, "no creation", ERROR_NO_CREATION);
TAMRIX_SNMP_ERROR(CommitFailed, "commit failed", ERROR_COMMIT_FAILED);
TAMRIX_SNMP_ERROR(UndoFailed, "undo failed", ERROR_UNDO_FAILED);
TAMRIX_SNMP_ERROR(NotWritable, "not writable", ERROR_NOT_WRITABLE);

#undef TAMRIX_SNMP_ERROR

} // namespace data
} // namespace snmp
} // namespace tamrix
