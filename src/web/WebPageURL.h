#pragma once

// What the operator types as a web page's address, turned into the one address text a web
// row stores and its renderer loads. Pure functions of text; any thread.

#include <QString>

#include <optional>
#include <string>

namespace orvelo::WebPageURL {

// The canonical http or https address for what was typed, or none when it is not one. A
// missing scheme is added: http for this machine, single-label and ".local" names and
// numeric addresses, https otherwise. Only the scheme's letter case is ever changed.
std::optional<QString> normalized(const QString& typed);

// `address` as it may be shown or written to a log: a password in its user information is
// replaced by "***" ("user:***@host"), and so is a bare user name, which carries an access
// token as often as a name ("***@host"); everything else stays.
QString withPasswordMasked(const QString& address);

// `address` as a log line carries it: masked as above, cut and escaped as outside text.
std::string forLog(const QString& address);

// An address edited from the masked form of `stored`: the "***" password of the same user
// name, or the "***" in place of a bare user name, is `stored`'s again, so that editing a
// page's address never shows its secret nor loses it. Any other `edited` stays as it is.
QString withPasswordRestored(const QString& edited, const QString& stored);

}  // namespace orvelo::WebPageURL
