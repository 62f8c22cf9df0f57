// The catalogue of the QRL variables: the facts about a mail (envelope
// sender, header values, the display entity, the first two attachments,
// images, link counts) that the downloaded QRL rules compare with their
// values. The engine and the content converters set them per MIME part in
// a base::VariableContainer<QrlVariableInfo>; the rule evaluation reads
// them. No variable has a default: reading one that was not set throws
// base::UndefinedVariable. A rule names a variable by a code from 1 to 30,
// each valid for one type only. Everything here is built at static
// initialisation and only read afterwards, so any thread may read it.
//
// A variable's name is its identifier lower-cased, "-" for "_"
// (mail-from); for every variable X the globals X_NAME (that name) and
// X_INFO (its record) exist as well.
#pragma once

#include "libbase/VariableName.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tamrix {
namespace sdkbase {

struct QrlVariableInfo {
    QrlVariableInfo(const std::string& name, const std::string& description)
        : name(name), description(description)
    {
    }

    std::string name;
    std::string description;
};

template <class T>
using QrlVariable = base::VariableName<T, QrlVariableInfo>;
using QrlStringList = std::vector<std::string>;

namespace impl {
// "MAIL_FROM" gives mail-from.
std::string toQrlVariableName(std::string identifier);
} // namespace impl

#define TAMRIX_QRL_VARIABLE_DECLARATION(type, identifier)                  \
    extern const std::string identifier##_NAME;                             \
    extern const ::tamrix::sdkbase::QrlVariableInfo identifier##_INFO;      \
    extern const ::tamrix::sdkbase::QrlVariable<type> identifier

TAMRIX_QRL_VARIABLE_DECLARATION(int, SORVANE_ID);
TAMRIX_QRL_VARIABLE_DECLARATION(std::string, MAIL_FROM);
TAMRIX_QRL_VARIABLE_DECLARATION(std::string, HEADER_RECEIVED);
TAMRIX_QRL_VARIABLE_DECLARATION(std::string, HEADER_CONTENT_TYPE);
TAMRIX_QRL_VARIABLE_DECLARATION(std::string, HEADER_X_MAILER);
TAMRIX_QRL_VARIABLE_DECLARATION(std::string, HEADER_SUBJECT);
TAMRIX_QRL_VARIABLE_DECLARATION(std::string, CONTENT_TYPE);
TAMRIX_QRL_VARIABLE_DECLARATION(std::string, CONTENT_SUBTYPE);
TAMRIX_QRL_VARIABLE_DECLARATION(int, REPORTED_SIZE);
TAMRIX_QRL_VARIABLE_DECLARATION(int, FULL_SIZE);
TAMRIX_QRL_VARIABLE_DECLARATION(std::string, IMAGE_NAME);
TAMRIX_QRL_VARIABLE_DECLARATION(int, IMAGE_FILESIZE);
TAMRIX_QRL_VARIABLE_DECLARATION(int, IMAGE_HEIGHT);
TAMRIX_QRL_VARIABLE_DECLARATION(int, IMAGE_WIDTH);
TAMRIX_QRL_VARIABLE_DECLARATION(int, IMAGE_PAGE_COUNT);
TAMRIX_QRL_VARIABLE_DECLARATION(int, IMAGE_ASPECT_RATIO);
TAMRIX_QRL_VARIABLE_DECLARATION(int, IMAGE_COMPRESSION);
TAMRIX_QRL_VARIABLE_DECLARATION(std::string, DISPLAY_ENTITY_CONTENT_TYPE);
TAMRIX_QRL_VARIABLE_DECLARATION(std::string, DISPLAY_ENTITY_CONTENT_SUBTYPE);
TAMRIX_QRL_VARIABLE_DECLARATION(int, DISPLAY_ENTITY_REPORTED_SIZE);
TAMRIX_QRL_VARIABLE_DECLARATION(int, DISPLAY_ENTITY_FULL_SIZE);
TAMRIX_QRL_VARIABLE_DECLARATION(std::string, DISPLAY_ENTITY_CHARSET);
TAMRIX_QRL_VARIABLE_DECLARATION(std::string, ATTACH_1_CONTENT_TYPE);
TAMRIX_QRL_VARIABLE_DECLARATION(std::string, ATTACH_1_CONTENT_SUBTYPE);
TAMRIX_QRL_VARIABLE_DECLARATION(int, ATTACH_1_SIMCODE_STATE);
TAMRIX_QRL_VARIABLE_DECLARATION(std::string, ATTACH_1_NAME);
TAMRIX_QRL_VARIABLE_DECLARATION(int, ATTACH_1_MIME_STRUCTURE_ID);
TAMRIX_QRL_VARIABLE_DECLARATION(int, ATTACH_1_REPORTED_SIZE);
TAMRIX_QRL_VARIABLE_DECLARATION(int, ATTACH_1_IMAGE_HEIGHT);
TAMRIX_QRL_VARIABLE_DECLARATION(int, ATTACH_1_IMAGE_WIDTH);
TAMRIX_QRL_VARIABLE_DECLARATION(int, ATTACH_1_IMAGE_ASPECT_RATIO);
TAMRIX_QRL_VARIABLE_DECLARATION(int, ATTACH_1_IMAGE_COMPRESSION);
TAMRIX_QRL_VARIABLE_DECLARATION(int, ATTACH_2_MIME_STRUCTURE_ID);
TAMRIX_QRL_VARIABLE_DECLARATION(int, ATTACH_2_REPORTED_SIZE);
TAMRIX_QRL_VARIABLE_DECLARATION(int, ATTACH_2_IMAGE_HEIGHT);
TAMRIX_QRL_VARIABLE_DECLARATION(int, ATTACH_2_IMAGE_WIDTH);
TAMRIX_QRL_VARIABLE_DECLARATION(int, BODY_ATTACHMENT_COUNT);
TAMRIX_QRL_VARIABLE_DECLARATION(int, BODY_LINK_COUNT);
TAMRIX_QRL_VARIABLE_DECLARATION(int, BODY_MAILTO_COUNT);
TAMRIX_QRL_VARIABLE_DECLARATION(int, BODY_TEXT_RATIO);
TAMRIX_QRL_VARIABLE_DECLARATION(int, BODY_LINK_STATE);
TAMRIX_QRL_VARIABLE_DECLARATION(QrlStringList, ZIP_ARCHIVE_MEMBERS);
TAMRIX_QRL_VARIABLE_DECLARATION(int, DANGEROUS_IFRAME);

#undef TAMRIX_QRL_VARIABLE_DECLARATION

// The variables that rules can name, by code. A code names an integer or a
// string variable, never both; 0 and codes above 30 name nothing.
extern const std::map<std::int32_t, const QrlVariable<int>*> QRL_INT_VARIABLES;
extern const std::map<std::int32_t, const QrlVariable<std::string>*> QRL_STRING_VARIABLES;

} // namespace sdkbase
} // namespace tamrix
