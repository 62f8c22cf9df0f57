// The front end every module logs through. A call names a catalogue entry
// and gives variables; the Log drops the message unless its level lies in
// the sink's range and in the current range of the message's section, then
// fills the entry's current template from its own bindings merged with the
// call's (the call's win), escapes every substituted value so that a
// message stays one line, and hands the text to its sink. log() never
// throws: a message whose entry is undefined, whose template is malformed
// or whose sink fails is dropped. Copies share the sink and the read-only
// catalogues and copy the bindings; no locking, so concurrent calls are safe
// while nobody changes that Log's bindings.
#pragma once

#include "libbase/Bindings.h"
#include "libbase/SharedPtr.h"
#include "liblog/LogConfig.h"
#include "liblog/MessageInfo.h"
#include "liblog/MessageProxy.h"

#include <string>

namespace tamrix {
namespace log {

class Sink;

// Binding names common to the messages of every module.
inline const std::string VAR_MESSAGE = "message";
inline const std::string VAR_ERROR = "error";

class Log {
public:
    // No sink: every message is dropped.
    Log();
    // The catalogues are copied into catalogues shared by the copies of this Log.
    Log(const base::SharedPtr<Sink>& sink, const MessageCatalogue& messages,
        const SectionCatalogue& sections);
    // The sink is not owned; the caller keeps it alive longer than every copy.
    Log(Sink& sink, const MessageCatalogue& messages, const SectionCatalogue& sections);
    // A SinkSet made from the configuration; its failure is thrown.
    explicit Log(const LogConfig& config);
    ~Log();

    Log(const Log& other);
    Log& operator=(const Log& other);

    void log(const MessageName& message, const base::Bindings& bindings) const;
    const Log& operator<<(const MessageName& message) const;
    const Log& operator<<(const MessageProxy& proxy) const;

    bool hasSink() const { return !m_sink.empty(); }
    // Throws debug::Exception "no log sink" without one.
    Sink& sink();
    const Sink& sink() const;

    base::Bindings& bindings() { return m_bindings; }
    const base::Bindings& bindings() const { return m_bindings; }

    void swap(Log& other);

private:
    base::SharedPtr<Sink> m_sink;
    base::SharedPtr<const MessageCatalogue> m_messages;
    base::SharedPtr<const SectionCatalogue> m_sections;
    base::Bindings m_bindings;
};

} // namespace log
} // namespace tamrix
