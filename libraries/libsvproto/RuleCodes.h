// The enumerations of the downloaded rule and link records: QRL condition
// and parameter types, the rule variables, link pattern types and the flags
// of a link-data record. The records carry any value; the engine's rule
// builder, not the record, refuses values outside these tables.
#pragma once

#include "libbase/BitFlags.h"

#include <cstdint>

namespace tamrix {
namespace svproto {

enum QrlConditionType : std::uint32_t {
    QRL_CONDITION_NONE = 0,
    QRL_CONDITION_EQUAL = 1,
    QRL_CONDITION_LESS = 2,
    QRL_CONDITION_LESS_EQUAL = 3,
    QRL_CONDITION_GREATER = 4,
    QRL_CONDITION_GREATER_EQUAL = 5,
    QRL_CONDITION_NOT_EQUAL = 6,
    QRL_CONDITION_COMPARE = 7,
    QRL_CONDITION_NO_CASE_COMPARE = 8,
    QRL_CONDITION_NO_CASE_SEARCH = 9,
    QRL_CONDITION_NO_CASE_STARTS_WITH = 10,
    QRL_CONDITION_REGEX_MATCH = 11,
    QRL_CONDITION_ENTITY_REGEX_MATCH = 12,
    QRL_CONDITION_HAS_HEADER = 13,
    QRL_CONDITION_IS_PLAIN_TEXT = 14,
    QRL_CONDITION_HAS_ARCHIVE_MEMBER = 15,
};

enum QrlParameterType : std::uint32_t {
    QRL_PARAMETER_NONE = 0,
    QRL_PARAMETER_INTEGER_VARIABLE = 1,
    QRL_PARAMETER_INTEGER_VALUE = 2,
    QRL_PARAMETER_STRING_VARIABLE = 3,
    QRL_PARAMETER_STRING_VALUE = 4,
    QRL_PARAMETER_STRING_VARIABLE_ALIAS = 5,
    QRL_PARAMETER_STRING_VALUE_ALIAS = 6,
    QRL_PARAMETER_REGEX = 7,
    QRL_PARAMETER_IGNORE_CASE = 8,
    QRL_PARAMETER_HEADER_NAME = 9,
    QRL_PARAMETER_ENTITY_TEXT = 10,
    QRL_PARAMETER_ENTITY_FIRST_NUMBER = 11,
    QRL_PARAMETER_ENTITY_SECOND_NUMBER = 12,
    QRL_PARAMETER_ENTITY_FLAG = 13,
    QRL_PARAMETER_ARCHIVE_MEMBERS = 14,
};

enum QrlVariable : std::uint32_t {
    QRL_VARIABLE_NONE = 0,
    ATTACH_1_IMAGE_HEIGHT = 1,
    ATTACH_1_IMAGE_WIDTH = 2,
    ATTACH_1_MIME_STRUCTURE_ID = 3,
    ATTACH_1_REPORTED_SIZE = 4,
    ATTACH_2_IMAGE_HEIGHT = 5,
    ATTACH_2_IMAGE_WIDTH = 6,
    ATTACH_2_MIME_STRUCTURE_ID = 7,
    ATTACH_2_REPORTED_SIZE = 8,
    BODY_ATTACHMENT_COUNT = 9,
    ATTACH_1_CONTENT_TYPE = 10,
    ATTACH_1_SIMCODE_STATE = 11,
    ATTACH_1_NAME = 12,
    ATTACH_1_CONTENT_SUBTYPE = 13,
    HEADER_CONTENT_TYPE = 14,
    DISPLAY_ENTITY_CHARSET = 15,
    DISPLAY_ENTITY_CONTENT_TYPE = 16,
    DISPLAY_ENTITY_CONTENT_SUBTYPE = 17,
    BODY_LINK_COUNT = 18,
    DISPLAY_ENTITY_FULL_SIZE = 19,
    BODY_MAILTO_COUNT = 20,
    DISPLAY_ENTITY_REPORTED_SIZE = 21,
    SORVANE_ID = 22,
    ATTACH_1_IMAGE_COMPRESSION = 23,
    HEADER_RECEIVED = 24,
    HEADER_SUBJECT = 25,
    BODY_TEXT_RATIO = 26,
    HEADER_X_MAILER = 27,
    BODY_LINK_STATE = 28,
    MAIL_FROM = 29,
    ATTACH_1_IMAGE_ASPECT_RATIO = 30,
};

enum LinkPatternType : std::uint32_t {
    LINK_PATTERN_PLAIN = 0,
    // Each link found is percent-decoded afterwards.
    LINK_PATTERN_LINK_IN_LINK = 1,
};

// Member 522 of a link-data record; carried only.
enum LinkDataDecidingFlag : std::uint32_t {
    LINK_DATA_DECIDING_FIRST = 0,
};
typedef base::BitFlags<LinkDataDecidingFlag, 32> LinkDataDecidingFlags;

} // namespace svproto
} // namespace tamrix
