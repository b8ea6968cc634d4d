#include "web/WebPageURL.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvelo {
namespace {

struct AddressCase {
    const char* shows;
    QString typed;
    std::optional<QString> expected;
};

// Readable in a failure message: the address, or "(refused)".
std::string shown(const std::optional<QString>& address) { return address ? address->toStdString() : "(refused)"; }

void expectNormalized(const std::vector<AddressCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(shown(WebPageURL::normalized(c.typed)), shown(c.expected)) << "typed: " << c.typed.toStdString();
    }
}

const std::optional<QString> kRefused;

TEST(WebPageURL, AddsHttpsForDottedNames) {
    expectNormalized({
        {"a bare dotted name", "example.com", "https://example.com"},
        {"port, path, query and fragment kept", "example.com:8443/a/b?x=1&y=2#top",
         "https://example.com:8443/a/b?x=1&y=2#top"},
        {"host and path keep their letter case", "Example.COM/Show/Page", "https://Example.COM/Show/Page"},
        {"blanks and line breaks around it are trimmed", " \t example.com/x \r\n", "https://example.com/x"},
        {"non-breaking and wide spaces around it are trimmed", QString::fromUtf8("\u00a0example.com\u3000"),
         "https://example.com"},
        {"a numeric part above 255 is a name", "192.168.1.256", "https://192.168.1.256"},
        {"three numbers are a name", "10.0.1", "https://10.0.1"},
        {"five numbers are a name", "1.2.3.4.5", "https://1.2.3.4.5"},
        {"an empty numeric part makes a name", "1..2.3", "https://1..2.3"},
        {"a negative numeric part makes a name", "-1.2.3.4", "https://-1.2.3.4"},
        {"an unreserved underscore and percent triplets", "my_host.example/a%20b", "https://my_host.example/a%20b"},
        {"a bare colon without port is kept", "example.com:/x", "https://example.com:/x"},
        {"the highest port", "example.com:65535", "https://example.com:65535"},
        {"leading zeros in a port", "example.com:0080", "https://example.com:0080"},
    });
}

TEST(WebPageURL, AddsHttpForThisMachineLocalNamesAndNumericAddresses) {
    expectNormalized({
        {"localhost", "localhost", "http://localhost"},
        {"localhost in any case, with port and path", "LocalHost:3000/app", "http://LocalHost:3000/app"},
        {"a .local name", "studio.local/show", "http://studio.local/show"},
        {".local in upper case", "Studio.LOCAL", "http://Studio.LOCAL"},
        {"a single-label machine name", "playout", "http://playout"},
        {"a single-label name with port and path", "playout:8080/x?y", "http://playout:8080/x?y"},
        {"a numeric address", "192.168.1.20", "http://192.168.1.20"},
        {"a numeric address with port and path", "10.0.0.1:8080/page", "http://10.0.0.1:8080/page"},
        {"the numeric bounds", "0.0.0.255", "http://0.0.0.255"},
        {"numeric parts with leading zeros", "010.001.000.255", "http://010.001.000.255"},
        {"numeric parts with a plus sign", "+1.2.3.4", "http://+1.2.3.4"},
        {"a minus sign before zero", "-0.2.3.4", "http://-0.2.3.4"},
        {"an IPv6 literal", "[::1]", "http://[::1]"},
        {"an IPv6 literal with port and path", "[::1]:8080/x", "http://[::1]:8080/x"},
        {"an IPv6 literal keeps its case", "[2001:DB8::A]", "http://[2001:DB8::A]"},
        {"an IPv6 literal ending in an IPv4 address", "[::ffff:192.168.0.1]/x", "http://[::ffff:192.168.0.1]/x"},
        {"a full IPv6 literal", "[1:2:3:4:5:6:7:8]", "http://[1:2:3:4:5:6:7:8]"},
        {"a future IP literal", "[v1.fe:x]", "http://[v1.fe:x]"},
    });
}

TEST(WebPageURL, KeepsAGivenHttpOrHttpsSchemeInLowerCase) {
    expectNormalized({
        {"http as typed", "http://example.com/x", "http://example.com/x"},
        {"https without a path gains no slash", "https://example.com", "https://example.com"},
        {"an upper-case scheme; the rest keeps its case", "HTTP://Example.COM/Path?Q=A#F",
         "http://Example.COM/Path?Q=A#F"},
        {"a mixed-case https", "HtTpS://example.com", "https://example.com"},
        {"https to a local name stays https", "https://playout", "https://playout"},
        {"http to a dotted name stays http", "http://example.com", "http://example.com"},
        {"an IPv6 literal with port", "http://[::1]:8080/x", "http://[::1]:8080/x"},
        {"trimmed", "\n https://example.com/ \t", "https://example.com/"},
    });
}

TEST(WebPageURL, ASchemeMarkAfterPathQueryOrFragmentIsNotAScheme) {
    expectNormalized({
        {"in a query", "example.com/go?to=http://other.org", "https://example.com/go?to=http://other.org"},
        {"in a path", "example.com/a://b", "https://example.com/a://b"},
        {"in a fragment", "example.com#x://y", "https://example.com#x://y"},
        {"in the path of a local name", "playout/x://y", "http://playout/x://y"},
    });
}

TEST(WebPageURL, KeepsUserInformationAndLetsTheHostAfterItChooseTheScheme) {
    expectNormalized({
        {"user and password before a dotted name", "user:pass@example.com/x", "https://user:pass@example.com/x"},
        {"a user before a local name", "admin@studio.local", "http://admin@studio.local"},
        {"user information before a numeric address with port", "u:p@10.0.0.5:81", "http://u:p@10.0.0.5:81"},
        {"user information before an IPv6 literal", "u:p@[::1]/", "http://u:p@[::1]/"},
        {"a given scheme with user information", "HTTPS://user:pass@example.com", "https://user:pass@example.com"},
        {"a percent-encoded at sign in a password", "u:p%40ss@example.com", "https://u:p%40ss@example.com"},
        {"a second @ cannot be user information", "a@b@example.com", kRefused},
    });
}

TEST(WebPageURL, RefusesOtherSchemes) {
    expectNormalized({
        {"ftp", "ftp://example.com/file", kRefused},
        {"file", "file:///etc/passwd", kRefused},
        {"file in upper case", "FILE://host/share", kRefused},
        {"javascript with slashes", "javascript://%0aalert(1)", kRefused},
        {"websocket", "ws://example.com", kRefused},
        {"data with slashes", "data://text", kRefused},
        {"a made-up scheme", "x-custom://anything", kRefused},
        {"a scheme with a query later", "ftp://host/?next=http://x", kRefused},
    });
}

TEST(WebPageURL, SchemesWithoutSlashesAreReadAsHostAndPort) {
    expectNormalized({
        {"javascript: leaves a port that is not a number", "javascript:alert(1)", kRefused},
        {"data: leaves a port that is not a number", "data:text/html,<b>x</b>", kRefused},
        {"data: with a comma", "data:,hello", kRefused},
        {"mailto: becomes user information of the mail host", "mailto:x@example.com", "https://mailto:x@example.com"},
        {"file: with one slash is a machine named file, over http", "file:/etc/passwd", "http://file:/etc/passwd"},
    });
}

TEST(WebPageURL, RefusesBlanksAndInnerWhiteSpace) {
    expectNormalized({
        {"empty", "", kRefused},
        {"only blanks and line breaks", " \t\r\n ", kRefused},
        {"a blank in the host", "exa mple.com", kRefused},
        {"a blank in the path", "example.com/a b", kRefused},
        {"a tab in the query", "example.com/?a=\tb", kRefused},
        {"a line break inside", "https://example.com/\nx", kRefused},
        {"a non-breaking space inside", QString::fromUtf8("example.com/a\u00a0b"), kRefused},
        {"a blank after the scheme", "https:// example.com", kRefused},
    });
}

TEST(WebPageURL, RefusesAddressesWithoutHost) {
    expectNormalized({
        {"http alone", "http://", kRefused},
        {"https alone", "HTTPS://", kRefused},
        {"a path without host", "http:///path", kRefused},
        {"a port without host", "http://:80", kRefused},
        {"user information without host", "http://user@", kRefused},
        {"a query without host", "https://?q=1", kRefused},
        {"a port alone", ":8080", kRefused},
        {"an unbracketed IPv6 address", "::1", kRefused},
    });
}

TEST(WebPageURL, RefusesBadPorts) {
    expectNormalized({
        {"a port that is not a number", "example.com:80a/x", kRefused},
        {"a named port", "playout:http", kRefused},
        {"a negative port", "example.com:-1", kRefused},
        {"one above the highest port", "example.com:65536", kRefused},
        {"a port far out of range", "http://example.com:99999999999999999999/", kRefused},
        {"two ports", "example.com:80:81", kRefused},
    });
}

TEST(WebPageURL, RefusesBadIPv6Literals) {
    expectNormalized({
        {"no closing bracket", "[::1", kRefused},
        {"no closing bracket with a scheme", "http://[::1:8080/x", kRefused},
        {"a second closing bracket", "[::1]]", kRefused},
        {"text after the bracket", "[::1]x", kRefused},
        {"a closing bracket alone", "http://::1]/", kRefused},
        {"an empty literal", "[]", kRefused},
        {"three colons", "[:::1]", kRefused},
        {"two double colons", "[1::2::3]", kRefused},
        {"nine groups", "[1:2:3:4:5:6:7:8:9]", kRefused},
        {"seven groups without a double colon", "[1:2:3:4:5:6:7]", kRefused},
        {"a group of five digits", "[12345::1]", kRefused},
        {"a bad embedded IPv4 address", "[::ffff:1.2.3.256]", kRefused},
        {"an IPv4 address not at the end", "[1.2.3.4::1]", kRefused},
        {"a zone identifier", "[fe80::1%25en0]", kRefused},
        {"not hexadecimal", "[::g]", kRefused},
        {"a bracket inside a name", "http://exa[mple.com", kRefused},
    });
}

TEST(WebPageURL, RefusesCharactersOutsideTheAddressSyntax) {
    expectNormalized({
        {"angle brackets", "example.com/<script>", kRefused},
        {"a double quote", "example.com/\"x\"", kRefused},
        {"a backslash", "example.com\\path", kRefused},
        {"a stray percent sign", "example.com/100%", kRefused},
        {"a short percent triplet", "example.com/a%2", kRefused},
        {"a percent triplet that is not hexadecimal", "example.com/a%zz", kRefused},
        {"a second fragment mark", "example.com/#a#b", kRefused},
        {"a non-ASCII host (type its ASCII form)", QString::fromUtf8("b\u00fccher.de"), kRefused},
        {"a non-ASCII path", QString::fromUtf8("example.com/\u00fc"), kRefused},
        {"a long s in the scheme is not an s", QString::fromUtf8("http\u017f://example.com"), kRefused},
    });
}

TEST(WebPageURL, ANormalizedAddressNormalizesToItself) {
    // The editor opens with the stored address and commits what normalizing gives it again.
    for (const QString typed : {"example.com/x?y#z", "LocalHost:3000", "u:p@[::1]:8080/", "HTTP://Example.COM/",
                                "10.0.0.1/a%20b", "example.com/go?to=http://other.org"}) {
        SCOPED_TRACE(typed.toStdString());
        const auto once = WebPageURL::normalized(typed);
        ASSERT_TRUE(once);
        EXPECT_EQ(shown(WebPageURL::normalized(*once)), shown(once));
    }
}

TEST(WebPageURL, ShownFormMasksAPasswordOrABareUserName) {
    const struct {
        const char* shows;
        QString address;
        QString shown;
    } cases[] = {
        {"a password", "https://user:secret@example.com/x", "https://user:***@example.com/x"},
        {"an encoded password before an IPv6 literal", "http://u:p%40ss@[::1]:8080/", "http://u:***@[::1]:8080/"},
        {"a password holding a colon", "https://user:a:b@example.com", "https://user:***@example.com"},
        {"a user name alone, which may be a token", "https://t0k3n@example.com", "https://***@example.com"},
        {"a user name alone before a port", "http://t0k3n@10.0.0.5:8080/", "http://***@10.0.0.5:8080/"},
        {"an empty user information", "https://@example.com", "https://@example.com"},
        {"a user with an empty password", "https://user:@example.com", "https://user:@example.com"},
        {"no user information", "https://example.com:8080/x", "https://example.com:8080/x"},
        {"an at sign in the query is not user information", "https://example.com/?to=a:b@c",
         "https://example.com/?to=a:b@c"},
        {"typed without scheme", "user:pw@example.com", "user:***@example.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(WebPageURL::withPasswordMasked(c.address).toStdString(), c.shown.toStdString());
    }
}

TEST(WebPageURL, StoredAddressKeepsThePasswordWhileItsShownFormHidesIt) {
    const auto stored = WebPageURL::normalized("  Operator:Sh0w!Time@studio.local:8080/cue  ");
    ASSERT_EQ(stored, "http://Operator:Sh0w!Time@studio.local:8080/cue");
    EXPECT_EQ(WebPageURL::withPasswordMasked(*stored), "http://Operator:***@studio.local:8080/cue");
}

TEST(WebPageURL, AnEditedAddressStillCarryingTheMaskGetsTheStoredPasswordBack) {
    struct Case {
        const char* edited;
        const char* stored;
        const char* result;
    };
    const Case cases[] = {
        {"https://wall:***@example.org/replay", "https://wall:S3cret@example.org/live",
         "https://wall:S3cret@example.org/replay"},
        {"https://wall:N3w@example.org/live", "https://wall:S3cret@example.org/live",
         "https://wall:N3w@example.org/live"},
        {"https://guest:***@example.org/live", "https://wall:S3cret@example.org/live",
         "https://guest:***@example.org/live"},
        {"https://wall:***@example.org/live", "https://wall@example.org/live", "https://wall:***@example.org/live"},
        {"https://example.org/live", "https://wall:S3cret@example.org/live", "https://example.org/live"},
        {"https://wall:***@example.org/a@b", "https://wall:p@ss@example.org/", "https://wall:p@ss@example.org/a@b"},
        {"https://***@example.org/replay", "https://t0k3n@example.org/live", "https://t0k3n@example.org/replay"},
        {"https://***@example.org/live", "https://wall:S3cret@example.org/live", "https://***@example.org/live"},
        {"https://wall:***@example.org/live", "https://t0k3n@example.org/live", "https://wall:***@example.org/live"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edited);
        EXPECT_EQ(WebPageURL::withPasswordRestored(QString::fromUtf8(c.edited), QString::fromUtf8(c.stored)),
                  QString::fromUtf8(c.result));
    }
}

}  // namespace
}  // namespace orvelo
