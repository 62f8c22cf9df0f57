// Runs the policy value grammars over arbitrary text: the first byte picks
// the grammar, the rest is its input. Parse failures are expected; anything
// else (a crash, an unexpected exception) is a fault. A "deliverto" text
// that the address type refuses fails with its invalid-argument error.
#include "config/parser/BatvPolicy.h"
#include "config/parser/Feature.h"
#include "config/parser/FeatureCategory.h"
#include "config/parser/Mailaction.h"
#include "config/parser/Score.h"
#include "libdebug/Exception.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;
namespace parser = tamrix::sorvane::config::parser;
namespace policy = tamrix::sorvane::policy;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    io::MemoryDevice device(text);
    io::InputStream stream(device);
    try {
        switch (data[0] % 5) {
        case 0: {
            policy::MailAction action = policy::Deliver();
            stream >> parser::mailaction(action);
            if (action.type() == policy::MAILACTION_ADD_HEADER &&
                !parser::mailaction::isValidHeaderValue(action.get<policy::AddHeader>().value))
                __builtin_trap();
            break;
        }
        case 1: {
            policy::Feature feature = policy::FEATURE_SPAM;
            bool enabled = false;
            stream >> parser::feature(feature, enabled);
            break;
        }
        case 2: {
            policy::Feature feature = policy::FEATURE_SPAM;
            stream >> parser::feature_category(feature);
            break;
        }
        case 3: {
            unsigned int value = 0;
            stream >> parser::score(value);
            if (value == 0)
                __builtin_trap();
            break;
        }
        default: {
            policy::BatvPolicy batv = policy::BATV_ENFORCED;
            stream >> parser::batv_policy(batv);
            break;
        }
        }
    } catch (const io::ParseFailed&) {
    } catch (const debug::InvalidArgumentException&) {
    }
    return 0;
}
