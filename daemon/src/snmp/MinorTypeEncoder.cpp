/*
 * Turns a MinorType into the INTEGER of the mail-type table's minor column by a switch over every
 * enumerator, returning from each case.
 */
#include "snmp/MinorTypeEncoder.h"

#include "libdebug/Assert.h"
#include "snmp/IntegerValue.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

tamrix::snmp::data::Value MinorTypeEncoder::operator()(const base::mailtypes::MinorType& minor) const
{
    switch (minor) {
    // The values are literals, so reordering the enumeration leaves the published numbers
    // unchanged.
    case base::mailtypes::MINOR_NORMAL:
        return integer(1);
    case base::mailtypes::MINOR_EMPTY:
        return integer(2);
    case base::mailtypes::MINOR_ALMOST_EMPTY:
        return integer(3);
    case base::mailtypes::MINOR_EMPTY_BODY:
        return integer(4);
    case base::mailtypes::MINOR_BOUNCE:
        return integer(5);
    case base::mailtypes::MINOR_ADVERTISEMENT:
        return integer(6);
    case base::mailtypes::MINOR_PORNOGRAPHY:
        return integer(7);
    case base::mailtypes::MINOR_VIRUS:
        return integer(8);
    case base::mailtypes::MINOR_ATTACHMENT:
        return integer(9);
    case base::mailtypes::MINOR_CODE:
        return integer(10);
    case base::mailtypes::MINOR_IFRAME:
        return integer(11);
    case base::mailtypes::MINOR_VIRUS_OUTBREAK:
        return integer(12);
    case base::mailtypes::MINOR_URL:
        return integer(13);
    case base::mailtypes::MINOR_URL_COUNT:
        return integer(14);
    case base::mailtypes::MINOR_EMAIL_COUNT:
        return integer(15);
    case base::mailtypes::MINOR_SENDER:
        return integer(16);
    // These nine fall through to one return, so MINOR_USER1 to MINOR_USER9 and MINOR_NORMAL all
    // give the same value in this column and cannot be told apart by it.
    case base::mailtypes::MINOR_USER1:
    case base::mailtypes::MINOR_USER2:
    case base::mailtypes::MINOR_USER3:
    case base::mailtypes::MINOR_USER4:
    case base::mailtypes::MINOR_USER5:
    case base::mailtypes::MINOR_USER6:
    case base::mailtypes::MINOR_USER7:
    case base::mailtypes::MINOR_USER8:
    case base::mailtypes::MINOR_USER9:
        return integer(1);
    }
    // Only a value outside the enumerators gets here; an enumerator added without a case ends here
    // too.
    TAMRIX_FAIL("invalid minor type");
}

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
