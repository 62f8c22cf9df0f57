// The catalogue record of one named SMTP reply: its name text (the key under
// which configuration replaces the reply's text) and its reply code. An
// entry is an SmtpMessageName whose default value is the reply's text
// template; SmtpMessageCatalogue holds configured replacement texts.
//
// A source file defines its entries as globals with TAMRIX_SMTP_MESSAGE and
// declares them in its header:
//   TAMRIX_SMTP_MESSAGE(SMTP_MSG_HELO_FIRST, 503, "Send HELO/EHLO first");
// The entry's name is the identifier without "SMTP_MSG_", "_" turned into
// "-", lower-cased ("helo-first"); an identifier without the prefix is an
// assertion failure at start-up.
#pragma once

#include "libbase/NamedVariableContainer.h"
#include "libbase/VariableName.h"

#include <string>

namespace tamrix {
namespace smtp {

struct SmtpMessageInfo {
    std::string name;
    unsigned int code;
};

using SmtpMessageName = base::VariableName<std::string, SmtpMessageInfo>;
using SmtpMessageCatalogue = base::NamedVariableContainer<std::string, SmtpMessageInfo>;

} // namespace smtp
} // namespace tamrix

#define TAMRIX_SMTP_MESSAGE(identifier, code, text)                                       \
    extern const ::tamrix::smtp::SmtpMessageName identifier(                              \
        text, ::tamrix::smtp::SmtpMessageInfo{                                            \
                  ::tamrix::base::toVariableName(#identifier, "SMTP_MSG_"), code})
