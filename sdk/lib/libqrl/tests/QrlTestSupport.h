// Helpers of the QRL and engine tests: rule records built from their
// parts, a converter-result tree over a parsed mail, and the stored form of
// a downloaded-data store with the failure of loading damaged bytes.
#pragma once

#include "libconverter/tests/ConverterTestSupport.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libio/OutputStream.h"
#include "libio/StringDevice.h"
#include "libmime/tests/MimeTestSupport.h"
#include "libsvproto/QrlRule.h"
#include "libsvproto/tests/Wire.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tamrix {
namespace qrl_test {

using svproto::test::be32;

// Writes the store's stored form into a string; the inner block ends the stream and the device
// before text is returned.
template <class Store>
std::string stored(const Store& store)
{
    std::string text;
    {
        io::StringDevice device(text, io::OPEN_WRITE);
        io::OutputStream stream(device);
        store.store(stream);
        stream.flush();
    }
    return text;
}

template <class Store>
void load(Store& store, const std::string& bytes)
{
    io::MemoryDevice device(bytes);
    io::InputStream stream(device);
    store.load(stream);
}

// The message of the io::ParseFailed that loading the bytes throws.
template <class Store>
std::string loadFailure(const std::string& bytes)
{
    // Only io::ParseFailed is caught; bytes that load give "no failure", and exceptions of other
    // types reach the test.
    Store store;
    try {
        load(store, bytes);
    } catch (const io::ParseFailed& e) {
        return e.message();
    }
    return "no failure";
}

// Takes the parameter type as a raw number, so tests can pass any type number, known or not.
inline svproto::QrlParameter valueParameter(std::uint32_t type, const std::string& value)
{
    svproto::QrlParameter parameter;
    parameter.type = static_cast<svproto::QrlParameterType>(type);
    parameter.value = value;
    return parameter;
}

// The variable code is a raw number too, letting tests name codes that the factory refuses.
inline svproto::QrlParameter variableParameter(std::uint32_t type, std::uint32_t code)
{
    svproto::QrlParameter parameter;
    parameter.type = static_cast<svproto::QrlParameterType>(type);
    parameter.variable = static_cast<svproto::QrlVariable>(code);
    return parameter;
}

// The condition type is a raw number as well; negated sets the record's negation flag.
inline svproto::QrlCondition conditionRecord(std::uint32_t type,
                                             std::initializer_list<svproto::QrlParameter> parameters,
                                             bool negated = false)
{
    svproto::QrlCondition condition;
    condition.type = static_cast<svproto::QrlConditionType>(type);
    condition.parameters.assign(parameters.begin(), parameters.end());
    condition.negated = negated;
    return condition;
}

// A rule record; with no conditions it serves as a removal in store updates.
inline svproto::QrlRule ruleRecord(std::uint32_t id, std::initializer_list<svproto::QrlCondition> conditions)
{
    svproto::QrlRule rule;
    rule.id = id;
    rule.conditions.assign(conditions.begin(), conditions.end());
    return rule;
}

// body-link-count > limit.
inline svproto::QrlRule linkCountRule(std::uint32_t id, int limit)
{
    // The limit goes in as decimal text in the last parameter, where the store tests read it back.
    return ruleRecord(id, {conditionRecord(svproto::QRL_CONDITION_GREATER,
                                           {variableParameter(svproto::QRL_PARAMETER_INTEGER_VARIABLE,
                                                              svproto::BODY_LINK_COUNT),
                                            valueParameter(svproto::QRL_PARAMETER_INTEGER_VALUE,
                                                           std::to_string(limit))})});
}

// extra must be whole header lines ending in CRLF; the blank line after it separates the part's
// headers from its body.
inline std::string mimePart(const std::string& type, const std::string& body, const std::string& extra = "")
{
    return "Content-Type: " + type + "\r\n" + extra + "\r\n" + body + "\r\n";
}

// header lines come before the multipart Content-Type; each part follows a --qb delimiter and
// --qb-- closes the body.
inline std::string multipartMail(const std::vector<std::string>& parts, const std::string& header = "")
{
    std::string text = header + "Content-Type: multipart/mixed; boundary=\"qb\"\r\n\r\n";
    for (const std::string& part : parts)
        text += "--qb\r\n" + part;
    return text + "--qb--\r\n";
}

// A mail and its tree of MIME part nodes, as the engine builds it.
class MailTree {
public:
    // Members are built in declaration order, so m_manager exists before m_builder takes it; the
    // root is a MIME converter result, and mimeNodes hangs a node for each part of the parsed mail
    // under it.
    explicit MailTree(const std::string& text) : m_email(mime_test::parsed(text)), m_builder(m_manager)
    {
        m_tree.reset(new converter::ResultTree(m_builder.result(converter::CONVERTER_MIME)));
        m_builder.mimeNodes(m_tree->root(), m_email);
    }

    converter::ResultTree& tree() { return *m_tree; }
    // The root's converter result, on which the tests set QRL variables.
    converter::ConverterResult& root() { return *m_tree->root().value(); }
    converter_test::TreeBuilder& builder() { return m_builder; }

    // The MIME part nodes in walk order, the root first.
    std::vector<converter::ResultNode*> mimeNodes()
    {
        std::vector<converter::ResultNode*> nodes;
        // Visits the whole tree and keeps only MIME nodes, so converter results added through
        // builder(), such as HTML text, stay out of the list.
        sdkbase::for_each(m_tree->root(), [&nodes](converter::ResultNode& node) {
            if (node.value()->converterType() == converter::CONVERTER_MIME)
                nodes.push_back(&node);
            return sdkbase::VISIT_CONTINUE;
        });
        return nodes;
    }

private:
    mime::Email m_email;
    sdkbase::MemoryManager m_manager;
    converter_test::TreeBuilder m_builder;
    base::UniquePtr<converter::ResultTree> m_tree;
};

} // namespace qrl_test
} // namespace tamrix
