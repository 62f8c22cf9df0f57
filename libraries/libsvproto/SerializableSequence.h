// The list and ordered-set templates of Serializable (included by
// Serializable.h; not included on its own).
#pragma once

#include "libio/InputStream.h"
#include "libio/OutputStream.h"
#include "libsvproto/ElementBudget.h"
#include "libsvproto/Serializable.h"

#include <cstddef>
#include <utility>

namespace tamrix {
namespace svproto {

// Prints an opening '(' header with the content size and element count. Each element follows on
// its own line, indented two blanks deeper than the caller and numbered from 0, and the closing
// ')' sits at the caller's indentation. For two elements at indentation 0, this prints lines
// starting "  0: " and "  1: ", each ending ",\n", then ")".
template <class C>
void Serializable::dumpSequence(const C& value, io::OutputStream& stream, unsigned int indentation)
{
    dumpSequenceHeader(stream, '(', sizeOfSequence(value), value.size());
    std::size_t index = 0;
    for (const auto& element : value) {
        indent(stream, indentation + 2);
        stream << static_cast<unsigned long>(index++) << ": ";
        Serializable::dump(element, stream, indentation + 2);
        stream << ",\n";
    }
    indent(stream, indentation);
    stream << ')';
}

template <class C>
void Serializable::serializeSequence(const C& value, io::OutputStream& stream)
{
    writeSequenceHeader(stream, sizeOfSequence(value), value.size());
    for (const auto& element : value)
        Serializable::serialize(element, stream);
}

// The 4 counts the be32 element count. Each element adds its own 4-byte size header plus its
// content, so elements of content 4 and 6 give 4 + 8 + 10 = 22.
template <class C>
std::uint32_t Serializable::sizeOfSequence(const C& value)
{
    std::uint32_t total = 4;
    for (const auto& element : value)
        total += 4 + Serializable::size(element);
    return total;
}

template <class T>
void Serializable::dump(const std::list<T>& value, io::OutputStream& stream, unsigned int indentation)
{
    dumpSequence(value, stream, indentation);
}

template <class T>
void Serializable::serialize(const std::list<T>& value, io::OutputStream& stream)
{
    serializeSequence(value, stream);
}

// The list is cleared first, so a failure leaves only the elements of this message, read up to
// that point.
template <class T>
void Serializable::deserialize(std::list<T>& value, io::InputStream& stream, std::uint64_t limit)
{
    value.clear();
    std::uint32_t sizeHeader = 0;
    std::int64_t start = 0;
    const std::uint32_t count = readCount(stream, limit, DEFAULT_LIST_LIMIT, sizeHeader, start);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Checking room before each element stops a count that promises more elements than the
        // size header's bytes can hold.
        checkRoom(stream, start, sizeHeader);
        // The charge comes before the element exists, so an exhausted budget throws before any
        // allocation. The limit of 0 below lets each element use its own type's default.
        ElementBudget::charge(sizeof(T));
        value.emplace_back();
        Serializable::deserialize(value.back(), stream, 0);
    }
}

template <class T>
std::uint32_t Serializable::size(const std::list<T>& value)
{
    return sizeOfSequence(value);
}

template <class T>
void Serializable::dump(const std::set<T>& value, io::OutputStream& stream, unsigned int indentation)
{
    dumpSequence(value, stream, indentation);
}

template <class T>
void Serializable::serialize(const std::set<T>& value, io::OutputStream& stream)
{
    serializeSequence(value, stream);
}

// Each element is read into a temporary and then inserted. An element equal to one already present
// is dropped but still charged, so the set can end up smaller than the count.
template <class T>
void Serializable::deserialize(std::set<T>& value, io::InputStream& stream, std::uint64_t limit)
{
    value.clear();
    std::uint32_t sizeHeader = 0;
    std::int64_t start = 0;
    const std::uint32_t count = readCount(stream, limit, DEFAULT_LIST_LIMIT, sizeHeader, start);
    for (std::uint32_t i = 0; i < count; ++i) {
        checkRoom(stream, start, sizeHeader);
        ElementBudget::charge(sizeof(T));
        T element{};
        Serializable::deserialize(element, stream, 0);
        value.insert(std::move(element));
    }
}

template <class T>
std::uint32_t Serializable::size(const std::set<T>& value)
{
    return sizeOfSequence(value);
}

} // namespace svproto
} // namespace tamrix
