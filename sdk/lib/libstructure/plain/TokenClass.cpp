/*
 * Classifies bytes for the tokeniser. tokenType picks the type a byte begins by its ASCII class,
 * and continuesToken says whether a next byte extends a run, which only BLANK, ALPHA and DIGIT
 * runs do.
 */
#include "libstructure/plain/TokenClass.h"

#include "libbase/Ascii.h"
#include "libstructure/plain/Atoms.h"

namespace tamrix {
namespace structure {
namespace plain {
namespace impl {

namespace {

bool isBlankByte(int byte)
{
    return byte == ' ' || byte == '\t';
}

} // namespace

const NodeType& tokenType(int byte)
{
    // Blank means only space and tab, here and in continuesToken, so a run begins and goes on over
    // the same bytes.
    if (isBlankByte(byte))
        return BLANK;
    if (byte == '\r' || byte == '\n')
        return BREAK;
    if (base::ascii::isAlpha(byte))
        return ALPHA;
    if (base::ascii::isDigit(byte))
        return DIGIT;
    if (base::ascii::isPunct(byte))
        return PUNCT;
    return OTHER;
}

bool continuesToken(const NodeType& type, int byte)
{
    if (&type == &BLANK)
        return isBlankByte(byte);
    if (&type == &ALPHA)
        return base::ascii::isAlpha(byte);
    if (&type == &DIGIT)
        return base::ascii::isDigit(byte);
    return false;
}

} // namespace impl
} // namespace plain
} // namespace structure
} // namespace tamrix
