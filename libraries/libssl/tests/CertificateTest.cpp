/*
 * Checks how Certificate reads X.509 fields from PEM text and files, mostly by issuing
 * certificates during the test and comparing each value with what the openssl command line tool
 * prints for the same file. The fixture makes one key and one temporary directory per suite. pem()
 * issues a certificate from a CertificateRequest with that key, and make() parses the result, so
 * every test depends on SetUpTestSuite having run first. Helper functions turn the tool's output
 * into comparable values: a field map, epoch seconds and an uppercase hex string. Further cases
 * cover serial padding, duplicate name entries, time limits, error types for bad input and how
 * copies share their fields.
 */
#include "libssl/Certificate.h"
#include "libssl/TlsError.h"

#include "libio/IoException.h"
#include "libio/Path.h"

#include "TestPki.h"
#include "libbase/tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <openssl/x509.h>

#include <cctype>
#include <ctime>
#include <map>
#include <sstream>

namespace tamrix {
namespace ssl {
namespace {

using tamrix::test::CommandResult;
using tamrix::test::runCommand;
using test::CertificateRequest;

class CertificateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // release() hands the key from its owning pointer to the raw static, which
        // TearDownTestSuite frees; both statics live for the whole suite.
        s_key = test::generateKey().release();
        s_dir = new test::TempDir;
    }
    static void TearDownTestSuite()
    {
        EVP_PKEY_free(s_key);
        delete s_dir;
    }

    static std::string pem(const CertificateRequest& request)
    {
        // No issuer certificate or issuer key is passed, so the request is signed with the suite
        // key alone.
        return test::toPem(test::issue(request, s_key, nullptr, nullptr).get());
    }
    static Certificate make(const CertificateRequest& request) { return Certificate(pem(request)); }

    static EVP_PKEY* s_key;
    static test::TempDir* s_dir;
};

EVP_PKEY* CertificateTest::s_key = nullptr;
test::TempDir* CertificateTest::s_dir = nullptr;

// "key=value" lines of `openssl x509` output, grouped under the last
// "name=" heading ("subject.commonName").
std::map<std::string, std::string> parseX509Output(const std::string& output)
{
    std::map<std::string, std::string> fields;
    std::istringstream lines(output);
    std::string line;
    std::string group;
    while (std::getline(lines, line)) {
        const std::string::size_type equals = line.find('=');
        if (equals == std::string::npos) {
            // A line without '=' is stored under "email." plus the number of entries stored so
            // far, which keeps several such lines apart from each other.
            fields["email." + std::to_string(fields.size())] = line;
            continue;
        }
        const bool indented = !line.empty() && line[0] == ' ';
        std::string key = line.substr(0, equals);
        // Strips the indentation; a key of spaces only becomes empty, since find_first_not_of
        // gives npos and erase then removes everything.
        key.erase(0, key.find_first_not_of(' '));
        const std::string value = line.substr(equals + 1);
        // An unindented key with nothing after '=' opens a group: "subject=" followed by "
        // commonName=x" yields fields["subject.commonName"] = "x", while "serial=0A1B2C" stays
        // fields["serial"].
        if (!indented && value.empty())
            group = key + ".";
        else
            fields[(indented ? group : std::string()) + key] = value;
    }
    return fields;
}

double parseOpenSslTime(const std::string& text)
{
    // Zeroed so that fields strptime does not set hold no garbage when timegm reads them.
    struct tm fields = {};
    // Expects text such as "Jan 2 03:04:05 2024 GMT"; timegm reads the result as UTC, which
    // matches the GMT in the text.
    const char* end = strptime(text.c_str(), "%b %d %H:%M:%S %Y GMT", &fields);
    // A failed parse is recorded as a test failure, but the function still returns whatever fields
    // were filled.
    EXPECT_NE(nullptr, end) << text;
    return static_cast<double>(timegm(&fields));
}

std::string hexOfPubBlock(const std::string& text)
{
    std::string hex;
    // Collects every hex digit between "pub:" and the following "ASN1 OID" line of the -text
    // output, dropping colons, spaces and line breaks and uppercasing, so "ab:cd" becomes "ABCD".
    const std::string::size_type start = text.find("pub:");
    const std::string::size_type end = text.find("ASN1 OID", start);
    for (std::string::size_type i = start + 4; i < end; ++i)
        if (std::isxdigit(static_cast<unsigned char>(text[i])))
            hex += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    return hex;
}

TEST_F(CertificateTest, FieldsAsOpenSslShowsThem)
{
    CertificateRequest request;
    request.serial = "0A1B2C";
    // DC has no DistinguishedName field and is not compared below.
    request.subject = {{"emailAddress", "hostmaster@example.org"}, {"CN", "mx.example.org \xC3\xBC"},
                       {"O", "Example"}, {"OU", "Mail"}, {"L", "Town"}, {"ST", "State"}, {"C", "DE"},
                       {"DC", "example"}};
    request.notBefore = "20240102030405Z";
    request.notAfter = "20500607080910Z";
    request.extensions = {"subjectAltName=DNS:mx.example.org,email:first@example.org,email:second@example.org"};
    const std::string file = s_dir->write("fields.pem", pem(request));
    const Certificate certificate{io::Path(file)};

    // sep_multiline puts each name attribute on its own indented line, and lname uses long names
    // such as commonName. utf8 with -esc_msb prints the common name's bytes unescaped.
    // parseX509Output relies on all three.
    const CommandResult shown = runCommand({"openssl", "x509", "-in", file, "-noout", "-serial", "-subject", "-issuer",
                                            "-startdate", "-enddate", "-nameopt", "sep_multiline,lname,utf8,-esc_msb"});
    ASSERT_EQ(0, shown.status) << shown.output;
    std::map<std::string, std::string> fields = parseX509Output(shown.output);
    EXPECT_EQ(fields["serial"], certificate.serialNumber());
    EXPECT_EQ("0A1B2C", certificate.serialNumber());
    for (const char* group : {"subject.", "issuer."}) {
        // The same seven comparisons run for the subject and the issuer, picking the
        // DistinguishedName that matches the group prefix.
        const DistinguishedName& dn =
            std::string(group) == "subject." ? certificate.subject() : certificate.issuer();
        const std::string g(group);
        EXPECT_EQ(fields[g + "emailAddress"], dn.emailAddress);
        EXPECT_EQ(fields[g + "commonName"], dn.commonName);
        EXPECT_EQ(fields[g + "organizationName"], dn.organizationName);
        EXPECT_EQ(fields[g + "organizationalUnitName"], dn.organizationalUnitName);
        EXPECT_EQ(fields[g + "localityName"], dn.localityName);
        EXPECT_EQ(fields[g + "stateOrProvinceName"], dn.stateOrProvinceName);
        EXPECT_EQ(fields[g + "countryName"], dn.countryName);
    }
    EXPECT_EQ("mx.example.org \xC3\xBC", certificate.subject().commonName);
    // Both sides become epoch seconds: openssl prints the times as GMT text, and Certificate gives
    // a time value read through seconds().
    EXPECT_DOUBLE_EQ(parseOpenSslTime(fields["notBefore"]), certificate.notBefore().seconds());
    EXPECT_DOUBLE_EQ(parseOpenSslTime(fields["notAfter"]), certificate.notAfter().seconds());
    // Of the two email entries in subjectAltName, only the first is returned.
    EXPECT_EQ("first@example.org", certificate.subjectAltEmailAddress());

    const CommandResult text = runCommand({"openssl", "x509", "-in", file, "-noout", "-text"});
    ASSERT_EQ(0, text.status) << text.output;
    EXPECT_NE(std::string::npos, text.output.find("Version: 3 (0x2)"));
    // version() returns the raw field, which openssl prints as "3 (0x2)": 2 means X.509 version 3.
    EXPECT_EQ(2, certificate.version());
    EXPECT_NE(std::string::npos, text.output.find("Signature Algorithm: " + certificate.signatureAlgorithm() + "\n"));
    EXPECT_EQ("ecdsa-with-SHA256", certificate.signatureAlgorithm());
    EXPECT_NE(std::string::npos, text.output.find("Public Key Algorithm: " + certificate.publicKeyAlgorithm() + "\n"));
    EXPECT_EQ("id-ecPublicKey", certificate.publicKeyAlgorithm());
    std::string keyHex;
    // Builds uppercase hex, two digits per byte, high nibble first: byte 0x4F gives "4F", the same
    // form hexOfPubBlock produces.
    for (unsigned char byte : certificate.publicKey()) {
        static const char digits[] = "0123456789ABCDEF";
        keyHex += digits[byte >> 4];
        keyHex += digits[byte & 15];
    }
    EXPECT_EQ(hexOfPubBlock(text.output), keyHex);
    // 65 bytes fits an uncompressed EC point: one prefix byte and two 32-byte coordinates.
    EXPECT_EQ(65u, certificate.publicKey().size());
}

TEST_F(CertificateTest, SerialNumbersAndVersions)
{
    const struct {
        const char* serial;
        const char* expected;
    } serials[] = {{"0", "00"}, {"1", "01"}, {"80", "80"}, {"1000", "1000"}, {"100", "0100"}, {"A", "0A"}};
    for (const auto& c : serials) {
        CertificateRequest request;
        request.serial = c.serial;
        EXPECT_EQ(c.expected, make(request).serialNumber()) << c.serial;
    }
    CertificateRequest v1;
    // 0 is the raw field of an X.509 version 1 certificate; a default request yields 2.
    v1.version = 0;
    EXPECT_EQ(0, make(v1).version());
    EXPECT_EQ(2, make(CertificateRequest()).version());
}

TEST_F(CertificateTest, NamesKeepTheFirstEntryOfSevenAttributes)
{
    CertificateRequest request;
    // With two CN entries, commonName keeps the first. DC is not one of the seven fields, so it
    // changes none of them.
    request.subject = {{"DC", "org"}, {"CN", "first"}, {"CN", "second"}, {"C", "CH"}};
    const Certificate certificate = make(request);
    const DistinguishedName& dn = certificate.subject();
    EXPECT_EQ("first", dn.commonName);
    EXPECT_EQ("CH", dn.countryName);
    for (const std::string* field : {&dn.emailAddress, &dn.organizationName, &dn.organizationalUnitName,
                                     &dn.localityName, &dn.stateOrProvinceName})
        EXPECT_EQ("", *field);
}

TEST_F(CertificateTest, SubjectAltEmailAddress)
{
    const struct {
        const char* extension;
        const char* expected;
    } cases[] = {
        {nullptr, ""},
        {"subjectAltName=DNS:mx.example.org,DNS:example.org", ""},
        {"subjectAltName=DNS:mx.example.org,email:a@example.org,email:b@example.org", "a@example.org"},
    };
    // A null extension means no subjectAltName at all; both that and a DNS-only list give an empty
    // string.
    for (const auto& c : cases) {
        CertificateRequest request;
        if (c.extension)
            request.extensions = {c.extension};
        EXPECT_EQ(c.expected, make(request).subjectAltEmailAddress()) << (c.extension ? c.extension : "none");
    }
}

TEST_F(CertificateTest, TimesAfter2038AndNoExpiryAreRead)
{
    CertificateRequest request;
    request.notBefore = "20390101000000Z";
    request.notAfter = "99991231235959Z";
    const Certificate certificate = make(request);
    // 2177452800 is 2039-01-01 UTC, 25202 days after 1970 times 86400, which is above the
    // 2147483648 limit of a signed 32-bit count. 253402300799 is the last second of year 9999.
    EXPECT_DOUBLE_EQ(2177452800.0, certificate.notBefore().seconds());
    EXPECT_DOUBLE_EQ(253402300799.0, certificate.notAfter().seconds());
}

TEST_F(CertificateTest, RefusedTimeNamesTheField)
{
    CertificateRequest before;
    // A two-digit UTCTime year of 69 means 1969, and 1960 is given in four digits; both lie before
    // 1970, which the reader refuses.
    before.notBefore = "690101000000Z";
    CertificateRequest after;
    after.notAfter = "19600101000000Z";
    const struct {
        const CertificateRequest* request;
        const char* prefix;
    } cases[] = {{&before, "certificate has an invalid 'valid not before' field: "},
                 {&after, "certificate has an invalid 'valid not after' field: "}};
    for (const auto& c : cases) {
        try {
            make(*c.request);
            ADD_FAILURE() << c.prefix;
        } catch (const TlsError& e) {
            // The message names the refused field first, then the reason.
            EXPECT_EQ(std::string(c.prefix) + "invalid time format: timestamp before 1970 or after 2038 not supported",
                      e.message());
        }
    }
}

TEST_F(CertificateTest, PemTextAndFiles)
{
    CertificateRequest first;
    first.subject = {{"CN", "first"}};
    CertificateRequest second;
    second.subject = {{"CN", "second"}};
    // Text before the first PEM block is skipped, and only the first of two certificates is read,
    // from a string and from a file alike.
    const std::string both = "leading text\n" + pem(first) + pem(second);
    EXPECT_EQ("first", Certificate(both).subject().commonName);
    EXPECT_EQ("first", Certificate(io::Path(s_dir->write("both.pem", both))).subject().commonName);

    EXPECT_THROW(Certificate(std::string("no certificate here")), TlsError);
    EXPECT_THROW(Certificate(io::Path(s_dir->write("empty.pem", "nothing"))), TlsError);
    const std::string missing = s_dir->path("missing.pem");
    // A missing file must fail as an IoException naming the path, not as a TlsError; the TlsError
    // handler turns that case into a test failure.
    try {
        Certificate{io::Path(missing)};
        FAIL() << "missing file read";
    } catch (const TlsError&) {
        FAIL() << "TlsError for a missing file";
    } catch (const io::IoException& e) {
        EXPECT_EQ("invalid path to certificate `" + missing + "'", e.message());
    }
}

TEST_F(CertificateTest, CopiesShareFieldsAndSwapExchangesThem)
{
    CertificateRequest one;
    one.subject = {{"CN", "one"}};
    CertificateRequest two;
    two.subject = {{"CN", "two"}};
    Certificate a = make(one);
    Certificate b = make(two);
    const Certificate copy = a;
    // Equal addresses show that a copy refers to the same field objects rather than holding copies
    // of them.
    EXPECT_EQ(&a.subject(), &copy.subject());
    EXPECT_EQ(&a.publicKey(), &copy.publicKey());
    const DistinguishedName* aSubject = &a.subject();
    // swap exchanges the shared state itself: the subject object that belonged to a now belongs to
    // b.
    swap(a, b);
    EXPECT_EQ("two", a.subject().commonName);
    EXPECT_EQ("one", b.subject().commonName);
    EXPECT_EQ(aSubject, &b.subject());
}

} // namespace
} // namespace ssl
} // namespace tamrix
