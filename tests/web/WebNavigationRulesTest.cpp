// Where a page on air may go: web pages only, and empty frames inside them.

#include <gtest/gtest.h>

#include "web/WebNavigationRules.h"

namespace orvelo {
namespace {

TEST(WebNavigationRules, OnlyWebPagesAndEmptyFramesAreAllowed) {
    struct Case {
        const char* url;
        bool mainFrame;
        bool allowed;
    };
    const Case cases[] = {
        {"https://scores.example.com/live", true, true},
        {"http://127.0.0.1:8080/wall", true, true},
        {"HTTPS://example.com/", true, true},
        {"http://[::1]/", true, true},
        {"https://example.com/ad", false, true},
        {"about:blank", false, true},
        {"about:blank", true, false},
        {"about:srcdoc", false, false},
        {"file:///etc/passwd", true, false},
        {"file:///etc/passwd", false, false},
        {"javascript:alert(1)", true, false},
        {"data:text/html,<b>x</b>", false, false},
        {"ftp://example.com/file", true, false},
        {"chrome://settings", true, false},
        {"blob:https://example.com/1234", false, false},
        {"http:///no-host", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(WebNavigationRules::navigationAllowed(QUrl(QString::fromLatin1(c.url)), c.mainFrame), c.allowed);
    }
}

}  // namespace
}  // namespace orvelo
