// What the scan learnt about one MIME part or one converter run over a
// content buffer: its similarity codes, its links (one per text, the first
// finder's type), the QRL variables offered to the rules, and the content
// buffers made from it, with the part's entity and MIME id on a MIME part's
// own node. The results form the scan's converter-result tree, which holds
// raw pointers; the scan deletes them, children before parents. A result
// shares its buffers; the entity belongs to the mail, which outlives the
// tree. Reading the entity while none is set is the assertion failure
// "m_entity != 0".
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/VariableContainer.h"
#include "libconverter/ConverterType.h"
#include "liblinks/LinkTextLess.h"
#include "libsdkbase/Fingerprint.h"
#include "libsdkbase/QrlVariables.h"
#include "libsdkbase/Tree.h"

#include <list>
#include <set>
#include <string>

namespace tamrix {
namespace mime {
class Entity;
} // namespace mime

namespace converter {

class IoBuffer;

class ConverterResult {
public:
    using Simcodes = std::set<sdkbase::Fingerprint>;
    using IoBuffers = std::list<base::SharedPtr<IoBuffer>>;
    using QrlVariables = base::VariableContainer<sdkbase::QrlVariableInfo>;

    explicit ConverterResult(ConverterType kind);
    ~ConverterResult();
    ConverterResult(const ConverterResult&) = delete;
    ConverterResult& operator=(const ConverterResult&) = delete;

    ConverterType converterType() const { return m_converterType; }
    const mime::Entity& entity() const;
    const std::string& mimeId() const { return m_mimeId; }
    const Simcodes& simcodes() const { return m_simcodes; }
    const links::LinkSet& links() const { return m_links; }
    const IoBuffers& ioBuffers() const { return m_ioBuffers; }
    const QrlVariables& qrlVariables() const { return m_qrlVariables; }

    void setEntity(const mime::Entity& entity);
    void setMimeId(const std::string& mimeId);
    void addIoBuffer(const base::SharedPtr<IoBuffer>& buffer);
    // No effect when the text is there already.
    void addLink(const svproto::Uri& link);
    void addSimcode(const sdkbase::Fingerprint& code);
    void setQrlVariable(const sdkbase::QrlVariable<int>& variable, int value);
    void setQrlVariable(const sdkbase::QrlVariable<std::string>& variable, const std::string& value);
    void setQrlVariable(const sdkbase::QrlVariable<sdkbase::QrlStringList>& variable,
                        const sdkbase::QrlStringList& value);

private:
    const ConverterType m_converterType;
    const mime::Entity* m_entity;
    std::string m_mimeId;
    links::LinkSet m_links;
    Simcodes m_simcodes;
    QrlVariables m_qrlVariables;
    IoBuffers m_ioBuffers;
};

// The converter-result tree and its nodes.
using ResultTree = sdkbase::Tree<ConverterResult*>;
using ResultNode = sdkbase::TreeNode<ConverterResult*>;

} // namespace converter
} // namespace tamrix
