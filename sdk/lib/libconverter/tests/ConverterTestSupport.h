// Helpers of the converter tests: memory managers that count, refuse or
// always move their blocks, and a converter-result tree built from a parsed
// mail the way the engine builds its MIME part nodes.
#pragma once

#include "libconverter/ConverterResult.h"
#include "libconverter/MemoryIoBuffer.h"
#include "libconverter/MimeIoBuffer.h"
#include "libbase/UniquePtr.h"
#include "libmime/Entity.h"
#include "libsdkbase/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace tamrix {
namespace converter_test {

// Counts the calls and the bytes asked for; refuses every request once
// failAfter requests were served (never when negative).
class CountingManager : public sdkbase::MemoryManager {
public:
    void* allocate(std::size_t size) override
    {
        requests.push_back("allocate " + std::to_string(size));
        return refuse() ? nullptr : MemoryManager::allocate(size);
    }
    void* reallocate(void* pointer, std::size_t size) override
    {
        requests.push_back("reallocate " + std::to_string(size));
        return refuse() ? nullptr : MemoryManager::reallocate(pointer, size);
    }
    void release(void* pointer) override
    {
        if (pointer)
            ++releases;
        MemoryManager::release(pointer);
    }

    std::vector<std::string> requests;
    int releases = 0;
    int failAfter = -1;

private:
    bool refuse() { return failAfter >= 0 && static_cast<int>(requests.size()) > failAfter; }
};

// Every resize moves the block and scribbles over the old one before
// freeing it, so that a reader of the old block sees the damage.
class MovingManager : public sdkbase::MemoryManager {
public:
    void* allocate(std::size_t size) override
    {
        void* block = std::malloc(size ? size : 1);
        m_sizes[block] = size;
        return block;
    }
    void* reallocate(void* pointer, std::size_t size) override
    {
        if (!pointer)
            return allocate(size);
        void* moved = allocate(size);
        const std::size_t old = m_sizes[pointer];
        std::memcpy(moved, pointer, old < size ? old : size);
        std::memset(pointer, 0xEE, old);
        release(pointer);
        return moved;
    }
    void release(void* pointer) override
    {
        m_sizes.erase(pointer);
        std::free(pointer);
    }

private:
    std::map<void*, std::size_t> m_sizes;
};

// The results of a tree, owned by the test.
struct TreeBuilder {
    explicit TreeBuilder(sdkbase::MemoryManager& manager) : manager(manager) {}

    converter::ConverterResult* result(converter::ConverterType kind)
    {
        results.emplace_back(new converter::ConverterResult(kind));
        return results.back().get();
    }

    // A MIME part node for the entity, with its body buffer, and its parts
    // below it; leaf parts numbered from nextId on.
    converter::ResultNode& mimeNodes(converter::ResultNode& node, const mime::Entity& entity)
    {
        converter::ConverterResult* part = node.value();
        part->setEntity(entity);
        const base::SharedPtr<converter::MimeIoBuffer> body =
            base::make_shared<converter::MimeIoBuffer>(manager, entity);
        std::string type = entity.contentType();
        if (entity.numParts() == 0 && type.compare(0, 10, "multipart/") == 0)
            type = "text/plain";
        body->setContentType(type);
        part->addIoBuffer(body);
        if (entity.numParts() == 0)
            part->setMimeId(std::to_string(nextId++));
        for (unsigned int i = 0; i < entity.numParts(); ++i)
            mimeNodes(node.append(result(converter::CONVERTER_MIME)), entity.part(i));
        return node;
    }

    // A converter node below node holding one memory buffer.
    converter::ResultNode& converterNode(converter::ResultNode& node, converter::ConverterType kind,
                                         const std::string& contentType, const std::string& text)
    {
        converter::ConverterResult* made = result(kind);
        const base::SharedPtr<converter::MemoryIoBuffer> buffer =
            base::make_shared<converter::MemoryIoBuffer>(manager);
        buffer->setContentType(contentType);
        buffer->assign(text.data(), text.size());
        made->addIoBuffer(buffer);
        return node.append(made);
    }

    sdkbase::MemoryManager& manager;
    std::vector<base::UniquePtr<converter::ConverterResult>> results;
    int nextId = 1;
};

} // namespace converter_test
} // namespace tamrix
