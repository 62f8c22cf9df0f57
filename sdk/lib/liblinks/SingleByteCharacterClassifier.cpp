/*
 * Keeps only the last fed byte and answers enumeration and substitution from it, against the
 * table's capital and small bytes. No query looks further back, so each byte must be fed before
 * any question about it.
 */
#include "liblinks/SingleByteCharacterClassifier.h"

namespace tamrix {
namespace links {

namespace {

bool isLetter(unsigned char byte, const SingleByteCharacterClassifier::Letter& letter)
{
    return byte == letter.capital || byte == letter.small;
}

} // namespace

// m_table is a reference, so the table passed in has to outlive the classifier.
SingleByteCharacterClassifier::SingleByteCharacterClassifier(const Table& table) : m_table(table), m_lastByte(0) {}

SingleByteCharacterClassifier::~SingleByteCharacterClassifier() = default;

void SingleByteCharacterClassifier::feed(unsigned char byte)
{
    m_lastByte = byte;
}

bool SingleByteCharacterClassifier::isEnumeration() const
{
    return isLetter(m_lastByte, m_table.enumeration);
}

bool SingleByteCharacterClassifier::isObfuscation() const
{
    return false;
}

void SingleByteCharacterClassifier::substitute(unsigned char& byte) const
{
    // The letters are checked in the order zero, three, four, six; a byte matching none is left as
    // it is.
    if (isLetter(m_lastByte, m_table.zero))
        byte = '0';
    else if (isLetter(m_lastByte, m_table.three))
        byte = '3';
    else if (isLetter(m_lastByte, m_table.four))
        byte = '4';
    else if (isLetter(m_lastByte, m_table.six))
        byte = '6';
}

} // namespace links
} // namespace tamrix
