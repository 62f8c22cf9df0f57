// The engine's converter driving: the converter-result tree built over a
// parsed mail (one node per MIME entity, leaf parts numbered 1, 2, ... in
// pre-order, at most DYNAMIC_MAX_SCAN_ATTACHMENTS of them), the converters
// run over it down to a depth limit, the mail-level QRL variables gathered
// on its root, the searches of the tree, the results deleted at the end,
// and one part's decoded body dumped into a temporary file. Recursion runs
// over the tree only: the MIME library never splits a mail deeper than
// mime::Entity::MAX_DEPTH, and the converters recurse no deeper than the
// caller's depth limit; the searches and the clean-up keep stacks of their
// own.
#include "libengine/Engine.h"

#include "libbase/StringTools.h"
#include "libconverter/Converter.h"
#include "libconverter/ConverterFactory.h"
#include "libconverter/IoBuffer.h"
#include "libconverter/IsAttachment.h"
#include "libconverter/IsDisplayEntity.h"
#include "libconverter/LinkAggregator.h"
#include "libconverter/MimeIoBuffer.h"
#include "libconverter/ResultQueries.h"
#include "libdebug/Assert.h"
#include "libengine/ScanRequest.h"
#include "libio/Copy.h"
#include "libio/AccessPermissionFlags.h"
#include "libio/File.h"
#include "libio/posix/DiskFilesystem.h"
#include "libio/posix/UnixIoException.h"
#include "libmime/Entity.h"
#include "libsdkbase/DynamicVariables.h"
#include "libsdkbase/QrlVariables.h"

#include <cerrno>
#include <sys/stat.h>

namespace tamrix {
namespace engine {

using converter::ConverterResult;
using converter::ResultNode;

namespace {

// Compared case-sensitively in prepareConverterData and case-insensitively in getAttachmentCount.
const std::string MULTIPART_PREFIX = "multipart/";
// Modes of a dumped part: the engine's own, or readable by the antivirus
// daemon, which runs as another user.
const mode_t DUMP_MODE_PRIVATE = 0600;
// Owner read-write and read-only for everyone else, so the daemon can read the dump but not change
// it.
const mode_t DUMP_MODE_SCANNED = 0644;

// The pieces of a content type: type and subtype, trimmed, empty ones
// dropped.
void setTypePieces(ConverterResult& root, const std::string& contentType,
                   const sdkbase::QrlVariable<std::string>& typeVariable,
                   const sdkbase::QrlVariable<std::string>& subtypeVariable)
{
    // Example: "text/html" gives "text" and "html"; a bare "text" sets only the type; an empty
    // content type sets neither, so both variables keep the empty strings set by
    // initializeQrlVariables.
    std::vector<std::string> pieces;
    base::splitString(contentType, pieces, "/", base::SKIP_EMPTY | base::TRIM_FIELDS);
    if (!pieces.empty())
        root.setQrlVariable(typeVariable, pieces[0]);
    if (pieces.size() >= 2)
        root.setQrlVariable(subtypeVariable, pieces[1]);
}

// The REPORTED_SIZE of the first node of the subtree that has one, found
// through found; false when none has.
bool subtreeReportedSize(const ResultNode& node, int& size)
{
    // The search is pre-order, so the subtree's own root wins over its descendants. On false, size
    // is left as the caller set it.
    const ResultNode* found = nullptr;
    if (!Engine::findReportedSize(node, found))
        return false;
    size = found->value()->qrlVariables().get(sdkbase::REPORTED_SIZE);
    return true;
}

// Copies nothing when the source lacks the variable, so the target keeps its initial -1.
void copyIntVariable(const ConverterResult& from, const sdkbase::QrlVariable<int>& source, ConverterResult& to,
                     const sdkbase::QrlVariable<int>& target)
{
    if (from.qrlVariables().has(source))
        to.setQrlVariable(target, from.qrlVariables().get(source));
}

// The preferred reported size of an attachment: its binary converter's,
// else the first in its subtree.
bool attachmentReportedSize(const ResultNode& attachment, int& size)
{
    // The subtree's first value is only a fallback. The first binary converter node in pre-order
    // replaces it, but only when that node carries REPORTED_SIZE itself. A binary node without one
    // leaves the subtree value in place.
    bool found = subtreeReportedSize(attachment, size);
    const ResultNode* binary = nullptr;
    if (Engine::findConverterNode(converter::CONVERTER_BINARY, attachment, binary) &&
        binary->value()->qrlVariables().has(sdkbase::REPORTED_SIZE)) {
        size = binary->value()->qrlVariables().get(sdkbase::REPORTED_SIZE);
        found = true;
    }
    return found;
}

} // namespace

// Builds the tree before any converter runs. Each node gets the entity, and a buffer over it
// labelled with its content type. counter is shared across the whole recursion, so leaves are
// numbered 1, 2, ... in pre-order over the mail.
void Engine::prepareConverterData(const mime::Entity& entity, ResultNode& node, std::uint32_t& counter,
                                  sdkbase::MemoryManager& memoryManager,
                                  const sdkbase::DynamicVariableContainer& variables) const
{
    ConverterResult* result = node.value();
    TAMRIX_ASSERT(result);
    std::string contentType = entity.contentType();
    // A multipart entity with no parts is labelled text/plain, so the factory picks converters for
    // that type and not for a container.
    if (entity.numParts() == 0 && base::startsWith(contentType, MULTIPART_PREFIX))
        contentType = "text/plain";
    const base::SharedPtr<converter::MimeIoBuffer> buffer =
        base::make_shared<converter::MimeIoBuffer>(memoryManager, entity);
    buffer->setContentType(contentType);
    result->setEntity(entity);
    result->addIoBuffer(buffer);
    // Only leaves take a number. Containers keep no mime id.
    if (entity.numParts() == 0) {
        ++counter;
        result->setMimeId(std::to_string(counter));
    }
    // The limit is checked before each child and counts leaves, not nodes. Example: with a limit
    // of 3 and five leaf parts under the root, parts 0 to 2 are appended as leaves 1 to 3, and the
    // loop stops before part 3.
    const std::int64_t limit = variables.get(sdkbase::DYNAMIC_MAX_SCAN_ATTACHMENTS);
    for (unsigned int i = 0; i < entity.numParts() && static_cast<std::int64_t>(counter) < limit; ++i) {
        // The UniquePtr owns the result until append succeeds. After that the node owns it, and
        // cleanupConverterData deletes it.
        base::UniquePtr<ConverterResult> part(new ConverterResult(converter::CONVERTER_MIME));
        ResultNode& child = node.append(part.get());
        part.release();
        prepareConverterData(entity.part(i), child, counter, memoryManager, variables);
    }
}

// Converts this node, then recurses into all of its children, including the outputs just appended.
// Converter outputs are therefore converted again at depth - 1. With depth 0 the node itself is
// converted but its children are not visited.
void Engine::runConverters(const converter::ConverterFactory& factory, ResultNode& node, const Features& features,
                           unsigned int depth) const
{
    const ConverterResult* input = node.value();
    TAMRIX_ASSERT(input);
    // MIME containers (entities with parts) are not converted themselves. Only leaves and
    // converter outputs are.
    if (input->converterType() != converter::CONVERTER_MIME || input->entity().numParts() == 0) {
        for (const base::SharedPtr<converter::IoBuffer>& buffer : input->ioBuffers()) {
            TAMRIX_ASSERT(!buffer.empty());
            for (const base::SharedPtr<const converter::Converter>& converter :
                 factory.getConverters(buffer->contentType())) {
                TAMRIX_ASSERT(!converter.empty());
                base::UniquePtr<ConverterResult> output(new ConverterResult(converter->type()));
                // A converter that throws debug::Exception is skipped: its output is deleted with
                // the UniquePtr, and the next converter runs. Other exception types leave this
                // method.
                try {
                    converter->convert(*buffer, *output);
                } catch (const debug::Exception&) {
                    continue;
                }
                node.append(output.get());
                output.release();
            }
        }
    }
    if (depth == 0)
        return;
    for (ResultNode& child : node.children())
        runConverters(factory, child, features, depth - 1);
}

// Gives every mail-level variable a value on the root: empty for strings, -1 for integers.
// finalizeConverterData then overwrites only what it finds, and -1 marks "not found" for readers
// such as computeSpamrate.
void Engine::initializeQrlVariables(ConverterResult& result)
{
    for (const sdkbase::QrlVariable<std::string>* variable :
         {&sdkbase::MAIL_FROM, &sdkbase::HEADER_RECEIVED, &sdkbase::HEADER_CONTENT_TYPE, &sdkbase::HEADER_X_MAILER,
          &sdkbase::HEADER_SUBJECT, &sdkbase::DISPLAY_ENTITY_CONTENT_TYPE, &sdkbase::DISPLAY_ENTITY_CONTENT_SUBTYPE,
          &sdkbase::DISPLAY_ENTITY_CHARSET, &sdkbase::ATTACH_1_CONTENT_TYPE, &sdkbase::ATTACH_1_CONTENT_SUBTYPE,
          &sdkbase::ATTACH_1_NAME})
        result.setQrlVariable(*variable, std::string());
    for (const sdkbase::QrlVariable<int>* variable :
         {&sdkbase::DISPLAY_ENTITY_REPORTED_SIZE, &sdkbase::DISPLAY_ENTITY_FULL_SIZE, &sdkbase::ATTACH_1_SIMCODE_STATE,
          &sdkbase::ATTACH_1_MIME_STRUCTURE_ID, &sdkbase::ATTACH_1_REPORTED_SIZE, &sdkbase::ATTACH_1_IMAGE_HEIGHT,
          &sdkbase::ATTACH_1_IMAGE_WIDTH, &sdkbase::ATTACH_1_IMAGE_ASPECT_RATIO, &sdkbase::ATTACH_1_IMAGE_COMPRESSION,
          &sdkbase::ATTACH_2_MIME_STRUCTURE_ID, &sdkbase::ATTACH_2_REPORTED_SIZE, &sdkbase::ATTACH_2_IMAGE_HEIGHT,
          &sdkbase::ATTACH_2_IMAGE_WIDTH, &sdkbase::BODY_ATTACHMENT_COUNT, &sdkbase::BODY_LINK_COUNT,
          &sdkbase::BODY_MAILTO_COUNT, &sdkbase::BODY_TEXT_RATIO, &sdkbase::BODY_LINK_STATE})
        result.setQrlVariable(*variable, -1);
}

// Must run after runConverters, since the sizes, links and image data come from converter results.
// displayNode is set to the display entity for later use by constructReportRequest and
// computeSpamrate.
void Engine::finalizeConverterData(converter::ResultTree& tree, const ScanRequest& request,
                                   const ResultNode*& displayNode) const
{
    ConverterResult& root = *tree.root().value();
    initializeQrlVariables(root);

    root.setQrlVariable(sdkbase::MAIL_FROM, request.mailFrom.toString());
    const mime::Entity& top = root.entity();
    const mime::Header& header = top.header();
    // All Received values are joined, each followed by CRLF. Example: "a" and "b" give
    // "a\r\nb\r\n".
    if (header.has("Received")) {
        std::vector<std::string> values;
        header.all("Received", values);
        std::string received;
        for (const std::string& value : values)
            received += value + "\r\n";
        root.setQrlVariable(sdkbase::HEADER_RECEIVED, received);
    }
    root.setQrlVariable(sdkbase::HEADER_CONTENT_TYPE, top.contentType());
    if (header.has("X-Mailer"))
        root.setQrlVariable(sdkbase::HEADER_X_MAILER, header.first("X-Mailer"));
    if (header.has("Subject"))
        root.setQrlVariable(sdkbase::HEADER_SUBJECT, header.first("Subject"));

    // findDisplayEntity never returns null, so the assertion holds for any tree.
    const ResultNode* const displayEntity = findDisplayEntity(tree.root());
    TAMRIX_ASSERT(displayEntity != 0);
    displayNode = displayEntity;
    const ConverterResult& display = *displayEntity->value();
    const mime::Entity& shown = display.entity();
    setTypePieces(root, shown.contentType(), sdkbase::DISPLAY_ENTITY_CONTENT_TYPE,
                  sdkbase::DISPLAY_ENTITY_CONTENT_SUBTYPE);

    // Stays 0 when no node of the display subtree has REPORTED_SIZE. In that case BODY_TEXT_RATIO
    // below comes out as 0 while the size variable keeps -1.
    int reportedSize = 0;
    if (subtreeReportedSize(*displayNode, reportedSize))
        root.setQrlVariable(sdkbase::DISPLAY_ENTITY_REPORTED_SIZE, reportedSize);
    // FULL_SIZE of the display result comes first, then the size of its first buffer, else 0.
    std::int64_t fullSize = 0;
    if (display.qrlVariables().has(sdkbase::FULL_SIZE))
        fullSize = display.qrlVariables().get(sdkbase::FULL_SIZE);
    else if (!display.ioBuffers().empty())
        fullSize = static_cast<std::int64_t>(display.ioBuffers().front()->bufferSize());
    root.setQrlVariable(sdkbase::DISPLAY_ENTITY_FULL_SIZE, static_cast<int>(fullSize));

    if (shown.header().has("Content-Type")) {
        std::map<std::string, std::string> parameters;
        shown.explodeHeader("Content-Type", &parameters);
        const auto charset = parameters.find("charset");
        if (charset != parameters.end())
            root.setQrlVariable(sdkbase::DISPLAY_ENTITY_CHARSET, charset->second);
    }

    // In 64 bits: a part above 21 MB would overflow 32.
    root.setQrlVariable(sdkbase::BODY_TEXT_RATIO,
                        fullSize < 1 ? 0 : static_cast<int>(static_cast<std::int64_t>(reportedSize) * 100 / fullSize));
    // The "@" filter counts mail addresses, while the empty filter counts all links in the display
    // subtree. For BODY_TEXT_RATIO above, a reported size of 300 against a full size of 1200 gives
    // 25.
    root.setQrlVariable(sdkbase::BODY_MAILTO_COUNT, static_cast<int>(getLinkCount(*displayNode, "@")));
    root.setQrlVariable(sdkbase::BODY_LINK_COUNT, static_cast<int>(getLinkCount(*displayNode, std::string())));

    // structureId receives the attachment's 1-based position among all MIME nodes in pre-order,
    // not among attachments.
    std::uint32_t structureId = 0;
    const ResultNode* detailNode = nullptr;
    if (findNthAttachment(tree.root(), 1, structureId, detailNode)) {
        TAMRIX_ASSERT(detailNode);
        const ResultNode& attachment = *detailNode;
        const mime::Entity& entity = attachment.value()->entity();
        setTypePieces(root, entity.contentType(), sdkbase::ATTACH_1_CONTENT_TYPE, sdkbase::ATTACH_1_CONTENT_SUBTYPE);
        int size = 0;
        root.setQrlVariable(sdkbase::ATTACH_1_NAME, entity.filename());
        root.setQrlVariable(sdkbase::ATTACH_1_MIME_STRUCTURE_ID, static_cast<int>(structureId));
        const ResultNode* image = nullptr;
        // Only the first image converter node in the attachment's subtree supplies the image
        // variables.
        if (findConverterNode(converter::CONVERTER_IMAGE, attachment, image)) {
            const ConverterResult& found = *image->value();
            copyIntVariable(found, sdkbase::IMAGE_HEIGHT, root, sdkbase::ATTACH_1_IMAGE_HEIGHT);
            copyIntVariable(found, sdkbase::IMAGE_WIDTH, root, sdkbase::ATTACH_1_IMAGE_WIDTH);
            copyIntVariable(found, sdkbase::IMAGE_ASPECT_RATIO, root, sdkbase::ATTACH_1_IMAGE_ASPECT_RATIO);
            copyIntVariable(found, sdkbase::IMAGE_COMPRESSION, root, sdkbase::ATTACH_1_IMAGE_COMPRESSION);
        }
        if (attachmentReportedSize(attachment, size))
            root.setQrlVariable(sdkbase::ATTACH_1_REPORTED_SIZE, size);
    }
    // Reset so that a failed second search cannot leave the first attachment's node in place.
    detailNode = nullptr;
    // The second attachment reports fewer variables: no type, name, aspect ratio or compression.
    if (findNthAttachment(tree.root(), 2, structureId, detailNode)) {
        TAMRIX_ASSERT(detailNode);
        const ResultNode& attachment = *detailNode;
        root.setQrlVariable(sdkbase::ATTACH_2_MIME_STRUCTURE_ID, static_cast<int>(structureId));
        int size = 0;
        if (attachmentReportedSize(attachment, size))
            root.setQrlVariable(sdkbase::ATTACH_2_REPORTED_SIZE, size);
        const ResultNode* image = nullptr;
        if (findConverterNode(converter::CONVERTER_IMAGE, attachment, image)) {
            const ConverterResult& found = *image->value();
            copyIntVariable(found, sdkbase::IMAGE_HEIGHT, root, sdkbase::ATTACH_2_IMAGE_HEIGHT);
            copyIntVariable(found, sdkbase::IMAGE_WIDTH, root, sdkbase::ATTACH_2_IMAGE_WIDTH);
        }
    }
    root.setQrlVariable(sdkbase::BODY_ATTACHMENT_COUNT, static_cast<int>(getAttachmentCount(tree.root())));
}

// Only the ConverterResult values are deleted. The tree's nodes are left in place with null
// values.
void Engine::cleanupConverterData(ResultNode& node) const
{
    // Children before parents, without recursion: pre-order reversed.
    std::vector<ResultNode*> nodes;
    // sdkbase::for_each keeps its own stack, so a deep converter tree cannot exhaust the call
    // stack here.
    sdkbase::for_each(node, [&nodes](ResultNode& each) {
        nodes.push_back(&each);
        return sdkbase::VISIT_CONTINUE;
    });
    for (auto each = nodes.rbegin(); each != nodes.rend(); ++each) {
        // The UniquePtr deletes the result at the end of this iteration. Nulling the slot keeps
        // the node from pointing at freed memory.
        base::UniquePtr<ConverterResult> result((*each)->value());
        (*each)->value() = nullptr;
    }
}

base::SharedPtr<io::File> Engine::dumpEntityToDisk(const mime::Entity& entity, io::Path& path) const
{
    // The dump is readable by others only when the antivirus is enabled.
    return dumpEntityToDisk(entity, path, m_config.antivir.enabled);
}

base::SharedPtr<io::File> Engine::dumpEntityToDisk(const mime::Entity& entity, io::Path& path,
                                                   bool forVirusScanner) const
{
    io::DiskFilesystem& filesystem = io::DiskFilesystem::instance();
    // path starts as the absolute work directory and is passed to openTempfile. On a later
    // failure, the unlink below removes whatever path names at that point.
    path = m_config.workDirectory;
    path.makeAbsolute();
    const base::SharedPtr<io::DiskFile> file =
        filesystem.openTempfile(path, "entity-", io::PERM_USER_RW, false);
    try {
        // The mode is set whatever the umask: with a zero umask the file
        // would otherwise be writable by everybody until the virus scan.
        if (::fchmod(file->handle(), forVirusScanner ? DUMP_MODE_SCANNED : DUMP_MODE_PRIVATE) != 0)
            throw io::UnixIoException::fromErrno("fchmod", errno, __FILE__, __LINE__);
        // Decodes the body tolerantly rather than failing on bad transfer encoding.
        const base::SharedPtr<io::Device> body = entity.read(mime::ENCODING_TOLERANT);
        io::copy(*body, *file);
        // Rewound so that the caller reads the dump from its first byte.
        file->seek(0, io::FROM_BEGIN);
    } catch (...) {
        // An unlink failure is swallowed so that the original exception is the one rethrown.
        try {
            filesystem.unlink(path);
        } catch (const debug::Exception&) {
        }
        throw;
    }
    return file;
}

bool Engine::findReportedSize(const ResultNode& tree, const ResultNode*& found)
{
    // for_each returns the node at which the visitor answered VISIT_STOP, or null when the walk
    // finished. found is written only on success.
    const ResultNode* node = sdkbase::for_each(tree, [](const ResultNode& each) {
        return each.value()->qrlVariables().has(sdkbase::REPORTED_SIZE) ? sdkbase::VISIT_STOP
                                                                          : sdkbase::VISIT_CONTINUE;
    });
    if (!node)
        return false;
    found = node;
    return true;
}

// Finds the first node of the type in pre-order, the tree's own root included.
bool Engine::findConverterNode(converter::ConverterType type, const ResultNode& tree, const ResultNode*& found)
{
    const ResultNode* node = sdkbase::for_each(tree, [type](const ResultNode& each) {
        return each.value()->converterType() == type ? sdkbase::VISIT_STOP : sdkbase::VISIT_CONTINUE;
    });
    if (!node)
        return false;
    found = node;
    return true;
}

// n is 1-based. Example: a multipart root (MIME node 1), a body text (2) and one attachment (3).
// For n = 1 this returns the third node with structureId 3. For n = 2 it returns false, and
// structureId and found are left untouched.
bool Engine::findNthAttachment(const ResultNode& tree, unsigned int n, std::uint32_t& structureId,
                               const ResultNode*& found)
{
    const converter::IsAttachment isAttachment(converter::CONVERTER_MIME, std::string());
    std::uint32_t entities = 0;
    std::uint32_t attachments = 0;
    const ResultNode* node = sdkbase::for_each(tree, [&](const ResultNode& each) {
        if (each.value()->converterType() != converter::CONVERTER_MIME)
            return sdkbase::VISIT_CONTINUE;
        ++entities;
        if (!isAttachment(each))
            return sdkbase::VISIT_CONTINUE;
        // The post-increment compares the count of attachments seen before this one, so the n-th
        // attachment stops the walk.
        if (attachments++ == n - 1)
            return sdkbase::VISIT_STOP;
        return sdkbase::VISIT_CONTINUE;
    });
    if (!node)
        return false;
    found = node;
    structureId = entities;
    return true;
}

const ResultNode* Engine::findDisplayEntity(const ResultNode& tree)
{
    // The visitor is given the whole tree and keeps its best-scoring node.
    converter::IsDisplayEntity visitor(converter::CONVERTER_MIME);
    sdkbase::for_each(tree, visitor);
    // With no positive score, the first MIME node in pre-order is used. That is the root itself
    // when the root is a MIME node, and the tree root otherwise, so the result is never null.
    if (visitor.score() > 0)
        return &visitor.node();
    const ResultNode* first = sdkbase::for_each(tree, [](const ResultNode& each) {
        return each.value()->converterType() == converter::CONVERTER_MIME ? sdkbase::VISIT_STOP
                                                                          : sdkbase::VISIT_CONTINUE;
    });
    return first ? first : &tree;
}

// Counts what the aggregator kept under the filter over the whole subtree.
std::uint32_t Engine::getLinkCount(const ResultNode& tree, const std::string& filter)
{
    converter::LinkAggregator aggregator(filter);
    sdkbase::for_each(tree, aggregator);
    return static_cast<std::uint32_t>(aggregator.links().size());
}

// Every non-multipart MIME node counts one. A multipart/alternative counts one and hides its
// children. Other multiparts count nothing. The final minus one discounts the body. Example:
// multipart/mixed with a text body and a PDF counts 2 and returns 1. A plain text mail, or a mail
// that is one multipart/alternative, returns 0.
std::uint32_t Engine::getAttachmentCount(const ResultNode& tree)
{
    std::uint32_t count = 0;
    sdkbase::for_each(tree, [&count](const ResultNode& each) {
        if (each.value()->converterType() != converter::CONVERTER_MIME)
            return sdkbase::VISIT_CONTINUE;
        const std::string type = converter::getContentType(*each.value());
        if (!base::startsWithNoCase(type, MULTIPART_PREFIX)) {
            ++count;
            return sdkbase::VISIT_CONTINUE;
        }
        if (base::endsWithNoCase(type, "/alternative")) {
            ++count;
            return sdkbase::VISIT_SKIP_CHILDREN;
        }
        return sdkbase::VISIT_CONTINUE;
    });
    return count == 0 ? 0 : count - 1;
}

} // namespace engine
} // namespace tamrix
