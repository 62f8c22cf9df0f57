// One MIME entity: a header, a body, and for multipart and message/rfc822
// entities the tree of child entities. Bodies are never copied: an entity
// refers to a byte store and to the byte range [body start, body end) of its
// body there (body end -1: up to the end of the store), while headers,
// preambles, postambles and the tree live in memory. Edits of the tree mark
// it modified; the bytes are written again only when a body whose bytes are
// no longer valid is read, or when the entity is written out.
//
// Given a backend (a MemoryBackend of its own by default) from which new
// stores are taken, and a store to parse (parse) or a body to write
// (writeRaw, write). Produces the header-derived properties (content type,
// transfer encoding, boundary, charset, attachment file name), raw and
// decoded bodies, the serialised entity, and a 7-bit form of itself.
//
// The parser splits multipart bodies at their delimiter lines and embedded
// message/rfc822 bodies into one part, down to the nesting depth the caller
// gives, and never below MAX_DEPTH levels (UNLIMITED_DEPTH included): deeper
// entities keep their body whole. A tree as parsed is unmodified, and an
// unmodified tree is written out with its body bytes exactly as they came.
//
// Failures: parse throws io::ParseFailed "Invalid mime header", "Missing
// mime boundary", "Missing Content-Type header" or "Invalid mime version"
// (the parser flags make it tolerant) and leaves the entity as it was;
// part/erase out of range is an assertion failure "No such entity"; store
// and device failures (io::IoException) pass through; a strict decoder
// reports damaged Base64 or quoted-printable data while the body is read.
// Not synchronised: one thread uses a tree and its stores at a time.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libio/Device.h"
#include "libio/OutputStream.h"
#include "libio/SeekableDevice.h"
#include "libmime/AsciiResults.h"
#include "libmime/Backend.h"
#include "libmime/EncodingMode.h"
#include "libmime/Header.h"
#include "libmime/ParserFlags.h"
#include "libmime/Store.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tamrix {
namespace mime {

class EntityParser;

class Entity {
public:
    // The deepest nesting the parser splits, whatever the caller asks for.
    static constexpr unsigned int MAX_DEPTH = 100;
    // The depth a caller passes for "no limit of its own".
    static constexpr unsigned int UNLIMITED_DEPTH = 4294967295u;

    // Empty, not modified, with a MemoryBackend of its own.
    Entity();
    explicit Entity(base::SharedPtr<Backend> backend);
    // A deep copy of the tree that shares backend and store; the copy's own
    // modified flag is clear.
    Entity(const Entity& other);
    // Copy, then swap: the target is modified afterwards.
    Entity& operator=(const Entity& other);
    virtual ~Entity();

    // Exchanges everything; both entities and both headers become modified.
    void swap(Entity& other);

    Header& header() { return m_header; }
    const Header& header() const { return m_header; }
    const std::string& preamble() const { return m_preamble; }
    const std::string& postamble() const { return m_postamble; }
    unsigned int numParts() const { return static_cast<unsigned int>(m_parts.size()); }
    Entity& part(unsigned int index);
    const Entity& part(unsigned int index) const;
    base::SharedPtr<Backend> backend() const { return m_backend; }
    base::SharedPtr<Store> store() const { return m_store; }
    std::int64_t bodyStart() const { return m_bodyStart; }
    std::int64_t bodyEnd() const { return m_bodyEnd; }
    std::int64_t parsedSize() const { return m_parsedSize; }
    // The body bytes the parser consumed after the header and its empty line.
    std::int64_t parsedBodySize() const;

    bool isModified() const;
    bool isPartModified() const;
    // A store is set and no part is modified: the raw body may be read from
    // the store.
    bool isStoreValid() const;

    void setBackend(base::SharedPtr<Backend> backend) { m_backend = backend; }
    void setStore(base::SharedPtr<Store> store, std::int64_t start, std::int64_t end);
    void setParsedSize(std::int64_t size) { m_parsedSize = size; }
    // These drop the store and mark the entity modified.
    void setPreamble(const std::string& text);
    void setPostamble(const std::string& text);
    // Adds a copy that takes this entity's backend; returns it.
    Entity& append(const Entity& entity);
    Entity& prepend(const Entity& entity);
    // Before the part at index; an index at or past the end appends.
    Entity& insert(unsigned int index, const Entity& entity);
    void erase(unsigned int index);

    // The main value of the first field name (comments removed, folding
    // joined) and, when params is given, its parameters under lower-cased
    // keys. A malformed value ends the reading silently. HeaderNotFound when
    // the field is missing.
    std::string explodeHeader(const std::string& name,
                              std::map<std::string, std::string>* params = nullptr) const;
    // Lower case. Without a Content-Type field "text/plain", or
    // "message/rfc822" for a part the parser found in a multipart/digest; a
    // value that is no type/subtype pair of tokens is "text/plain" too.
    std::string contentType() const;
    // Lower case; "7bit" without a Content-Transfer-Encoding field.
    std::string transferEncoding() const;
    // Content-Type's parameters; the RFC 2231 form (sections joined and
    // decoded) wins over the plain one.
    std::string boundary() const;
    std::string charset() const;
    // Content-Disposition's filename, else Content-Type's name, with RFC 2231
    // sections joined and decoded, else RFC 2047 words decoded; "" for none.
    std::string filename() const;

    // The raw body; makes the store valid first.
    base::SharedPtr<io::SeekableDevice> readRaw() const;
    // The body decoded from its transfer encoding.
    base::SharedPtr<io::Device> read(EncodingMode mode) const;
    // A writer of a new raw body, which replaces the parts. The body goes
    // into the entity's store only when nothing else holds it and the entity
    // wrote that store itself; a store the entity was parsed from (a caller's
    // file or device) is never written, a new one is taken instead.
    base::SharedPtr<io::Device> writeRaw();
    // As writeRaw, encoding what is written with the transfer encoding.
    base::SharedPtr<io::Device> write();
    // Re-serialises the entity when its store is not valid, into its own
    // store when nothing else holds it and the entity wrote it, else into a
    // new store of its backend; resolves an open body end.
    void validateStore() const;
    // Writes the whole entity into the store and bases the tree on it.
    void syncToStore(base::SharedPtr<Store> store);
    // The same through a stream that writes into the store from byte 0; the
    // store must not be one the tree reads from (InvalidArgumentException).
    void syncToStore(base::SharedPtr<Store> store, io::OutputStream& stream);
    void dumpHeader(io::OutputStream& stream) const;
    void dumpBody(io::OutputStream& stream) const;
    void dump(io::OutputStream& stream) const;

    // Where the tree holds bytes of 128 or above.
    AsciiResultSet isAscii() const;
    // Replaces the entity by a 7-bit version: 8-bit leaves become Base64,
    // 8-bit preambles and postambles quoted-printable. Unchanged on failure.
    void convertToAscii();

    // Replaces the whole entity by the tree parsed from the store.
    void parse(base::SharedPtr<Store> store, const ParserFlagSet& flags, unsigned int depth);

private:
    friend class EntityParser;

    // Writes header and body into the stream and bases the entity (and the
    // parts of multiparts) on the store; owned tells whether the store came
    // from a backend for this tree.
    void syncInto(const base::SharedPtr<Store>& store, io::OutputStream& stream, bool owned) const;
    void syncStore(const base::SharedPtr<Store>& store, bool owned) const;
    // Whether writing into the store would overwrite bytes the tree reads.
    bool readsFrom(const Store* store) const;
    void rebase(const Store* from, const base::SharedPtr<Store>& to) const;
    bool canReuseStore() const;
    // Large enough for the raw body (after readRaw), at most 64 KB.
    std::size_t copyBufferSize() const;
    void copyRawBody(io::OutputStream& stream) const;
    bool rawBodyIsAscii() const;
    void dropStore();
    Entity& adopt(std::vector<base::UniquePtr<Entity>>::iterator position, const Entity& entity);
    void clearModifications();
    // The parameter (lower case) of the first field: its RFC 2231 form
    // decoded (then *extended is set) or else its plain value; false when the
    // field or the parameter is missing.
    bool parameter(const std::string& field, const std::string& name, std::string& value,
                   bool* extended) const;

    base::SharedPtr<Backend> m_backend;
    // The store, the body range and whether the tree wrote that store itself
    // change when a const reader makes the store valid again.
    mutable base::SharedPtr<Store> m_store;
    mutable std::int64_t m_bodyStart;
    mutable std::int64_t m_bodyEnd;
    mutable bool m_ownsStore;
    std::string m_preamble;
    std::string m_postamble;
    Header m_header;
    std::vector<base::UniquePtr<Entity>> m_parts;
    bool m_modified;
    std::int64_t m_parsedSize;
    // Set by the parser for the parts of a multipart/digest, whose parts are
    // mails unless their header says otherwise.
    bool m_inDigest;
};

} // namespace mime
} // namespace tamrix
