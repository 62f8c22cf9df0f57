/*
 * Defines out of line the two Error constructors, which pass message, file and line on to
 * debug::Exception, and the destructors of Error and of every class that the header's macro
 * declares.
 */
#include "libsnmp/data/Error.h"

namespace tamrix {
namespace snmp {
namespace data {

// The id stays empty, for failures that concern no one variable.
Error::Error(const std::string& message, const char* file, unsigned int line) : debug::Exception(message, file, line)
{
}

Error::Error(const std::string& message, const ObjectId& id, const char* file, unsigned int line)
    : debug::Exception(message, file, line), m_id(id)
{
}

Error::~Error() = default;
GenericError::~GenericError() = default;
NoSuchObject::~NoSuchObject() = default;
NoSuchInstance::~NoSuchInstance() = default;
EndOfMibView::~EndOfMibView() = default;
WrongType::~WrongType() = default;
NoCreation::~NoCreation() = default;
CommitFailed::~CommitFailed() = default;
UndoFailed::~UndoFailed() = default;
NotWritable::~NotWritable() = default;

} // namespace data
} // namespace snmp
} // namespace tamrix
