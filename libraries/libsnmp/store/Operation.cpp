/*
 * Runs the phases of a store operation and gives object failures full ids. Both execute overloads
 * run prepare over every variable and then process; only the overload taking a mutable list also
 * runs collect. process hands each recorded object to the subclass once. A throw from any object
 * goes through dispatchError, which always rethrows, so objects after it are not processed.
 */
#include "libsnmp/store/Operation.h"

#include "libsnmp/data/Error.h"
#include "libsnmp/object/Object.h"

#include <vector>

namespace tamrix {
namespace snmp {
namespace store {

Operation::Operation() = default;

Operation::~Operation() = default;

void Operation::execute(const data::VariableList& variables)
{
    prepare(variables);
    process();
}

void Operation::execute(data::VariableList& variables)
{
    prepare(static_cast<const data::VariableList&>(variables));
    process();
    // Runs last, so every object has already left its values in the context.
    collect(variables);
}

void Operation::prepare(const data::VariableList& variables)
{
    for (const data::Variable& variable : variables)
        prepare(variable);
}

void Operation::collect(data::VariableList& variables)
{
    for (data::Variable& variable : variables)
        collect(variable);
}

void Operation::process()
{
    // The objects are taken first: process(object) may not change the set.
    std::vector<base::SharedPtr<object::Object>> objects;
    // The context iterates by registered id, so objects are processed in ascending registered-id
    // order.
    for (const auto& entry : m_context)
        objects.push_back(entry.second.first);
    for (const base::SharedPtr<object::Object>& object : objects) {
        try {
            process(object);
        } catch (...) {
            // Called inside the handler, so the bare rethrow in dispatchError finds the exception
            // still active.
            dispatchError(object);
        }
    }
}

void Operation::dispatchError(base::SharedPtr<object::Object> object)
{
    const data::ObjectId& registered = m_context.id(object);
    const data::VariableList& variables = m_context.variables(object);
    // An error without id names the object's first variable; the registered
    // id is put in front of the suffix.
    const auto complete = [&](data::Error& error) {
        // Example: registered {1,3,6} with error id {2,0} gives {1,3,6,2,0}; an empty error id
        // with first suffix {1,0} gives {1,3,6,1,0}.
        data::ObjectId id = registered;
        if (error.id().empty()) {
            if (!variables.empty())
                id.insert(id.end(), variables.front().first.begin(), variables.front().first.end());
        } else {
            id.insert(id.end(), error.id().begin(), error.id().end());
        }
        error.setId(id);
    };
    try {
        throw;
    } catch (data::Error& error) {
        complete(error);
        // The same exception object is rethrown after its id is completed in place, so its class
        // survives.
        throw;
    } catch (const debug::Exception& caught) {
        // The file and line of the original throw are kept.
        data::GenericError error(caught.file(), caught.line());
        complete(error);
        throw error;
    } catch (...) {
        data::GenericError error(__FILE__, __LINE__);
        complete(error);
        throw error;
    }
}

} // namespace store
} // namespace snmp
} // namespace tamrix
