// The variables and the code maps share this file, so that a static link
// that takes in one takes in all, and the maps are built after the
// variables (declaration order within one file).
#include "libsdkbase/QrlVariables.h"

#include "libbase/MapLiteral.h"
#include "libbase/StringTools.h"

// The name, the record and the variable, in this order.
#define TAMRIX_QRL_VARIABLE(type, identifier, description)                                     \
    const std::string identifier##_NAME = impl::toQrlVariableName(#identifier);                \
    const QrlVariableInfo identifier##_INFO(identifier##_NAME, description);                   \
    const QrlVariable<type> identifier(identifier##_INFO)

namespace tamrix {
namespace sdkbase {

namespace impl {

// Takes the identifier by value and edits the copy: each underscore becomes a hyphen, then the
// whole is lower-cased, so ATTACH_1_CONTENT_TYPE gives attach-1-content-type. The _NAME definition
// of every variable below calls it during static initialisation.
std::string toQrlVariableName(std::string identifier)
{
    for (char& c : identifier)
        if (c == '_')
            c = '-';
    return base::lowercase(identifier);
}

} // namespace impl

// Each line defines three globals in order: SORVANE_ID_NAME (sorvane-id), SORVANE_ID_INFO built
// from that name and the description, and SORVANE_ID built from the record. Their dynamic
// initialisation runs in declaration order within this file, so each one reads a predecessor that
// is already built. The description is free text and never feeds the name.
TAMRIX_QRL_VARIABLE(int, SORVANE_ID, "X-Tidmark-ID");
TAMRIX_QRL_VARIABLE(std::string, MAIL_FROM, "from SMTP envelope");
TAMRIX_QRL_VARIABLE(std::string, HEADER_RECEIVED, "received header");
TAMRIX_QRL_VARIABLE(std::string, HEADER_CONTENT_TYPE, "Content-Type header");
TAMRIX_QRL_VARIABLE(std::string, HEADER_X_MAILER, "X-Mailer header");
TAMRIX_QRL_VARIABLE(std::string, HEADER_SUBJECT, "subject header");
// From here to IMAGE_COMPRESSION, eleven variables get no code in either map below, so a lookup by
// code never yields them.
TAMRIX_QRL_VARIABLE(std::string, CONTENT_TYPE, "Content-Type of MIME entity, first part");
TAMRIX_QRL_VARIABLE(std::string, CONTENT_SUBTYPE, "Content-Type of MIME entity, second part");
TAMRIX_QRL_VARIABLE(int, REPORTED_SIZE, "size of bytes used to calculate simcode");
TAMRIX_QRL_VARIABLE(int, FULL_SIZE, "raw size of MIME entity in bytes");
TAMRIX_QRL_VARIABLE(std::string, IMAGE_NAME, "image name");
TAMRIX_QRL_VARIABLE(int, IMAGE_FILESIZE, "size of the image file");
TAMRIX_QRL_VARIABLE(int, IMAGE_HEIGHT, "image height");
TAMRIX_QRL_VARIABLE(int, IMAGE_WIDTH, "image width");
TAMRIX_QRL_VARIABLE(int, IMAGE_PAGE_COUNT, "image page count");
TAMRIX_QRL_VARIABLE(int, IMAGE_ASPECT_RATIO, "image width-height ratio");
TAMRIX_QRL_VARIABLE(int, IMAGE_COMPRESSION, "image compression");
TAMRIX_QRL_VARIABLE(std::string, DISPLAY_ENTITY_CONTENT_TYPE, "Content-Type of display entity, first part");
TAMRIX_QRL_VARIABLE(std::string, DISPLAY_ENTITY_CONTENT_SUBTYPE, "Content-Type of display entity, second part");
TAMRIX_QRL_VARIABLE(int, DISPLAY_ENTITY_REPORTED_SIZE, "size of display entity in bytes");
TAMRIX_QRL_VARIABLE(int, DISPLAY_ENTITY_FULL_SIZE, "size of display entity in bytes, input buffer");
TAMRIX_QRL_VARIABLE(std::string, DISPLAY_ENTITY_CHARSET, "character set of display entity");
TAMRIX_QRL_VARIABLE(std::string, ATTACH_1_CONTENT_TYPE, "Content-Type of the first attachment, first part");
TAMRIX_QRL_VARIABLE(std::string, ATTACH_1_CONTENT_SUBTYPE, "Content-Type of the first attachment, second part");
// Code 11, an integer, sits between the string codes 10 and 12. The two types' codes interleave,
// so a code has to be looked up in both maps.
TAMRIX_QRL_VARIABLE(int, ATTACH_1_SIMCODE_STATE, "simcode state of the first attachment");
TAMRIX_QRL_VARIABLE(std::string, ATTACH_1_NAME, "name of the first attachment");
TAMRIX_QRL_VARIABLE(int, ATTACH_1_MIME_STRUCTURE_ID, "MIME identifier of the first attachment");
TAMRIX_QRL_VARIABLE(int, ATTACH_1_REPORTED_SIZE, "reported size of the first attachment, binary is converter preferred");
TAMRIX_QRL_VARIABLE(int, ATTACH_1_IMAGE_HEIGHT, "height of the image in the first attachment");
TAMRIX_QRL_VARIABLE(int, ATTACH_1_IMAGE_WIDTH, "width of the image in the first attachment");
TAMRIX_QRL_VARIABLE(int, ATTACH_1_IMAGE_ASPECT_RATIO, "width-height ratio of the image in the first attachment");
TAMRIX_QRL_VARIABLE(int, ATTACH_1_IMAGE_COMPRESSION, "compression ratio of the image in the first attachment");
TAMRIX_QRL_VARIABLE(int, ATTACH_2_MIME_STRUCTURE_ID, "MIME identifier of the second attachment");
TAMRIX_QRL_VARIABLE(int, ATTACH_2_REPORTED_SIZE, "reported size of the second attachment, binary is converter preferred");
TAMRIX_QRL_VARIABLE(int, ATTACH_2_IMAGE_HEIGHT, "height of the image in the second attachment");
TAMRIX_QRL_VARIABLE(int, ATTACH_2_IMAGE_WIDTH, "width of the image in the second attachment");
TAMRIX_QRL_VARIABLE(int, BODY_ATTACHMENT_COUNT, "number of MIME entities in the body minus 1");
TAMRIX_QRL_VARIABLE(int, BODY_LINK_COUNT, "number of links extracted from the body");
TAMRIX_QRL_VARIABLE(int, BODY_MAILTO_COUNT, "number of mailto: links extracted from the body");
TAMRIX_QRL_VARIABLE(int, BODY_TEXT_RATIO, "text ratio of body in percent");
TAMRIX_QRL_VARIABLE(int, BODY_LINK_STATE, "mail type of link as reported by the server");
// The only list-valued variable; neither map holds this type, so it has no code.
TAMRIX_QRL_VARIABLE(QrlStringList, ZIP_ARCHIVE_MEMBERS, "list of file names in a ZIP archive");
// DANGEROUS_IFRAME has no code either. A variable added after it is still initialised before the
// maps, because they follow later in the file.
TAMRIX_QRL_VARIABLE(int, DANGEROUS_IFRAME, "number of iframe links in HTML content");

// Codes 1 to 30 are each given exactly once across this map (19 entries) and the string map (11
// entries), so a new code must stay out of the other map. The values point at the globals above,
// which live for the whole program and are built before these maps because they are declared
// earlier in this file.
const std::map<std::int32_t, const QrlVariable<int>*> QRL_INT_VARIABLES =
    base::MapLiteral<std::int32_t, const QrlVariable<int>*>()
        (1, &ATTACH_1_IMAGE_HEIGHT)
        (2, &ATTACH_1_IMAGE_WIDTH)
        (3, &ATTACH_1_MIME_STRUCTURE_ID)
        (4, &ATTACH_1_REPORTED_SIZE)
        (5, &ATTACH_2_IMAGE_HEIGHT)
        (6, &ATTACH_2_IMAGE_WIDTH)
        (7, &ATTACH_2_MIME_STRUCTURE_ID)
        (8, &ATTACH_2_REPORTED_SIZE)
        (9, &BODY_ATTACHMENT_COUNT)
        (11, &ATTACH_1_SIMCODE_STATE)
        (18, &BODY_LINK_COUNT)
        (19, &DISPLAY_ENTITY_FULL_SIZE)
        (20, &BODY_MAILTO_COUNT)
        (21, &DISPLAY_ENTITY_REPORTED_SIZE)
        (22, &SORVANE_ID)
        (23, &ATTACH_1_IMAGE_COMPRESSION)
        (26, &BODY_TEXT_RATIO)
        (28, &BODY_LINK_STATE)
        (30, &ATTACH_1_IMAGE_ASPECT_RATIO);

// Keys are codes, not names: code 29 finds MAIL_FROM, whose name is mail-from. std::map orders by
// key, so the listing order here does not matter.
const std::map<std::int32_t, const QrlVariable<std::string>*> QRL_STRING_VARIABLES =
    base::MapLiteral<std::int32_t, const QrlVariable<std::string>*>()
        (10, &ATTACH_1_CONTENT_TYPE)
        (12, &ATTACH_1_NAME)
        (13, &ATTACH_1_CONTENT_SUBTYPE)
        (14, &HEADER_CONTENT_TYPE)
        (15, &DISPLAY_ENTITY_CHARSET)
        (16, &DISPLAY_ENTITY_CONTENT_TYPE)
        (17, &DISPLAY_ENTITY_CONTENT_SUBTYPE)
        (24, &HEADER_RECEIVED)
        (25, &HEADER_SUBJECT)
        (27, &HEADER_X_MAILER)
        (29, &MAIL_FROM);

} // namespace sdkbase
} // namespace tamrix

#undef TAMRIX_QRL_VARIABLE
